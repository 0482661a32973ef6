/*
 * Drives the input state behind the IO_ functions and checks what those functions report
 * afterwards. Most tests build a TMessage and hand it to a window's WindowProc, to which IO_Init
 * has attached the handlers; the last one queues SDL events and lets Window_PumpMessages deliver
 * them. The state is global and outlives a single test, so the fixture resets the options, the key
 * map and the input around its tests. Pressed and released edges last until IO_ClearStepInput,
 * which stands for the end of a step, while held keys and buttons survive it.
 */
#include "run/IO_Main.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "code/Code_Error.h"
#include "platform/window/Window.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"

namespace {

TMessage Message(TMessageKind kind, int key = 0, bool repeat = false) {
  TMessage m;
  m.kind = kind;
  m.key = key;
  m.repeat = repeat;
  return m;
}

// A game window with the input handlers attached; messages go through its window procedure.
class Input : public testing::Test {
 protected:
  void SetUp() override {
    Foundation().ROptions = TOptions();
    IO_Init(&form);
  }
  void TearDown() override {
    Foundation().ROptions = TOptions();
    IO_ResetKeyMap();
    IO_Clear();
  }
  // The message is taken by value, so a handled flag set by the window procedure is lost to the
  // caller. Tests that check the flag call form.WindowProc on their own variable instead.
  void Send(TMessage m) { form.WindowProc(m); }
  void Down(int key, bool repeat = false) { Send(Message(TMessageKind::KeyDown, key, repeat)); }
  void Up(int key) { Send(Message(TMessageKind::KeyUp, key)); }
  void Type(const std::string& text) {
    TMessage m = Message(TMessageKind::Char);
    m.text = text;
    Send(m);
  }
  void Button(TMessageKind kind, int button) {
    TMessage m = Message(kind);
    m.button = button;
    Send(m);
  }
  TWindow form;
};

}  // namespace

TEST_F(Input, KeyEdgesBetweenSteps) {
  // Pressed and released before the next step: both edges, not held.
  Down('A');
  Up('A');
  EXPECT_TRUE(IO_CheckKeyPressed('A'));
  EXPECT_TRUE(IO_CheckKeyReleased('A'));
  EXPECT_FALSE(IO_CheckKey('A'));
  // The last key survives the release, while the current key drops to 0 with it.
  EXPECT_EQ(IO_GetLastKey(), 'A');
  EXPECT_EQ(IO_GetKey(), 0);
  IO_ClearStepInput();
  EXPECT_FALSE(IO_CheckKeyPressed('A') || IO_CheckKeyReleased('A'));

  // Held with auto-repeat: pressed in one step only.
  Down('B');
  EXPECT_TRUE(IO_CheckKeyPressed('B'));
  IO_ClearStepInput();
  Down('B', true);
  Down('B', true);
  EXPECT_FALSE(IO_CheckKeyPressed('B'));
  EXPECT_TRUE(IO_CheckKey('B'));
  EXPECT_EQ(IO_GetKey(), 'B');
  // Releasing another key leaves the current key alone.
  Down('C');
  Up('B');
  EXPECT_EQ(IO_GetKey(), 'C');
  EXPECT_TRUE(IO_CheckKeyReleased('B'));

  // Codes outside 0..255 read as false, and setting or clearing them changes nothing: the last and
  // current key are both still 'C' after the loop.
  for (int bad : {-1, 256, 1000}) {
    EXPECT_FALSE(IO_CheckKey(bad) || IO_CheckKeyPressed(bad) || IO_CheckKeyReleased(bad));
    IO_SetLastKey(bad);
    IO_SetKey(bad);
    IO_ClearKey(bad);
  }
  EXPECT_EQ(IO_GetLastKey(), 'C');
  EXPECT_EQ(IO_GetKey(), 'C');
  IO_ClearKey('C');
  EXPECT_FALSE(IO_CheckKey('C') || IO_CheckKeyPressed('C'));
}

TEST_F(Input, KeyMap) {
  // Messages keep arriving as 65, but held state, edges, last key and current key are all recorded
  // under 66.
  IO_SetKeyMap(65, 66);
  Down(65);
  EXPECT_TRUE(IO_CheckKey(66));
  EXPECT_FALSE(IO_CheckKey(65));
  EXPECT_EQ(IO_GetLastKey(), 66);
  EXPECT_EQ(IO_GetKey(), 66);
  Up(65);
  EXPECT_TRUE(IO_CheckKeyReleased(66));
  EXPECT_EQ(IO_GetKey(), 0);
  // A key mapped outside 0..255 is ignored.
  IO_SetKeyMap(67, 300);
  Down(67);
  EXPECT_EQ(IO_GetLastKey(), 66);
  // Looking up a code outside the table returns the code itself.
  EXPECT_EQ(IO_GetKeyMap(300), 300);
  EXPECT_EQ(IO_GetKeyMap(-5), -5);
  IO_ResetKeyMap();
  EXPECT_EQ(IO_GetKeyMap(65), 65);
}

