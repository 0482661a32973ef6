#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "platform/ui/UI_Window.h"
#include "platform/window/Window.h"

TEST(MessageBox, HeadlessTakesScriptedAnswersThenTheDefault) {
  setenv("RUNNER_DIALOG_ANSWERS", "Ignore,Nope,Abort", 1);
  std::vector<std::string> buttons = {"Abort", "Ignore"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(UI_MessageBox("Error Messages", "it broke", buttons, 0), 1);
  EXPECT_EQ(UI_MessageBox("Error Messages", "again", buttons, 1), 1);  // unknown: default
  EXPECT_EQ(UI_MessageBox("Error Messages", "third", buttons, 1), 0);
  EXPECT_EQ(UI_MessageBox("Error Messages", "none left", buttons, 0), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[Error Messages] it broke"), std::string::npos);
  EXPECT_NE(err.find("-> Ignore"), std::string::npos);
  // An answer that is no button is used up, and says so with the box's buttons.
  EXPECT_NE(err.find("[Error Messages] again\n[Error Messages] the answer \"Nope\" of "
                     "RUNNER_DIALOG_ANSWERS is none of the choices (Abort, Ignore): used up, the "
                     "default taken\n[Error Messages] -> Ignore\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("none of the choices", err.find("third")), std::string::npos) << err;
  unsetenv("RUNNER_DIALOG_ANSWERS");
}

// A box of any size a game asks for is placed where a window can be, without overflowing.
TEST(MessageBox, ABoxOfAnySizeIsCentredWithinWhatAWindowTakes) {
  ASSERT_TRUE(Window_InitVideo());
  int left = 0, top = 0;
  UI_CentredPosition(INT_MIN, INT_MAX, left, top);
  EXPECT_EQ(left, 32767);
  EXPECT_EQ(top, -32767);
  UI_CentredPosition(0, 0, left, top);
  EXPECT_GE(left, 0);
  EXPECT_GE(top, 0);
}
