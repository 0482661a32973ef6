// Instance commands and their built-ins on a room in memory: instances of sprite 0 are 16 x 16
// boxes with their origin at the top left.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "code/Script_Context.h"
#include "functions/Function_Game_Families.h"
#include "run/Run_Command.h"
#include "run/World_Context.h"
#include "runner/resources/Room_Main.h"
#include "tests/run/Run_Step_World.h"

namespace {

// Adds two kinds of object to the world of StepWorldTest, a block and a solid wall, and a way to
// run a built-in by its script name with plain numbers as arguments.
class RunCommandTest : public StepWorldTest {
 protected:
  void SetUp() override {
    StepWorldTest::SetUp();
    // Call finds built-ins by name in the function table, so a family that is not registered here
    // can't be called from these tests.
    Function_Game_RegisterMoving();
    Function_Game_RegisterQueries();
    Function_Game_RegisterInstances();
    Function_Game_RegisterActivation();
    block = AddSpriteObject(true);
    wall = AddSpriteObject(true);
    World().Object_List.Get(wall)->o_solid = true;
    saved_lastid = World().Instance_LastId;
    // The id counter is shared by the whole program, which is why TearDown puts the saved value
    // back.
    World().Instance_LastId = Instance_FirstId;  // ids as in a game, apart from object numbers
  }
  void TearDown() override {
    StepWorldTest::TearDown();
    World().Instance_LastId = saved_lastid;
  }

  CInstance* Add(int32_t obj, double x, double y) { return room->AddInstance(x, y, obj); }

  // An argument: object numbers and ids read as reals.
  struct Arg {
    // The constructors are not explicit, so a braced list can mix coordinates, object numbers and
    // ids. A double holds each 32-bit integer exactly.
    Arg(double d) : v(d) {}
    Arg(int32_t i) : v(i) {}
    double v;
  };
  // The built-in's result for self with the arguments.
  double Call(const std::string& name, CInstance* self, std::vector<Arg> args,
              CInstance* other = nullptr) {
    // There is room for 16 arguments and no check, so a test must not pass more.
    RValue a[16], r;
    for (size_t i = 0; i < args.size(); i++) a[i] = Code_Real(args[i].v);
    // The result starts at a value the tests do not expect, so a built-in that sets none does not
    // look as if it had answered 0 or -4.
    Code_SetReal(r, -999);
    Script().Code_Function_Table[static_cast<size_t>(World_FunctionId(name))].f_routine(
        self, other ? other : self, static_cast<int32_t>(args.size()), a, r);
    return r.val;
  }

  // Ids of the active instances in array order.
  std::string Active() const {
    std::string s;
    for (int32_t i = 0; i < room->Number(); i++)
      s += std::to_string(room->GetInstance(i)->i_id) + " ";
    return s;
  }

