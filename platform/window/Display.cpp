#include "platform/window/Display.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/window/Display_Guard.h"
#include "platform/window/Window.h"
#include "platform/window/Window_Frame.h"
#include "platform/window/Window_X11.h"

namespace {

// The mode set for the session, and the window that shows it full screen.
struct RDisplayState {
  std::optional<TDisplayMode> session;
  uint32_t fullscreen = 0;  // SDL id of the full-screen window, 0 for none
  bool switched = false;    // that window holds the display in the session's own mode
} Display_State;

bool DesktopMode(TDisplayMode& mode) {
  SDL_DisplayMode sdl;
  if (!Window_InitVideo()) return false;
  if (SDL_GetDesktopDisplayMode(0, &sdl) != 0) return false;
  mode = {sdl.w, sdl.h, sdl.refresh_rate, static_cast<int>(SDL_BYTESPERPIXEL(sdl.format)) * 8};
  return true;
}

// The refresh rates the display offers at a size, the desktop's mode among them (a rate of 0:
// unknown).
std::vector<int> Rates(int width, int height) {
  std::vector<int> rates;
  TDisplayMode desktop;
  if (DesktopMode(desktop) && desktop.width == width && desktop.height == height)
    rates.push_back(desktop.frequency);
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; i++) {
    SDL_DisplayMode sdl;
    if (SDL_GetDisplayMode(0, i, &sdl) == 0 && sdl.w == width && sdl.h == height)
      rates.push_back(sdl.refresh_rate);
  }
  return rates;
}

// The mode the display offers for wanted: the fields at 0 are the current mode's, and a
// frequency not asked for is the current one where the size has it, else the desktop's, else the
// size's highest. Every drawing is converted to the screen's format, so any common depth can be
// shown. False when the display has no such mode.
bool FindMode(const TDisplayMode& wanted, TDisplayMode& found) {
  TDisplayMode current, desktop;
  Window_DisplayCurrent(current);
  found = current;
  if (wanted.width > 0) found.width = wanted.width;
  if (wanted.height > 0) found.height = wanted.height;
  if (wanted.depth > 0) found.depth = wanted.depth;
  if (found.depth != 16 && found.depth != 24 && found.depth != 32) return false;
  const std::vector<int> rates = Rates(found.width, found.height);
  auto offered = [&](int rate) {
    return std::find(rates.begin(), rates.end(), rate) != rates.end();
  };
  if (wanted.frequency > 0) {
    found.frequency = wanted.frequency;
    return offered(wanted.frequency);
  }
  if (rates.empty()) return false;
  if (offered(current.frequency)) return true;
  found.frequency = DesktopMode(desktop) && offered(desktop.frequency)
                        ? desktop.frequency
                        : *std::max_element(rates.begin(), rates.end());
  return true;
}

// The display's own mode for the session's, when the session's is not the desktop's.
bool SwitchedMode(SDL_DisplayMode& mode) {
  TDisplayMode desktop;
  if (!Display_State.session || !DesktopMode(desktop)) return false;
  const TDisplayMode& want = *Display_State.session;
  if (want.width == desktop.width && want.height == desktop.height &&
      want.frequency == desktop.frequency)
    return false;
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; i++)
    if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == want.width && mode.h == want.height &&
        mode.refresh_rate == want.frequency)
      return true;
  return false;
}

// The window left the session's mode: once the server has the desktop's back, the guard stands
// down.
void LeftSwitchedMode(SDL_Window* window) {
  if (!Display_State.switched) return;
  Display_State.switched = false;
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (Window_X11Of(window, display, xwindow)) XSync(display, False);
  DisplayGuard_Disarm();
}

// Covers display 0 with a window that is not full screen to SDL.
void Cover(SDL_Window* window) {
  SDL_Rect bounds{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(0, &bounds) == 0)
    Window_X11Place(window, bounds.x, bounds.y, bounds.w, bounds.h);
}

// Full screen in the session's mode where that is not the desktop's, else on the desktop's.
bool ShowFullscreen(SDL_Window* window) {
  SDL_DisplayMode mode;
  if (SwitchedMode(mode)) {
    DisplayGuard_Arm();
    if (SDL_SetWindowDisplayMode(window, &mode) == 0 &&
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0) {
      Display_State.switched = true;
      // Without a window manager SDL sizes the window in name only.
      if (!Window_X11HasManager(window)) Window_X11Place(window, 0, 0, mode.w, mode.h);
      return true;
    }
  }
  if (!Window_X11HasManager(window)) {
    SDL_SetWindowFullscreen(window, 0);
    LeftSwitchedMode(window);
    Cover(window);
    return false;
  }
  const bool shown = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  LeftSwitchedMode(window);
  return shown;
}

// The full-screen window takes the session's mode as it is now.
void ShowSessionMode() {
  if (!SDL_WasInit(SDL_INIT_VIDEO) || Window_DisplayLost()) return;
  if (SDL_Window* window = SDL_GetWindowFromID(Display_State.fullscreen)) ShowFullscreen(window);
}

}  // namespace

bool Window_DisplayCurrent(TDisplayMode& mode) {
  if (Display_State.session) {
    mode = *Display_State.session;
    return true;
  }
  return DesktopMode(mode);
}

bool Window_DisplayHasMode(const TDisplayMode& wanted) {
  TDisplayMode found;
  return FindMode(wanted, found);
}

bool Window_DisplaySetMode(const TDisplayMode& wanted) {
  TDisplayMode found;
  if (!FindMode(wanted, found)) return false;
  Display_State.session = found;
  ShowSessionMode();
  return true;
}

void Window_DisplayRestore() {
  Display_State.session.reset();
  if (Display_State.switched) ShowSessionMode();
}

bool Window_SetFullscreen(void* handle, bool on) {
  auto* window = static_cast<SDL_Window*>(handle);
  if (!window) return false;
  const uint32_t id = SDL_GetWindowID(window);
  if (on) {
    Display_State.fullscreen = id;
    return ShowFullscreen(window);
  }
  if (Display_State.fullscreen != id) return SDL_SetWindowFullscreen(window, 0) == 0;
  Display_State.fullscreen = 0;
  const bool left = SDL_SetWindowFullscreen(window, 0) == 0;
  LeftSwitchedMode(window);
  return left;
}

void Window_GetMouse(int& x, int& y) {
  x = y = 0;
  if (Window_InitVideo() && !Window_DisplayLost()) SDL_GetGlobalMouseState(&x, &y);
}

void Window_SetMouse(int x, int y) {
  if (Window_InitVideo() && !Window_DisplayLost()) SDL_WarpMouseGlobal(x, y);
}
