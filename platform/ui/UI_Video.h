#pragma once
// Videos in the runner's windows: a player's picture of the moment, drawn over a rectangle that is
// black where it shows no picture (call inside TUIWindow::Frame).
#include "platform/ui/UI_Picture.h"
#include "platform/video/Video.h"

// shown keeps the picture's texture from frame to frame; the rectangle is in window coordinates.
void UI_DrawVideo(TUIImage& shown, TVideo& player, float x, float y, float w, float h);
