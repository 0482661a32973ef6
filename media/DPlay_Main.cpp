#include "media/DPlay_Main.h"

#include "media/DPlay_Shared.h"
#include "platform/window/Window.h"
#include "runner/foundation/Support_Various.h"

std::unique_ptr<TDirectPlay> MP_DirectPlay;
int MP_ConnectionKind = 0;
int MP_SessionState = 0;
bool MP_MigrateHost = false;
TDPGuid MP_GameGuid{};
uint32_t MP_LocalPlayerId = 0;
std::string MP_LocalPlayerName;
TSessions MP_FoundSessions;
TPlayers MP_PlayerList;
TMess MP_CurrentMessage;

namespace {

bool InSession() { return MP_ConnectionKind > 0 && MP_SessionState > 0 && MP_DirectPlay; }

TDPSessionDesc GameSession() {
  TDPSessionDesc desc;
  desc.application = MP_GameGuid;
  return desc;
}

bool CreateLocalPlayer(const std::string& name) {
  TDPId id = 0;
  if (DP_Failed(MP_DirectPlay->CreatePlayer(&id, name, 0))) return false;
  MP_LocalPlayerId = id;
  MP_LocalPlayerName = name;
  return true;
}

// Opens the session and makes the local player in it; a session without its player is closed.
bool OpenWithPlayer(const TDPSessionDesc& desc, uint32_t how, const std::string& player_name,
                    int state) {
  if (DP_Failed(MP_DirectPlay->Open(desc, how))) return false;
  if (!CreateLocalPlayer(player_name)) {
    MP_DirectPlay->Close();
    return false;
  }
  MP_SessionState = state;
  return true;
}

void AddPlayer(uint32_t id, const std::string& name) {
  MP_PlayerList.id.push_back(id);
  MP_PlayerList.name.push_back(name);
  MP_PlayerList.number++;
}

// Rebuilds the players list; the index of the first player of exactly that name, or -1.
int PlayerNamed(const std::string& name) {
  MP_Player_Find();
  for (int i = 0; i < MP_PlayerList.number; i++)
    if (MP_PlayerList.name[size_t(i)] == name) return i;
  return -1;
}

bool Send(int32_t player, int32_t id, const RValue& value, bool guaranteed) {
  if (!InSession()) return false;
  TMess m;
  m.player = uint32_t(player);
  m.ismessage = true;
  m.messid = id;
  m.val = value;
  return MP_Mess_Send(MP_DirectPlay.get(), MP_LocalPlayerId, m, guaranteed);
}

bool SendToName(const std::string& name, int32_t id, const RValue& value, bool guaranteed) {
  int n = PlayerNamed(name);
  return n >= 0 && Send(int32_t(MP_PlayerList.id[size_t(n)]), id, value, guaranteed);
}

}  // namespace

bool MP_CreateObject() {
  if (MP_DirectPlay) return true;
  MP_DirectPlay = std::make_unique<TDirectPlay>();
  Window_AddPumpService(DP_Service);
  return true;
}

void MP_End() {
  if (MP_ConnectionKind <= 0) return;
  if (MP_SessionState > 0) MP_Session_End();
  Window_RemovePumpService(DP_Service);
  MP_DirectPlay.reset();
  MP_ConnectionKind = 0;
}

// ---- sessions ----

void MP_Session_SetMode(bool migrate_host) { MP_MigrateHost = migrate_host; }

bool MP_Session_Create(const std::string& name, int32_t max_players,
                       const std::string& player_name) {
  if (MP_ConnectionKind <= 0 || MP_SessionState >= 1 || !MP_DirectPlay) return false;
  TDPSessionDesc desc = GameSession();
  desc.name = name;
  if (max_players > 0) desc.max_players = uint32_t(max_players);
  if (MP_MigrateHost) desc.flags = kDPSession_MigrateHost;
  return OpenWithPlayer(desc, kDPOpen_Create, player_name, 1);
}

