/*
 * Runs the multiplayer session on top of the connection: it creates, finds, joins and ends
 * sessions, lists players, and passes messages and shared values on to the lower layer. All state
 * lives in Media(), and a connection must exist before a session can be opened. Most calls test
 * InSession first and give a neutral result without one. Session and player numbers are indexes
 * into lists that the find calls rebuild, so a number holds only until the next rebuild. A
 * received message is kept as the current one, which the getters then read.
 */
#include "media/DPlay_Main.h"

#include "media/DPlay_Shared.h"
#include "media/Media_Context.h"
#include "platform/window/Window.h"
#include "runner/foundation/Support_Various.h"

namespace {

bool InSession() {
  RMedia& m = Media();
  return m.MP_ConnectionKind > 0 && m.MP_SessionState > 0 && m.MP_DirectPlay;
}

// Carries the game's own id, so that creating, finding and joining all refer to sessions of the
// same game.
TDPSessionDesc GameSession() {
  TDPSessionDesc desc;
  desc.application = Media().MP_GameGuid;
  return desc;
}

bool CreateLocalPlayer(const std::string& name) {
  RMedia& m = Media();
  TDPId id = 0;
  if (DP_Failed(m.MP_DirectPlay->CreatePlayer(&id, name, 0))) return false;
  m.MP_LocalPlayerId = id;
  m.MP_LocalPlayerName = name;
  return true;
}

// Opens the session and makes the local player in it; a session without its player is closed.
bool OpenWithPlayer(const TDPSessionDesc& desc, uint32_t how, const std::string& player_name,
                    int state) {
  RMedia& m = Media();
  if (DP_Failed(m.MP_DirectPlay->Open(desc, how))) return false;
  if (!CreateLocalPlayer(player_name)) {
    // The state is not set yet at this point, so MP_Session_End would refuse; the session is
    // closed directly.
    m.MP_DirectPlay->Close();
    return false;
  }
  m.MP_SessionState = state;
  return true;
}

void AddPlayer(uint32_t id, const std::string& name) {
  RMedia& m = Media();
  m.MP_PlayerList.id.push_back(id);
  m.MP_PlayerList.name.push_back(name);
  m.MP_PlayerList.number++;
}

// Rebuilds the players list; the index of the first player of exactly that name, or -1.
int PlayerNamed(const std::string& name) {
  RMedia& m = Media();
  MP_Player_Find();
  for (int i = 0; i < m.MP_PlayerList.number; i++)
    if (m.MP_PlayerList.name[size_t(i)] == name) return i;
  return -1;
}

bool Send(int32_t player, int32_t id, const RValue& value, bool guaranteed) {
  RMedia& md = Media();
  if (!InSession()) return false;
  TMess m;
  // 0 addresses all players; an id passed as signed gets its original bits back here.
  m.player = uint32_t(player);
  m.ismessage = true;
  m.messid = id;
  m.val = value;
  return MP_Mess_Send(md.MP_DirectPlay.get(), md.MP_LocalPlayerId, m, guaranteed);
}

bool SendToName(const std::string& name, int32_t id, const RValue& value, bool guaranteed) {
  int n = PlayerNamed(name);
  // The index is tested before the list is read, so an unknown name sends nothing and gives false.
  return n >= 0 && Send(int32_t(Media().MP_PlayerList.id[size_t(n)]), id, value, guaranteed);
}

}  // namespace

bool MP_CreateObject() {
  RMedia& m = Media();
  // An existing object is kept, so the pump service is added once per object; MP_End removes it
  // again.
  if (m.MP_DirectPlay) return true;
  m.MP_DirectPlay = std::make_unique<TDirectPlay>();
  Window_AddPumpService(DP_Service);
  return true;
}

void MP_End() {
  RMedia& m = Media();
  if (m.MP_ConnectionKind <= 0) return;
  // The order matters: ending the session needs both the object and a kind above 0, so these are
  // cleared only afterwards, and the service is removed before its object goes.
  if (m.MP_SessionState > 0) MP_Session_End();
  Window_RemovePumpService(DP_Service);
  m.MP_DirectPlay.reset();
  m.MP_ConnectionKind = 0;
}

