/*
 * Runs small scripts against the built-ins for paths, timelines, objects, rooms and scripts, and
 * compares the text that comes back. The fixture fills the World() lists afresh for each test, so
 * scripts can use fixed indices and names. Cases within a test share that world and run in order,
 * so a later row may depend on what an earlier one changed. RunReport gives a number, a quoted
 * string or an error text, with a reported message after " !". Where no built-in reads a value
 * back, the tests look at the objects in the lists.
 */
#include "functions/Function_Resource_World.h"
#include "run/World_Context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "run/Instance_Class.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "tests/functions/Function_Test.h"

namespace {

// Objects 0 and 1 (1 the child of 0), one path (0) of three points, two rooms, one background,
// a script "scr_args" and a deleted path slot 1.
class ResourceWorld : public FunctionTest {
 protected:
  // The lists are cleared before anything is appended, because the tests count on the first
  // object, path, room, background and script having index 0.
  void SetUp() override {
    FunctionTest::SetUp();
    Code_Script_Install(Script_World);
    // With this option off, a script may read an argument that it was not given and gets 0.
    // scr_args needs that when it is called with only two arguments. TearDown turns the option on
    // again, as it is shared by the whole program.
    Foundation().ROptions.argerrors = false;
    ClearLists();
    // the compiler's names follow the lists, as in the runner
    for (const char* name : {"obj_a", "obj_b"})
      World().Object_List.Append(std::make_unique<CObject>(), name);
    // The parent is written straight into the field, so the fixture does not rest on
    // object_set_parent, which is itself under test.
    World().Object_List.Get(1)->o_parent = 0;
    auto path = std::make_unique<CPath>();
    // The path must be open for its length to be 100 + 40 = 140. Closing it adds the way back from
    // (100, 40) to (0, 0), about 107.7 long.
    path->SetClosed(false);
    path->AddPoint(0, 0, 100);
    path->AddPoint(100, 0, 50);
    path->AddPoint(100, 40, 100);
    World().Path_List.Append(std::move(path), "pth");
    // A null entry stands for a deleted path. It still takes up index 1, so the next path added
    // gets index 2.
    World().Path_List.Append(nullptr, "");
    for (const char* name : {"rm_a", "rm_b"})
      World().Room_List.Append(std::make_unique<CRoom>(), name);
    World().Background_List.Append(std::make_unique<CBackground>(), "bck");
    auto script = std::make_unique<CScript>();
    // The script shows the first argument and the last two of the sixteen, enough to see where
    // values land and what the unfilled ones read as.
    script->s_text = "return string(argument0) + ',' + string(argument14) + string(argument15)";
    ASSERT_TRUE(script->Compile());
    World().Script_List.Append(std::move(script), "scr_args");
    auto failing = std::make_unique<CScript>();
    // An unknown name is no error when compiling, only when the code runs, so the script compiles
    // here and fails later in ScriptExecute.
    failing->s_text = "return undefined_thing;";
    ASSERT_TRUE(failing->Compile());
    World().Script_List.Append(std::move(failing), "scr_fails");
  }
  // The lists are emptied before the base class is torn down, and the shared option goes back to
  // true for the tests that follow.
  void TearDown() override {
    Foundation().ROptions.argerrors = true;
    ClearLists();
    FunctionTest::TearDown();
  }
  // The timelines are cleared too, although SetUp adds none, because tests create them. The
  // resource names go last, since a name left behind would still give an index into an emptied
  // list.
  static void ClearLists() {
    World().Object_List.Clear();
    World().Path_List.Clear();
    World().Room_List.Clear();
    World().TimeLine_List.Clear();
    World().Background_List.Clear();
    World().Script_List.Clear();
    Code_Constant_ClearResources();
  }

