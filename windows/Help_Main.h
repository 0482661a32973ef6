#pragma once
// The game information: its text and window settings from the game data, shown by F1 and the
// game's code in its own window (platform/ui's THelpForm), modal or not, or inside the game
// window, where the game stands still until Escape is released or the close button pressed.
// Its state is the windows', in RWindows (windows/Windows_Context.h).
#include <cstdint>
#include <string>

#include "platform/ui/HelpForm.h"

class CStream;

struct RHelpSettings {
  uint32_t color = 0xE1FFFF;  // background colour of the text
  bool embedded = false;
  std::string caption = "Game Information";
  int32_t left = -1, top = -1;  // -1: centred
  int32_t width = 600, height = 400;
  bool border = true, sizeable = true, stayontop = false, modal = true;
  std::string text;  // rich text (RTF) or plain text, as loaded
};

void Help_Clear();  // empties the text
// The game-information chunk: Integer 800, then a compressed stream of the settings and the text.
bool Help_LoadFromStream(CStream& stream);
void Help_SaveToStream(CStream& stream);
// load_info: false when the file does not exist, cannot be read or is larger than a text file
// may be (the text stays).
bool Help_LoadFromFile(const std::string& file);
void Help_Show();
bool Help_IsEmbedded();
void Help_Unembed();
