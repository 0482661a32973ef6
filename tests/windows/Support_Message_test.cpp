// The message box: its answering keys, its layout and the settings of its look; shown headless,
// it prints and takes the scripted answer.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/picture/Picture.h"
#include "platform/ui/UI_Context.h"
#include "windows/Support_Message.h"

namespace {

class MessageTest : public testing::Test {
 protected:
  void SetUp() override {
    RUI& u = UI();
    delete u.MessageForm;
    u.MessageForm = new TMessageForm;
  }
  void TearDown() override {
    RUI& u = UI();
    unsetenv("RUNNER_DIALOG_ANSWERS");
    delete u.MessageForm;
    u.MessageForm = nullptr;
  }
  // The three buttons captioned, hidden when empty, as Message_Show does before it shows.
  static TMessageForm& Captioned(const char* a, const char* b, const char* c) {
    TMessageForm& f = Message_Form();
    const char* captions[] = {a, b, c};
    for (int i = 0; i < 3; i++) {
      f.Message_Buttons[i].SetText(captions[i]);
      f.Message_Buttons[i].visible = *captions[i] != 0;
    }
    f.TextEdit.visible = false;
    return f;
  }
};

TEST_F(MessageTest, KeysAnswerTheFirstVisibleButtonOrAShortcut) {
  TMessageForm& f = Captioned("Go", "", "&Three");
  EXPECT_EQ(f.Message_Buttons[2].shortkey, U'T');
  EXPECT_TRUE(f.FormKeyDown(13, false));
  EXPECT_EQ(f.Tag, 1);
  EXPECT_TRUE(f.FormKeyPress(U't'));
  EXPECT_EQ(f.Tag, 3);
  EXPECT_TRUE(f.FormKeyPress(U'T'));
  EXPECT_EQ(f.Tag, 3);
  EXPECT_FALSE(f.FormKeyPress(U'g'));  // no shortcut
  EXPECT_TRUE(f.FormKeyDown(27, false));
  EXPECT_EQ(f.Tag, 0);
  EXPECT_TRUE(f.FormKeyDown(32, false));  // Space while there is no input line
  EXPECT_EQ(f.Tag, 1);
  // With the input line typed letters are text; Ctrl and the shortcut's key still answer.
  f.TextEdit.visible = true;
  EXPECT_FALSE(f.FormKeyPress(U't'));
  EXPECT_FALSE(f.FormKeyDown(32, false));
  EXPECT_TRUE(f.FormKeyDown('T', true));
  EXPECT_EQ(f.Tag, 3);
}

TEST_F(MessageTest, LayoutGrowsByTheInputLine) {
  TMessageForm& f = Captioned("", "OK", "");
  auto forty = [](const std::string&, int) { return 40; };
  f.CalculatePositions(forty);
  EXPECT_EQ(f.ClientWidth, 348);
  EXPECT_EQ(f.ClientHeight, 40 + 25 + 48);
  EXPECT_EQ(f.Message_Buttons[1].left, (348 - 80) / 2);
  EXPECT_EQ(f.Message_Buttons[2].left, 348 - 80 - 24);
  EXPECT_EQ(f.Message_Buttons[0].top, f.ClientHeight - 25 - 16);
  f.TextEdit.visible = true;
  f.CalculatePositions(forty);
  EXPECT_EQ(f.ClientHeight, 40 + 25 + 48 + 21 + 16);
  EXPECT_EQ(f.TextEdit.top, f.Message_Buttons[0].top - 21 - 16);
  EXPECT_EQ(f.TextEdit.width, 348 - 48);
  Message_SetSize(500, 200);
  Message_SetPosition(10, 20);
  f.CalculatePositions(forty);
  EXPECT_EQ(f.ClientWidth, 500);
  EXPECT_EQ(f.ClientHeight, 200);
  EXPECT_EQ(f.Left(), 10);
  EXPECT_EQ(f.Top(), 20);
}

TEST_F(MessageTest, AlphaBackgroundAndButtonPictures) {
  Message_SetAlpha(1);
  EXPECT_FALSE(Message_Form().AlphaBlend);
  Message_SetAlpha(0.5);  // 127.5 rounds to even
  EXPECT_EQ(Message_Form().AlphaBlendValue, 128);
  EXPECT_TRUE(Message_Form().AlphaBlend);
  Message_SetAlpha(7);
  EXPECT_EQ(Message_Form().AlphaBlendValue, 255);

  TPicture back{4,
                2,
                {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0x00ABCDEF, 0xFF000006, 0xFF000007,
                 0xFF000008}};
  Message_SetBackground(&back);
  EXPECT_TRUE(Message_Form().TransparentColor);
  EXPECT_EQ(Message_Form().TransparentColorValue, 0x00ABCDEFu);
  back.pixels[4] = 0xFF123456;
  Message_SetBackground(&back);
  EXPECT_FALSE(Message_Form().TransparentColor);
  EXPECT_EQ(Message_Form().BackgroundImage.picture->width, 4);

  TPicture button{3, 1, {0x00FF0000, 0x00FF0000, 0x00000000}};  // corner red, alpha 0
  Message_SetButtonImages(&button, &button, &button);
  TMessageForm& f = Message_Form();
  EXPECT_TRUE(f.ImagesMasked);
  EXPECT_EQ(f.Message_Buttons[2].width, 3);
  EXPECT_EQ(f.Message_Buttons[2].height, 1);
  const TPicture& made = *(*f.TheImages)[0].picture;
  EXPECT_EQ(made.pixels[0] >> 24, 0u);     // the mask colour is see-through
  EXPECT_EQ(made.pixels[2] >> 24, 0xFFu);  // the rest is opaque
}

TEST_F(MessageTest, HeadlessBoxesTakeTheScriptedAnswers) {
  setenv("RUNNER_DIALOG_ANSWERS", "Three,,typed", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Message_Show("Which?", "One", "", "&Three"), 3);
  EXPECT_EQ(Message_Show("Which?", "One", "", "&Three"), 1);  // an empty answer names no button
  EXPECT_EQ(Message_Input("Name?", "def"), "typed");
  EXPECT_EQ(Message_Input("Name?", "def"), "def");  // no answer left: the default
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("] Which?\n"), std::string::npos) << err;
  EXPECT_NE(err.find("] -> Three"), std::string::npos) << err;
  EXPECT_NE(err.find("] -> typed"), std::string::npos) << err;
}

}  // namespace
