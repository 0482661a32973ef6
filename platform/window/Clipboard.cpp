#include "platform/window/Clipboard.h"

#include <SDL2/SDL_clipboard.h>

#include "platform/window/Window.h"

bool Clipboard_SetText(const std::string& text) {
  return Window_InitVideo() && SDL_SetClipboardText(text.c_str()) == 0;
}
