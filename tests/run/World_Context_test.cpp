/*
 * Puts non-default values into many parts of the one shared world, resets it and checks each part
 * against its start value. The counters are read before the reset and compared after it, because
 * they must rise rather than return to a start value.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/world/Particle_Main.h"
#include "run/IO_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Sprite_Main.h"

namespace {

class WorldContextTest : public ::testing::Test {
 protected:
  // The world outlives a test, so it is reset here too, and a failing test leaves no rooms or
  // resources to the next.
  void TearDown() override { World_Reset(); }
};

// Every part goes back to its start values, and the rooms and the resources are freed; what
// caches compare against goes on counting, so nothing made before the reset is taken as current.
TEST_F(WorldContextTest, ResetPutsEveryPartBackAndKeepsTheCountersGoing) {
  RWorld& w = World();
  w.Object_List.AddEmpty();
  w.Sprite_List.AddEmpty();
  w.Room_List.AddEmpty();
  w.Room_Order = {0};
  w.Run_RoomCopies.push_back(std::make_unique<CRoom>());
  // A plain pointer into the room that Run_RoomCopies owns, so the reset has to clear both.
  w.Run_CurrentRoom = w.Run_RoomCopies[0].get();
  w.Run_CurrentRoom->AddInstance(0, 0, 0);
  w.Run_Score = 7;
  w.Run_Health = 3;
  w.GR_Text_HAlign = 2;
  w.GR_Transition_Steps = 5;
  Particle_Type_Create();
  w.Effect_SystemBelow = 4;
  w.Action_PartSystem = 3;
  w.Motion_MaxRot = 90;
  w.Run_MouseX = 12;
  IO_SetKeyMap(65, 66);
  w.Instance_LastId = 100100;
  w.Object_ColPairs.push_back({0, 0});
  const uint64_t lists = w.Collision_Watch.lists, version = w.Object_EventListsVersion,
                 shapes = Sprite_ShapeVersion();

  World_Reset();
  EXPECT_EQ(w.Run_CurrentRoom, nullptr);
  EXPECT_TRUE(w.Run_RoomCopies.empty());
  EXPECT_EQ(w.Object_List.Count(), 0);
  EXPECT_EQ(w.Sprite_List.Count(), 0);
  EXPECT_EQ(w.Room_List.Count(), 0);
  EXPECT_TRUE(w.Room_Order.empty());
  EXPECT_EQ(w.Run_Score, 0);
  // Several start values are not zero (100, 80, -1, 30), so zeroing the fields would not pass as a
  // reset.
  EXPECT_EQ(w.Run_Health, 100);
  EXPECT_EQ(w.Run_CaptionScore, "Score: ");
  EXPECT_EQ(w.GR_Text_HAlign, 0);
  EXPECT_EQ(w.GR_Transition_Steps, 80);
  EXPECT_EQ(Particle_TypeCount(), 0);
  EXPECT_EQ(w.Effect_SystemBelow, -1);
  EXPECT_EQ(w.Action_PartSystem, -1);
  EXPECT_EQ(w.Motion_MaxRot, 30);
  EXPECT_EQ(w.Run_MouseX, 0);
  EXPECT_EQ(IO_GetKeyMap(65), 65);
  EXPECT_EQ(w.Instance_LastId, 0);
  EXPECT_TRUE(w.Object_ColPairs.empty());
  EXPECT_GT(w.Collision_Watch.lists, lists);
  EXPECT_GT(w.Object_EventListsVersion, version);
  EXPECT_GT(Sprite_ShapeVersion(), shapes);
}

}  // namespace
