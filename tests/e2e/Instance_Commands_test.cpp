// A packed game checks the instance commands from its create events and writes what it saw:
// selectors, marked instances, nearest and furthest with ties, place tests, moving to contact, a
// bounce, a change that keeps the id, a room change, and the fatal request for a room after the
// last one.
#include <string>

#include "runner/foundation/BM32_Bitmap.h"
#include "tests/e2e/Pack_Fixture.h"

namespace {

using InstanceCommandsGame = PackFixture;

// The first room's controller at (0, 0); blocks at (0, 100), (40, 100) (a child) and (80, 100),
// a solid wall at (100, 0), an instance of obj_a at (200, 200). Every sprite is a 16 x 16 box.
constexpr const char* kFirstRoom =
    "s = string(instance_number(all)) + ',' + string(instance_number(obj_block)) + ',' + "
    "string(instance_number(obj_child)) + ';'; "
    "b = instance_find(obj_block, 0); c = instance_find(obj_block, 1); "
    "s += string(b.x) + ',' + string(c.x) + ',' + string(instance_number(c)) + ';'; "
    "with (b) instance_destroy(); "
    "s += string(instance_number(obj_block)) + ',' + string(instance_find(obj_block, 0).x) + ',' + "
    "string(instance_exists(b)) + ';'; "
    "s += string(instance_nearest(60, 100, obj_block).x) + ',' + "
    "string(instance_furthest(60, 100, obj_block).x) + ',' + string(instance_nearest(0, 0, c)) + "
    "';'; "
    "s += string(place_free(100, 0)) + ',' + string(place_free(40, 100)) + ',' + "
    "string(place_empty(40, 100)) + ',' + string(place_meeting(40, 100, obj_child)) + ';'; "
    "move_contact_solid(0, 0); s += string(x) + ','; "
    "hspeed = 5; move_bounce_solid(false); s += string(hspeed) + ';'; "
    "a = instance_find(obj_a, 0); with (a) instance_change(obj_b, true); alarm[0] = 2;";

// Two steps later, when the replaced instance has left the room.
constexpr const char* kFirstRoomLater =
    "n = instance_find(obj_b, 0); "
    "s += string(n == a) + ',' + string(n.v) + ',' + string(n.w) + ',' + "
    "string(instance_number(obj_a)) + ';'; "
    "f = file_text_open_write('report.txt'); file_text_write_string(f, s); file_text_close(f); "
    "room_goto_next();";

constexpr const char* kSecondRoom =
    "f = file_text_open_append('report.txt'); file_text_write_string(f, 'room ' + string(room)); "
    "file_text_close(f); room_goto_next();";

TEST_F(InstanceCommandsGame, ReportsWhatTheCommandsFoundAndStopsAfterTheLastRoom) {
  ASSERT_TRUE(TBitmap32(16, 16, 0xFF0000FF).SaveToImageFile((dir / "game" / "box.png").string()));
  auto object = [](const std::string& name, const std::string& extra, const std::string& create,
                   const std::string& alarm = "") {
    auto event = [](const std::string& type, const std::string& code) {
      return R"({"type": ")" + type + R"(", "actions": [{"code": ")" + code + R"("}]})";
    };
    return R"({"name": ")" + name + R"(", "sprite": "spr_box")" + extra + R"(, "events": [)" +
           (create.empty() ? "" : event("create", create)) +
           (alarm.empty() ? "" : ", " + event("alarm", alarm)) + "]}";
  };
  const std::string json =
      R"({"game_id": 31, "sprites": [{"name": "spr_box", "images": ["box.png"], "xorig": 0, "yorig": 0}],
          "objects": [)" +
      object("obj_block", "", "") + ", " + object("obj_child", R"(, "parent": "obj_block")", "") +
      ", " + object("obj_wall", R"(, "solid": true)", "") + ", " + object("obj_a", "", "v = 5") +
      ", " + object("obj_b", "", "w = v + 1") + ", " +
      object("obj_test", "", kFirstRoom, kFirstRoomLater) + ", " +
      object("obj_next", "", kSecondRoom) + R"(],
          "rooms": [
            {"name": "rm_one", "width": 320, "height": 240, "instances": [
              {"object": "obj_block", "x": 0, "y": 100}, {"object": "obj_child", "x": 40, "y": 100},
              {"object": "obj_block", "x": 80, "y": 100}, {"object": "obj_wall", "x": 100, "y": 0},
              {"object": "obj_a", "x": 200, "y": 200}, {"object": "obj_test", "x": 0, "y": 0}]},
            {"name": "rm_two", "instances": [{"object": "obj_next", "x": 0, "y": 0}]}]})";
  PackResult pack = Pack(json);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  // Instance counts; the recursive order of obj_block; a destroyed one is skipped at once; ties
  // go to the first; the wall is solid, the child is not; contact at the wall, a bounce off it;
  // the changed instance keeps its id and variables.
  EXPECT_EQ(Read(dir / "report.txt"), "6,3,1;0,40,1;2,40,0;40,40,-4;0,1,0,1;84,-5;1,5,6,0;room 1")
      << run.err;
  EXPECT_NE(run.err.find("Moving to next room after the last room."), std::string::npos) << run.err;
  EXPECT_EQ(run.exit_code, 1);  // the fatal error ended the game
}

}  // namespace