  // Runs the cases in the order given, without resetting the world between them, and prints the
  // script of a case that fails.
  void Expect(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
  }
};

// Index 1 is the deleted path, while the others lie outside their lists; both count as missing.
// Queries answer -1, '<undefined>' or an empty string without a message. Deleting, duplicating,
// assigning, appending and executing give 0 and report an error. path_add_point on a missing path
// is silently ignored.
TEST_F(ResourceWorld, MissingResourcesGiveTheShapesResults) {
  Expect({
      {"return path_get_length(1)", "-1"},
      {"return path_get_number(7)", "-1"},
      {"return path_get_point_x(1, 0)", "-1"},
      {"return path_get_x(-1, 0.5)", "-1"},
      {"return path_get_name(1)", "'<undefined>'"},
      {"return path_exists(1) + path_exists(0)", "1"},
      {"path_add_point(1, 5, 5, 100); return path_get_number(1)", "-1"},
      {"return object_get_depth(5)", "-1"},
      {"return object_name(5)", "'<undefined>'"},
      {"return script_get_text(9)", "''"},
      {"return timeline_get_name(0)", "'<undefined>'"},
      {"return room_exists(2)", "0"},
      {"return path_delete(1)", "0 !Trying to delete non-existing path."},
      {"return path_duplicate(1)", "0 !Trying to duplicate non-existing path."},
      {"return path_assign(0, 1)", "0 !Error assigning a path."},
      {"return path_append(1, 0)", "0 !Appending to non-existing path."},
      {"return path_append(0, 1)", "0 !Appending a non-existing path."},
      {"return timeline_delete(0)", "0 !Trying to delete non-existing timeline."},
      {"return object_delete(9)", "0 !Trying to delete non-existing object."},
      {"return room_duplicate(9)", "0 !Trying to duplicate non-existing room."},
      {"return room_assign(0, 9)", "0 !Error assigning a room."},
      {"return script_execute(9, 1)", "0 !Trying to execute non-existing script."},
      {"return script_execute()", "0 !Trying to execute non-existing script."},
  });
}

// At position 0.5 the path is 70 of its 140 units along, still on the first leg of 100, so x is 70
// and the speed is 100 + 0.7 * (50 - 100) = 65. Point 3 does not exist and reads as x 0 and speed
// 1. Closing the path gives 247.7, rounded to 248, and a precision of 12 is held to 8. The last
// three rows change path 0 itself, but leave its points alone.
TEST_F(ResourceWorld, PathQueriesEditsAndTransforms) {
  // Path 0 is open and straight through (0, 0), (100, 0) at speed 50, (100, 40).
  Expect({
      {"return path_get_length(0)", "140"},
      {"return path_get_closed(0)", "0"},
      {"return path_get_point_speed(0, 1)", "50"},
      {"return path_get_point_speed(0, 3)", "1"},
      {"return path_get_point_x(0, 3)", "0"},
      {"return path_get_x(0, 0.5)", "70"},
      {"return path_get_speed(0, 0.5)", "65"},
      {"path_set_closed(0, 1); return round(path_get_length(0))", "248"},
      {"path_set_kind(0, 1.4); return path_get_kind(0)", "1"},
      {"path_set_precision(0, 12); return path_get_precision(0)", "8"},
  });
  struct Edit {
    const char* code;
    const char* points;  // x,y,speed of every point after the edit
  };
  // Mirror, flip, rotate and scale work about the centre of the path's bounds, here (50, 20).
  // Scaling (0, 0) by 2 and 0.5 gives 50 - 100 = -50 and 20 - 10 = 10. Rotating by 90 turns the
  // offset (-50, -20) into (-20, 50), which is the point (30, 70). Positions outside the path,
  // such as inserting at 4 or deleting -1, leave the points as they were.
  const Edit edits[] = {
      {"", "0,0,100 100,0,50 100,40,100"},
      {"path_add_point(p, 7, 8, 9)", "0,0,100 100,0,50 100,40,100 7,8,9"},
      {"path_insert_point(p, 0, 7, 8, 9)", "7,8,9 0,0,100 100,0,50 100,40,100"},
      {"path_insert_point(p, 4, 7, 8, 9)", "0,0,100 100,0,50 100,40,100"},
      {"path_change_point(p, 2, 7, 8, 9)", "0,0,100 100,0,50 7,8,9"},
      {"path_change_point(p, 3, 7, 8, 9)", "0,0,100 100,0,50 100,40,100"},
      {"path_delete_point(p, 0)", "100,0,50 100,40,100"},
      {"path_delete_point(p, -1)", "0,0,100 100,0,50 100,40,100"},
      {"path_clear_points(p)", ""},
      {"path_reverse(p)", "100,40,100 100,0,50 0,0,100"},
      {"path_mirror(p)", "100,0,100 0,0,50 0,40,100"},
      {"path_flip(p)", "0,40,100 100,40,50 100,0,100"},
      {"path_rotate(p, 90)", "30,70,100 30,-30,50 70,-30,100"},
      {"path_scale(p, 2, 0.5)", "-50,10,100 150,10,50 150,30,100"},
      {"path_shift(p, 5, -5)", "5,-5,100 105,-5,50 105,35,100"},
      {"path_append(p, 0)", "0,0,100 100,0,50 100,40,100 0,0,100 100,0,50 100,40,100"},
      {"path_append(p, path_add())", "0,0,100 100,0,50 100,40,100"},
      {"path_assign(p, path_add()); path_add_point(p, 1, 2, 3)", "1,2,3"},
  };
  // Coordinates are rounded before printing, because a rotation can leave tiny fractions that
  // would spoil a text comparison.
  const char* list =
      "var s, i; s = ''; for (i = 0; i < path_get_number(p); i += 1) s += string(round("
      "path_get_point_x(p, i))) + ',' + string(round(path_get_point_y(p, i))) + ',' + "
      "string(path_get_point_speed(p, i)) + ' '; return s";
  for (const Edit& e : edits) {
    // The script puts a space after every point, including the last, so the expected text needs
    // one too, except when no point is left.
    const std::string want = std::string(e.points) + (*e.points ? " " : "");
    // Each edit on a fresh copy of path 0; the copy's points are listed.
    EXPECT_EQ(RunReport(std::string("globalvar p; p = path_duplicate(0); ") + e.code + "; " + list),
              "'" + want + "'")
        << e.code;
  }
}

// A new resource is named after its kind and its index. The first path added is number 2, because
// the deleted slot 1 still counts, and the first timeline is number 0. Duplicates get such a name
// as well, not that of their source.
TEST_F(ResourceWorld, AddedResourcesAreNamedAndFoundByLaterCode) {
  Expect({
      {"return path_get_name(path_add())", "'__newpath2'"},
      {"return timeline_get_name(timeline_add())", "'__newtimeline0'"},
      {"return object_get_name(object_add())", "'__newobject2'"},
      {"return room_get_name(room_add())", "'__newroom2'"},
      {"return path_get_name(path_duplicate(0))", "'__newpath3'"},
      {"return room_get_name(room_duplicate(0))", "'__newroom3'"},
  });
  EXPECT_EQ(Script().Code_Constant_Resources[rkPath].Find("__newpath3"), 3);
  // Code compiled after the additions can use the new names as constants: 2 + 3 * 10 = 32.
  EXPECT_EQ(RunReport("return __newobject2 + __newroom3 * 10"), "32");
  // A deleted path is no longer found by name; the others keep their indices.
  EXPECT_EQ(RunReport("return path_delete(2)"), "1");
  // Deleting must take the name out of the table as well, or later code would compile to the index
  // of an empty slot.
  EXPECT_EQ(Script().Code_Constant_Resources[rkPath].Find("__newpath2"), -1);
  // The text is '__newpath3' followed by '4': the freed slot 2 is not used again, and the new path
  // goes to the end.
  EXPECT_EQ(RunReport("return path_get_name(3) + string(path_add())"), "'__newpath34'");
}

// Depth and indices are rounded, with 2.5 going to 2, while flags are true from 0.5 up. Setting a
// property of the missing object 8 does nothing, and reading it gives -1. object_is_ancestor
// answers 0 for "no" but -1 when the object asked about does not exist.
TEST_F(ResourceWorld, ObjectProperties) {
  Expect({
      {"object_set_depth(0, -3.6); return object_get_depth(0)", "-4"},
      {"object_set_solid(0, 0.5); return object_get_solid(0)", "1"},
      {"object_set_visible(0, 0.4); return object_get_visible(0)", "0"},
      {"object_set_persistent(0, 1); return object_get_persistent(0)", "1"},
      {"object_set_sprite(0, 2.5); return object_get_sprite(0)", "2"},
      {"object_set_mask(0, 3); return object_get_mask(0)", "3"},
      {"object_set_depth(8, 1); return object_get_depth(8)", "-1"},
      {"return object_get_parent(1)", "0"},
      {"return object_is_ancestor(1, 0)", "1"},
      {"return object_is_ancestor(0, 1)", "0"},
      {"return object_is_ancestor(1, -1)", "0"},
      {"return object_is_ancestor(9, 0)", "-1"},
  });
}

// The order of the rows matters. Object 1 starts as the child of 0, so making 1 the parent of 0 is
// refused. Once object 1 has been given a negative parent, which is stored as -1 for none, the
// same call succeeds. A refused call leaves the old parent, and a call for the missing object 7
// changes nothing.
TEST_F(ResourceWorld, ParentsRefuseCyclesAndMissingObjects) {
  Expect({
      {"object_set_parent(0, 0); return object_get_parent(0)",
       "-1 !Creating a cycle in the parent relation."},
      {"object_set_parent(0, 1); return object_get_parent(0)",
       "-1 !Creating a cycle in the parent relation."},
      {"object_set_parent(0, 5); return object_get_parent(0)",
       "-1 !Setting a non-existing parent."},
      {"object_set_parent(1, -3); return object_get_parent(1)", "-1"},
      {"object_set_parent(0, 1); return object_get_parent(0)", "1"},
      {"object_set_parent(7, 1); return object_get_parent(0)", "1"},
  });
}

TEST_F(ResourceWorld, TimeLineMoments) {
  // The moments are added as 5, 2, 5 to show that they are kept sorted by step, and that a second
  // addition to step 5 joins the existing moment as another action.
  ASSERT_EQ(RunReport("globalvar t; t = timeline_add(); timeline_moment_add(t, 5, 'x = 1');"
                      "timeline_moment_add(t, 2, 'x = 2'); timeline_moment_add(t, 5, 'x = 3')"),
            "0");
  CTimeLine* t = World().TimeLine_List.Get(0);
  // Stops the test here if the count is wrong, since the lines below use the moment at index 1.
  ASSERT_EQ(t->Count(), 2);
  EXPECT_EQ(t->GetStep(0), 2);
  EXPECT_EQ(t->GetEvent(1)->Count(), 2);
  ASSERT_NE(t->GetEvent(1)->GetAction(1)->act_codecode, nullptr);  // compiled
  // The argument is a step, not an index. Step 2 is removed, and step 3, which has no moment, is
  // ignored.
  RunReport("timeline_moment_clear(t, 2); timeline_moment_clear(t, 3)");
  ASSERT_EQ(t->Count(), 1);
  EXPECT_EQ(t->GetStep(0), 5);
  RunReport("timeline_clear(t)");
  EXPECT_EQ(t->Count(), 0);
  // Adding a moment to a timeline that does not exist must not create that timeline.
  EXPECT_EQ(RunReport("timeline_moment_add(t + 1, 1, 'x = 1'); return timeline_exists(t + 1)"),
            "0");
}

TEST_F(ResourceWorld, ObjectEventsAddedAndCleared) {
  // Only the first two calls are accepted, and they become two actions of one event. The others
  // name a type or a number out of range, and are dropped without a message.
  EXPECT_EQ(RunReport("object_event_add(0, 3, 0, 'x = 1');"
                      "object_event_add(0, 3, 0, 'x += 1');"
                      "object_event_add(0, 12, 0, 'x = 1'); object_event_add(0, 2, -1, 'x = 1');"
                      "object_event_add(0, 7, 129, 'x = 1'); object_event_add(0, 1, 1000000, '')"),
            "0");
  CObject* o = World().Object_List.Get(0);
  ASSERT_NE(o->GetEventDirect(3, 0), nullptr);
  EXPECT_EQ(o->GetEventDirect(3, 0)->Count(), 2);
  EXPECT_EQ(o->EventCount(2), 0);
  EXPECT_EQ(o->EventCount(12), 0);
  EXPECT_EQ(o->EventCount(1), 0);  // numbers past the type's last make nothing
  EXPECT_EQ(o->EventCount(7), 0);
  // The child finds the event through its parent.
  EXPECT_NE(World().Object_List.Get(1)->GetEventRecursive(3, 0), nullptr);
  // Clearing removes the event as a whole, so the lookup gives null and not an event without
  // actions.
  RunReport("object_event_clear(0, 3, 0)");
  EXPECT_EQ(o->GetEventDirect(3, 0), nullptr);
}

TEST_F(ResourceWorld, RoomDefinitions) {
  // The setters return nothing, so these rows show only that no error is reported; the fields are
  // checked afterwards. Background 8 does not exist in a room and is ignored. For a missing room,
  // room_tile_add gives -1 but room_tile_add_ext gives 0, and neither reports an error.
  Expect({
      {"room_set_width(0, 99.5); room_set_caption(0, 'hi'); room_set_code(0, 'x = 1'); return 0",
       "0"},
      {"room_set_background(0, 8, 1, 1, 0, 1, 2, 0, 0, 1, 1, 0.5); return 0", "0"},
      {"room_set_background(0, 2, 1, 1, 0, 1.5, 2, 0, 1, 3, 4, 0.5); return 0", "0"},
      {"room_set_view(0, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1); return 0", "0"},
      {"room_set_background_color(0, 255, 0); room_set_view_enabled(0, 1); return 0", "0"},
      {"return room_instance_add(5, 1, 2, 0)", "-1"},
      {"return room_instance_add(0, 1, 2, 9)",
       "-1 !Trying to add an instance of a non-existing object."},
      {"return room_tile_add(5, 0, 0, 0, 16, 16, 0, 0, 0)", "-1"},
      {"return room_tile_add_ext(5, 0, 0, 0, 16, 16, 0, 0, 0, 1, 1, 1)", "0"},
      {"return room_tile_add(0, 3, 0, 0, 16, 16, 0, 0, 0)", "-1 !Background does not exist."},
      {"return room_tile_add_ext(0, 3, 0, 0, 16, 16, 0, 0, 0, 1, 1, 1)",
       "0 !Background does not exist."},
  });
  CRoom* m = World().Room_List.Get(0);
  // The width 99.5 is rounded to 100.
  EXPECT_EQ(m->r_width, 100);
  EXPECT_EQ(m->r_caption, "hi");
  EXPECT_EQ(m->r_code, "x = 1");
  EXPECT_EQ(m->r_color, 255);
  EXPECT_FALSE(m->r_showcolor);
  EXPECT_TRUE(m->r_enableviews);
  EXPECT_EQ(m->Number(), 0);  // the refused instance was not stored
  // The position 1.5 stays a real, unlike the room's width.
  const CBack& b = m->r_background[2];
  EXPECT_TRUE(b.visible && b.foreground && !b.htiled && b.vtiled);
  EXPECT_EQ(b.x, 1.5);
  EXPECT_EQ(b.vspeed, 4);
  EXPECT_EQ(b.alpha, 0.5);
  EXPECT_FALSE(m->r_background[0].visible);
  // The view's numbers run from 1 to 12 in the order of the arguments, so a field that holds
  // another number shows which argument went astray.
  const CView& v = m->r_view[1];
  EXPECT_TRUE(v.visible);
  EXPECT_EQ(v.xview, 1);
  EXPECT_EQ(v.hport, 8);
  EXPECT_EQ(v.vspeed, 12);
  EXPECT_EQ(v.index, 1);

  // Instance ids come from a counter of the world that other tests may have moved, so the expected
  // id is taken relative to its value before the call.
  const int32_t last = World().Instance_LastId;
  EXPECT_EQ(RunReport("return room_instance_add(1, 10, 20, 1)"), std::to_string(last + 1));
  ASSERT_EQ(World().Room_List.Get(1)->Number(), 1);
  EXPECT_EQ(World().Room_List.Get(1)->GetInstance(0)->objectindex(), 1);
  // Tiles have a counter of their own, read before the call for the same reason.
  const int32_t tile = World().Tile_LastId;
  EXPECT_EQ(RunReport("return room_tile_add_ext(1, 0, 1, 2, 16, 8, 3.5, 4, -2, 2, 3, 0.25)"),
            std::to_string(tile + 1));
  RTile t;
  // GetTile fills t and returns whether there is such a tile, so the fields are read only when it
  // succeeds.
  ASSERT_TRUE(World().Room_List.Get(1)->GetTile(0, t));
  EXPECT_EQ(t.w, 16);
  EXPECT_EQ(t.x, 3.5);
  EXPECT_EQ(t.depth, -2);
  EXPECT_EQ(t.yscale, 3);
  EXPECT_EQ(t.alpha, 0.25);
  // A copy keeps the instance; clearing empties the room.
  EXPECT_EQ(RunReport("return room_duplicate(1)"), "2");
  EXPECT_EQ(World().Room_List.Get(2)->Number(), 1);
  RunReport("room_instance_clear(1); room_tile_clear(1)");
  EXPECT_EQ(World().Room_List.Get(1)->Number(), 0);
  EXPECT_EQ(World().Room_List.Get(1)->TileNumber(), 0);
}

// The script's index comes first, and the values after it become argument0 onwards. Fifteen values
// fill up to argument14, which gives '1,' then 15 then 0 for the unfilled argument15.
TEST_F(ResourceWorld, ScriptExecute) {
  Expect({
      {"return script_execute(scr_args, 1, 2)", "'1,00'"},
      {"return script_execute(scr_args, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)",
       "'1,150'"},
      {"return script_get_text(scr_fails)", "'return undefined_thing;'"},
  });
  // The message is searched for the script's name, not compared whole, so its remaining wording
  // may change.
  const std::string failed = RunReport("return script_execute(scr_fails)");
  EXPECT_NE(failed.find("In script scr_fails:"), std::string::npos) << failed;
}

}  // namespace
