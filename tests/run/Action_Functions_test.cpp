// The action built-ins on a room in memory: their table, the relative flag of the running action,
// and the choices and questions they make. Instances of sprite 0 are 16 x 16 boxes with their
// origin at the top left.
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "code/Script_Context.h"
#include "functions/Function_Main.h"
#include "run/Run_Command.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Random.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "tests/code/Function_Table_Check.h"
#include "tests/run/Run_Step_World.h"
#include "windows/Runner_Splash.h"
#include "windows/Windows_Context.h"

namespace {

// The fixture shared by the tests below: a world in memory with two objects, and calls that go
// straight to a built-in's handler. The block is object 0, which the argument tables rely on where
// they write R(0) for an object.
class ActionFunctions : public StepWorldTest {
 protected:
  void SetUp() override {
    StepWorldTest::SetUp();
    // The handlers are looked up by name, so the table has to be filled before the first Call.
    Function_RegisterAll();
    block = AddSpriteObject(true);
    wall = AddSpriteObject(true);
    // The wall differs from the block in being solid.
    World().Object_List.Get(wall)->o_solid = true;
  }
  void TearDown() override {
    // Tests here change the splash settings, which live outside the room; they are reset so that
    // the next test starts from the defaults.
    Windows_Reset();
    StepWorldTest::TearDown();
  }

  // The built-in's result for self with the arguments (reals, or texts given as strings).
  RValue Call(const std::string& name, CInstance* self, std::vector<RValue> args) {
    // The array is fixed, so a test can pass at most 16 arguments.
    RValue a[16], r;
    for (size_t i = 0; i < args.size(); i++) a[i] = args[i];
    // A mark for "no result": a handler that sets none leaves -999 behind, and the test of the
    // obsolete names looks for it.
    Code_SetReal(r, -999);
    // Clears the last error, so that Reported speaks of this call and not of an earlier one.
    Script().Code_ErrorLast.clear();
    // The table entry is called directly, with self standing for the other instance too. The
    // argument count registered for the name is not consulted here, so a test may pass more than
    // that.
    Script().Code_Function_Table[static_cast<size_t>(World_FunctionId(name))].f_routine(
        self, self, static_cast<int32_t>(args.size()), a, r);
    return r;
  }
  double Real(const std::string& name, CInstance* self, std::vector<RValue> args) {
    return Call(name, self, std::move(args)).val;
  }
  // The message of the error the last call reported, empty for none.
  static std::string Reported() {
    // The message proper is the last line of the error text; whatever stands before the last line
    // break is cut off, and a text without a break is returned whole.
    const size_t at = Script().Code_ErrorLast.rfind("\r\n");
    return at == std::string::npos ? Script().Code_ErrorLast
                                   : Script().Code_ErrorLast.substr(at + 2);
  }

