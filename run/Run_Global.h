#pragma once
// The global run state: what the running game is doing, shared by the world, the script engine,
// the built-ins, drawing and the windows. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInstance;
class CRoom;

extern bool Runner_DebugMode;  // the game data asks for the debugger
extern int32_t Runner_GameId;  // saved-game and registry names, high scores
extern std::array<uint8_t, 16> Runner_GameGuid;  // multiplayer sessions
extern bool Run_Running;       // the main loop is running
extern bool Run_Paused;        // the debugger has paused the loop

// -1 none, -100 end the game, -200 restart, -300 load a saved game, -400 fatal error, else a room.
extern int32_t Run_PendingRoomChange;
extern std::string Run_PendingLoadFile;  // the saved game asked for by -300
extern int32_t Run_TransitionKind;       // drawn at the next room start, then 0

// Score, lives and health and how the caption shows them.
extern int32_t Run_Score;
extern bool Run_ShowScore;
extern bool Run_ShowScoreSet;  // until the game sets it, the score shows only when above 0
extern std::string Run_CaptionScore;
extern int32_t Run_Lives;
extern bool Run_ShowLives;
extern std::string Run_CaptionLives;
extern double Run_Health;  // kept across restarts
extern bool Run_ShowHealth;
extern std::string Run_CaptionHealth;

extern int32_t Run_ViewCurrent;  // view being drawn, 0..7
extern bool Run_SecureMode;      // from the user's preferences, once at start
extern int32_t Run_CursorSprite;  // -1 none
extern int32_t Run_StepCount;     // steps since the game started
extern bool Run_AutomaticDraw;
extern int32_t Run_Fps;  // steps in the last completed second
extern bool Action_Relative;       // the running action's relative flag
extern bool Display_ResetPending;  // a device reset is wanted

// The run-time state of each room by index, nullptr until first entered; kept for persistent rooms.
extern std::vector<std::unique_ptr<CRoom>> Run_RoomCopies;
// The room being run (one of the run-time copies) and its index in the room list.
extern CRoom* Run_CurrentRoom;
extern int32_t Run_CurrentRoomIndex;
// Persistent instances on their way to the next room; their number is the count.
extern std::vector<std::unique_ptr<CInstance>> Run_PersistentInstances;

// The running event: its defining object (or time line), type (100000 a time-line moment) and
// number (or the moment's step), and the index of the running action in its list.
extern int32_t Run_EventObject;
extern int32_t Run_EventType;
extern int32_t Run_EventNumber;
extern int32_t Run_EventAction;
