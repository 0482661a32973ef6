#pragma once
// The keyboard's and the mouse's state as the game window's input handlers leave it: what is
// held, what went down or up in this step, the typed text and the last key and button. Kept in
// the world's record; IO_Main.cpp reads and writes it.
#include <array>
#include <cstdint>
#include <string>

inline constexpr int32_t IO_KeyCount = 256;   // codes 0..255
inline constexpr int32_t IO_ButtonCount = 4;  // 1..3 used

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

struct TKeyState : TEdges<0, IO_KeyCount> {
  std::array<int32_t, IO_KeyCount> map{};
  int32_t lastkey = 0, key = 0;
  char16_t lastchar = 0;
  std::u16string text;
  TKeyState() { ResetMap(); }
  void ResetMap() {
    for (int32_t k = 0; k < IO_KeyCount; k++) map[k] = k;
  }
};

struct TMouseState : TEdges<1, IO_ButtonCount> {
  int32_t lastbutton = 0, button = 0;
  bool wheelup = false, wheeldown = false;
};
