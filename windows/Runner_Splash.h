#pragma once
// Splash screens: a video, a picture, a text file or a web page shown inside the game window (the
// game stands still until it ends) or in a window of its own (platform/ui's TSplashForm), modal
// or not.
// Its state is the windows', in RWindows (windows/Windows_Context.h).
#include <cstdint>
#include <string>

#include "platform/ui/SplashForm.h"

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