  int32_t block = 0, wall = 0;
  int32_t saved_lastid = 0;
};

TEST_F(RunCommandTest, SelectorsPickAllAnObjectWithChildrenOrOneIdAndSkipMarked) {
  const int32_t child = AddSpriteObject(true);
  World().Object_List.Get(child)->o_parent = block;
  CInstance* a = Add(block, 0, 0);
  CInstance* w = Add(wall, 0, 0);
  CInstance* c = Add(child, 0, 0);
  CInstance* gone = Add(block, 0, 0);
  gone->SetMarked(true);
  // All instances stand at the origin and contain the point (5, 5), so the position test returns
  // the first one selected. The marked instance counts for no selector, not even its own id; block
  // also selects its child, which makes a and c.
  const struct {
    int32_t obj;
    int32_t count;
    CInstance* first;
  } cases[] = {
      {Instance_All, 3, a}, {block, 2, a},    {child, 1, c},
      {wall, 1, w},         {c->i_id, 1, c},  {gone->i_id, 0, nullptr},
      {-1, 0, nullptr},     {-2, 0, nullptr}, {-7, 0, nullptr},
      {99999, 0, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.obj);
    EXPECT_EQ(Instance_Count(k.obj), k.count);
    EXPECT_EQ(Instance_AtPosition(5, 5, k.obj), k.first);
  }
  // instance_find counts non-marked instances in the selector's order; an id only at 0.
  gone->SetMarked(false);
  // The roles change: gone is live again and a is marked. For Instance_All the first is then w;
  // for block they are c at 0 and gone at 1. Negative or too large positions give -4.
  a->SetMarked(true);
  EXPECT_EQ(Call("instance_find", a, {Instance_All, 0}), w->i_id);
  EXPECT_EQ(Call("instance_find", a, {block, 1}), gone->i_id);
  EXPECT_EQ(Call("instance_find", a, {c->i_id, 1}), -4);
  EXPECT_EQ(Call("instance_find", a, {block, -1}), -4);
  // -1 and -2 mean self and other only where the built-in says so.
  EXPECT_EQ(Call("instance_exists", a, {-1}), 0);
  // Here -2 is resolved to the other instance passed in the call, so c is counted, whereas
  // instance_exists above takes -1 as a selector that picks nothing.
  EXPECT_EQ(Call("instance_number", w, {-2}, c), 1);
  EXPECT_EQ(Call("instance_place", w, {0, 0, -1}), -4);
  EXPECT_EQ(Call("place_meeting", w, {0, 0, -2}, c), 1);
  EXPECT_EQ(Call("place_meeting", w, {0, 0, -1}), 0);
}

TEST_F(RunCommandTest, NearestAndFurthestTakeTheFirstOfEqualDistances) {
  CInstance* left = Add(block, 0, 0);
  CInstance* right = Add(block, 20, 0);
  CInstance* far = Add(block, 100000, 0);
  // Distances run to the instances' positions, not their boxes: 10 is equally far from 0 and 20,
  // and 11 is 11 from the left one but 9 from the right one.
  EXPECT_EQ(Instance_Nearest(10, 0, block), left);
  EXPECT_EQ(Instance_Furthest(50000, 0, block), left);  // 50000 from both left and the far one
  EXPECT_EQ(Instance_Furthest(10, 0, block), far);
  EXPECT_EQ(Instance_Nearest(11, 0, Instance_All), right);
  // An id selects nothing for these two; a point 100000 away or more is never nearest.
  EXPECT_EQ(Instance_Nearest(20, 0, right->i_id), nullptr);
  left->SetMarked(true);
  right->SetMarked(true);
  // With the other two marked only the far instance is left, at a distance of exactly 100000,
  // which is not below the limit. Asked from its own position the same instance is found.
  EXPECT_EQ(Instance_Nearest(0, 0, block), nullptr);
  EXPECT_EQ(Call("instance_nearest", far, {100000, 0, block}), far->i_id);
}

TEST_F(RunCommandTest, PlaceTestsSeeSolidsOrEveryInstanceAndPutTheInstanceBack) {
  CInstance* self = Add(block, 0, 0);
  Add(block, 40, 0);
  CInstance* w = Add(wall, 80, 0);
  // The moving box is 16 wide, the block covers 40 to 55 and the wall 80 to 95. At 30 it reaches
  // 45 and touches only the block, which is not solid, so the place is free but not empty. At 70
  // it reaches 85 and touches the wall.
  const struct {
    double x;
    bool free, empty;
  } cases[] = {{0, true, true}, {30, true, false}, {70, false, false}, {100, true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.x);
    EXPECT_EQ(Instance_PlaceFree(self, k.x, 0), k.free);
    EXPECT_EQ(Instance_PlaceEmpty(self, k.x, 0), k.empty);
    // The test moves the instance to try the place. Position and box must both be back afterwards,
    // or later collision tests would use the tried place.
    EXPECT_EQ(self->x(), 0);
    EXPECT_EQ(self->bbox().Right, 15);
  }
  EXPECT_EQ(Instance_Place(self, 70, 0, Instance_All), w);
  EXPECT_EQ(Instance_Place(self, 70, 0, block), nullptr);
}

TEST_F(RunCommandTest, MoveContactStopsBeforeTheWallAndMoveOutsideLeavesIt) {
  CInstance* self = Add(block, 0, 0);
  Add(wall, 50, 0);
  Instance_MoveContact(self, 0, 0, false);
  EXPECT_EQ(self->x(), 34);  // its right edge 49 touches the wall at 50
  // The limit counts steps of one pixel, so with nothing in the way it goes from 34 to 24. A limit
  // of 0 stands for 1000 steps, which ends at 24 - 1000 = -976, nearly exact because the small
  // steps add up.
  Instance_MoveContact(self, 180, 10, false);
  EXPECT_EQ(self->x(), 24);
  Instance_MoveContact(self, 180, 0, false);  // no limit: 1000 steps
  EXPECT_NEAR(self->x(), -976, 1e-9);

  // Already inside: contact does nothing, outside steps out; clear at once stays put.
  self->SetPosition(45, 0);
  Instance_MoveContact(self, 0, 0, false);
  EXPECT_EQ(self->x(), 45);
  // From 45 five steps reach 50, where the box still overlaps the wall at 50 to 65. The result is
  // false, but the instance stays where the steps took it.
  EXPECT_FALSE(Instance_MoveOutside(self, 0, 5, false));
  EXPECT_EQ(self->x(), 50);
  EXPECT_TRUE(Instance_MoveOutside(self, 0, 0, false));
  // 66 is the first position right of the wall's last pixel, 65.
  EXPECT_EQ(self->x(), 66);
  EXPECT_TRUE(Instance_MoveOutside(self, 90, 0, false));
  EXPECT_EQ(self->y(), 0);
  // The built-in steps out along the direction when it starts inside a solid.
  self->SetPosition(45, 0);
  // Instance_MoveContact itself does not move from inside, as checked above. The built-in goes
  // left from 45 until the box ends at 49, just before the wall.
  Call("move_contact", self, {180});
  EXPECT_EQ(self->x(), 34);
}

TEST_F(RunCommandTest, BouncesAgainstAWallACornerAndInTheOpen) {
  // A speed turns when a step along it alone would hit. With the wall at 20 a step of 5 takes the
  // right edge from 15 to 20, so hspeed turns, while the step of 2 down is free. With the wall at
  // (20, 20) each single step is free and only both together hit, so both turn.
  const struct {
    double wx, wy;  // the wall
    double hs, vs;  // speeds before
    bool advanced;
    double ehs, evs;  // after
  } cases[] = {
      {20, 0, 5, 2, false, -5, 2},     // wall to the right
      {0, 20, 2, 5, false, 2, -5},     // wall below
      {20, 20, 5, 5, false, -5, -5},   // only the diagonal is blocked
      {200, 200, 5, 5, false, 5, 5},   // nothing in the way
      {20, -8, 5, 0, true, -5, 0},     // straight at a wall: back the way it came
      {200, 200, 3, -4, true, 3, -4},  // free: the direction is kept
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.wx) + "," + std::to_string(k.wy) +
                 (k.advanced ? " advanced" : ""));
    // Each case needs a room with just its own wall; the walls of earlier cases would block it
    // too.
    room->ClearInstances();
    CInstance* self = Add(block, 0, 0);
    Add(wall, k.wx, k.wy);
    self->SetHSpeed(k.hs);
    self->SetVSpeed(k.vs);
    Instance_MoveBounce(self, k.advanced, false);
    // Compared with a tolerance, since the speeds may come from a direction and a length and not
    // be exact.
    EXPECT_NEAR(self->hspeed(), k.ehs, 1e-9);
    EXPECT_NEAR(self->vspeed(), k.evs, 1e-9);
  }
}