  int32_t block = 0, wall = 0;
};

RValue R(double v) { return Code_Real(v); }
RValue S(const std::string& s) { return Code_String(s); }

TEST_F(ActionFunctions, RegisteredAfterTheOtherBuiltInsInTheirOrderWithTheirArgumentCounts) {
  // The rows follow the order of registration and are compared with the table from action_path_old
  // on, so a new action needs its row at the matching place, not at the end.
  const RRegistered table[] = {
      {"action_path_old", 3},
      {"action_set_sprite", 2},
      {"action_draw_font", 1},
      {"action_draw_font_old", 6},
      {"action_fill_color", 1},
      {"action_line_color", 1},
      {"action_highscore", 0},
      // movement
      {"action_move", 2},
      {"action_set_motion", 2},
      {"action_move_point", 3},
      {"action_set_hspeed", 1},
      {"action_set_vspeed", 1},
      {"action_set_gravity", 2},
      {"action_reverse_xdir", 0},
      {"action_reverse_ydir", 0},
      {"action_set_friction", 1},
      {"action_move_to", 2},
      {"action_move_start", 0},
      {"action_move_random", 2},
      {"action_snap", 2},
      {"action_wrap", 1},
      {"action_move_contact", 3},
      {"action_bounce", 2},
      {"action_path", 4},
      {"action_path_end", 0},
      {"action_path_position", 1},
      {"action_path_speed", 1},
      {"action_linear_step", 4},
      {"action_potential_step", 4},
      // objects, sprites, sounds and rooms
      {"action_create_object", 3},
      {"action_create_object_motion", 5},
      {"action_create_object_random", 6},
      {"action_change_object", 2},
      {"action_kill_object", 0},
      {"action_kill_position", 2},
      {"action_sprite_set", 3},
      {"action_sprite_transform", 4},
      {"action_sprite_color", 2},
      {"action_sound", 2},
      {"action_end_sound", 1},
      {"action_if_sound", 1},
      {"action_previous_room", 1},
      {"action_next_room", 1},
      {"action_current_room", 1},
      {"action_another_room", 2},
      {"action_if_previous_room", 0},
      {"action_if_next_room", 0},
      // timing, information, game and resources
      {"action_set_alarm", 2},
      {"action_sleep", 2},
      {"action_set_timeline", 2},
      {"action_timeline_set", 4},
      {"action_timeline_start", 0},
      {"action_timeline_pause", 0},
      {"action_timeline_stop", 0},
      {"action_set_timeline_position", 1},
      {"action_set_timeline_speed", 1},
      {"action_message", 1},
      {"action_show_info", 0},
      {"action_show_video", 3},
      {"action_splash_video", 2},
      {"action_splash_text", 1},
      {"action_splash_image", 1},
      {"action_splash_web", 2},
      {"action_splash_settings", 5},
      {"action_end_game", 0},
      {"action_restart_game", 0},
      {"action_save_game", 1},
      {"action_load_game", 1},
      {"action_replace_sprite", 3},
      {"action_replace_sound", 2},
      {"action_replace_background", 2},
      // questions and code
      {"action_if_empty", 3},
      {"action_if_collision", 3},
      {"action_if_object", 3},
      {"action_if_number", 3},
      {"action_if_dice", 1},
      {"action_if_question", 1},
      {"action_if", 1},
      {"action_if_mouse", 1},
      {"action_if_aligned", 2},
      {"action_execute_script", 6},
      {"action_inherited", 0},
      {"action_if_variable", 3},
      {"action_draw_variable", 3},
  };
  // A row's id is this one plus its index: first + 2 is action_draw_font. Index 1,
  // action_set_sprite, is left out of the comparison below because it is not one of the obsolete
  // names.
  const size_t first = static_cast<size_t>(World_FunctionId("action_path_old"));
  ExpectRegistered(first, table);
  // The obsolete names share one handler; the actions that are a built-in use its handler.
  for (size_t i : {2u, 3u, 4u, 5u, 6u})
    EXPECT_EQ(Script().Code_Function_Table[first].f_routine,
              Script().Code_Function_Table[first + i].f_routine);
  using Pair = std::pair<const char*, const char*>;
  // Comparing the handlers themselves shows that both names run the same function; equal results
  // alone would not.
  for (auto [action, builtin] :
       {Pair{"action_move_random", "move_random"}, Pair{"action_path", "path_start"},
        Pair{"action_kill_object", "instance_destroy"}, Pair{"action_if_aligned", "place_snapped"},
        Pair{"action_inherited", "event_inherited"}, Pair{"action_end_game", "game_end"}})
    EXPECT_EQ(
        Script().Code_Function_Table[static_cast<size_t>(World_FunctionId(action))].f_routine,
        Script().Code_Function_Table[static_cast<size_t>(World_FunctionId(builtin))].f_routine)
        << action;
}

// All of them get the same six arguments, whatever their registered count, and must leave result,
// error text, position and speed alone.
TEST_F(ActionFunctions, ObsoleteNamesRunAndDoNothing) {
  CInstance* self = room->AddInstance(10, 20, block);
  for (const char* name : {"action_path_old", "action_draw_font", "action_draw_font_old",
                           "action_fill_color", "action_line_color", "action_highscore"}) {
    RValue r = Call(name, self, {R(1), R(2), R(3), R(4), R(5), R(6)});
    EXPECT_EQ(r.val, -999) << name;  // no result set
    EXPECT_EQ(Reported(), "") << name;
  }
  EXPECT_EQ(self->x(), 10);
  EXPECT_EQ(self->speed(), 0);
}

// Each action with the relative flag off and on: what it reads before and after.
TEST_F(ActionFunctions, TheRelativeFlagMakesCoordinatesOffsetsAndAddsValues) {
  // The two blocks are placed so that the same arguments meet different things. Taken as a
  // position, (5, 5) lies in the target's box; as an offset it is (105, 55), inside self, so the
  // target survives action_kill_position. Likewise (100, 0) is straight above self, direction 90,
  // but as an offset it is (200, 50), straight to the right, direction 0. A linear step of 4
  // towards it therefore leaves x at 100 or takes it to 104.
  struct Scene {
    CInstance* self;    // a block at (100, 50)
    CInstance* target;  // a block at (0, 0)
    CRoom* room;
  };
  using Read = std::function<double(const Scene&)>;
  const Read x = [](const Scene& s) { return s.self->x(); };
  const Read y = [](const Scene& s) { return s.self->y(); };
  // A new instance is the last in the room. Had none been made, this would read the target's x of
  // 0, which no row expects.
  const Read made_x = [](const Scene& s) { return s.room->GetInstance(s.room->Number() - 1)->x(); };
  const Read speed = [](const Scene& s) { return s.self->speed(); };
  const Read direction = [](const Scene& s) { return s.self->direction(); };
  const Read hspeed = [](const Scene& s) { return s.self->hspeed(); };
  const Read vspeed = [](const Scene& s) { return s.self->vspeed(); };
  const Read gravity = [](const Scene& s) { return s.self->gravity(); };
  const Read gravitydir = [](const Scene& s) { return s.self->i_gravitydir; };
  const Read friction = [](const Scene& s) { return s.self->friction(); };
  const Read pathpos = [](const Scene& s) { return s.self->pathposition(); };
  const Read pathspeed = [](const Scene& s) { return s.self->pathspeed(); };
  const Read alarm0 = [](const Scene& s) { return s.self->GetAlarm(0); };
  const Read tlpos = [](const Scene& s) { return s.self->i_timelineposition; };
  const Read tlspeed = [](const Scene& s) { return s.self->i_timelinespeed; };
  const Read at_goal = [](const Scene& s) {
    return s.self->x() == 104 && s.self->y() == 50 ? 1.0 : 0.0;
  };
  const Read target_gone = [](const Scene& s) { return s.target->marked() ? 1.0 : 0.0; };
  // One row holds the arguments, an optional preparation and the values expected with the flag off
  // and on. Motions add as vectors: 4 to the right and 3 up give a speed of 5. The gravity
  // direction adds to the starting 270 and is not wrapped, hence 360. A path position stops at 1,
  // though 0.5 + 0.75 is more. The time line position 4.5 is rounded to the even 4 before it is
  // added, so 3 gives 7; rounding the sum 7.5 would give 8. An alarm that is not set adds nothing
  // to the 10.
  const struct Case {
    const char* name;
    std::vector<RValue> args;
    std::function<void(CInstance*)> before;
    Read read;  // nullptr: the result
    double off, on;
  } cases[] = {
      {"action_move", {S("000001000"), R(3)}, [](CInstance* i) { i->SetSpeed(2); }, speed, 3, 5},
      {"action_set_motion", {R(90), R(3)}, [](CInstance* i) { i->SetSpeed(4); }, speed, 3, 5},
      {"action_move_point", {R(100), R(0), R(2)}, nullptr, direction, 90, 0},
      {"action_set_hspeed", {R(3)}, [](CInstance* i) { i->SetHSpeed(2); }, hspeed, 3, 5},
      {"action_set_vspeed", {R(3)}, [](CInstance* i) { i->SetVSpeed(-2); }, vspeed, 3, 1},
      {"action_set_gravity",
       {R(90), R(0.5)},
       [](CInstance* i) { i->SetGravity(1); },
       gravity,
       0.5,
       1.5},
      {"action_set_gravity", {R(90), R(0.5)}, nullptr, gravitydir, 90, 360},
      {"action_set_friction",
       {R(0.25)},
       [](CInstance* i) { i->SetFriction(0.5); },
       friction,
       0.25,
       0.75},
      {"action_move_to", {R(10), R(20)}, nullptr, x, 10, 110},
      {"action_move_to", {R(10), R(20)}, nullptr, y, 20, 70},
      {"action_path_position",
       {R(0.25)},
       [](CInstance* i) { i->SetPathPosition(0.5); },
       pathpos,
       0.25,
       0.75},
      {"action_path_position",
       {R(0.75)},
       [](CInstance* i) { i->SetPathPosition(0.5); },
       pathpos,
       0.75,
       1},
      {"action_path_speed", {R(2)}, [](CInstance* i) { i->SetPathSpeed(3); }, pathspeed, 2, 5},
      {"action_linear_step", {R(100), R(0), R(4), R(0)}, nullptr, x, 100, 104},
      // One step from (104, 50) it lands there; the goal (204, 100) is further and aslant.
      {"action_potential_step", {R(104), R(50), R(4), R(0)}, nullptr, at_goal, 1, 0},
      {"action_set_alarm", {R(10), R(0)}, nullptr, alarm0, 10, 10},
      {"action_set_alarm", {R(10), R(0)}, [](CInstance* i) { i->SetAlarm(0, 5); }, alarm0, 10, 15},
      {"action_set_timeline_position",
       {R(4.5)},
       [](CInstance* i) { i->i_timelineposition = 3; },
       tlpos,
       4,
       7},
      {"action_set_timeline_speed", {R(2)}, nullptr, tlspeed, 2, 3},
      {"action_create_object", {R(0), R(10), R(20)}, nullptr, made_x, 10, 110},
      {"action_create_object_motion", {R(0), R(10), R(20), R(1), R(0)}, nullptr, made_x, 10, 110},
      {"action_create_object_random",
       {R(-1), R(0), R(-1), R(-1), R(10), R(20)},
       nullptr,
       made_x,
       10,
       110},
      {"action_kill_position", {R(5), R(5)}, nullptr, target_gone, 1, 0},
      {"action_if_empty", {R(0), R(0), R(1)}, nullptr, nullptr, 0, 1},
      {"action_if_collision", {R(0), R(0), R(1)}, nullptr, nullptr, 1, 0},
      {"action_if_object", {R(0), R(0), R(0)}, nullptr, nullptr, 1, 0},
  };
  for (const Case& c : cases) {
    for (bool relative : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (relative ? " relative" : ""));
      // Each run starts from a fresh pair of blocks: values added in the relative run would
      // otherwise build on the run before, and instances made earlier would stay in the way.
      room->ClearInstances();
      Scene scene{room->AddInstance(100, 50, block), room->AddInstance(0, 0, block), room.get()};
      if (c.before) c.before(scene.self);
      // The flag is state of the world, not an argument, so it has to be set before the built-in
      // runs.
      World().Action_Relative = relative;
      const RValue r = Call(c.name, scene.self, c.args);
      EXPECT_EQ(Reported(), "");
      // Rows without a reader are questions, whose answer is the result of the call itself.
      EXPECT_DOUBLE_EQ(c.read ? c.read(scene) : r.val, relative ? c.on : c.off);
    }
  }
}

