/*
 * Checks the values the global run state holds when nothing has started it yet: no game running,
 * no room, and the default score, lives, health and captions.
 */
#include <gtest/gtest.h>

#include "run/Instance_Class.h"
#include "run/Run_Global.h"

// The values every run starts from.
TEST(RunGlobal, StartValues) {
  EXPECT_FALSE(Run_Running);
  EXPECT_FALSE(Run_Paused);
  // -1 means no change is waiting; 0 would not do, since codes from 0 up name a room.
  EXPECT_EQ(Run_PendingRoomChange, -1);
  EXPECT_EQ(Run_TransitionKind, 0);
  EXPECT_EQ(Run_Score, 0);
  EXPECT_TRUE(Run_ShowScore);
  EXPECT_FALSE(Run_ShowScoreSet);
  EXPECT_EQ(Run_CaptionScore, "Score: ");
  EXPECT_EQ(Run_Lives, -1);
  EXPECT_FALSE(Run_ShowLives);
  EXPECT_EQ(Run_CaptionLives, "Lives: ");
  EXPECT_EQ(Run_Health, 100.0);
  EXPECT_FALSE(Run_ShowHealth);
  EXPECT_EQ(Run_CaptionHealth, "Health: ");
  EXPECT_EQ(Run_CursorSprite, -1);
  EXPECT_EQ(Run_StepCount, 0);
  EXPECT_TRUE(Run_AutomaticDraw);
  EXPECT_FALSE(Run_SecureMode);
  EXPECT_FALSE(Action_Relative);
  EXPECT_FALSE(Display_ResetPending);
  EXPECT_EQ(Run_CurrentRoom, nullptr);
  EXPECT_TRUE(Run_PersistentInstances.empty());
  EXPECT_TRUE(Run_PendingLoadFile.empty());
}