int MP_Session_Find() {
  if (MP_ConnectionKind <= 0 || !MP_DirectPlay) return 0;
  MP_FoundSessions = TSessions{};
  MP_DirectPlay->EnumSessions(
      GameSession(), 0,
      [](const TDPSessionDesc* session, bool timed_out) {
        if (timed_out) {
          Trace_Log("EnumSessionsCallback - Timeout");
          return false;
        }
        MP_FoundSessions.guid.push_back(session->instance);
        MP_FoundSessions.name.push_back(session->name);
        MP_FoundSessions.number++;
        Trace_Log("EnumSessonsCallback - found " + session->name);
        return true;
      },
      kDPEnumSessions_Available);
  return MP_FoundSessions.number;
}

std::string MP_Session_GetName(int32_t n) {
  if (MP_ConnectionKind <= 0 || n < 0 || n >= MP_FoundSessions.number) return "";
  return MP_FoundSessions.name[size_t(n)];
}

bool MP_Session_Join(int32_t n, const std::string& player_name) {
  if (MP_ConnectionKind <= 0 || MP_SessionState > 0 || !MP_DirectPlay || n < 0 ||
      n >= MP_FoundSessions.number)
    return false;
  TDPSessionDesc desc = GameSession();
  desc.instance = MP_FoundSessions.guid[size_t(n)];
  desc.name = MP_FoundSessions.name[size_t(n)];
  return OpenWithPlayer(desc, kDPOpen_Join, player_name, 2);
}

void MP_Session_End() {
  if (!InSession()) return;
  MP_DirectPlay->Close();
  MP_SessionState = 0;
}

// ---- players ----

int MP_Player_Find() {
  MP_PlayerList = TPlayers{};
  if (!InSession()) return 0;
  AddPlayer(MP_LocalPlayerId, MP_LocalPlayerName);
  MP_DirectPlay->EnumPlayers(
      [](TDPId id, uint32_t type, const std::string& name, uint32_t) {
        if (type == kDPPlayerType_Player) AddPlayer(id, name);
        return true;
      },
      kDPEnumPlayers_Remote);
  return MP_PlayerList.number;
}

std::string MP_Player_GetName(int32_t n) {
  if (n < 0 || n >= MP_PlayerList.number) return "";
  return MP_PlayerList.name[size_t(n)];
}

uint32_t MP_Player_GetId(int32_t n) {
  if (n < 0 || n >= MP_PlayerList.number) return 0;
  return MP_PlayerList.id[size_t(n)];
}

// ---- shared values ----

bool MP_Data_Write(int64_t index, const RValue& value) {
  return InSession() && MP_Shared_Write(MP_DirectPlay.get(), MP_LocalPlayerId, index, value);
}

RValue MP_Data_Read(int64_t index) {
  RValue value = Code_Real(0);
  if (InSession()) MP_Shared_Read(MP_DirectPlay.get(), MP_LocalPlayerId, index, value);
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
  return InSession() &&
         MP_Poll_Take(MP_DirectPlay.get(), MP_LocalPlayerId, player, MP_CurrentMessage);
}

bool MP_Message_ReceiveFromName(const std::string& name) {
  int n = PlayerNamed(name);
  return n >= 0 && MP_Message_Receive(int32_t(MP_PlayerList.id[size_t(n)]));
}

int32_t MP_Message_GetId() { return MP_CurrentMessage.messid; }

RValue MP_Message_GetValue() { return MP_CurrentMessage.val; }

uint32_t MP_Message_GetPlayer() { return MP_CurrentMessage.player; }

std::string MP_Message_GetPlayerName() {
  MP_Player_Find();
  for (int i = 0; i < MP_PlayerList.number; i++)
    if (MP_PlayerList.id[size_t(i)] == MP_CurrentMessage.player)
      return MP_PlayerList.name[size_t(i)];
  return "(unknown)";
}

int MP_Message_Count(int32_t player) {
  if (!InSession()) return 0;
  return MP_Poll_Count(MP_DirectPlay.get(), MP_LocalPlayerId, player);
}

void MP_Message_Clear(int32_t player) {
  MP_Poll_Discard(MP_DirectPlay.get(), MP_LocalPlayerId, player);
}

// ---- this machine ----

std::string MP_GetIPAddress() {
  std::string host;
  std::vector<uint8_t> address;
  if (!DP_LocalHostName(host) || !DP_LookupHost(host, address)) return "";
  std::string text;
  for (uint8_t byte : address) {
    if (!text.empty()) text += '.';
    text += std::to_string(byte);
  }
  return text;
}