TEST_F(RunCommandTest, ABounceFromInsideGoesBackToThePreviousPosition) {
  CInstance* self = Add(block, 0, 0);
  Add(wall, 20, 0);
  // The position before this one is 0. At 10 the box reaches 25 and is inside the wall, so the
  // bounce first goes back to 0, finds that a step of 10 would hit again, and turns the speed.
  self->SetPosition(10, 0);
  self->SetHSpeed(10);
  Instance_MoveBounce(self, false, false);
  EXPECT_EQ(self->x(), 0);
  EXPECT_EQ(self->hspeed(), -10);
}

TEST_F(RunCommandTest, SnapAndWrap) {
  CInstance* self = Add(block, 24, 40);
  // 24 / 16 = 1.5, which gives 2 * 16 = 32. A grid size of 0 leaves that axis alone, so y stays at
  // 40.
  Instance_MoveSnap(self, 16, 0);  // 1.5 rounds to the even 2
  EXPECT_EQ(self->x(), 32);
  EXPECT_EQ(self->y(), 40);
  EXPECT_EQ(Call("place_snapped", self, {16, 0}), 1);
  // Being snapped allows a small error: 0.0005 beside the grid still counts, 0.002 no longer does.
  self->SetPosition(32.0005, 40);
  EXPECT_EQ(Call("place_snapped", self, {16, 0}), 1);
  self->SetPosition(32.002, 40);
  EXPECT_EQ(Call("place_snapped", self, {16, 0}), 0);

  room->r_width = 100;
  self->SetPosition(-5, 40);
  Instance_Wrap(self, true, true);  // standing still: never wrapped
  EXPECT_EQ(self->x(), -5);
  // Wrapping looks at the direction of movement: only an instance that moves left can leave on the
  // left. It is then put one room width further, -5 + 100 = 95.
  self->SetHSpeed(-1);
  Instance_Wrap(self, true, false);
  EXPECT_EQ(self->x(), 95);  // no sprite in the list: the width counts 0
  self->SetPosition(-12, 40);
  // The margin of 10 counts on both sides, so the instance moves by 100 + 2 * 10 = 120, from -12
  // to 108.
  Call("move_wrap", self, {1, 0, 10});
  EXPECT_EQ(self->x(), 108);
}