// ---- sessions ----

void MP_Session_SetMode(bool migrate_host) { Media().MP_MigrateHost = migrate_host; }

bool MP_Session_Create(const std::string& name, int32_t max_players,
                       const std::string& player_name) {
  RMedia& m = Media();
  if (m.MP_ConnectionKind <= 0 || m.MP_SessionState >= 1 || !m.MP_DirectPlay) return false;
  TDPSessionDesc desc = GameSession();
  desc.name = name;
  // Zero or a negative number leaves the description's default in place.
  if (max_players > 0) desc.max_players = uint32_t(max_players);
  if (m.MP_MigrateHost) desc.flags = kDPSession_MigrateHost;
  return OpenWithPlayer(desc, kDPOpen_Create, player_name, 1);
}

int MP_Session_Find() {
  RMedia& m = Media();
  if (m.MP_ConnectionKind <= 0 || !m.MP_DirectPlay) return 0;
  // Earlier session numbers lose their meaning here, even if this search finds nothing.
  m.MP_FoundSessions = TSessions{};
  m.MP_DirectPlay->EnumSessions(
      GameSession(), 0,
      [](const TDPSessionDesc* session, bool timed_out) {
        // The timeout is handled before session is read, and false ends the search; true asks for
        // the next session.
        if (timed_out) {
          Trace_Log("EnumSessionsCallback - Timeout");
          return false;
        }
        TSessions& found = Media().MP_FoundSessions;
        found.guid.push_back(session->instance);
        found.name.push_back(session->name);
        found.number++;
        Trace_Log("EnumSessonsCallback - found " + session->name);
        return true;
      },
      kDPEnumSessions_Available);
  return m.MP_FoundSessions.number;
}

std::string MP_Session_GetName(int32_t n) {
  RMedia& m = Media();
  if (m.MP_ConnectionKind <= 0 || n < 0 || n >= m.MP_FoundSessions.number) return "";
  return m.MP_FoundSessions.name[size_t(n)];
}

bool MP_Session_Join(int32_t n, const std::string& player_name) {
  RMedia& m = Media();
  if (m.MP_ConnectionKind <= 0 || m.MP_SessionState > 0 || !m.MP_DirectPlay || n < 0 ||
      n >= m.MP_FoundSessions.number)
    return false;
  TDPSessionDesc desc = GameSession();
  // The instance id picks out the one session meant, even when several share a name.
  desc.instance = m.MP_FoundSessions.guid[size_t(n)];
  desc.name = m.MP_FoundSessions.name[size_t(n)];
  return OpenWithPlayer(desc, kDPOpen_Join, player_name, 2);
}

void MP_Session_End() {
  RMedia& m = Media();
  if (!InSession()) return;
  m.MP_DirectPlay->Close();
  // The connection and its object remain, so another session can be created or joined without a
  // new MP_Init call.
  m.MP_SessionState = 0;
}

// ---- players ----

int MP_Player_Find() {
  RMedia& m = Media();
  m.MP_PlayerList = TPlayers{};
  if (!InSession()) return 0;
  // The local player has index 0. The enumeration below asks for remote players only, so it is not
  // listed twice.
  AddPlayer(m.MP_LocalPlayerId, m.MP_LocalPlayerName);
  m.MP_DirectPlay->EnumPlayers(
      [](TDPId id, uint32_t type, const std::string& name, uint32_t) {
        // Entries that are not players are passed over, and true keeps the enumeration going.
        if (type == kDPPlayerType_Player) AddPlayer(id, name);
        return true;
      },
      kDPEnumPlayers_Remote);
  return m.MP_PlayerList.number;
}

std::string MP_Player_GetName(int32_t n) {
  RMedia& m = Media();
  if (n < 0 || n >= m.MP_PlayerList.number) return "";
  return m.MP_PlayerList.name[size_t(n)];
}

