// A packed game whose events append their tags to a global string: the order of a room start
// and of one step, written to a file by the last game-end event.
#include "tests/e2e/Pack_Fixture.h"

namespace {

using RunOrder = PackFixture;

// An event (number as JSON) whose code appends "<prefix>:<tag> " to the log, then runs more.
std::string Event(const std::string& type, const std::string& number, const std::string& prefix,
                  const std::string& more = "") {
  return R"({"type": ")" + type + R"(", "number": )" + number +
         R"(, "actions": [{"code": "global.log += ')" + prefix + R"(:' + tag + ' ' )" + more +
         R"("}]})";
}

// An instance whose creation code names it by tag and logs "ic:<tag> ".
std::string Instance(const std::string& object, int x, const std::string& tag,
                     const std::string& first = "") {
  return R"({"object": ")" + object + R"(", "x": )" + std::to_string(x) +
         R"(, "y": 10, "code": ")" + first + " tag = '" + tag + "' global.log += 'ic:" + tag +
         R"( '"})";
}

}  // namespace

TEST_F(RunOrder, RoomStartAndOneStepRunTheirEventsInOrder) {
  const std::string write_log =
      "if (tag == 'a2') { f = file_text_open_write('order.txt') "
      "file_text_write_string(f, global.log) file_text_close(f) }";
  // obj_b is a child of obj_a: it takes obj_a's events and adds its own. The room holds b1
  // (outside the room, the first in the room's order), then a1 and a2.
  const std::string game = R"({"game_id": 31, "objects": [{"name": "obj_a", "events": [)" +
                           Event("create", "0", "cr", "n = 0 alarm[0] = 1") + "," +
                           Event("other", "2", "gs") + "," + Event("other", "4", "rs") + "," +
                           Event("step", R"("begin")", "bs", "n += 1 if (n == 2) game_end()") +
                           "," + Event("alarm", "0", "al") + "," + Event("keyboard", "0", "kn") +
                           "," + Event("step", R"("normal")", "st") + "," +
                           Event("step", R"("end")", "es") + "," + Event("draw", "0", "dr") + "," +
                           Event("other", "5", "re") + "," + Event("other", "3", "ge", write_log) +
                           R"(]},
        {"name": "obj_b", "parent": "obj_a", "events": [)" +
                           Event("other", "0", "out") + "," + Event("other", "7", "ae") + R"(]}],
      "rooms": [{"name": "rm_order", "width": 64, "height": 64, "code": "global.log += 'rc '",
                 "instances": [)" +
                           Instance("obj_b", -50, "b1", "global.log = ''") + "," +
                           Instance("obj_a", 10, "a1") + "," + Instance("obj_a", 20, "a2") + "]}]}";
  PackResult pack = Pack(game);
  ASSERT_EQ(pack.exit_code, 0) << pack.err << "\n" << game;
  PackResult run = Shell("cd '" + dir.string() +
                         "' && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                         "ALSOFT_DRIVERS=null TMPDIR='" +
                         (dir / "tmp").string() + "' ./game.exe");
  EXPECT_EQ(run.exit_code, 0) << run.err;

  const std::string room_start =
      "ic:b1 cr:b1 ic:a1 cr:a1 ic:a2 cr:a2 "  // creation code, then create event, per instance
      "gs:b1 gs:a1 gs:a2 "                    // game start
      "rc "                                   // the room's creation code
      "rs:b1 rs:a1 rs:a2 "                    // room start
      "dr:b1 dr:a1 dr:a2 ";                   // the started room is drawn
  const std::string step =
      "bs:a1 bs:a2 bs:b1 "  // events by object, then by instance
      "al:a1 al:a2 al:b1 "  // alarms set to 1 fire in the first step
      "kn:a1 kn:a2 kn:b1 "  // no key
      "st:a1 st:a2 st:b1 "
      "out:b1 "  // outside the room
      "es:a1 es:a2 es:b1 "
      "dr:b1 dr:a1 dr:a2 "  // drawing: by depth, then in the room's order
      "ae:b1 ";             // animation end without a sprite
  const std::string end = "bs:a1 re:b1 re:a1 re:a2 ge:b1 ge:a1 ge:a2 ";
  EXPECT_EQ(Read(dir / "order.txt"), room_start + step + end);
}