TEST_F(RunCommandTest, DistancesToAPointAndToObjectsAreBetweenBoxes) {
  CInstance* self = Add(block, 0, 0);  // box 0..15
  EXPECT_EQ(Call("distance_to_point", self, {8, 8}), 0);
  // The box ends at 15, so the gap is 18 - 15 = 3. For the next point it is 3 across and 4 down,
  // which makes 5.
  EXPECT_EQ(Call("distance_to_point", self, {18, 8}), 3);
  EXPECT_EQ(Call("distance_to_point", self, {18, 19}), 5);
  // 1000000 is the start value of the search and remains when no instance is selected.
  EXPECT_EQ(Call("distance_to_object", self, {-1}), 1000000);
  EXPECT_EQ(Call("distance_to_object", self, {wall}), 1000000);
  Add(wall, 26, 0);
  Add(wall, 18, 19);
  EXPECT_EQ(Call("distance_to_object", self, {wall}), 5);  // (3, 4) to the second one
  // Instance_All also covers the caller, whose distance to itself would be 0. It is left out, so
  // the wall at 5 is the nearest.
  EXPECT_EQ(Call("distance_to_object", self, {Instance_All}), 5);
  // A gap wider than the 32-bit range: far beyond the start value.
  self->SetPosition(-2147480015, 0);  // right edge -2147480000
  Add(wall, 2147483000, 0);
  // The gap is 2147483000 + 2147480000 = 4294963000. In 32 bits it would wrap to -4296 and look
  // close. The other walls are also more than 1000000 away, so the start value stays.
  EXPECT_EQ(Call("distance_to_object", self, {wall}), 1000000);
}

