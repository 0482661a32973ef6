#pragma once
// What the game window needs of its window beyond TWindow: frame style, desktop full screen,
// geometry read back from the window system, cursor and the client-relative mouse. The handle
// is the window's native handle (TWindow::NativeHandle); every routine does nothing without one.

// Frame: border none (false) or shown, resizable, kept above other windows.
void Window_SetStyle(void* handle, bool border, bool sizeable, bool stay_on_top);
// Desktop full screen; false when the window system refuses, or when no window manager is there
// to take the request (the caller then covers the display with the window itself).
bool Window_SetFullscreen(void* handle, bool on);
// Client area origin on the screen and its size; false without a window.
bool Window_GetClientRect(void* handle, int& x, int& y, int& w, int& h);
// Window size minus client size (0 when the window system does not say).
void Window_GetFrameSize(void* handle, int& w, int& h);
// The smallest client size the user may drag the window to (0, 0: no limit).
void Window_SetMinimumClientSize(void* handle, int w, int h);
// Cursor numbers: 0 default, -1 none, -2 arrow, -3 cross, -4 I-beam, -5 size, -6 .. -9 the
// sizing arrows, -10 up arrow, -11 hour glass, -12 drag, -13 no drop, -14 and -15 split,
// -16 multi drag, -17 wait, -18 no, -19 app start, -20 help, -21 hand, -22 size all.
void Window_SetCursor(int cursor);
// Mouse position relative to the client area, and moving it there.
void Window_GetClientMouse(void* handle, int& x, int& y);
void Window_SetClientMouse(void* handle, int x, int y);
