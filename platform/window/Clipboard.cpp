#include "platform/window/Clipboard.h"

#include <SDL2/SDL_clipboard.h>
#include <SDL2/SDL_stdinc.h>

#include "platform/window/Window.h"

namespace {

// Without a display there is no clipboard, and SDL would wait for one.
bool Available() { return Window_InitVideo() && !Window_DisplayLost(); }

}  // namespace

bool Clipboard_SetText(const std::string& text) {
  return Available() && SDL_SetClipboardText(text.c_str()) == 0;
}

bool Clipboard_HasText() { return Available() && SDL_HasClipboardText() == SDL_TRUE; }

std::string Clipboard_GetText() {
  if (!Available()) return {};
  char* text = SDL_GetClipboardText();  // an empty string, never null, when there is none
  std::string result = text ? text : "";
  SDL_free(text);
  return result;
}