// create(t) logs "c" or "d" with the instance's id for the create and destroy events.
TEST_F(RunCommandTest, CreateDestroyAndChangePerformTheirEventsAndChangeKeepsTheId) {
  RWorld& w = World();
  // This object has no sprite, so the change must also take the sprite away, which the check for
  // -1 confirms.
  const int32_t other = AddSpriteObject(false);
  for (int32_t obj : {block, other}) {
    // Event 0 is create and event 1 destroy. The marks differ between the two objects, so the log
    // shows both which event ran and whose it was.
    AddActions(obj, 0, 0, MarkAction(obj == block ? "cb" : "co"));
    AddActions(obj, 1, 0, MarkAction(obj == block ? "db" : "do"));
  }
  CInstance* made = Instance_Create(5, 6, block);
  ASSERT_NE(made, nullptr);
  const int32_t id = made->i_id;
  // A variable, a speed and an alarm are set to show that the instance's whole state goes over to
  // the other object, not just its place.
  made->i_vars.SetVar(7, 0, Code_Real(42));
  made->SetHSpeed(3);
  made->SetAlarm(2, 9);
  const int32_t last = w.Instance_LastId;
  Instance_Change(made, other, true);
  EXPECT_EQ(World_Log, "cb" + std::to_string(id) + " db" + std::to_string(id) + " co" +
                           std::to_string(id) + " ");
  // The change makes a new instance, which uses up an id, and then gives it the old one. The
  // former instance is only marked and still in the room, which is why its pointer can be read
  // below.
  EXPECT_EQ(w.Instance_LastId, last + 1);
  EXPECT_TRUE(made->marked());
  // The condition accepts every instance, so this gives the first one of that object that is not
  // marked.
  CInstance* now = Instance_Select(other, [](CInstance*) { return true; });
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->i_id, id);
  EXPECT_EQ(now->spriteindex(), -1);
  EXPECT_EQ(now->x(), 5);
  EXPECT_EQ(now->hspeed(), 3);
  EXPECT_EQ(now->GetAlarm(2), 9);
  RValue v;
  ASSERT_TRUE(now->i_vars.GetVar(7, 0, v));
  EXPECT_EQ(v.val, 42);
  EXPECT_EQ(Instance_Count(block), 0);

  World_Log.clear();
  Instance_Destroy(now);
  EXPECT_EQ(World_Log, "do" + std::to_string(id) + " ");
  EXPECT_EQ(Instance_Count(Instance_All), 0);

  // A copy keeps the variables but takes a new id.
  CInstance* orig = Add(block, 1, 1);
  orig->i_vars.SetVar(7, 0, Code_Real(5));
  World_Log.clear();
  // The argument 0 asks for no events, so the log stays empty. The copy is put at the end of the
  // room's array, where it is fetched below.
  const double copy = Call("instance_copy", orig, {0});
  EXPECT_EQ(copy, w.Instance_LastId);
  EXPECT_EQ(World_Log, "");
  CInstance* c = room->GetInstance(room->Number() - 1);
  EXPECT_EQ(c->i_id, copy);
  ASSERT_TRUE(c->i_vars.GetVar(7, 0, v));
  EXPECT_EQ(v.val, 5);
}

TEST_F(RunCommandTest, MissingObjectsAndSpritesAreReportedWithoutEffect) {
  CInstance* self = Add(block, 0, 0);
  // -4 stands for no instance. The error text is kept in the script context, and each call below
  // replaces it with its own.
  EXPECT_EQ(Call("instance_create", self, {0, 0, 77}), -4);
  EXPECT_THAT(Script().Code_ErrorLast,
              testing::HasSubstr("Creating instance for non-existing object: 77"));
  Instance_Change(self, 78, true);
  EXPECT_THAT(Script().Code_ErrorLast,
              testing::HasSubstr("Asking to change into non-existing object: 78"));
  Instance_PositionChange(5, 5, 79, false);
  EXPECT_THAT(Script().Code_ErrorLast,
              testing::HasSubstr("Asking to change into non-existing object: 79"));
  Instance_SetSprite(self, 3);
  EXPECT_THAT(Script().Code_ErrorLast,
              testing::HasSubstr("Setting instance to non-existing sprite: 3"));
  EXPECT_FALSE(self->marked());
  EXPECT_EQ(self->spriteindex(), 0);
  EXPECT_EQ(Instance_Count(Instance_All), 1);
}

