#include "platform/window/Clipboard.h"

#include <SDL2/SDL_clipboard.h>
#include <SDL2/SDL_stdinc.h>

#include "platform/window/Window.h"

bool Clipboard_SetText(const std::string& text) {
  return Window_InitVideo() && SDL_SetClipboardText(text.c_str()) == 0;
}

bool Clipboard_HasText() { return Window_InitVideo() && SDL_HasClipboardText() == SDL_TRUE; }

std::string Clipboard_GetText() {
  if (!Window_InitVideo()) return {};
  char* text = SDL_GetClipboardText();  // an empty string, never null, when there is none
  std::string result = text ? text : "";
  SDL_free(text);
  return result;
}
