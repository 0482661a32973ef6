#pragma once
// The global run state.
#include <cstdint>

extern bool Runner_DebugMode;  // the game data asks for the debugger
extern bool Run_Running;       // the main loop is running

// -1 none, -100 end the game, -200 restart, -300 load a saved game, -400 fatal error, else a room.
extern int32_t Run_PendingRoomChange;
// The running event: its defining object (or time line), type (100000 a time-line moment) and
// number (or the moment's step), and the index of the running action in its list.
extern int32_t Run_EventObject;
extern int32_t Run_EventType;
extern int32_t Run_EventNumber;
extern int32_t Run_EventAction;
