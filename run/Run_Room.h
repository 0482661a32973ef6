#pragma once
// Room changes, game start and game end, and the requests for a room change that the game's
// code makes. Requests only set the pending room change; the main loop carries it out after the
// step through Run_ChangeRoom, Run_EndGame and Run_StartGame, never from inside an event.
#include <cstdint>

// Enters room index: its run-time state made from the definition the first time, persistent
// instances brought in, creation code and create events for a fresh room, game start when
// first, the room's creation code, room start. A room that does not exist is refused with a
// fatal error, and nothing is entered while a fatal error is pending.
void Run_GotoRoom(int32_t index, bool first);
// Leaves the current room: room end (and game end when gameend), persistent instances taken out,
// a non-persistent room's state dropped. Afterwards there is no current room.
void Run_EndRoom(bool gameend);
// Leaves the current room and enters room index; a room that does not exist is refused before
// anything is left.
void Run_ChangeRoom(int32_t index);
// Event lists rebuilt, globals created afresh, score, lives, cursor sprite, step count and
// transition reset, the library initialization code run, the first room of the order entered.
void Run_StartGame();
// Room end and game end, then every room state freed.
void Run_EndGame();

// A change to room index with the transition kind; a room that does not exist is a fatal error.
void Room_Goto(int32_t index, int32_t transition);
// The room before (after) the current one in the room order; in the first (last) room a fatal
// error.
void Room_GotoPrevious(int32_t transition);
void Room_GotoNext(int32_t transition);
// The current room again.
void Room_Restart(int32_t transition);
