/*
 * Checks the popup menu with choices scripted through the RUNNER_DIALOG_ANSWERS environment
 * variable. Results count the items from 0, and -1 means that nothing was chosen.
 */
#include "runner/foundation/Support_Menu.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(PopupMenu, ItemsNumberedWithoutSeparators) {
  // Quit is the fourth part but gives 2, because the separator takes no number. An empty part does
  // take one: in "|a" the empty item is 0 and a is 1.
  struct Case {
    const char* items;
    const char* answer;  // scripted choice; nullptr closes the menu
    int result;
  } cases[] = {
      {"New|-|Open|Quit", "Open", 1},
      {"New|-|Open|Quit", "Quit", 2},
      {"New|-|Open|Quit", "New", 0},
      {"New|-|Open|Quit", "-", -1},  // a separator cannot be chosen
      {"New|-|Open|Quit", nullptr, -1},
      {"|a", "", 0},
      {"|a", "a", 1},
      {"a|b|", "b", 1},
      {"", nullptr, -1},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    if (c.answer) {
      // With the comma, an empty answer becomes "," and not an empty variable.
      setenv("RUNNER_DIALOG_ANSWERS", (std::string(c.answer) + ",").c_str(), 1);
    } else {
      unsetenv("RUNNER_DIALOG_ANSWERS");
    }
    EXPECT_EQ(Menu_ShowPopupAt(10, 10, c.items), c.result) << c.items << " / " << c.answer;
  }
  testing::internal::GetCapturedStderr();
  unsetenv("RUNNER_DIALOG_ANSWERS");
}

TEST(PopupMenu, AnAnswerThatIsNoItemIsReportedWithTheItems) {
  setenv("RUNNER_DIALOG_ANSWERS", "Opne", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Menu_ShowPopupAt(10, 10, "New|-|Open|Quit"), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "[menu] New|-|Open|Quit\n[menu] the answer \"Opne\" of RUNNER_DIALOG_ANSWERS is "
            "none of the choices (New, Open, Quit): used up, the default taken\n");
  unsetenv("RUNNER_DIALOG_ANSWERS");
}
