#pragma once
// The runner's windows' state: every field of the layer in one record with its start values,
// reached by its name (RWindows& w = Windows(); then w.Splash_Main). Main thread only.
#include <cstdint>
#include <string>

#include "windows/Help_Main.h"

class TDebugForm;

struct RWindows {
  // ---- splash screens (Runner_Splash.h) ----
  bool Splash_Main = true;     // inside the game window
  double Splash_Scale = -1.0;  // <= 0: fitted keeping the aspect ratio
  uint32_t Splash_Color = 0;
  bool Splash_Fullscreen = false;
  bool Splash_Border = true;
  std::string Splash_Caption;
  bool Splash_StayOnTop = true;
  bool Splash_Interrupt = true;  // the own window is modal
  bool Splash_ShowCursor = true;
  int32_t Splash_Left = -1, Splash_Top = -1;  // negative: keeps the current one
  int32_t Splash_Width = 640, Splash_Height = 480;
  bool Splash_Adapt = true;
  bool Splash_StopKey = true;
  bool Splash_StopMouse = true;
  bool Splash_CloseButton = true;
  bool splash_embedded = false;     // the splash shown is inside the game window
  bool splash_loop = false;         // the video plays again at its end
  uint32_t saved_window_color = 0;  // the game window's colour while a splash fills it

  // ---- the high-score table (Run_Score.h) ----
  int32_t Highscore_Background = -1;  // background resource behind the table
  uint32_t Highscore_BackColor = 0xF0FBFF;
  uint32_t Highscore_NewColor = 0x0000FF;
  uint32_t Highscore_OtherColor = 0;
  std::string Highscore_FontName = "Times New Roman";
  int32_t Highscore_FontSize = 12;
  uint8_t Highscore_FontStyle = 0;  // bold 1, italic 2
  bool Highscore_Border = true;
  std::string Highscore_Caption = "Top Ten Players";
  std::string Highscore_Nobody = "<nobody>";
  std::string Highscore_Escape = "press <Escape> to close";
  int32_t Score_NewRank = -1;  // the rank being named, -1 none
  std::string Score_NewName;

  // ---- the game information (Help_Main.h) ----
  RHelpSettings Help_Settings;     // as the game data gives them
  bool help_embedded_now = false;  // shown inside the game window

  // ---- the debugger (Debug_Main.h) ----
  TDebugForm* DebugForm = nullptr;  // made at start-up for a debug-mode game
};

extern RWindows Windows_Context;  // reached through Windows()
inline RWindows& Windows() { return Windows_Context; }

// The debugger's window freed, then every field to its start value.
void Windows_Reset();