TEST_F(RunCommandTest, PositionCommandsActOnEveryInstanceContainingThePoint) {
  const int32_t other = AddSpriteObject(true);
  Add(block, 0, 0);
  Add(wall, 8, 8);
  CInstance* away = Add(block, 40, 0);
  // The block covers 0 to 15 and the wall 8 to 23, so the point (10, 10) is in both and both
  // change. The one at 40 is not touched.
  Instance_PositionChange(10, 10, other, false);
  EXPECT_EQ(Instance_Count(other), 2);
  EXPECT_EQ(Call("position_meeting", away, {10, 10, other}), 1);
  // Destroys both changed instances and leaves only the one at 40, so the old point is empty and
  // (41, 1) is not.
  Instance_PositionDestroy(10, 10);
  EXPECT_EQ(Instance_Count(Instance_All), 1);
  EXPECT_EQ(Call("position_empty", away, {10, 10}), 1);
  EXPECT_EQ(Call("position_empty", away, {41, 1}), 0);
}

TEST_F(RunCommandTest, DeactivateAndActivateByRegionObjectAndAll) {
  CInstance* self = Add(block, 0, 0);
  CInstance* touching = Add(block, 100, 50);  // its box starts at the region's right edge
  CInstance* out = Add(wall, 101, 0);
  CInstance* below = Add(wall, 0, 101);
  const std::string ids = Active();
  // Outside the region 0..100 x 0..100, self excepted.
  Call("instance_deactivate_region", self, {0, 0, 100, 100, 0, 1});
  // The box that starts at 100 just touches the region and counts as inside. The walls at 101 lie
  // one pixel beyond it, one to the right and one below.
  EXPECT_EQ(Active(), std::to_string(self->i_id) + " " + std::to_string(touching->i_id) + " ");
  EXPECT_EQ(room->Number_Deact(), 2);
  EXPECT_EQ(Instance_Count(wall), 0);
  // The region covers 0 to 50 across and 90 to 140 down, which reaches the wall at y 101 but not
  // the one at x 101.
  Call("instance_activate_region", self, {0, 90, 50, 50, 1});
  EXPECT_EQ(room->Number_Deact(), 1);
  EXPECT_EQ(room->GetInstanceDeact(0), out);
  // With 0 the caller is not spared. It goes to the deactivated instances but still exists, so the
  // calls below can go on using it as self.
  Call("instance_deactivate_all", self, {0});
  EXPECT_EQ(room->Number(), 0);
  Call("instance_activate_object", self, {wall});
  EXPECT_EQ(Instance_Count(Instance_All), 2);
  Call("instance_deactivate_object", self, {below->i_id});
  EXPECT_EQ(Active(), std::to_string(out->i_id) + " ");
  Call("instance_activate_all", self, {});
  EXPECT_EQ(room->Number(), 4);
  EXPECT_EQ(room->Number_Deact(), 0);
  // Reactivated instances come back in another order, so only the length of the lists is compared;
  // the ids all have the same number of digits.
  EXPECT_EQ(ids.size(), Active().size());
}

TEST_F(RunCommandTest, MoveRandomKeepsTheBoxInTheRoomOnAFreeSnappedPlace) {
  // With a room of 64 and a grid of 16 the box fits at 0, 16, 32 and 48 on each axis, 16 places in
  // all. The wall at the origin takes one and leaves 15.
  room->r_width = room->r_height = 64;
  CInstance* self = Add(block, 0, 0);
  Add(wall, 0, 0);
  // The place is random, so it is drawn 20 times. The first draw starts from inside the wall,
  // which must not matter.
  for (int i = 0; i < 20; i++) {
    Call("move_random", self, {16, 16});
    EXPECT_GE(self->bbox().Left, 0);
    EXPECT_LE(self->bbox().Right, 63);
    EXPECT_EQ(static_cast<int>(self->x()) % 16, 0);
    EXPECT_TRUE(Instance_PlaceFree(self, self->x(), self->y()));
  }
}

}  // namespace
