#include "platform/window/Display.h"

#include <SDL2/SDL.h>

#include <optional>

#include "platform/window/Window.h"

namespace {

std::optional<TDisplayMode> session_mode;

bool DesktopMode(TDisplayMode& mode) {
  SDL_DisplayMode sdl;
  if (!Window_InitVideo()) return false;
  if (SDL_GetDesktopDisplayMode(0, &sdl) != 0) return false;
  mode = {sdl.w, sdl.h, sdl.refresh_rate, static_cast<int>(SDL_BYTESPERPIXEL(sdl.format)) * 8};
  return true;
}

// Filled from the current mode where wanted leaves a field at 0.
TDisplayMode Completed(const TDisplayMode& wanted) {
  TDisplayMode mode;
  Window_DisplayCurrent(mode);
  if (wanted.width > 0) mode.width = wanted.width;
  if (wanted.height > 0) mode.height = wanted.height;
  if (wanted.frequency > 0) mode.frequency = wanted.frequency;
  if (wanted.depth > 0) mode.depth = wanted.depth;
  return mode;
}

}  // namespace

bool Window_DisplayCurrent(TDisplayMode& mode) {
  if (session_mode) {
    mode = *session_mode;
    return true;
  }
  return DesktopMode(mode);
}

bool Window_DisplayHasMode(const TDisplayMode& wanted) {
  TDisplayMode mode = Completed(wanted);
  // Every drawing is converted to the screen's format, so any common depth can be shown.
  if (mode.depth != 16 && mode.depth != 24 && mode.depth != 32) return false;
  // A frequency asked for must be one the display lists for that size; an unknown rate (0)
  // takes none.
  auto fits = [&](int w, int h, int frequency) {
    return w == mode.width && h == mode.height &&
           (wanted.frequency <= 0 || frequency == wanted.frequency);
  };
  TDisplayMode desktop;
  if (DesktopMode(desktop) && fits(desktop.width, desktop.height, desktop.frequency)) return true;
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; i++) {
    SDL_DisplayMode sdl;
    if (SDL_GetDisplayMode(0, i, &sdl) == 0 && fits(sdl.w, sdl.h, sdl.refresh_rate)) return true;
  }
  return false;
}

bool Window_DisplaySetMode(const TDisplayMode& wanted) {
  if (!Window_DisplayHasMode(wanted)) return false;
  session_mode = Completed(wanted);
  return true;
}

void Window_DisplayRestore() { session_mode.reset(); }

void Window_GetMouse(int& x, int& y) {
  x = y = 0;
  if (Window_InitVideo() && !Window_DisplayLost()) SDL_GetGlobalMouseState(&x, &y);
}

void Window_SetMouse(int x, int y) {
  if (Window_InitVideo() && !Window_DisplayLost()) SDL_WarpMouseGlobal(x, y);
}
