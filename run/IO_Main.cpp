/*
 * Turns window messages into keyboard and mouse state that the rest of the program queries or
 * sets. IO_Init hooks onto the window's message handler, and Dispatch passes each message to the
 * method for its kind, which updates the world's IO_Keys and IO_Mouse. Keys from the window go
 * through the key map before they are stored. Pressed and released marks pile up until
 * IO_ClearStepInput, so that call belongs after the step that reads them.
 */
#include "run/IO_Main.h"

#include <array>

#include "code/Code_Main.h"
#include "platform/window/Window.h"
#include "run/Event_Action.h"
#include "run/Run_Debug.h"
#include "run/Run_Windows.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"

namespace {

constexpr size_t kKeyboardStringMax = 1024;
constexpr char16_t kBackspace = 8;
constexpr int32_t kEscape = 27;
constexpr int32_t kOtherEvent = 7, kCloseButton = 30;

// The keys the step acts on while their setting is on. Their auto-repeat is not a new press.
bool StepFunctionKey(int32_t k) {
  // Takes the mapped code: 112 is F1, 115 is F4, 116 and 117 are F5 and F6, 120 is F9.
  switch (k) {
    case 112: return Foundation().ROptions.keyf1;
    case kEscape: return Foundation().ROptions.keyesc;
    case 115: return Foundation().ROptions.keyf4;
    case 116:
    case 117: return Foundation().ROptions.keyf5f6;
    case 120: return Foundation().ROptions.keyf9;
    default: return false;
  }
}

// Keys whose going down also types a character, as the window system reports them.
bool TypesControlChar(int key) { return key == 8 || key == 9 || key == 13 || key == kEscape; }

// In UTF-16 a character above U+FFFF takes two units, a high surrogate followed by a low one.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

// ---- the handlers ----

void IO::TCallback::FormKeyDown(int key, bool repeat) {
  RWorld& w = World();
  // Gets the raw key, before the key map and even while the window is embedded.
  Run_Debug_HandleKey(key);
  if (Run_WindowEmbedded()) return;
  int32_t k = IO_GetKeyMap(key);
  // The map can hold any value, as IO_SetKeyMap checks only the key, so the result is tested
  // before it indexes the flags.
  if (!w.IO_Keys.InRange(k)) return;
  if (!repeat || !StepFunctionKey(k)) w.IO_Keys.lastkey = k;
  w.IO_Keys.key = k;
  // Must come before held is set: auto-repeat finds the key held already and makes no second
  // press.
  if (!w.IO_Keys.held[k]) w.IO_Keys.pressed[k] = true;
  w.IO_Keys.held[k] = true;
}

void IO::TCallback::FormKeyPress(char16_t key) {
  if (Run_WindowEmbedded()) return;
  // Control characters are recorded here as well, though Tab (9) and Enter (13) are not added to
  // the text.
  World().IO_Keys.lastchar = key;
  std::u16string& text = World().IO_Keys.text;
  // Trimmed from the front before the new unit is added, so the text can stand at 1025 units: the
  // next key cuts it to 1024 and appends one.
  if (text.size() > kKeyboardStringMax) text.erase(0, text.size() - kKeyboardStringMax);
  if (key == kBackspace) {
    if (text.empty()) return;
    // Backspace takes both halves of a surrogate pair, else half a character would stay behind.
    bool pair =
        text.size() >= 2 && IsLowSurrogate(text.back()) && IsHighSurrogate(text[text.size() - 2]);
    text.resize(text.size() - (pair ? 2 : 1));
  } else if (key > 31) {
    text.push_back(key);
  }
}

void IO::TCallback::FormKeyUp(int key) {
  RWorld& w = World();
  if (Run_HelpEmbedded()) {
    if (key == kEscape) Run_Windows.helpUnembed();
    return;
  }
  if (Run_SplashEmbedded()) return Run_Windows.splashHandleKey(key);
  int32_t k = IO_GetKeyMap(key);
  if (!w.IO_Keys.InRange(k)) return;
  // Only the current key's release resets it: press A, then B, let go of A, and B stays current.
  if (w.IO_Keys.key == k) w.IO_Keys.key = 0;
  w.IO_Keys.held[k] = false;
  w.IO_Keys.released[k] = true;
}

void IO::TCallback::FormMouseDown(int button) {
  RWorld& w = World();
  if (Run_WindowEmbedded() || !w.IO_Mouse.InRange(button)) return;
  w.IO_Mouse.lastbutton = button;
  w.IO_Mouse.button = button;
  w.IO_Mouse.held[button] = true;
  w.IO_Mouse.pressed[button] = true;
}

void IO::TCallback::FormMouseUp(int button) {
  RWorld& w = World();
  if (Run_WindowEmbedded() || !w.IO_Mouse.InRange(button)) return;
  w.IO_Mouse.button = 0;
  w.IO_Mouse.held[button] = false;
  w.IO_Mouse.released[button] = true;
}

void IO::TCallback::FormMouseWheelUp() {
  if (!Run_WindowEmbedded()) World().IO_Mouse.wheelup = true;
}
void IO::TCallback::FormMouseWheelDown() {
  if (!Run_WindowEmbedded()) World().IO_Mouse.wheeldown = true;
}

void IO::TCallback::FormCloseQuery(bool& canclose) {
  RWorld& w = World();
  canclose = false;
  if (Run_HelpEmbedded()) return Run_Windows.helpUnembed();
  if (Run_SplashEmbedded()) return Run_Windows.splashHandleKey(0);
  if (!Foundation().ROptions.closeasesc) {
    // Without a current room there is no event to run, and the window still stays open.
    if (CRoom* room = World().Run_CurrentRoom) Event_PerformAll(*room, kOtherEvent, kCloseButton);
    return;
  }
  // The close button stands for Escape, which the function keys act on in the next step.
  w.IO_Keys.held[kEscape] = true;
  // Written directly, so a remapped Escape key does not change what the close button does.
  w.IO_Keys.key = kEscape;
  w.IO_Keys.lastkey = kEscape;
}

void IO::TCallback::Dispatch(TMessage& m) {
  switch (m.kind) {
    case TMessageKind::KeyDown:
      FormKeyDown(m.key, m.repeat);
      // The raw key is typed, not the mapped one, so mapping Enter to another key still types
      // character 13.
      if (TypesControlChar(m.key)) FormKeyPress(static_cast<char16_t>(m.key));
      break;
    case TMessageKind::Char:
      // A character above U+FFFF makes two calls, and the last character is then its low half.
      for (char16_t c : Code_Utf8ToUtf16(m.text)) FormKeyPress(c);
      break;
    case TMessageKind::KeyUp: FormKeyUp(m.key); break;
    case TMessageKind::MouseDown: FormMouseDown(m.button); break;
    case TMessageKind::MouseUp: FormMouseUp(m.button); break;
    case TMessageKind::MouseWheel:
      if (m.wheel > 0) FormMouseWheelUp();
      if (m.wheel < 0) FormMouseWheelDown();
      m.handled = true;
      break;
    case TMessageKind::Close: {
      // FormCloseQuery sets this to false on each path, so the close message is marked handled.
      bool canclose = true;
      FormCloseQuery(canclose);
      m.handled = !canclose;
      break;
    }
    default: break;
  }
}

// ---- attaching and clearing ----

void IO_Init(TWindow* form) {
  if (!World().IO_Callback) World().IO_Callback = new IO::TCallback;
  // Each call wraps the handler it finds, so call it once for a window: a second call would
  // dispatch each message twice.
  auto previous = form->OnMessage;
  form->OnMessage = [previous](TMessage& m) {
    World().IO_Callback->Dispatch(m);
    // The earlier handler runs second and sees the handled mark that Dispatch may have set.
    if (previous) previous(m);
  };
  IO_Clear();
  IO_ResetKeyMap();
}

void IO_Clear() {
  IO_ClearKeyboardString();
  IO_ClearKeys();
  IO_ClearMouse();
}

void IO_ClearKeyboardString() { World().IO_Keys.text.clear(); }

void IO_ClearKeys() {
  RWorld& w = World();
  w.IO_Keys.lastkey = w.IO_Keys.key = 0;
  w.IO_Keys.lastchar = 0;
  w.IO_Keys.ClearAll();
}

void IO_ClearMouse() {
  RWorld& w = World();
  w.IO_Mouse.lastbutton = w.IO_Mouse.button = 0;
  w.IO_Mouse.ClearAll();
  w.IO_Mouse.wheelup = w.IO_Mouse.wheeldown = false;
}

void IO_ClearStepInput() {
  RWorld& w = World();
  w.IO_Keys.ClearEdges();
  w.IO_Mouse.ClearEdges();
  w.IO_Mouse.wheelup = w.IO_Mouse.wheeldown = false;
}

// ---- accessors ----

char16_t IO_GetLastChar() { return World().IO_Keys.lastchar; }
void IO_SetLastChar(char16_t c) { World().IO_Keys.lastchar = c; }
std::string IO_GetKeyboardString() { return Code_Utf16ToUtf8(World().IO_Keys.text); }
// Not trimmed here; a text that is too long is cut at the next typed character.
void IO_SetKeyboardString(const std::string& text) {
  World().IO_Keys.text = Code_Utf8ToUtf16(text);
}

int32_t IO_GetLastKey() { return World().IO_Keys.lastkey; }
void IO_SetLastKey(int32_t key) { World().IO_Keys.Store(World().IO_Keys.lastkey, key); }
int32_t IO_GetKey() { return World().IO_Keys.key; }
void IO_SetKey(int32_t key) { World().IO_Keys.Store(World().IO_Keys.key, key); }
// The queries take codes as stored, after mapping: with 65 mapped to 66, pressing 65 makes 66 read
// as held.
bool IO_CheckKey(int32_t key) { return World().IO_Keys.Held(key); }
bool IO_CheckKeyPressed(int32_t key) { return World().IO_Keys.Pressed(key); }
bool IO_CheckKeyReleased(int32_t key) { return World().IO_Keys.Released(key); }
void IO_ClearKey(int32_t key) { World().IO_Keys.Clear(key); }

int32_t IO_GetLastButton() { return World().IO_Mouse.lastbutton; }
void IO_SetLastButton(int32_t button) {
  World().IO_Mouse.Store(World().IO_Mouse.lastbutton, button);
}
int32_t IO_GetButton() { return World().IO_Mouse.button; }
void IO_SetButton(int32_t button) { World().IO_Mouse.Store(World().IO_Mouse.button, button); }
bool IO_CheckButton(int32_t button) { return World().IO_Mouse.Held(button); }
bool IO_CheckButtonPressed(int32_t button) { return World().IO_Mouse.Pressed(button); }
bool IO_CheckButtonReleased(int32_t button) { return World().IO_Mouse.Released(button); }
void IO_ClearButton(int32_t button) { World().IO_Mouse.Clear(button); }
bool IO_CheckWheelUp() { return World().IO_Mouse.wheelup; }
bool IO_CheckWheelDown() { return World().IO_Mouse.wheeldown; }

// One lookup, not a chain: with 65 mapped to 66 and 66 to 67, key 65 becomes 66.
int32_t IO_GetKeyMap(int32_t key) {
  return World().IO_Keys.InRange(key) ? World().IO_Keys.map[key] : key;
}
// The value is not checked: a key mapped to -1 is dropped by the key handlers and so is silenced.
void IO_SetKeyMap(int32_t key, int32_t value) {
  if (World().IO_Keys.InRange(key)) World().IO_Keys.map[key] = value;
}
void IO_ResetKeyMap() { World().IO_Keys.ResetMap(); }