TEST_F(ActionFunctions, MoveChoosesOneOfTheMarkedDirectionsFromTheSharedGenerator) {
  CInstance* self = room->AddInstance(0, 0, block);
  // Collects the directions of 40 moves, starting from a fixed seed so that two calls with one
  // mask can be compared. The nine characters stand for a 3 x 3 block of arrows, read row by row
  // from the bottom left: index 0 is 225 degrees, 2 is 315, 4 is the stop in the middle, 5 is
  // right and 8 is 45.
  auto directions = [&](const std::string& mask) {
    std::vector<double> seen;
    Foundation().Random_Seed = 1234;
    for (int i = 0; i < 40; i++) {
      Call("action_move", self, {S(mask), R(4)});
      seen.push_back(self->direction());
    }
    return seen;
  };
  const std::vector<double> seen = directions("101000001");  // down-left, down-right, up-right
  // As a set, the 40 moves must show each marked direction at least once and no other.
  EXPECT_EQ(std::set<double>(seen.begin(), seen.end()), (std::set<double>{225, 315, 45}));
  // Every choice must come from the generator that Random_Seed controls; a draw from elsewhere
  // would break the repeat.
  EXPECT_EQ(directions("101000001"), seen);  // the same seed, the same choices
  EXPECT_EQ(self->speed(), 4);

  // Only the middle: a stop.
  Call("action_move", self, {S("000010000"), R(4)});
  EXPECT_EQ(self->speed(), 0);
  // The stop also sets the direction to 0; the moves before it left 225, 315 or 45.
  EXPECT_EQ(self->direction(), 0);

  // No arrow at all: nothing; a text of another length or a number: an error, nothing changed.
  self->SetSpeed(3);
  self->SetDirection(90);
  // The texts have 9, 8 and 10 characters. The number would be nine digits long if written out,
  // yet it is refused, because its kind is checked and not only its length.
  for (const RValue& dirs : {S("000000000"), S("00000100"), S("0000010000"), R(100000000)}) {
    Call("action_move", self, {dirs, R(7)});
    EXPECT_EQ(Reported(), dirs.kind == vkString && dirs.str.size() == 9
                              ? ""
                              : "Wrong argument to action_move().");
    // The calls ask for a speed of 7, so a 3 here shows that nothing was applied.
    EXPECT_EQ(self->speed(), 3);
    EXPECT_EQ(self->direction(), 90);
  }
}

