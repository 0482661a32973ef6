#pragma once
// Multiplayer sessions for the game's code: the session object and its connection, sessions
// created or found and joined, the players, messages, shared values and this machine's address.
// Every failure is a false, 0 or empty result.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Main.h"
#include "media/DPlay_Low.h"
#include "platform/dplay/DPlay.h"

struct TSessions {
  int number = 0;
  std::vector<TDPGuid> guid;  // each session's instance
  std::vector<std::string> name;
};

struct TPlayers {
  int number = 0;
  std::vector<uint32_t> id;  // the local player first
  std::vector<std::string> name;
};

// True when the object exists or was made now; its sockets are then serviced by the pump.
bool MP_CreateObject();
// Ends the session, if any, and releases the object (only when a connection exists).
void MP_End();

void MP_Session_SetMode(bool migrate_host);
bool MP_Session_Create(const std::string& name, int32_t max_players,
                       const std::string& player_name);
int MP_Session_Find();
std::string MP_Session_GetName(int32_t n);
bool MP_Session_Join(int32_t n, const std::string& player_name);
void MP_Session_End();

int MP_Player_Find();
std::string MP_Player_GetName(int32_t n);
uint32_t MP_Player_GetId(int32_t n);

bool MP_Data_Write(int64_t index, const RValue& value);
RValue MP_Data_Read(int64_t index);
void MP_Data_SetMode(bool guaranteed);

// Player 0 sends to all players.
bool MP_Message_Send(int32_t player, int32_t id, const RValue& value);
bool MP_Message_SendGuaranteed(int32_t player, int32_t id, const RValue& value);
// To the first player of exactly that name; false when there is none.
bool MP_Message_SendToName(const std::string& name, int32_t id, const RValue& value);
bool MP_Message_SendGuaranteedToName(const std::string& name, int32_t id, const RValue& value);
// Player 0 receives from any sender.
bool MP_Message_Receive(int32_t player);
bool MP_Message_ReceiveFromName(const std::string& name);
int32_t MP_Message_GetId();
RValue MP_Message_GetValue();
uint32_t MP_Message_GetPlayer();
// "(unknown)" when the sender is no longer in the session.
std::string MP_Message_GetPlayerName();
int MP_Message_Count(int32_t player);
void MP_Message_Clear(int32_t player);

// This machine's address in dotted decimal; empty when it cannot be looked up.
std::string MP_GetIPAddress();
