#pragma once
// Virtual-key codes of the keys the window system reports.

// The virtual-key code of an SDL key code, 0 for keys without one.
int Window_VirtualKey(int sdl_keycode);
// The SDL key code of a virtual-key code, 0 for codes without one.
int Window_SdlKey(int virtual_key);