TEST_F(ActionFunctions, MenuArgumentsAreRoundedAndCheckBoxesAreOnFromAHalf) {
  RWindows& w = Windows();
  CInstance* self = room->AddInstance(0, 0, block);
  // Changing with perf 0.5 rounds to 0: no events; 1.4 rounds to 1.
  AddActions(block, etDestroy, 0, TagAction("destroyed "));
  // A half is rounded to the even neighbour, so 0.5 becomes 0 and the block's destroy action does
  // not run.
  Call("action_change_object", self, {R(wall), R(0.5)});
  EXPECT_EQ(World_Log, "");
  // The changed instance is looked up afresh as the last one in the room.
  CInstance* changed = room->GetInstance(room->Number() - 1);
  Call("action_change_object", changed, {R(block), R(1.4)});
  EXPECT_EQ(World_Log, "");  // the wall defines no destroy event
  // The instance is a block again by now, so leaving that object with events on runs the action
  // added above.
  Call("action_change_object", room->GetInstance(room->Number() - 1), {R(wall), R(1.4)});
  EXPECT_EQ(World_Log, "destroyed ");

  // A time line set with start 1 stays stopped; loop counts for 1 only.
  Call("action_timeline_set", self, {R(2), R(7.5), R(1), R(1)});
  EXPECT_EQ(self->i_timelineindex, 2);
  // 7.5 lies between 7 and 8 and goes to the even 8.
  EXPECT_EQ(self->i_timelineposition, 8);
  EXPECT_FALSE(self->i_timelinerunning);
  EXPECT_TRUE(self->i_timelineloop);
  // The start menu's 0.4 rounds to 0, which lets the time line run; the 2 for loop is not 1, so
  // looping is switched off again.
  Call("action_timeline_set", self, {R(2), R(0), R(0.4), R(2)});
  EXPECT_TRUE(self->i_timelinerunning);
  EXPECT_FALSE(self->i_timelineloop);
  Call("action_timeline_stop", self, {});
  EXPECT_FALSE(self->i_timelinerunning);
  EXPECT_EQ(self->i_timelineposition, 0);

  // Splash settings: each menu is "yes" at 0.
  Call("action_splash_settings", self, {S("Intro"), R(2), R(0), R(1), R(0.4)});
  EXPECT_EQ(w.Splash_Caption, "Intro");
  EXPECT_TRUE(w.Splash_Fullscreen);
  EXPECT_FALSE(w.Splash_Main);
  EXPECT_TRUE(w.Splash_CloseButton);
  EXPECT_FALSE(w.Splash_StopKey);
  EXPECT_TRUE(w.Splash_StopMouse);

  // Mirroring compares exactly; the wrap menu picks the sides.
  Call("action_sprite_transform", self, {R(2), R(3), R(45), R(3)});
  // Choice 3 mirrors both ways, so both scales change sign.
  EXPECT_EQ(self->imagescalex(), -2);
  EXPECT_EQ(self->imagescaley(), -3);
  // 1.2 is not rounded to 1 as a menu elsewhere would be: it equals no mirror choice, so the
  // scales stay as given.
  Call("action_sprite_transform", self, {R(2), R(3), R(0), R(1.2)});
  EXPECT_EQ(self->imagescalex(), 2);
  EXPECT_EQ(self->imagescaley(), 3);
}

