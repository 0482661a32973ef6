#pragma once
// Splash screens: a video, a picture, a text file or a web page shown inside the game window (the
// game stands still until it ends) or in a window of its own (platform/ui's TSplashForm), modal
// or not.
#include <cstdint>
#include <string>

#include "platform/ui/SplashForm.h"

struct RSplashSettings {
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
};

extern RSplashSettings Splash_Settings;
void Splash_Settings_Reset();

inline constexpr auto& Splash_Main = Splash_Settings.Splash_Main;
inline constexpr auto& Splash_Scale = Splash_Settings.Splash_Scale;
inline constexpr auto& Splash_Color = Splash_Settings.Splash_Color;
inline constexpr auto& Splash_Fullscreen = Splash_Settings.Splash_Fullscreen;
inline constexpr auto& Splash_Border = Splash_Settings.Splash_Border;
inline constexpr auto& Splash_Caption = Splash_Settings.Splash_Caption;
inline constexpr auto& Splash_StayOnTop = Splash_Settings.Splash_StayOnTop;
inline constexpr auto& Splash_Interrupt = Splash_Settings.Splash_Interrupt;
inline constexpr auto& Splash_ShowCursor = Splash_Settings.Splash_ShowCursor;
inline constexpr auto& Splash_Left = Splash_Settings.Splash_Left;
inline constexpr auto& Splash_Top = Splash_Settings.Splash_Top;
inline constexpr auto& Splash_Width = Splash_Settings.Splash_Width;
inline constexpr auto& Splash_Height = Splash_Settings.Splash_Height;
inline constexpr auto& Splash_Adapt = Splash_Settings.Splash_Adapt;
inline constexpr auto& Splash_StopKey = Splash_Settings.Splash_StopKey;
inline constexpr auto& Splash_StopMouse = Splash_Settings.Splash_StopMouse;
inline constexpr auto& Splash_CloseButton = Splash_Settings.Splash_CloseButton;

// File names are the game's (File_GamePath), as is an address that names a file; false when the
// file does not exist. delay: milliseconds until it closes by itself; <= 0 never.
bool Splash_ShowVideo(const std::string& file, bool loop);
bool Splash_ShowImage(const std::string& file, int32_t delay);
bool Splash_ShowText(const std::string& file, int32_t delay);
bool Splash_ShowWeb(const std::string& address, int32_t delay);

bool Splash_IsEmbedded();
// A key released in the game window while a splash covers it; 0 is the close button.
void Splash_HandleKey(int32_t key);
void Splash_Prepare();
void Splash_Finish();

// A picture of w x h in a panel: its size and place (centred), by Splash_Scale.
struct RSplashRect {
  int32_t left, top, width, height;
};
RSplashRect Splash_Fit(int32_t w, int32_t h, int32_t panel_width, int32_t panel_height);