TEST_F(Input, AutoRepeatDoesNotActAgainAsAFunctionKey) {
  RFoundation& f = Foundation();
  struct Case {
    int key;
    // A pointer to member lets one loop switch a different option for each key; 116 and 117 share
    // one.
    bool TOptions::*setting;
  } cases[] = {{112, &TOptions::keyf1},   {27, &TOptions::keyesc},   {115, &TOptions::keyf4},
               {116, &TOptions::keyf5f6}, {117, &TOptions::keyf5f6}, {120, &TOptions::keyf9}};
  for (const Case& c : cases) {
    for (bool on : {true, false}) {
      f.ROptions.*c.setting = on;
      Down(c.key);
      EXPECT_EQ(IO_GetLastKey(), c.key);
      IO_SetLastKey(0);  // the step acted on it
      IO_Clear();        // as F1 does: the key no longer reads as held
      Down(c.key, true);
      // With the setting on, the repeat leaves the 0 written above; with it off, the repeat stores
      // the key again. Either way the key reads as held once more.
      EXPECT_EQ(IO_GetLastKey(), on ? 0 : c.key) << c.key << " " << on;
      EXPECT_TRUE(IO_CheckKey(c.key));
      Up(c.key);
      // A new press acts again.
      Down(c.key);
      EXPECT_EQ(IO_GetLastKey(), c.key);
      Up(c.key);
      f.ROptions = TOptions();
    }
  }
  // Other keys repeat into the last key as before.
  Down('X');
  IO_SetLastKey(0);
  Down('X', true);
  EXPECT_EQ(IO_GetLastKey(), 'X');
}

TEST_F(Input, KeyboardString) {
  Type("h\xC3\xA9");  // "hé"
  // The backspace arrives as key code 8, not as text. It removes the whole two-byte é, leaving
  // "h", so typing "y!" gives "hy!".
  Down(8);            // backspace types itself
  Type("y!");
  EXPECT_EQ(IO_GetKeyboardString(), "hy!");
  EXPECT_EQ(IO_GetLastChar(), u'!');
  Down(13);  // control characters are not appended
  Down(9);
  EXPECT_EQ(IO_GetKeyboardString(), "hy!");
  EXPECT_EQ(IO_GetLastChar(), 9);
  // A character beyond 16 bits goes as one with backspace.
  Type("\xF0\x9F\x99\x82");
  EXPECT_EQ(IO_GetKeyboardString(), "hy!\xF0\x9F\x99\x82");
  Down(8, true);
  EXPECT_EQ(IO_GetKeyboardString(), "hy!");

  IO_ClearKeyboardString();
  // Backspace on an empty string leaves it empty but is still recorded as the last character.
  Down(8);
  EXPECT_EQ(IO_GetKeyboardString(), "");
  EXPECT_EQ(IO_GetLastChar(), 8);

  // 1025 characters become their last 1024 before the next is appended.
  std::string text = "a" + std::string(1023, 'b') + "c";
  IO_SetKeyboardString(text);
  Type("d");
  // The leading "a" is dropped, leaving 1023 b's and "c", which is 1024 characters; "d" makes
  // 1025. Trimming comes before appending, so the length stays at 1025 however much more is typed.
  std::string expected = text.substr(1) + "d";
  EXPECT_EQ(IO_GetKeyboardString(), expected);
  for (int i = 0; i < 10; i++) Type("e");
  EXPECT_EQ(IO_GetKeyboardString().size(), 1025u);
  EXPECT_EQ(IO_GetKeyboardString().back(), 'e');
}

TEST_F(Input, MouseButtonsAndWheel) {
  Button(TMessageKind::MouseDown, 1);
  Button(TMessageKind::MouseDown, 2);
  EXPECT_EQ(IO_GetButton(), 2);
  Button(TMessageKind::MouseUp, 1);  // left up while right is held
  // Releasing either button zeroes the current button, even though button 2 is still held and
  // remains the last button.
  EXPECT_EQ(IO_GetButton(), 0);
  EXPECT_EQ(IO_GetLastButton(), 2);
  EXPECT_TRUE(IO_CheckButton(2));
  EXPECT_FALSE(IO_CheckButton(1));
  EXPECT_TRUE(IO_CheckButtonPressed(1) && IO_CheckButtonReleased(1));

  TMessage wheel = Message(TMessageKind::MouseWheel);
  wheel.wheel = 1;
  form.WindowProc(wheel);
  EXPECT_TRUE(wheel.handled);
  EXPECT_TRUE(IO_CheckWheelUp());
  EXPECT_FALSE(IO_CheckWheelDown());
  wheel.wheel = -1;
  Send(wheel);
  EXPECT_TRUE(IO_CheckWheelDown());

  IO_ClearStepInput();
  EXPECT_FALSE(IO_CheckButtonPressed(1) || IO_CheckButtonReleased(1) || IO_CheckWheelUp() ||
               IO_CheckWheelDown());
  EXPECT_TRUE(IO_CheckButton(2));

  // Only 1 to 3 are buttons; other numbers are ignored by messages and setters alike, so the last
  // button is still 2 below.
  for (int bad : {0, 4, -1}) {
    Button(TMessageKind::MouseDown, bad);
    IO_SetButton(bad);
    IO_SetLastButton(bad);
    EXPECT_FALSE(IO_CheckButton(bad) || IO_CheckButtonPressed(bad));
  }
  EXPECT_EQ(IO_GetLastButton(), 2);
  IO_ClearButton(2);
  EXPECT_FALSE(IO_CheckButton(2));
}

