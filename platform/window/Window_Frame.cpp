/*
 * Turns the platform's window handles and cursor numbers into SDL calls. Routines that take a
 * handle test it for null before SDL sees it, and positions and sizes are read from SDL at each
 * call. The one thing kept between calls is the cache of cursors.
 */
#include "platform/window/Window_Frame.h"

#include <SDL2/SDL.h>

#include <map>

#include "platform/window/Window.h"

namespace {

SDL_Window* Sdl(void* handle) { return static_cast<SDL_Window*>(handle); }

// Several numbers share a shape, as -7 and -15 both give the north-south arrow; numbers without a
// case, such as -10 and -16, give the plain arrow.
SDL_SystemCursor SystemCursor(int cursor) {
  switch (cursor) {
    case -3: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case -4: return SDL_SYSTEM_CURSOR_IBEAM;
    case -5:
    case -22: return SDL_SYSTEM_CURSOR_SIZEALL;
    case -6: return SDL_SYSTEM_CURSOR_SIZENESW;
    case -7:
    case -15: return SDL_SYSTEM_CURSOR_SIZENS;
    case -8: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case -9:
    case -14: return SDL_SYSTEM_CURSOR_SIZEWE;
    case -11: return SDL_SYSTEM_CURSOR_WAIT;
    case -13:
    case -18: return SDL_SYSTEM_CURSOR_NO;
    case -17:
    case -19: return SDL_SYSTEM_CURSOR_WAITARROW;
    case -21: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

}  // namespace

void Window_SetStyle(void* handle, bool border, bool sizeable, bool stay_on_top) {
  if (!handle) return;
  SDL_SetWindowBordered(Sdl(handle), border ? SDL_TRUE : SDL_FALSE);
  // A window without a border is never made resizable, whatever sizeable says.
  SDL_SetWindowResizable(Sdl(handle), sizeable && border ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(Sdl(handle), stay_on_top ? SDL_TRUE : SDL_FALSE);
}

bool Window_GetClientRect(void* handle, int& x, int& y, int& w, int& h) {
  if (!handle) return false;
  SDL_GetWindowPosition(Sdl(handle), &x, &y);
  SDL_GetWindowSize(Sdl(handle), &w, &h);
  return true;
}

void Window_GetFrameSize(void* handle, int& w, int& h) {
  int top = 0, left = 0, bottom = 0, right = 0;
  // The borders are known only once SDL can ask the window system; a failure counts as no frame.
  // Borders of 4 left, 4 right, 28 top and 4 bottom give w 8 and h 32.
  if (handle && SDL_GetWindowBordersSize(Sdl(handle), &top, &left, &bottom, &right) != 0)
    top = left = bottom = right = 0;
  w = left + right;
  h = top + bottom;
}

void Window_SetMinimumClientSize(void* handle, int w, int h) {
  // SDL rejects a minimum below 1, so 0 becomes 1, which limits nothing in practice.
  if (handle) SDL_SetWindowMinimumSize(Sdl(handle), w > 0 ? w : 1, h > 0 ? h : 1);
}

void Window_SetCursor(int cursor) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) || Window_DisplayLost()) return;
  // The cursors are kept for the whole run, one per shape.
  static std::map<SDL_SystemCursor, SDL_Cursor*> cursors;
  // Showing comes with every other number, so a shape set after -1 is visible again.
  SDL_ShowCursor(cursor == -1 ? SDL_DISABLE : SDL_ENABLE);
  if (cursor == -1) return;
  SDL_SystemCursor shape = SystemCursor(cursor);
  // A new slot starts as null, and a failed creation leaves it null, so the next call tries again.
  SDL_Cursor*& c = cursors[shape];
  if (!c) c = SDL_CreateSystemCursor(shape);
  if (c) SDL_SetCursor(c);
}

void Window_GetClientMouse(void* handle, int& x, int& y) {
  x = y = 0;
  if (!handle) return;
  int gx = 0, gy = 0, wx = 0, wy = 0;
  // Outside the client area the result is negative or beyond its size: mouse at 500 and window at
  // 620 give -120.
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(Sdl(handle), &wx, &wy);
  x = static_cast<int>(int64_t{gx} - wx);  // the window system keeps both in 16 bits
  y = static_cast<int>(int64_t{gy} - wy);
}

void Window_SetClientMouse(void* handle, int x, int y) {
  if (handle) SDL_WarpMouseInWindow(Sdl(handle), x, y);
}
