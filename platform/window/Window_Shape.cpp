// Shaped windows through SDL: a colour-keyed mask of the window's picture.
#include "platform/window/Window_Frame.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_shape.h>

bool Window_SetColorKeyShape(void* handle, int width, int height, const uint32_t* pixels,
                             uint32_t key) {
  auto* window = static_cast<SDL_Window*>(handle);
  if (!window || !pixels || width <= 0 || height <= 0 || !SDL_IsShapedWindow(window)) return false;
  // The surface uses the caller's pixels in place, without a copy, so they must stay valid until
  // it is freed. The pitch of width * 4 means rows without gaps.
  SDL_Surface* mask = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!mask) return false;
  SDL_WindowShapeMode mode;
  mode.mode = ShapeModeColorKey;
  // The top byte of key is dropped: 0x00FF8040 gives red 255, green 128, blue 64.
  mode.parameters.colorKey = {static_cast<Uint8>(key >> 16), static_cast<Uint8>(key >> 8),
                              static_cast<Uint8>(key), 0xFF};
  const bool shaped = SDL_SetWindowShape(window, mask, &mode) == 0;
  // Frees the surface only; the pixels remain the caller's.
  SDL_FreeSurface(mask);
  return shaped;
}
