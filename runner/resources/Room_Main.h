#pragma once
// The game's room definitions and the room order. The common list routines are the members of
// World().Room_List (Room_List.Exists, Room_List.GetName, Room_List.AddEmpty, Room_List.Duplicate,
// ...).
#include <cstdint>
#include <vector>

#include "run/Room_Class.h"
#include "runner/foundation/Resource_List.h"

inline constexpr int32_t Room_OrderVersion = 700;

// The rooms chunk: the list, then the last instance id and the last tile id. A refused room
// record (an instance of an object outside the objects list) fails it.
bool Room_LoadFromStream(CStream& stream);
void Room_SaveToStream(CStream& stream);
int32_t Room_Count();

// The room order chunk; false for another version or a count <= 0 (or beyond the stream).
bool Room_LoadOrder(CStream& stream);
void Room_SaveOrder(CStream& stream);
int32_t Room_First();  // -1 while there is no order
int32_t Room_Last();
// -1 for an order of fewer than 2 rooms. Else the room before the first place of room after the
// first entry; for a room not there, the one before the last.
int32_t Room_Previous(int32_t room);
// -1 for an order of fewer than 2 rooms. Else the room after the last place of room before the
// last entry; for a room not there, the second.
int32_t Room_Next(int32_t room);
