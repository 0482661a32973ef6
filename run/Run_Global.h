#pragma once
// The global run state: what the running game is doing, shared by the world, the built-ins,
// drawing and the windows. Main thread only. It is a part of the world's record (World_Context.h)
// with its start values, which World_Reset puts back.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInstance;
class CRoom;

// An event context: the event's defining object (or time line), type, number and the index of
// the running action.
struct RRunEvent {
  int32_t object = 0, type = 0, number = 0, action = 0;
};

// The values of Run_PendingRoomChange other than a room's index.
inline constexpr int32_t Run_RoomChangeNone = -1;
inline constexpr int32_t Run_RoomChangeEnd = -100;      // end the game
inline constexpr int32_t Run_RoomChangeRestart = -200;  // restart it
inline constexpr int32_t Run_RoomChangeLoad = -300;     // load the saved game Run_PendingLoadFile
inline constexpr int32_t Run_RoomChangeFatal = -400;    // stop after a fatal error

struct RRunGlobal {
  bool Runner_DebugMode = false;              // the game data asks for the debugger
  int32_t Runner_GameId = 0;                  // saved-game and registry names, high scores
  std::array<uint8_t, 16> Runner_GameGuid{};  // multiplayer sessions
  bool Run_Running = false;                   // the main loop is running
  bool Run_Paused = false;                    // the debugger has paused the loop

  int32_t Run_PendingRoomChange = Run_RoomChangeNone;  // one of the values above, else a room
  std::string Run_PendingLoadFile;  // the saved game asked for by Run_RoomChangeLoad
  RRunEvent Run_PendingLoadEvent;   // the event that asked for it, which the load's errors name
  int32_t Run_TransitionKind = 0;   // drawn at the next room start, then 0

  // Score, lives and health and how the caption shows them.
  int32_t Run_Score = 0;
  bool Run_ShowScore = true;
  bool Run_ShowScoreSet = false;  // until the game sets it, the score shows only when above 0
  std::string Run_CaptionScore = "Score: ";
  int32_t Run_Lives = -1;
  bool Run_ShowLives = false;
  std::string Run_CaptionLives = "Lives: ";
  double Run_Health = 100.0;  // kept across restarts
  bool Run_ShowHealth = false;
  std::string Run_CaptionHealth = "Health: ";

  int32_t Run_ViewCurrent = 0;    // view being drawn, 0..7
  bool Run_SecureMode = false;    // from the user's preferences, once at start
  int32_t Run_CursorSprite = -1;  // -1 none
  int32_t Run_StepCount = 0;      // steps since the game started
  bool Run_AutomaticDraw = true;
  int32_t Run_Fps = 0;                // steps in the last completed second
  bool Action_Relative = false;       // the running action's relative flag
  bool Display_ResetPending = false;  // a device reset is wanted

  // The run-time state of each room by index, nullptr until first entered; kept for persistent
  // rooms. The room being run (one of the run-time copies) and its index in the room list.
  std::vector<std::unique_ptr<CRoom>> Run_RoomCopies;
  CRoom* Run_CurrentRoom = nullptr;
  int32_t Run_CurrentRoomIndex = 0;
  // Persistent instances on their way to the next room; their number is the count.
  std::vector<std::unique_ptr<CInstance>> Run_PersistentInstances;

  // The running event: its defining object (or time line), type (100000 a time-line moment) and
  // number (or the moment's step), and the index of the running action in its list.
  int32_t Run_EventObject = 0;
  int32_t Run_EventType = 0;
  int32_t Run_EventNumber = 0;
  int32_t Run_EventAction = 0;
};
