// Keys sent where no one sees the windows: they reach our own window as the keyboard's would,
// with the characters they type, and the key state and Num Lock follow them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"

namespace {

constexpr int kShift = 0x10, kControl = 0x11, kNumLock = 0x90;

class SentKeys : public testing::Test {
 protected:
  void SetUp() override {
    window.SetBounds(0, 0, 32, 32);
    window.Show();
    window.OnMessage = [this](TMessage& m) {
      if (m.kind == TMessageKind::KeyDown) seen.push_back("down " + std::to_string(m.key));
      if (m.kind == TMessageKind::KeyUp) seen.push_back("up " + std::to_string(m.key));
      if (m.kind == TMessageKind::Char) seen.push_back(m.text);
    };
    Window_PumpMessages();
    seen.clear();
  }
  void TearDown() override {
    if (Keyboard_NumLock()) Keyboard_ToggleNumLock(&window);
    Window_PumpMessages();
  }

  // What the window got for the keys typed (down and up) while the modifiers were held.
  std::string Typed(std::vector<int> keys, std::vector<int> modifiers = {}) {
    for (int m : modifiers) Keyboard_SendKey(&window, m, true);
    for (int k : keys) {
      Keyboard_SendKey(&window, k, true);
      Keyboard_SendKey(&window, k, false);
    }
    for (int m : modifiers) Keyboard_SendKey(&window, m, false);
    seen.clear();
    Window_PumpMessages();
    std::string text;
    for (const std::string& s : seen)
      if (s.rfind("down", 0) != 0 && s.rfind("up", 0) != 0) text += s;
    return text;
  }

  TWindow window;
  std::vector<std::string> seen;
};

TEST_F(SentKeys, AKeyGoesDownAndUpAndTypesItsCharacter) {
  Keyboard_SendKey(&window, 'A', true);
  EXPECT_TRUE(Keyboard_KeyHeld('A'));
  EXPECT_FALSE(Keyboard_KeyHeld('B'));
  Keyboard_SendKey(&window, 'A', false);
  EXPECT_FALSE(Keyboard_KeyHeld('A'));
  Window_PumpMessages();
  EXPECT_EQ(seen, (std::vector<std::string>{"down 65", "a", "up 65"}));
}

TEST_F(SentKeys, TheCharactersFollowTheModifiersAndTheLocks) {
  EXPECT_EQ(Typed({'H', 'I', ' ', '1', 0xBA, 0xDE}), "hi 1;'");
  EXPECT_EQ(Typed({'H', '1', 0xBF, 0xC0}, {kShift}), "H!?~");
  EXPECT_EQ(Typed({'C'}, {kControl}), "");
  // Keys that type no character of their own (backspace and Enter are typed by their key-down).
  EXPECT_EQ(Typed({0x08, 0x0D, 0x25, 0x70}), "");
  // The keypad's digits only while Num Lock is on.
  EXPECT_EQ(Typed({0x61, 0x6A}), "*");
  ASSERT_FALSE(Keyboard_NumLock());
  Keyboard_ToggleNumLock(&window);
  EXPECT_TRUE(Keyboard_NumLock());
  EXPECT_EQ(Typed({0x61, 0x6E}), "1.");
  Keyboard_ToggleNumLock(&window);
  EXPECT_FALSE(Keyboard_NumLock());
  // Its key switches it as it goes down, but while the key is held Num Lock does not count as on.
  Keyboard_SendKey(&window, kNumLock, true);
  EXPECT_FALSE(Keyboard_NumLock());
  Keyboard_SendKey(&window, kNumLock, false);
  EXPECT_TRUE(Keyboard_NumLock());
  // Caps Lock turns the letters, and Shift turns them back.
  EXPECT_EQ(Typed({0x14, 'X'}), "X");
  EXPECT_EQ(Typed({'Y'}, {kShift}), "y");
  EXPECT_EQ(Typed({0x14, 'Z'}), "z");
}

TEST_F(SentKeys, NothingIsSentWithoutAWindow) {
  Keyboard_SendKey(nullptr, 'Q', true);
  EXPECT_FALSE(Keyboard_KeyHeld('Q'));
  Keyboard_SendKey(&window, 0xFF, true);  // a code without a key
  Window_PumpMessages();
  EXPECT_TRUE(seen.empty());
}

}  // namespace