TEST_F(ActionFunctions, BounceAgainstAllOnlyForExactlyOne) {
  // A block moving right into a non-solid block turns round only when bouncing against all.
  for (double against : {0.9, 1.0}) {
    SCOPED_TRACE(against);
    room->ClearInstances();
    CInstance* self = room->AddInstance(0, 0, block);
    // The first block ends at x 16 and this one begins at 18. They do not touch yet, but a step of
    // 4 would make them overlap, which is what the bounce has to notice.
    room->AddInstance(18, 0, block);
    self->SetHSpeed(4);
    Call("action_bounce", self, {R(0), R(against)});
    // 0.9 is not rounded up: it still means solid objects only, and the neighbour is not solid, so
    // the speed stays 4.
    EXPECT_EQ(self->hspeed(), against == 1.0 ? -4 : 4);
  }
}

TEST_F(ActionFunctions, QuestionsCompareCountVariablesAndThrowDice) {
  CInstance* self = room->AddInstance(0, 0, block);
  room->AddInstance(50, 0, block);
  // The last argument of the comparisons picks equal (0), smaller (1) or larger (2); other values,
  // such as 7 or 0.4, compare for equality. The room holds two blocks and no wall, so "fewer than
  // 3 blocks" is true and "fewer than 2" is false. Texts compare with case, "b" being larger than
  // "B". A text against a number gives 0 and an error, even for "1" and 1. A die of one side or
  // less always hits, and action_if hands back its argument unchanged, here 0.5.
  const struct {
    const char* name;
    std::vector<RValue> args;
    double result;
    const char* error;
  } cases[] = {
      {"action_if_number", {R(block), R(2), R(0)}, 1, ""},
      {"action_if_number", {R(block), R(3), R(1)}, 1, ""},
      {"action_if_number", {R(block), R(2), R(1)}, 0, ""},
      {"action_if_number", {R(block), R(1), R(2)}, 1, ""},
      {"action_if_number", {R(wall), R(0), R(7)}, 1, ""},
      {"action_if_variable", {R(2), R(2), R(0)}, 1, ""},
      {"action_if_variable", {R(1), R(2), R(1)}, 1, ""},
      {"action_if_variable", {R(1), R(2), R(2)}, 0, ""},
      {"action_if_variable", {S("abc"), S("abd"), R(1)}, 1, ""},
      {"action_if_variable", {S("b"), S("B"), R(2)}, 1, ""},
      {"action_if_variable", {S("b"), S("b"), R(0.4)}, 1, ""},
      {"action_if_variable", {S("1"), R(1), R(0)}, 0, "Cannot compare arguments."},
      {"action_if_dice", {R(1)}, 1, ""},
      {"action_if_dice", {R(0.5)}, 1, ""},
      {"action_if_dice", {R(-3)}, 1, ""},
      {"action_if", {R(0.5)}, 0.5, ""},
      {"action_if_mouse", {R(0)}, 1, ""},
      {"action_if_mouse", {R(1)}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Real(c.name, self, c.args), c.result);
    EXPECT_EQ(Reported(), c.error);
  }
  // A text passes through action_if as it is too, which Real could not show because it reads only
  // the number.
  EXPECT_EQ(Call("action_if", self, {S("text")}).str, "text");

  // A die of 4 sides comes up about a quarter of the time.
  Foundation().Random_Seed = 99;
  int hits = 0;
  for (int i = 0; i < 4000; i++) hits += Real("action_if_dice", self, {R(4)}) == 1;
  // A quarter of 4000 is 1000, with a standard deviation of about 27, so 120 is a wide margin; the
  // fixed seed also makes each run throw the same dice.
  EXPECT_NEAR(hits, 1000, 120);
}

