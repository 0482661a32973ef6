#pragma once
// The rooms of game.json with their layers, views, instances and tiles, and the room order,
// written through CRoom.
#include "tools/gamepack/GamePack_Fields.h"

// Empties the rooms list and the order; the id counters start where the authoring tool starts
// them, so the first instance is 100001 and the first tile 10000001.
void GamePack_ClearRooms();
// The rooms section, once the objects and backgrounds are read.
void GamePack_ReadRooms(TAt path, TValue value);
// The room order by room names or indices.
void GamePack_ReadRoomOrder(TAt path, TValue value);
// Without a room order: every room in list order.
void GamePack_DefaultRoomOrder();
