/*
 * Turns virtual-key codes into X key syms, and those into the key codes of the server's keyboard,
 * which XTest sends and XQueryKeymap reports. Sending needs XTest, while the held and Num Lock
 * queries need only the connection. A false result says that this route is not available, so a
 * caller can use its own; the answer to a query comes back through the reference.
 */
#include "platform/window/Keyboard_X11.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "platform/window/Window_X11.h"

namespace {

constexpr int kNumLock = 0x90;

struct RKeySyms {
  int key;
  KeySym first, second;  // second: the other of a pair (left and right), or NoSymbol
};

// Holds the codes that KeySyms does not compute from a range. Sending uses the first sym alone, so
// 0x10 presses the left Shift, while a held query accepts either of the pair.
const RKeySyms kKeySyms[] = {
    {0x08, XK_BackSpace, NoSymbol},    {0x09, XK_Tab, NoSymbol},
    {0x0C, XK_Clear, NoSymbol},        {0x0D, XK_Return, XK_KP_Enter},
    {0x10, XK_Shift_L, XK_Shift_R},    {0x11, XK_Control_L, XK_Control_R},
    {0x12, XK_Alt_L, XK_Alt_R},        {0x13, XK_Pause, NoSymbol},
    {0x14, XK_Caps_Lock, NoSymbol},    {0x1B, XK_Escape, NoSymbol},
    {0x20, XK_space, NoSymbol},        {0x21, XK_Prior, NoSymbol},
    {0x22, XK_Next, NoSymbol},         {0x23, XK_End, NoSymbol},
    {0x24, XK_Home, NoSymbol},         {0x25, XK_Left, NoSymbol},
    {0x26, XK_Up, NoSymbol},           {0x27, XK_Right, NoSymbol},
    {0x28, XK_Down, NoSymbol},         {0x2C, XK_Print, NoSymbol},
    {0x2D, XK_Insert, NoSymbol},       {0x2E, XK_Delete, NoSymbol},
    {0x5B, XK_Super_L, NoSymbol},      {0x5C, XK_Super_R, NoSymbol},
    {0x5D, XK_Menu, NoSymbol},         {0x6A, XK_KP_Multiply, NoSymbol},
    {0x6B, XK_KP_Add, NoSymbol},       {0x6C, XK_KP_Separator, NoSymbol},
    {0x6D, XK_KP_Subtract, NoSymbol},  {0x6E, XK_KP_Decimal, NoSymbol},
    {0x6F, XK_KP_Divide, NoSymbol},    {kNumLock, XK_Num_Lock, NoSymbol},
    {0x91, XK_Scroll_Lock, NoSymbol},  {0xA0, XK_Shift_L, NoSymbol},
    {0xA1, XK_Shift_R, NoSymbol},      {0xA2, XK_Control_L, NoSymbol},
    {0xA3, XK_Control_R, NoSymbol},    {0xA4, XK_Alt_L, NoSymbol},
    {0xA5, XK_Alt_R, NoSymbol},        {0xBA, XK_semicolon, NoSymbol},
    {0xBB, XK_equal, NoSymbol},        {0xBC, XK_comma, NoSymbol},
    {0xBD, XK_minus, NoSymbol},        {0xBE, XK_period, NoSymbol},
    {0xBF, XK_slash, NoSymbol},        {0xC0, XK_grave, NoSymbol},
    {0xDB, XK_bracketleft, NoSymbol},  {0xDC, XK_backslash, NoSymbol},
    {0xDD, XK_bracketright, NoSymbol}, {0xDE, XK_apostrophe, NoSymbol},
};

// The key syms of a virtual-key code (NoSymbol where it has none).
RKeySyms KeySyms(int key) {
  // Each range has consecutive syms, so an offset is enough: 'C' is 2 past 'A' and gives XK_c,
  // 0x74 is 4 past 0x70 and gives XK_F5.
  auto from = [key](KeySym first, int base) {
    return RKeySyms{key, first + KeySym(key - base), NoSymbol};
  };
  if (key >= 'A' && key <= 'Z') return from(XK_a, 'A');
  if (key >= '0' && key <= '9') return from(XK_0, '0');
  if (key >= 0x60 && key <= 0x69) return from(XK_KP_0, 0x60);
  if (key >= 0x70 && key <= 0x87) return from(XK_F1, 0x70);
  for (const RKeySyms& k : kKeySyms)
    if (k.key == key) return k;
  return {key, NoSymbol, NoSymbol};
}

KeyCode Code(Display* display, KeySym sym) {
  return sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
}

bool Down(const char keys[32], KeyCode code) {
  // The key map has one bit per key code, lowest bit first: code 38 is bit 6 of byte 4.
  return code != 0 && (keys[code / 8] >> (code % 8)) & 1;
}

// The pointer's button mask of a virtual-key code for a mouse button, 0 for other codes.
unsigned ButtonMask(int key) {
  switch (key) {
    // X numbers the middle button 2 and the right one 3, so the codes 2 and 4 cross over.
    case 1: return Button1Mask;
    case 2: return Button3Mask;
    case 4: return Button2Mask;
    default: return 0;
  }
}

// The connection where its server has XTest.
Display* WithXTest() {
  // Stays -1 until there is a connection to ask, then keeps the answer; a call without a
  // connection settles nothing.
  static int has = -1;
  Display* display = Window_X11Connection();
  if (display && has < 0) {
    int event = 0, error = 0, major = 0, minor = 0;
    has = XTestQueryExtension(display, &event, &error, &major, &minor) ? 1 : 0;
  }
  return has == 1 ? display : nullptr;
}

}  // namespace

bool KeyboardX11_Send(int key, bool down) {
  Display* display = WithXTest();
  if (!display) return false;
  // A key without a code is dropped but still answered with true, so the caller does not queue it
  // a second way.
  if (const KeyCode code = Code(display, KeySyms(key).first)) {
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    // Pushes the request out of Xlib's buffer and waits until the server has processed it.
    XSync(display, False);
  }
  return true;
}

bool KeyboardX11_Held(int key, bool& held) {
  Display* display = Window_X11Connection();
  if (!display) return false;
  held = false;
  if (const unsigned mask = ButtonMask(key)) {
    ::Window root = 0, child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned state = 0;
    held = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy,
                         &state) &&
           (state & mask) != 0;
    return true;
  }
  const RKeySyms syms = KeySyms(key);
  char keys[32] = {};
  XQueryKeymap(display, keys);
  held = Down(keys, Code(display, syms.first)) || Down(keys, Code(display, syms.second));
  return true;
}

bool KeyboardX11_NumLockOn(bool& on) {
  Display* display = Window_X11Connection();
  if (!display) return false;
  XkbStateRec state{};
  // A failed query reads as not locked. The modifier bit is looked up by sym because it depends on
  // the keyboard's map.
  on = XkbGetState(display, XkbUseCoreKbd, &state) == Success &&
       (state.locked_mods & XkbKeysymToModifiers(display, XK_Num_Lock)) != 0;
  return true;
}
