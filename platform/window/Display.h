#pragma once
// Display modes and the mouse cursor on the screen.

struct TDisplayMode {
  int width = 0;
  int height = 0;
  int frequency = 0;  // Hz
  int depth = 0;      // bits per pixel
};

// The mode in use: the one set for this session, else the desktop's.
bool Window_DisplayCurrent(TDisplayMode& mode);
// Whether a mode matching every field above 0 of wanted exists (the others from the current mode).
bool Window_DisplayHasMode(const TDisplayMode& wanted);
// Sets the mode for this session; the game window shows it when full screen.
bool Window_DisplaySetMode(const TDisplayMode& wanted);
void Window_DisplayRestore();

void Window_GetMouse(int& x, int& y);
void Window_SetMouse(int x, int y);
