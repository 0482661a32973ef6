#pragma once
// The media layer's state: every field of the layer in one record with its start values,
// reached by its name (RMedia& m = Media(); then m.SND_Samples). Main thread only: the sound
// engine's threads and the session service's keep to their platform layers.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/DPlay_Low.h"
#include "media/DPlay_Main.h"
#include "media/Sound_DirectX.h"
#include "media/Support_DLL.h"

class TTimer;
class TWindow;

struct RMedia {
  // ---- the sound engine (Sound_DirectX.h) ----
  std::vector<RSoundSample> SND_Samples;    // freed slots are reused, never removed
  TAudioDevice* SND_Performance = nullptr;  // null while not started
  std::unique_ptr<TAudioLoader> SND_Loader;
  std::unique_ptr<TMediaPlayer> SND_MediaPlayer;
  std::unique_ptr<TTimer> SND_LoopTimer;  // enabled while a multimedia file loops
  std::unique_ptr<TDummy> SND_Dummy;      // handles the loop timer
  TWindow* SND_ParentControl = nullptr;
  bool SND_Disabled = false;
  std::chrono::steady_clock::time_point SND_Settled;  // no sound plays before it

  // ---- multiplayer sessions (DPlay_Main.h) ----
  std::unique_ptr<TDirectPlay> MP_DirectPlay;
  int MP_ConnectionKind = 0;  // 0 none, 1 IPX, 2 TCP/IP, 3 modem, 4 serial
  int MP_SessionState = 0;    // 0 none, 1 created here (host), 2 joined
  bool MP_MigrateHost = false;
  // The game's own id: only its sessions are found. Set from the game data before any session.
  TDPGuid MP_GameGuid{};
  uint32_t MP_LocalPlayerId = 0;
  std::string MP_LocalPlayerName;
  TSessions MP_FoundSessions;
  TPlayers MP_PlayerList;
  TMess MP_CurrentMessage;  // the message last taken by a receive

  // ---- received messages and shared values (DPlay_Low.h, DPlay_Shared.h) ----
  std::vector<TQueuePlace> MP_Queue;    // grows to the most places used, kMP_QueueSize at most
  int MP_QueueUsed = 0;                 // places in use
  int MP_QueueFirst = 0;                // every place before it is taken
  size_t MP_ReceivedBytes = 0;          // what the queue and the shared values received hold
  std::vector<RValue> MP_Shared;        // the shared values, grown to the highest index used
  std::vector<uint32_t> MP_SharedCost;  // per entry: its part of the budget, 0 for our own writes
  bool MP_SharedGuaranteed = true;      // writes are sent guaranteed

  // ---- outside libraries (Support_DLL.h) ----
  std::vector<RDllFunction> DLL_Functions;  // the function id is the index; never reused
  // Folder that relative library names are taken from; empty: the executable's folder.
  std::string DLL_Folder;
};

extern RMedia Media_Context;  // reached through Media()
inline RMedia& Media() { return Media_Context; }

// The sound engine shut down, the session ended and every outside library freed, then every
// field to its start value.
void Media_Reset();
