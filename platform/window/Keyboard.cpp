#include "platform/window/Keyboard.h"

#include <SDL2/SDL.h>

#include "platform/window/Window.h"
#include "platform/window/Window_Keys.h"

bool Keyboard_NumLock() { return Window_Init() && (SDL_GetModState() & KMOD_NUM) != 0; }

void Keyboard_ToggleNumLock(TWindow* window) {
  if (!Window_Init()) return;
  SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() ^ KMOD_NUM));
  Keyboard_SendKey(window, 0x90, true);
  Keyboard_SendKey(window, 0x90, false);
}

void Keyboard_SendKey(TWindow* window, int key, bool down) {
  const int sym = Window_SdlKey(key);
  if (!window || !window->HandleAllocated() || sym == 0 || !Window_Init()) return;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = window->NativeId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
  SDL_PushEvent(&e);
}

bool Keyboard_KeyHeld(int key) {
  const int sym = Window_SdlKey(key);
  if (sym == 0 || !Window_Init()) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  const SDL_Scancode code = SDL_GetScancodeFromKey(sym);
  return state && code > 0 && code < count && state[code] != 0;
}