TEST_F(Input, CloseButtonNeverClosesAndMayStandForEscape) {
  RFoundation& f = Foundation();
  f.ROptions.closeasesc = true;
  f.ROptions.keyesc = false;
  TMessage close = Message(TMessageKind::Close);
  form.WindowProc(close);
  EXPECT_TRUE(close.handled);
  EXPECT_TRUE(IO_CheckKey(27));
  EXPECT_EQ(IO_GetKey(), 27);
  EXPECT_EQ(IO_GetLastKey(), 27);

  IO_Clear();
  f.ROptions.closeasesc = false;
  // The same message is sent again, so a flag left from the first pass would make the next check
  // succeed by itself.
  close.handled = false;
  form.WindowProc(close);
  EXPECT_TRUE(close.handled);
  EXPECT_FALSE(IO_CheckKey(27));
  EXPECT_EQ(IO_GetLastKey(), 0);
}

TEST_F(Input, ClearResetsEverything) {
  Down('A');
  Type("abc");
  Button(TMessageKind::MouseDown, 3);
  // Replaces the 'c' left by typing, so the check below also covers a character set directly.
  IO_SetLastChar(u'z');
  IO_Clear();
  EXPECT_FALSE(IO_CheckKey('A') || IO_CheckKeyPressed('A') || IO_CheckButton(3) ||
               IO_CheckButtonPressed(3));
  EXPECT_EQ(IO_GetLastKey(), 0);
  EXPECT_EQ(IO_GetKey(), 0);
  EXPECT_EQ(IO_GetLastChar(), 0);
  EXPECT_EQ(IO_GetKeyboardString(), "");
  EXPECT_EQ(IO_GetLastButton(), 0);
  EXPECT_EQ(IO_GetButton(), 0);

  // An error report clears the input too, shown or not.
  Down('Q');
  Foundation().ROptions.showerrors = false;
  Code_Error_Report("test", false);
  EXPECT_FALSE(IO_CheckKey('Q'));
  EXPECT_EQ(IO_GetLastKey(), 0);
}

// Events from the window system reach the handlers through the pump, auto-repeat marked.
TEST(InputWindow, FedFromWindowSystemEvents) {
  ASSERT_TRUE(Window_InitVideo());
  TWindow form;
  IO_Init(&form);
  ASSERT_NE(form.NativeHandle(), nullptr);
  auto push_key = [&](Uint32 type, SDL_Keycode sym, Uint8 repeat) {
    SDL_Event e{};
    e.type = type;
    // The event carries the window's id so that the pump can match it to this form.
    e.key.windowID = form.NativeId();
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  };
  push_key(SDL_KEYDOWN, SDLK_F4, 0);
  Window_PumpMessages();
  EXPECT_EQ(IO_GetLastKey(), 115);
  // Zeroed so that a repeat wrongly stored as the last key would show up as 115.
  IO_SetLastKey(0);
  // This and the following events wait in the queue and are handled in order by one pump call.
  push_key(SDL_KEYDOWN, SDLK_F4, 1);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = form.NativeId();
  SDL_strlcpy(text.text.text, "ok", sizeof(text.text.text));
  SDL_PushEvent(&text);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.windowID = form.NativeId();
  // SDL numbers the middle button 2, but the handlers report it as 3, since 2 is the right button
  // here.
  button.button.button = SDL_BUTTON_MIDDLE;
  SDL_PushEvent(&button);
  // SDLK_a is the lowercase code 97, yet the release must be seen under 'A', 65.
  push_key(SDL_KEYUP, SDLK_a, 0);
  Window_PumpMessages();
  // This test has no fixture to reset the options, so the result relies on keyf4 being on at this
  // point. The release of A does not touch the last key.
  EXPECT_EQ(IO_GetLastKey(), 0);
  EXPECT_TRUE(IO_CheckKey(115));
  EXPECT_EQ(IO_GetKeyboardString(), "ok");
  EXPECT_TRUE(IO_CheckButtonPressed(3));
  EXPECT_TRUE(IO_CheckKeyReleased('A'));
  // Without a TearDown, the held F4 and the typed text would otherwise carry over into later
  // tests.
  IO_Clear();
}