TEST_F(ActionFunctions, MissingObjectsSoundsAndResourcesAreReported) {
  CInstance* self = room->AddInstance(0, 0, block);
  // Kept to show at the end that none of the failing create calls added an instance.
  const int32_t before = room->Number();
  // The plain create calls name the missing object, while the random one passes over a missing
  // choice without an error, and asking whether a missing sound plays is no error either. For the
  // replace actions neither the resource nor the file exists: the message is about the resource,
  // so that is checked first.
  const struct {
    const char* name;
    std::vector<RValue> args;
    const char* error;
  } cases[] = {
      {"action_create_object",
       {R(77), R(0), R(0)},
       "Creating instance for non-existing object: 77"},
      {"action_create_object_motion",
       {R(77), R(0), R(0), R(1), R(0)},
       "Creating instance for non-existing object: 77"},
      {"action_create_object_random", {R(77), R(-1), R(78), R(-1), R(0), R(0)}, ""},
      {"action_sound", {R(3), R(0)}, "Trying to play non-existing sound."},
      {"action_end_sound", {R(3)}, "Trying to stop non-existing sound."},
      {"action_if_sound", {R(3)}, ""},
      {"action_replace_sprite",
       {R(3), S("none.png"), R(1)},
       "Trying to replace non-existing resource."},
      {"action_replace_sound", {R(3), S("none.wav")}, "Trying to replace non-existing resource."},
      {"action_replace_background",
       {R(3), S("none.png")},
       "Trying to replace non-existing resource."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Call(c.name, self, c.args);
    EXPECT_EQ(Reported(), c.error);
  }
  EXPECT_EQ(room->Number(), before);
}

TEST_F(ActionFunctions, CreateWithMotionMovesBeforeTheCreateEvent) {
  CInstance* self = room->AddInstance(0, 0, block);
  // A built-in made for this test, which notes the speed of its instance at the moment the create
  // event runs. It captures nothing and reports through World_Log, where the events of this world
  // leave their traces.
  Code_Function_Add(
      "hspeed_tag",
      [](CInstance* s, CInstance*, int32_t, RValue*, RValue&) {
        World_Log += std::to_string(static_cast<int>(s->hspeed())) + " ";
      },
      0);
  AddActions(wall, etCreate, 0, FunctionAction("hspeed_tag"));
  Call("action_create_object_motion", self, {R(wall), R(5), R(6), R(3), R(180)});
  // Speed 3 in direction 180 is a horizontal speed of -3. A 0 here would mean that the event ran
  // before the motion was set.
  EXPECT_EQ(World_Log, "-3 ");
  const CInstance* made = room->GetInstance(room->Number() - 1);
  EXPECT_EQ(made->x(), 5);
  EXPECT_EQ(made->direction(), 180);
}

TEST_F(ActionFunctions, ReplaceSpriteTakesSpriteFilesByTheirExtensionInAnyCase) {
  RWorld& w = World();
  // The process id in the name keeps test processes running side by side out of each other's
  // files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("action_replace_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  CInstance* self = room->AddInstance(0, 0, block);
  // An existing sprite without pictures: the index is valid, and Count then tells whether a
  // replacement was loaded.
  const int32_t ind = w.Sprite_List.AddEmpty();
  // The same picture under two names: as a picture it loads, as a sprite file it cannot.
  for (const char* name : {"pic.png", "pic.CVSPR"})
    ASSERT_TRUE(TBitmap32(4, 2, 0xFF0000FF).SaveToImageFile((folder / name).string()));
  Call("action_replace_sprite", self, {R(ind), S((folder / "pic.CVSPR").string()), R(1)});
  // The upper-case extension must still select the sprite file reader, which finds no sprite in
  // the picture data and leaves the count at 0. An extension compared with its case would have
  // loaded it as a picture and given 1.
  EXPECT_EQ(w.Sprite_List.Get(ind)->Count(), 0);
  Call("action_replace_sprite", self, {R(ind), S((folder / "pic.png").string()), R(1)});
  EXPECT_EQ(w.Sprite_List.Get(ind)->Count(), 1);
  Call("action_replace_sprite", self, {R(ind), S((folder / "none.png").string()), R(1)});
  // The resource exists this time, so the missing file is what gets reported.
  EXPECT_EQ(Reported(), "File does not exist.");
  w.Sprite_List.Clear();
  std::filesystem::remove_all(folder);
}

TEST_F(ActionFunctions, SecureModeOpensNoWebPageInEitherPlace) {
  CInstance* self = room->AddInstance(0, 0, block);
  World().Run_SecureMode = true;
  // The second argument picks where the page would appear; the refusal must come for both places,
  // not only for one of them.
  for (double where : {0.0, 1.0}) {
    Call("action_splash_web", self, {S("http://localhost/"), R(where)});
    EXPECT_EQ(Reported(), "In secure mode you cannot open webpages.") << where;
  }
}

}  // namespace
