#pragma once
// The X display behind SDL's x11 video driver, for what SDL does not offer: the layer's own
// connection (keys sent to the server, the server's key state), and a window's own connection
// (whether a window manager is there, moving a window SDL holds in full screen).
#include <SDL2/SDL.h>
#include <X11/Xlib.h>

// Whether SDL's video runs on X (its x11 driver); false before video started.
bool Window_X11Driver();
// The layer's own connection to the display SDL shows its windows on, opened on first use and
// kept; nullptr when SDL's video is not on X (another driver, or none).
Display* Window_X11Connection();
// The connection and window of an SDL window on X; false for a window of another driver.
bool Window_X11Of(SDL_Window* window, Display*& display, ::Window& xwindow);
// Whether something takes a window's request to fill the screen: on X that is a window manager,
// which names its check window on the root window (true off X, where the driver does it).
bool Window_X11HasManager(SDL_Window* window);
// Moves and sizes the window on the X server itself, past SDL (which holds a full-screen window
// at its size), and waits until the server has done it.
void Window_X11Place(SDL_Window* window, int x, int y, int width, int height);
