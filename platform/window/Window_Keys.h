#pragma once
// Virtual-key codes of the keys the window system reports.

// The virtual-key code of an SDL key code, 0 for keys without one.
int Window_VirtualKey(int sdl_keycode);
