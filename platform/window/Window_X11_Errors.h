#pragma once
// The runner's own handlers of the X server's errors and of a lost connection to it. Xlib's
// handlers end the process from inside Xlib, where the exit's clean-up then waits on the dead
// connection; ours end the game as a signal does, and let Xlib return.

// Puts the handlers in place of SDL's and Xlib's, once SDL's X11 video is up.
void Window_X11_InstallErrorHandlers();
// Lets a lost connection of the window's display return into Xlib (after SDL made the window).
void Window_X11_Follow(void* sdl_window);
