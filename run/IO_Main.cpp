#include "run/IO_Main.h"

#include <array>

#include "code/Code_Main.h"
#include "platform/window/Window.h"
#include "run/Event_Action.h"
#include "run/Run_Debug.h"
#include "run/Run_Windows.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"

IO::TCallback* IO_Callback = nullptr;

namespace {

constexpr int32_t kKeys = 256;   // codes 0..255
constexpr int32_t kButtons = 4;  // 1..3 used
constexpr size_t kKeyboardStringMax = 1024;
constexpr char16_t kBackspace = 8;
constexpr int32_t kEscape = 27;
constexpr int32_t kOtherEvent = 7, kCloseButton = 30;

// Held, pressed and released flags of the codes first..count - 1.
template <int32_t First, int32_t Count>
struct TEdges {
  std::array<bool, Count> held{}, pressed{}, released{};
  static bool InRange(int32_t c) { return c >= First && c < Count; }
  // Writes c into slot when it is a code.
  static void Store(int32_t& slot, int32_t c) {
    if (InRange(c)) slot = c;
  }
  bool Held(int32_t c) const { return InRange(c) && held[c]; }
  bool Pressed(int32_t c) const { return InRange(c) && pressed[c]; }
  bool Released(int32_t c) const { return InRange(c) && released[c]; }
  void Clear(int32_t c) {
    if (InRange(c)) held[c] = pressed[c] = released[c] = false;
  }
  void ClearEdges() {
    pressed.fill(false);
    released.fill(false);
  }
  void ClearAll() {
    held.fill(false);
    ClearEdges();
  }
};

struct TKeyState : TEdges<0, kKeys> {
  std::array<int32_t, kKeys> map{};
  int32_t lastkey = 0, key = 0;
  char16_t lastchar = 0;
  std::u16string text;
  TKeyState() { ResetMap(); }
  void ResetMap() {
    for (int32_t k = 0; k < kKeys; k++) map[k] = k;
  }
} Keys;

struct TMouseState : TEdges<1, kButtons> {
  int32_t lastbutton = 0, button = 0;
  bool wheelup = false, wheeldown = false;
} Mouse;

// The keys the step acts on while their setting is on. Their auto-repeat is not a new press.
bool StepFunctionKey(int32_t k) {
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

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

// ---- the handlers ----

void IO::TCallback::FormKeyDown(int key, bool repeat) {
  Run_Debug_HandleKey(key);
  if (Run_WindowEmbedded()) return;
  int32_t k = IO_GetKeyMap(key);
  if (!Keys.InRange(k)) return;
  if (!repeat || !StepFunctionKey(k)) Keys.lastkey = k;
  Keys.key = k;
  if (!Keys.held[k]) Keys.pressed[k] = true;
  Keys.held[k] = true;
}

void IO::TCallback::FormKeyPress(char16_t key) {
  if (Run_WindowEmbedded()) return;
  Keys.lastchar = key;
  std::u16string& text = Keys.text;
  if (text.size() > kKeyboardStringMax) text.erase(0, text.size() - kKeyboardStringMax);
  if (key == kBackspace) {
    if (text.empty()) return;
    bool pair =
        text.size() >= 2 && IsLowSurrogate(text.back()) && IsHighSurrogate(text[text.size() - 2]);
    text.resize(text.size() - (pair ? 2 : 1));
  } else if (key > 31) {
    text.push_back(key);
  }
}

void IO::TCallback::FormKeyUp(int key) {
  if (Run_HelpEmbedded()) {
    if (key == kEscape) Run_Windows.helpUnembed();
    return;
  }
  if (Run_SplashEmbedded()) return Run_Windows.splashHandleKey(key);
  int32_t k = IO_GetKeyMap(key);
  if (!Keys.InRange(k)) return;
  if (Keys.key == k) Keys.key = 0;
  Keys.held[k] = false;
  Keys.released[k] = true;
}

void IO::TCallback::FormMouseDown(int button) {
  if (Run_WindowEmbedded() || !Mouse.InRange(button)) return;
  Mouse.lastbutton = button;
  Mouse.button = button;
  Mouse.held[button] = true;
  Mouse.pressed[button] = true;
}

void IO::TCallback::FormMouseUp(int button) {
  if (Run_WindowEmbedded() || !Mouse.InRange(button)) return;
  Mouse.button = 0;
  Mouse.held[button] = false;
  Mouse.released[button] = true;
}

void IO::TCallback::FormMouseWheelUp() {
  if (!Run_WindowEmbedded()) Mouse.wheelup = true;
}
void IO::TCallback::FormMouseWheelDown() {
  if (!Run_WindowEmbedded()) Mouse.wheeldown = true;
}

void IO::TCallback::FormCloseQuery(bool& canclose) {
  canclose = false;
  if (Run_HelpEmbedded()) return Run_Windows.helpUnembed();
  if (Run_SplashEmbedded()) return Run_Windows.splashHandleKey(0);
  if (!Foundation().ROptions.closeasesc) return Event_PerformAll(kOtherEvent, kCloseButton);
  // The close button stands for Escape, which the function keys act on in the next step.
  Keys.held[kEscape] = true;
  Keys.key = kEscape;
  Keys.lastkey = kEscape;
}

void IO::TCallback::Dispatch(TMessage& m) {
  switch (m.kind) {
    case TMessageKind::KeyDown:
      FormKeyDown(m.key, m.repeat);
      if (TypesControlChar(m.key)) FormKeyPress(static_cast<char16_t>(m.key));
      break;
    case TMessageKind::Char:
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
  if (!IO_Callback) IO_Callback = new IO::TCallback;
  auto previous = form->OnMessage;
  form->OnMessage = [previous](TMessage& m) {
    IO_Callback->Dispatch(m);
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

void IO_ClearKeyboardString() { Keys.text.clear(); }

void IO_ClearKeys() {
  Keys.lastkey = Keys.key = 0;
  Keys.lastchar = 0;
  Keys.ClearAll();
}

void IO_ClearMouse() {
  Mouse.lastbutton = Mouse.button = 0;
  Mouse.ClearAll();
  Mouse.wheelup = Mouse.wheeldown = false;
}

void IO_ClearStepInput() {
  Keys.ClearEdges();
  Mouse.ClearEdges();
  Mouse.wheelup = Mouse.wheeldown = false;
}

// ---- accessors ----

char16_t IO_GetLastChar() { return Keys.lastchar; }
void IO_SetLastChar(char16_t c) { Keys.lastchar = c; }
std::string IO_GetKeyboardString() { return Code_Utf16ToUtf8(Keys.text); }
void IO_SetKeyboardString(const std::string& text) { Keys.text = Code_Utf8ToUtf16(text); }

int32_t IO_GetLastKey() { return Keys.lastkey; }
void IO_SetLastKey(int32_t key) { Keys.Store(Keys.lastkey, key); }
int32_t IO_GetKey() { return Keys.key; }
void IO_SetKey(int32_t key) { Keys.Store(Keys.key, key); }
bool IO_CheckKey(int32_t key) { return Keys.Held(key); }
bool IO_CheckKeyPressed(int32_t key) { return Keys.Pressed(key); }
bool IO_CheckKeyReleased(int32_t key) { return Keys.Released(key); }
void IO_ClearKey(int32_t key) { Keys.Clear(key); }

int32_t IO_GetLastButton() { return Mouse.lastbutton; }
void IO_SetLastButton(int32_t button) { Mouse.Store(Mouse.lastbutton, button); }
int32_t IO_GetButton() { return Mouse.button; }
void IO_SetButton(int32_t button) { Mouse.Store(Mouse.button, button); }
bool IO_CheckButton(int32_t button) { return Mouse.Held(button); }
bool IO_CheckButtonPressed(int32_t button) { return Mouse.Pressed(button); }
bool IO_CheckButtonReleased(int32_t button) { return Mouse.Released(button); }
void IO_ClearButton(int32_t button) { Mouse.Clear(button); }
bool IO_CheckWheelUp() { return Mouse.wheelup; }
bool IO_CheckWheelDown() { return Mouse.wheeldown; }

int32_t IO_GetKeyMap(int32_t key) { return Keys.InRange(key) ? Keys.map[key] : key; }
void IO_SetKeyMap(int32_t key, int32_t value) {
  if (Keys.InRange(key)) Keys.map[key] = value;
}
void IO_ResetKeyMap() { Keys.ResetMap(); }
