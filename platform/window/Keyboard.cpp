/*
 * Asks the X server's keyboard first through the KeyboardX11 routines, and where those answer
 * false falls back on SDL's state and events. A key sent that way is marked in Keyboard_State,
 * queued as an SDL key event for the given window and, if it types something, followed by a text
 * event. Later queries read that table and SDL's modifier state, so keys sent earlier shape their
 * answers.
 */
#include "platform/window/Keyboard.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstring>

#include "platform/window/Keyboard_X11.h"
#include "platform/window/Window.h"
#include "platform/window/Window_Keys.h"

namespace {

constexpr int kNumLock = 0x90, kCapsLock = 0x14, kShift = 0x10, kControl = 0x11, kAlt = 0x12;

// The keys the layer sent, held until sent up, where it stands in for the system.
struct RKeyboardState {
  std::array<bool, 256> sent{};
} Keyboard_State;

bool SentHeld(int key) { return key >= 0 && key < 256 && Keyboard_State.sent[key]; }

// The character a key types on a US keyboard with the modifiers held, 0 for none.
char Typed(int key) {
  // The two strings run in parallel: a character's place in kPlain is its shifted form's place in
  // kShifted, so ';' at 16 gives ':'.
  static const char kPlain[] = "`1234567890-=[]\\;',./";
  static const char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";
  const SDL_Keymod mods = SDL_GetModState();
  const bool shift = SentHeld(kShift) || (mods & KMOD_SHIFT);
  if (SentHeld(kControl) || SentHeld(kAlt) || (mods & (KMOD_CTRL | KMOD_ALT))) return 0;
  if (key >= 0x60 && key <= 0x69)
    return (mods & KMOD_NUM) ? static_cast<char>('0' + key - 0x60) : 0;
  switch (key) {
    case 0x6A: return '*';
    case 0x6B: return '+';
    case 0x6D: return '-';
    case 0x6E: return (mods & KMOD_NUM) ? '.' : 0;
    case 0x6F: return '/';
    default: break;
  }
  const int sym = Window_SdlKey(key);
  // Shift and Caps Lock cancel out: with both on, 'a' stays 'a'; with just one, it becomes 'A'.
  if (sym >= 'a' && sym <= 'z')
    return static_cast<char>(shift != ((mods & KMOD_CAPS) != 0) ? sym - 'a' + 'A' : sym);
  if (sym == ' ') return ' ';
  // strchr would also find the terminator for a sym of 0, which the range check rules out.
  const char* at = sym > ' ' && sym < 0x7F ? std::strchr(kPlain, sym) : nullptr;
  if (!at) return 0;
  return shift ? kShifted[at - kPlain] : static_cast<char>(sym);
}

void Push(TWindow* window, int key, bool down) {
  const int sym = Window_SdlKey(key);
  // Checked before the table and the lock state are touched, so a key that has no window or no sym
  // leaves no trace.
  if (!window || !window->HandleAllocated() || sym == 0 || !Window_Init()) return;
  if (key >= 0 && key < 256) Keyboard_State.sent[key] = down;
  // A lock key switches its lock as it goes down.
  const int lock = key == kNumLock ? KMOD_NUM : key == kCapsLock ? KMOD_CAPS : 0;
  if (down && lock) SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() ^ lock));
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = window->NativeId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
  SDL_PushEvent(&e);
  const char typed = down ? Typed(key) : 0;
  if (!typed) return;
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = window->NativeId();
  text.text.text[0] = typed;
  SDL_PushEvent(&text);
}

}  // namespace

bool Keyboard_NumLock() {
  bool on = false;
  if (!KeyboardX11_NumLockOn(on)) on = Window_Init() && (SDL_GetModState() & KMOD_NUM) != 0;
  return on && !Keyboard_KeyHeld(kNumLock);
}

void Keyboard_ToggleNumLock(TWindow* window) {
  Keyboard_SendKey(window, kNumLock, true);
  Keyboard_SendKey(window, kNumLock, false);
}

void Keyboard_SendKey(TWindow* window, int key, bool down) {
  if (!KeyboardX11_Send(key, down)) Push(window, key, down);
}

bool Keyboard_KeyHeld(int key) {
  bool held = false;
  if (KeyboardX11_Held(key, held)) return held;
  if (!Window_Init()) return false;
  if (key == 1 || key == 2 || key == 4) {
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    return buttons & SDL_BUTTON(key == 1   ? SDL_BUTTON_LEFT
                                : key == 2 ? SDL_BUTTON_RIGHT
                                           : SDL_BUTTON_MIDDLE);
  }
  // Looked up apart from SDL's table, since SDL_PushEvent queues an event without changing what
  // SDL_GetKeyboardState reports.
  if (SentHeld(key)) return true;
  const int sym = Window_SdlKey(key);
  if (sym == 0) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  const SDL_Scancode code = SDL_GetScancodeFromKey(sym);
  return state && code > 0 && code < count && state[code] != 0;
}
