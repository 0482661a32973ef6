// The title bar's buttons on X: the window manager hints of the Motif toolkit, which most window
// managers read, name the functions and decorations a window offers. SDL writes the same
// property for its borders, so these are written after every change of the border.
#include "platform/window/Window_Frame.h"

#include "platform/window/Window_X11.h"

namespace {

constexpr long kHintFunctions = 1, kHintDecorations = 2;
constexpr long kFunctionResize = 2, kFunctionMove = 4, kFunctionMinimise = 8,
               kFunctionMaximise = 16, kFunctionClose = 32;
constexpr long kDecorationAll = 1, kDecorationBorder = 2, kDecorationResize = 4,
               kDecorationTitle = 8, kDecorationMenu = 16, kDecorationMinimise = 32,
               kDecorationMaximise = 64;

}  // namespace

void Window_SetBorderIcons(void* handle, bool system_menu, bool minimise, bool maximise) {
  if (!handle) return;
  auto* window = static_cast<SDL_Window*>(handle);
  const Uint32 flags = SDL_GetWindowFlags(window);
  Display* display = nullptr;
  ::Window xwindow = 0;
  if ((flags & SDL_WINDOW_BORDERLESS) || !Window_X11Of(window, display, xwindow)) return;
  const bool resize = flags & SDL_WINDOW_RESIZABLE;
  // Flags, functions, decorations, input mode, status: everything, as SDL leaves a bordered window.
  long hints[5] = {kHintDecorations, 0, kDecorationAll, 0, 0};
  if (!(resize && system_menu && minimise && maximise)) {
    // Closing stays: the window manager's close command, as the system's own key, ends a game
    // without buttons.
    hints[0] = kHintFunctions | kHintDecorations;
    hints[1] = kFunctionMove | kFunctionClose | (resize ? kFunctionResize : 0) |
               (minimise ? kFunctionMinimise : 0) | (maximise ? kFunctionMaximise : 0);
    hints[2] = kDecorationBorder | kDecorationTitle | (resize ? kDecorationResize : 0) |
               (system_menu ? kDecorationMenu : 0) | (minimise ? kDecorationMinimise : 0) |
               (maximise ? kDecorationMaximise : 0);
  }
  const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, xwindow, atom, atom, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
  XFlush(display);
}
