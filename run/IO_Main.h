#pragma once
// Keyboard and mouse state: what is held, what went down or up in this step, the typed text and
// the last key and button. Fed by the game window's input handlers; read by the step, the
// function keys and the built-ins. Main thread only.
#include <cstdint>
#include <string>

class TWindow;
struct TMessage;

namespace IO {

// The game window's input sink (the window module has its own sink, TWindowCallback).
class TCallback {
 public:
  // key is a virtual-key code; repeat marks the keyboard's auto-repeat of a held key.
  void FormKeyDown(int key, bool repeat);
  void FormKeyPress(char16_t key);
  void FormKeyUp(int key);
  void FormMouseDown(int button);  // 1 left, 2 right, 3 middle
  void FormMouseUp(int button);
  void FormMouseWheelUp();
  void FormMouseWheelDown();
  // The window never closes by itself: canclose becomes false.
  void FormCloseQuery(bool& canclose);
  // One window message to the handlers above.
  void Dispatch(TMessage& message);
};

}  // namespace IO

// Attaches the handlers to the game window, clears all state and resets the key map.
void IO_Init(TWindow* form);

void IO_Clear();  // keyboard string, keys and mouse
void IO_ClearKeyboardString();
void IO_ClearKeys();   // last and current key, last char, every key flag
void IO_ClearMouse();  // last and current button, every button flag and the wheel
// The edges of the step that ended: pressed and released flags and the wheel.
void IO_ClearStepInput();

char16_t IO_GetLastChar();
void IO_SetLastChar(char16_t c);
std::string IO_GetKeyboardString();  // UTF-8
void IO_SetKeyboardString(const std::string& text);

// Keys are 0..255 and buttons 1..3: others read as false and are ignored on write.
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
int32_t IO_GetKey();  // the key held now, 0 once it was released
void IO_SetKey(int32_t key);
bool IO_CheckKey(int32_t key);
bool IO_CheckKeyPressed(int32_t key);
bool IO_CheckKeyReleased(int32_t key);
void IO_ClearKey(int32_t key);

int32_t IO_GetLastButton();
void IO_SetLastButton(int32_t button);
int32_t IO_GetButton();  // the button pressed last, 0 after any release
void IO_SetButton(int32_t button);
bool IO_CheckButton(int32_t button);
bool IO_CheckButtonPressed(int32_t button);
bool IO_CheckButtonReleased(int32_t button);
void IO_ClearButton(int32_t button);
bool IO_CheckWheelUp();
bool IO_CheckWheelDown();

// The code an incoming key becomes; key itself outside 0..255.
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t value);
void IO_ResetKeyMap();
