// The built-in variables against a real room and real instances: Boolean storing, index
// clamping, read-only refusals, the instance writers behind motion rows, and the lives and health
// events.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "code/builtins/Variable_BuiltIn.h"
#include "graphics/world/Graphics_Transition.h"
#include "platform/signal/Signal.h"
#include "run/Event_Class.h"
#include "run/IO_Main.h"
#include "run/Instance_Class.h"
#include "run/Object_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"

namespace {

// Number of calls made to the script function count. SetUp sets it to zero, and a test may do so
// again between steps.
int Count = 0;

void CountCall(CInstance*, CInstance*, int32_t, RValue*, RValue&) { ++Count; }

// Sprite 0: ten by ten with its origin at the centre.
bool FakeSprite(int32_t ind, int32_t, RInstanceSprite& spr) {
  if (ind != 0) return false;
  // With the origin 5 in from the left edge of the box, an instance at x = 100 has its bbox_left
  // at 95.
  spr = {1, TRect{0, 0, 9, 9}, 5, 5, nullptr};
  return true;
}

class BuiltInTest : public ::testing::Test {
 protected:
  // The script tables are reset before the built-ins and count are registered, and the sprite
  // lookup is replaced before the first instance is made. The error options are switched off so
  // that a failing program only leaves its text behind, except argerrors, which the argument test
  // needs. The abort flag and the last error are global and may still be set from earlier runs.
  void SetUp() override {
    RFoundation& f = Foundation();
    Script_Reset();
    Variable_BuiltIn_Init();
    Code_Function_Add("count", CountCall, 0);
    f.ROptions.showerrors = f.ROptions.logerrors = f.ROptions.uninitzero = false;
    f.ROptions.argerrors = true;
    Script().Code_Aborting = false;
    Script().Code_ErrorLast.clear();
    World_Reset();
    World().Object_List.Clear();
    obj = World().Object_List.AddEmpty();
    // Without a sprite of its own the object gives instances no box, so the tests that read
    // bbox_left assign sprite_index first.
    World().Object_List.Get(obj)->o_spriteindex = -1;
    Instance_World.sprite = FakeSprite;
    room = std::make_unique<CRoom>();
    World().Run_CurrentRoom = room.get();
    self = room->AddInstance(100, 50, obj);
    Count = 0;
  }
  // The world holds the address of the room, so it is reset before the room is freed. The
  // instances belong to the room and go with it, which ends the life of self.
  void TearDown() override {
    World_Reset();
    room.reset();
    World().Object_List.Clear();
    Instance_ResetWorld();
    Script_Reset();
  }

  // Runs a program for self: "" when it ran, else the error text.
  std::string Run(const std::string& text) {
    CCode code(text, false);
    if (!code.Compile()) return "compile: " + Script().Code_ErrorText;
    RValue result;
    // self is passed as other too, so a program run this way sees the same instance under both.
    return Code_Execute(self, self, &code, result) ? "" : Script().Code_ErrorText;
  }
  // Failures are recorded without ending the test, and the result then comes back as it was left.
  // Use it for expressions that are expected to work; Run returns the error text for the others.
  RValue Eval(const std::string& text) {
    CCode code(text, true);
    RValue result;
    EXPECT_TRUE(code.Compile()) << Script().Code_ErrorText;
    EXPECT_TRUE(Code_Execute(self, self, &code, result)) << text << ": " << Script().Code_ErrorText;
    return result;
  }
  double Real(const std::string& text) { return Eval(text).val; }

