#pragma once
// Pictures in the runner's windows: a picture as a texture of the window being drawn (call inside
// TUIWindow::Frame, whose context owns it), drawn stretched over a rectangle.
#include <cstdint>
#include <memory>

#include "platform/picture/Picture.h"

// A picture and its texture, made when first drawn and again after the picture changed.
struct TUIImage {
  std::shared_ptr<const TPicture> picture;  // nullptr: nothing to draw
  unsigned texture = 0;
  const TPicture* uploaded = nullptr;  // the picture the texture shows
  void Set(std::shared_ptr<const TPicture> p) { picture = std::move(p); }
  bool Empty() const { return !picture || picture->width <= 0 || picture->height <= 0; }
  // The texture of the current window's context; 0 when there is no picture.
  unsigned Texture();
  // Forgets the texture (its context is going away).
  void Release();
};

// RGBA texture of a picture's 0xAARRGGBB pixels in the current OpenGL context.
unsigned UI_MakeTexture(const TPicture& picture);
void UI_FreeTexture(unsigned texture);
// Draws part (u0, v0)..(u1, v1) of image over the rectangle at (x, y), w x h, of the current ImGui
// window's draw list, in window coordinates.
void UI_DrawImage(TUIImage& image, float x, float y, float w, float h, float u1 = 1.0f,
                  float v1 = 1.0f);
