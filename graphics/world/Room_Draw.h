#pragma once
// Drawing a room through its views into the back buffer, and the window caption.
#include <cstdint>

class CRoom;

// Moves the following views, records the view ports, draws every visible view (or the whole
// room without views) and sets the caption. Presenting is left to the caller.
void GR_Screen_Redraw(CRoom& room);
// Views that follow an instance move towards it; view ports 0..7 are rewritten.
void GR_Screen_Update_Views(CRoom& room);
// The room for one view; the rectangle (room coordinates) is the area tiles are drawn for.
void GR_Screen_Draw_View(CRoom& room, int64_t left, int64_t top, int64_t right, int64_t bottom);
// The drawing region takes the size the room's views (or the room) need; at room start and
// after loading a game.
void GR_Screen_Fit_Region_To_Views(const CRoom& room);
