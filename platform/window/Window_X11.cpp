/*
 * Reaches the X server over two connections: one opened here and kept, and the one SDL holds for
 * its windows. Both ways in check the driver and whether the display was lost before handing
 * anything out, and the window routines go through Window_X11Of.
 */
#include "platform/window/Window_X11.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>

#include <cstring>

#include "platform/window/Window.h"
#include "platform/window/Window_X11_Errors.h"

bool Window_X11Driver() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return driver && std::strcmp(driver, "x11") == 0;
}

Display* Window_X11Connection() {
  // SDL opens the display that DISPLAY names, and so does this.
  static Display* connection = nullptr;
  // Tested before the kept pointer is used, so callers stop getting the connection once it is
  // lost.
  if (Window_DisplayLost()) return nullptr;  // nothing more is asked of a server gone
  // A failed open leaves nullptr, and the next call tries again.
  if (!connection && Window_InitVideo() && Window_X11Driver()) {
    connection = XOpenDisplay(nullptr);
    Window_X11_Follow(connection);
  }
  return connection;
}

bool Window_X11Of(SDL_Window* window, Display*& display, ::Window& xwindow) {
  SDL_SysWMinfo info;
  // SDL compares this version with its own and fails the query if it is not filled in.
  SDL_VERSION(&info.version);
  if (!window || !Window_X11Driver() || Window_DisplayLost() ||
      !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

bool Window_X11HasManager(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!Window_X11Of(window, display, xwindow)) return true;
  // With True the atom is not created: None means no client has ever used the name, so no manager
  // has announced itself.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property still returns Success, with type None and count 0, hence the tests of both.
  bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                  XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
               type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return found;
}

void Window_X11Place(SDL_Window* window, int x, int y, int width, int height) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  // X refuses a zero size, and a negative one would turn huge as unsigned.
  if (!Window_X11Of(window, display, xwindow) || width <= 0 || height <= 0) return;
  XMoveResizeWindow(display, xwindow, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XSync(display, False);
}
