/*
 * Translates SDL key codes to virtual-key codes and back. Runs of consecutive codes are shifted by
 * arithmetic in both directions; the other pairs stand only in the switch of Window_VirtualKey,
 * which Window_SdlKey searches by trying each key of its list. A key added to the switch must
 * therefore join that list too, or it translates one way only.
 */
#include "platform/window/Window_Keys.h"

#include <SDL2/SDL_keycode.h>

int Window_VirtualKey(int key) {
  // SDL names letter keys by their lower-case character, virtual keys by the upper-case one: 'a'
  // (97) becomes 65.
  if (key >= 'a' && key <= 'z') return key - 'a' + 'A';
  if (key >= '0' && key <= '9') return key;
  // SDL numbers F1 to F12 in a row, so F5 gives 0x70 + 4 = 0x74.
  if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
  // SDL places keypad 0 after keypad 9, so it cannot join this run and has its own case below.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);
  switch (key) {
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN:
    // Both Enter keys give one code, as do the left and right keys of each modifier below, so the
    // side is lost.
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_NUMLOCKCLEAR: return 0x90;
    case SDLK_SCROLLLOCK: return 0x91;
    case SDLK_SEMICOLON: return 0xBA;
    case SDLK_EQUALS: return 0xBB;
    case SDLK_COMMA: return 0xBC;
    case SDLK_MINUS: return 0xBD;
    case SDLK_PERIOD: return 0xBE;
    case SDLK_SLASH: return 0xBF;
    case SDLK_BACKQUOTE: return 0xC0;
    case SDLK_LEFTBRACKET: return 0xDB;
    case SDLK_BACKSLASH: return 0xDC;
    case SDLK_RIGHTBRACKET: return 0xDD;
    case SDLK_QUOTE: return 0xDE;
    default: return 0;
  }
}

// Not an exact inverse: right Shift becomes 0x10, which comes back as left Shift.
int Window_SdlKey(int vk) {
  // One key stands for each shared code: the main Enter key and the left modifiers.
  static const int kOthers[] = {
      SDLK_BACKSPACE, SDLK_TAB,         SDLK_RETURN,       SDLK_LSHIFT,       SDLK_LCTRL,
      SDLK_LALT,      SDLK_PAUSE,       SDLK_CAPSLOCK,     SDLK_ESCAPE,       SDLK_SPACE,
      SDLK_PAGEUP,    SDLK_PAGEDOWN,    SDLK_END,          SDLK_HOME,         SDLK_LEFT,
      SDLK_UP,        SDLK_RIGHT,       SDLK_DOWN,         SDLK_PRINTSCREEN,  SDLK_INSERT,
      SDLK_DELETE,    SDLK_KP_0,        SDLK_KP_MULTIPLY,  SDLK_KP_PLUS,      SDLK_KP_MINUS,
      SDLK_KP_PERIOD, SDLK_KP_DIVIDE,   SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK,   SDLK_SEMICOLON,
      SDLK_EQUALS,    SDLK_COMMA,       SDLK_MINUS,        SDLK_PERIOD,       SDLK_SLASH,
      SDLK_BACKQUOTE, SDLK_LEFTBRACKET, SDLK_BACKSLASH,    SDLK_RIGHTBRACKET, SDLK_QUOTE};
  if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 'a';
  if (vk >= '0' && vk <= '9') return vk;
  if (vk >= 0x70 && vk <= 0x7B) return SDLK_F1 + (vk - 0x70);
  // Here 0x61 is keypad 1, not the character 'a'; letters arrive in upper case, so the ranges do
  // not overlap.
  if (vk >= 0x61 && vk <= 0x69) return SDLK_KP_1 + (vk - 0x61);
  // No listed key translates to 0, so a vk of 0 finds nothing and gives 0.
  for (int key : kOthers)
    if (Window_VirtualKey(key) == vk) return key;
  return 0;
}
