#pragma once
// The runner's own handlers of the X server's errors and of a lost connection to it. Xlib's
// handlers end the process from inside Xlib, where the exit's clean-up then waits on the dead
// connection; ours end the game as a signal does, and let Xlib return.
#include <X11/Xlib.h>

// Puts the handlers in place of SDL's and Xlib's, once SDL's X11 video is up.
void Window_X11_InstallErrorHandlers();
// Lets a lost connection return into Xlib: for every connection of the runner's (SDL's, once it
// made a window, and the layer's own).
void Window_X11_Follow(Display* display);
