#pragma once
// What the game world asks of the runner's windows (the game information and the splash, which
// can be shown inside the game window), through a record that the windows install at start-up
// (Windows_InstallHooks). Until then nothing is shown inside the game window and F1 does nothing.
struct RRunWindows {
  bool (*helpEmbedded)() = nullptr;            // the game information covers the game window
  void (*helpUnembed)() = nullptr;             // ends that
  void (*helpShow)() = nullptr;                // shows the game information by its settings
  bool (*splashEmbedded)() = nullptr;          // a splash covers the game window
  void (*splashHandleKey)(int key) = nullptr;  // a key released there; 0 the close button
};

extern RRunWindows Run_Windows;

bool Run_HelpEmbedded();
bool Run_SplashEmbedded();
// Either of the two covers the game window: the step and its input stand still.
inline bool Run_WindowEmbedded() { return Run_HelpEmbedded() || Run_SplashEmbedded(); }