  int32_t obj = 0;
  std::unique_ptr<CRoom> room;
  CInstance* self = nullptr;
};

// The value is rounded first, halves to even, and a result above 0 counts as true. So 0.5 becomes
// 0 and stores false, 0.6 becomes 1 and stores true, and -3 stores false.
TEST_F(BuiltInTest, BooleanRowsStoreTrueFromARoundedOne) {
  struct Case {
    const char* variable;
    double value;
    double stored;
  };
  const Case cases[] = {
      {"solid", 0.5, 0},
      {"solid", 0.6, 1},
      {"solid", 1.5, 1},
      {"solid", -3, 0},
      {"timeline_loop", 0.5, 0},
      {"room_persistent", 0.6, 1},
      {"background_visible[3]", 0.5, 0},
      {"view_visible[2]", 1.5, 1},
      {"show_lives", 0.5, 0},
      {"error_occurred", 0.5, 1},
      {"error_occurred", 0.4, 0},  // its own rule: value >= 0.5
  };
  for (const Case& c : cases) {
    const std::string v = c.variable;
    // The row is set to 1 first, so that a stored 0 comes from the second write and not from the
    // value it started with.
    ASSERT_EQ(Run(v + " = 1 " + v + " = " + std::to_string(c.value)), "") << v;
    EXPECT_EQ(Real(v), c.stored) << v << " = " << c.value;
  }
}

// A write or read past the end lands on element 0 and raises no error, and an index on a row that
// is no array, as in x[3], is ignored. The sum below reads view_xview[9] and gets the 13 written
// through index 8.
TEST_F(BuiltInTest, IndicesOutsideTheirRangeCountAsZero) {
  ASSERT_EQ(
      Run("background_x[9] = 7 alarm[12] = 30 argument[20] = 'a' view_xview[8] = 12.6 x[3] = 40"),
      "");
  EXPECT_EQ(room->r_background[0].x, 7);
  EXPECT_EQ(self->GetAlarm(0), 30);
  EXPECT_EQ(Script().Code_Arguments[0].str, "a");
  EXPECT_EQ(room->r_view[0].xview, 13);  // integer fields are rounded
  EXPECT_EQ(self->x(), 40);
  EXPECT_EQ(Real("background_x[0] + alarm[0] + view_xview[9]"), 7 + 30 + 13);
  EXPECT_EQ(Real("background_x[5]"), 0);
  room->AddInstance(0, 0, obj);
  EXPECT_EQ(Real("instance_id[1]"), room->GetInstance(1)->i_id);
  // instance_id does not fall back to element 0: with two instances, index 2 gives -4, the value
  // for no instance.
  EXPECT_EQ(Real("instance_id[instance_count]"), -4);
}

TEST_F(BuiltInTest, ReadOnlyRowsRefuseWrites) {
  for (const char* name :
       {"id",          "object_index",    "bbox_left",  "image_number", "sprite_width",
        "path_index",  "argument_count",  "room_first", "room_width",   "instance_count",
        "instance_id", "view_current",    "fps",        "current_time", "event_type",
        "secure_mode", "corvane_version", "os_browser", "display_aa",   "working_directory"}) {
    // Tells a missing row from a writable one. An unregistered name would be an ordinary variable,
    // and assigning to it would succeed.
    EXPECT_NE(Variable_FindBuiltIn(name), -1) << name;
    EXPECT_NE(Run(std::string(name) + " = 1").find("Cannot assign to the variable"),
              std::string::npos)
        << name;
  }
}

TEST_F(BuiltInTest, RoomSpeedRefusesValuesThatRoundToZeroOrLess) {
  room->r_speed = 30;
  // 0.4 rounds to 0 and is refused, leaving the old speed of 30. The error text only says that the
  // assignment failed; the reason is kept in Code_ErrorLast.
  EXPECT_NE(Run("room_speed = 0.4").find("Cannot assign to the variable"), std::string::npos);
  EXPECT_EQ(Script().Code_ErrorLast, "Trying to set the room speed to a value <= 0.");
  EXPECT_EQ(room->r_speed, 30);
  // 59.5 lies halfway and goes to the even 60.
  EXPECT_EQ(Run("room_speed = 59.5"), "");
  EXPECT_EQ(room->r_speed, 60);
}

// speed and direction on one side and hspeed and vspeed on the other describe the same motion, so
// writing one pair must update the other. Steps of 3 right and 4 up give a speed of 5 and a
// direction of about 53.13 degrees. A direction outside the circle is wrapped, which turns -90
// into 270.
TEST_F(BuiltInTest, MotionRowsGoThroughTheInstanceWriters) {
  ASSERT_EQ(Run("speed = 2 direction = 90"), "");
  EXPECT_DOUBLE_EQ(self->hspeed(), 0);
  EXPECT_DOUBLE_EQ(self->vspeed(), -2);  // 90 is upward, y grows downward
  ASSERT_EQ(Run("hspeed = 3 vspeed = -4"), "");
  EXPECT_DOUBLE_EQ(Real("speed"), 5);
  EXPECT_NEAR(Real("direction"), 53.1301, 1e-4);
  ASSERT_EQ(Run("direction = -90"), "");
  EXPECT_DOUBLE_EQ(Real("direction"), 270);

  // The box follows x through the position writer; xstart only stores.
  ASSERT_EQ(Run("sprite_index = 0"), "");
  EXPECT_EQ(Real("bbox_left"), 95);
  // Moving to x = 5 puts the left side of the box at 5 - 5 = 0. Had xstart moved the instance too,
  // bbox_left would be 65.
  ASSERT_EQ(Run("x = 5 xstart = 70"), "");
  EXPECT_EQ(Real("bbox_left"), 0);
  EXPECT_EQ(Real("xstart"), 70);
  EXPECT_EQ(Real("x"), 5);
  EXPECT_EQ(Real("y"), 50);
  ASSERT_EQ(Run("path_position = 3"), "");
  EXPECT_EQ(Real("path_position"), 1);  // clamped by its writer
}

// x and y in every form of read, write, compound write and compare: writes of reals, + and - on
// reals and compares of built-ins take the quick ways, the others (strings, other operators,
// failing ones, read-only rows, arrays) the full ones; both go through the position writer and
// give the same errors at the same places.
TEST_F(BuiltInTest, PositionRowsAlikeInEveryForm) {
  struct Case {
    const char* code;
    const char* outcome;  // "self.x self.y other.x other.y bbox_left", or the error
  };
  // Each row starts with self at (100, 50), other at (10, 20) and n = 4. Inside with (obj2) the
  // roles swap, so other.y += 2 raises the y of the outer instance to 52. In the for row only x +=
  // 1 is the body: it runs four times, and y = i then stores 4. A row that fails names the column,
  // such as 7 for the x in "y = 3 x /= n - 4".
  const Case cases[] = {
      {"x += 3 y -= 0.5", "103 49.5 10 20 98"},
      {"n = 4 x *= n y /= n", "400 12.5 10 20 395"},
      {"x = 7 y = n", "7 4 10 20 2"},
      {"x = x + 1 if (x > room_width) x = 0", "101 50 10 20 96"},
      {"x = room_width + 1 if (x > room_width) x = 0", "0 50 10 20 -5"},
      {"other.x += 5 other.y = 1", "100 50 15 1 95"},
      {"with (obj2) { x += 1 other.y += 2 }", "100 52 11 20 95"},
      {"with (obj2) x = other.x + y", "100 50 120 20 95"},
      {"if (x == y) y = 1 else y = 2", "100 2 10 20 95"},
      {"if (5 < x) y = 0", "100 0 10 20 95"},
      {"if (other.x < x) other.x = x", "100 50 100 20 95"},
      {"with (obj2) if (x < other.x) x = other.x", "100 50 100 20 95"},
      {"while (x < 110) x += 3", "112 50 10 20 107"},
      {"do y += 1 until (y == 60)", "100 60 10 20 95"},
      {"for (i = 0; x != 104; i += 1) x += 1 y = i", "104 4 10 20 99"},
      {"x[3] += 1", "101 50 10 20 96"},
      {"x = 'a'", "0 50 10 20 -5"},
      {"x += 'a'", "error@1: Wrong type of arguments to +."},
      {"x /= 0", "error@1: Division by 0."},
      {"y = 3 x /= n - 4", "error@7: Division by 0."},
      {"x += nothing", "error@6: Unknown variable nothing"},
      {"room_width += 1", "error@1: Cannot assign to the variable"},
      {"room_width = 1", "error@1: Cannot assign to the variable"},
      {"room_width = n", "error@1: Cannot assign to the variable"},
  };
  ASSERT_EQ(Run("sprite_index = 0"), "");
  const int32_t obj2 = World().Object_List.AddEmpty();
  World().Object_List.Get(obj2)->o_spriteindex = -1;
  CInstance* other = room->AddInstance(10, 20, obj2);
  // This fixture registers no constants of its own, so the names other and obj2 must be added
  // before the rows are compiled.
  Code_Constant_AddReal("other", -2);
  Code_Constant_AddReal("obj2", obj2);
  for (const Case& c : cases) {
    // The positions and n are set anew for each row, because the programs change them and the
    // instances are shared by the whole table.
    self->SetPosition(100, 50);
    other->SetPosition(10, 20);
    ASSERT_EQ(Run("n = 4"), "");
    CCode code(c.code, false);
    ASSERT_TRUE(code.Compile()) << c.code << ": " << Script().Code_ErrorText;
    RValue result;
    std::string got;
    if (Code_Execute(self, other, &code, result)) {
      char text[96];
      std::snprintf(text, sizeof text, "%g %g %g %g %g", self->x(), self->y(), other->x(),
                    other->y(), Real("bbox_left"));
      got = text;
    } else {
      const size_t at = Script().Code_ErrorText.rfind("at position ");
      // Skips the 12 characters of "at position ", which leaves the column and the message.
      got = "error@" + Script().Code_ErrorText.substr(at + 12);
    }
    EXPECT_EQ(got, c.outcome) << c.code;
  }
  // a loop whose test alone compares built-ins still stops on a signal that comes while it runs
  std::thread signal([] {
    // The pause gives the main thread time to enter the loop before the flag is raised.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Signal().Signal_StopFlag = true;
  });
  // x is 100 and y is 50 here and the body is empty, so the stop flag is the only way out of this
  // loop.
  EXPECT_NE(Run("while (x > y) {}"), "");
  // The thread must have finished before the flag is cleared. Otherwise it could raise the flag
  // afterwards and stop a later program.
  signal.join();
  Signal().Signal_StopFlag = false;
  // a marked instance is written as any other
  self->SetMarked(true);
  EXPECT_EQ(Run("x += 2"), "");
  EXPECT_EQ(self->x(), 102);
  self->SetMarked(false);
}

// Writing 0 or more shows that image and sets the speed to 0, while -1 sets the speed back to 1.
// Reading gives the image index while the speed is 0 and -1 once the animation runs, whichever row
// changed the speed.
TEST_F(BuiltInTest, ImageSingleFreezesAndRestartsTheAnimation) {
  ASSERT_EQ(Run("image_single = 2"), "");
  EXPECT_EQ(self->i_imageindex, 2);
  EXPECT_EQ(self->i_imagespeed, 0);
  EXPECT_EQ(Real("image_single"), 2);
  ASSERT_EQ(Run("image_single = -1"), "");
  EXPECT_EQ(self->i_imagespeed, 1);
  ASSERT_EQ(Run("image_speed = 0.5"), "");
  EXPECT_EQ(Real("image_single"), -1);
}

// lives and health perform their event once when they drop from above 0 to 0 or less.
TEST_F(BuiltInTest, LivesAndHealthEventsFireOnceOnTheDrop) {
  RWorld& w = World();
  struct Case {
    const char* variable;
    int32_t event;
  };
  for (const Case& c : {Case{"lives", 6}, Case{"health", 9}}) {
    CObject* o = w.Object_List.Get(obj);
    // The event's code calls count(), so Count shows how often the event was performed. With the
    // second instance added below, one drop counts 2.
    o->CreateEvent(7, c.event)->AddCodeAction("count()");
    ASSERT_TRUE(o->Compile());
    room->AddInstance(0, 0, obj);  // every instance performs it
    const std::string v = c.variable;
    Count = 0;
    ASSERT_EQ(Run(v + " = 3 " + v + " = 0"), "");
    EXPECT_EQ(Count, 2) << v;
    // Going from 0 to 0 and on to -1 never starts above 0, so nothing is performed.
    ASSERT_EQ(Run(v + " = 0 " + v + " = -1"), "");
    EXPECT_EQ(Count, 2) << v;
    ASSERT_EQ(Run(v + " = 0.4"), "");
    EXPECT_EQ(Count, 2) << v;
    // Rising to 1 arms the event again, and the compound write must trigger it just as a plain
    // assignment does: 2 + 2 = 4.
    ASSERT_EQ(Run(v + " = 1 " + v + " -= 1"), "");
    EXPECT_EQ(Count, 4) << v;
    // The second round needs an object without the first round's event. Clearing the instances
    // also ends the old self, so it is replaced along with obj.
    w.Object_List.Clear();
    obj = w.Object_List.AddEmpty();
    room->ClearInstances();
    self = room->AddInstance(0, 0, obj);
  }
  EXPECT_EQ(w.Run_Lives, 0);
  EXPECT_EQ(w.Run_Health, 0);
  ASSERT_EQ(Run("health = 0.4"), "");
  EXPECT_EQ(Real("health"), 0.4);  // a real, stored as it is
}

// With one argument supplied, argument[1] is still inside the sixteen slots but past the supplied
// ones. While argerrors is on, the indexed form reports this; the detailed message goes to
// Code_ErrorLast and the error text only says the variable is unknown. With the option off, the
// slot is simply read and gives the 9 stored above.
TEST_F(BuiltInTest, ArgumentReadPastTheSuppliedOnesReportsWhenAsked) {
  Script().Script_Running.argumentCount = 1;
  Script().Code_Arguments[1] = Code_Real(9);
  EXPECT_NE(Run("a = argument[1]").find("Unknown variable argument"), std::string::npos);
  EXPECT_EQ(Script().Code_ErrorLast,
            "Illegal array index in script \"<unknown>\".\rtrying to access argument[1], but only "
            "1 arguments "
            "have been supplied.");
  EXPECT_EQ(Real("argument1"), 9);  // the numbered rows do not check
  Foundation().ROptions.argerrors = false;
  EXPECT_EQ(Real("argument[1]"), 9);
  // Puts the global count back so that no arguments appear supplied afterwards.
  Script().Script_Running.argumentCount = 0;
}

TEST_F(BuiltInTest, RoomAndGlobalRows) {
  RWorld& w = World();
  // One program writes text, number and flag rows together, and the checks below read the fields
  // behind them as well as the rows.
  ASSERT_EQ(
      Run("room_caption = 'Level é' score = 2.5 background_index[1] = 4 keyboard_lastchar = 'é' "
          "caption_lives = 'L: ' view_enabled = 1"),
      "");
  EXPECT_EQ(room->r_caption, "Level é");
  EXPECT_EQ(Eval("room_caption").str, "Level é");
  EXPECT_EQ(w.Run_Score, 2);  // halves to even
  EXPECT_EQ(room->r_background[1].index, 4);
  EXPECT_EQ(Real("background_width[1]"), 0);  // no such background
  EXPECT_EQ(IO_GetLastChar(), 0xC3);          // the first byte of the UTF-8 text
  EXPECT_EQ(w.Run_CaptionLives, "L: ");
  EXPECT_TRUE(room->r_enableviews);
  EXPECT_EQ(Real("os_type + os_device"), 0);
  EXPECT_EQ(Real("os_version"), -1);
  EXPECT_EQ(Real("corvane_version"), 810);

  // room asks for a change with the current transition kind; the current room stays.
  w.Room_List.Clear();
  // Three rooms are needed for index 2 to exist.
  for (int i = 0; i < 3; ++i) w.Room_List.AddEmpty();
  w.Run_CurrentRoomIndex = 0;
  // 2.4 rounds to room 2, which is only noted as pending. Reading room still gives 0, because the
  // change has not been carried out.
  ASSERT_EQ(Run("transition_kind = 4 room = 2.4"), "");
  EXPECT_EQ(w.Run_PendingRoomChange, 2);
  EXPECT_EQ(w.Run_TransitionKind, 4);
  EXPECT_EQ(Real("room"), 0);
  w.Room_List.Clear();
  w.Run_TransitionKind = 0;

  // A transition takes at least one step.
  EXPECT_EQ(Real("transition_steps"), 80);
  ASSERT_EQ(Run("transition_steps = 0.4"), "");
  // 0.4 would round to 0 and is raised to 1, while 12.5 is a half and goes to the even 12.
  EXPECT_EQ(w.GR_Transition_Steps, 1);
  ASSERT_EQ(Run("transition_steps = 12.5"), "");
  EXPECT_EQ(Real("transition_steps"), 12);
  // Goes back to the 80 steps read above, so that the changed setting does not stay behind.
  GR_Transition_Set_Steps(80);

  // Without a current room, room rows read 0 and writes do nothing.
  w.Run_CurrentRoom = nullptr;
  EXPECT_EQ(Run("room_caption = 'x' background_x[2] = 3"), "");
  EXPECT_EQ(Real("room_width + instance_count"), 0);
  EXPECT_EQ(Real("instance_id[0]"), -4);
  // The room is current again before TearDown runs, as it was after SetUp.
  w.Run_CurrentRoom = room.get();
}

// The ids follow the order of registration: the instance rows take 0 to 50, and argument_relative
// at 51 is the first one after them. The sixteen numbered argument rows must be consecutive, so
// that a row's id minus the id of argument0 gives its slot, 7 for argument7.
TEST_F(BuiltInTest, InstanceRowsComeFirstAndArgumentRowsAreConsecutive) {
  EXPECT_EQ(Variable_FindBuiltIn("x"), 0);
  EXPECT_EQ(Variable_FindBuiltIn("timeline_loop"), 50);
  EXPECT_EQ(Variable_FindBuiltIn("argument_relative"), 51);
  EXPECT_EQ(Script().Code_Variable_Argument15Id - Script().Code_Variable_Argument0Id, 15);
  EXPECT_EQ(Variable_FindBuiltIn("argument7"), Script().Code_Variable_Argument0Id + 7);
}

}  // namespace
