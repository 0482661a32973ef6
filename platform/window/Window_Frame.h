#pragma once
// What the game window and the runner's own windows need beyond TWindow: frame style and title
// bar buttons, shape, desktop full screen, geometry read back from the window system, cursor and
// the client-relative mouse. The handle is the window's native handle (TWindow::NativeHandle);
// every routine does nothing without one.
#include <cstdint>

// Frame: border none (false) or shown, resizable, kept above other windows.
void Window_SetStyle(void* handle, bool border, bool sizeable, bool stay_on_top);
// The title bar's buttons of a window with a border, after Window_SetStyle: the window menu, the
// minimise and the maximise button (the close button stays). Where the window manager reads no
// hints, the buttons stay its own.
void Window_SetBorderIcons(void* handle, bool system_menu, bool minimise, bool maximise);
// The window's shape, for a window made shaped (TWindow::SetShaped) of the picture's size: only
// where the picture's pixels (0xAARRGGBB, rows from the top) differ from key's colour (its red,
// green and blue) is the window there. False where the window cannot take a shape.
bool Window_SetColorKeyShape(void* handle, int width, int height, const uint32_t* pixels,
                             uint32_t key);
// Full screen: in the display mode set for the session (Window_DisplaySetMode, Display.h) where
// that is not the desktop's, which then takes the display to it, else on the desktop's mode.
// False when the window system refuses, or when no window manager is there to take the request
// for the desktop's mode (the caller then covers the display with the window itself).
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