uint32_t MP_Player_GetId(int32_t n) {
  RMedia& m = Media();
  // The 0 given for a bad index means all players when used as an addressee, so callers should
  // check the index before sending to it.
  if (n < 0 || n >= m.MP_PlayerList.number) return 0;
  return m.MP_PlayerList.id[size_t(n)];
}

// ---- shared values ----

bool MP_Data_Write(int64_t index, const RValue& value) {
  RMedia& m = Media();
  return InSession() && MP_Shared_Write(m.MP_DirectPlay.get(), m.MP_LocalPlayerId, index, value);
}

RValue MP_Data_Read(int64_t index) {
  RMedia& m = Media();
  // Real 0 is the answer outside a session.
  RValue value = Code_Real(0);
  if (InSession()) MP_Shared_Read(m.MP_DirectPlay.get(), m.MP_LocalPlayerId, index, value);
  return value;
}

void MP_Data_SetMode(bool guaranteed) { MP_Shared_SetGuaranteed(guaranteed); }

// ---- messages ----

bool MP_Message_Send(int32_t player, int32_t id, const RValue& value) {
  return Send(player, id, value, false);
}

bool MP_Message_SendGuaranteed(int32_t player, int32_t id, const RValue& value) {
  return Send(player, id, value, true);
}

bool MP_Message_SendToName(const std::string& name, int32_t id, const RValue& value) {
  return SendToName(name, id, value, false);
}

bool MP_Message_SendGuaranteedToName(const std::string& name, int32_t id, const RValue& value) {
  return SendToName(name, id, value, true);
}

bool MP_Message_Receive(int32_t player) {
  RMedia& m = Media();
  // Polls and then takes the oldest match. On false the current message stays as it was, so the
  // getters still show the previous one.
  return InSession() &&
         MP_Poll_Take(m.MP_DirectPlay.get(), m.MP_LocalPlayerId, player, m.MP_CurrentMessage);
}

bool MP_Message_ReceiveFromName(const std::string& name) {
  int n = PlayerNamed(name);
  // The name becomes an id through a fresh player list, so a sender who is no longer listed cannot
  // be selected, even if messages from it are still queued.
  return n >= 0 && MP_Message_Receive(int32_t(Media().MP_PlayerList.id[size_t(n)]));
}

int32_t MP_Message_GetId() { return Media().MP_CurrentMessage.messid; }

RValue MP_Message_GetValue() { return Media().MP_CurrentMessage.val; }

uint32_t MP_Message_GetPlayer() { return Media().MP_CurrentMessage.player; }

std::string MP_Message_GetPlayerName() {
  RMedia& m = Media();
  // Messages carry only the sender's id, so the name is looked up among the present players; a
  // sender no longer listed gives "(unknown)". This also replaces the list behind the player
  // numbers.
  MP_Player_Find();
  for (int i = 0; i < m.MP_PlayerList.number; i++)
    if (m.MP_PlayerList.id[size_t(i)] == m.MP_CurrentMessage.player)
      return m.MP_PlayerList.name[size_t(i)];
  return "(unknown)";
}

int MP_Message_Count(int32_t player) {
  RMedia& m = Media();
  if (!InSession()) return 0;
  // Counting polls too, so messages that have just arrived are included; they stay queued.
  return MP_Poll_Count(m.MP_DirectPlay.get(), m.MP_LocalPlayerId, player);
}

void MP_Message_Clear(int32_t player) {
  RMedia& m = Media();
  // There is no session test: without an object the poll returns at once, and matching messages
  // already queued are still discarded.
  MP_Poll_Discard(m.MP_DirectPlay.get(), m.MP_LocalPlayerId, player);
}

// ---- this machine ----

std::string MP_GetIPAddress() {
  std::string host;
  std::vector<uint8_t> address;
  if (!DP_LocalHostName(host) || !DP_LookupHost(host, address)) return "";
  std::string text;
  for (uint8_t byte : address) {
    // The dot goes before each number except the first, when text is still empty.
    if (!text.empty()) text += '.';
    text += std::to_string(byte);
  }
  return text;
}
