// A packed game reads and writes built-in variables from its create events: the room's settings,
// the instances, motion through the instance writers, and lives dropping to 0, which performs
// every instance's no-more-lives event once.
#include "tests/e2e/Pack_Fixture.h"

using BuiltInGame = PackFixture;

TEST_F(BuiltInGame, CreateEventReportsWhatTheVariablesHold) {
  const char* report =
      "speed = 2 direction = 90 solid = 0.5 alarm[12] = 7 "
      "lives = 3 lives = 0 lives = 0 "
      "f = file_text_open_write('report.txt') "
      "file_text_write_string(f, room_caption + '|' + string(room_speed) + '|' + "
      "string(room_width) + '|' + "
      "string(instance_count) + '|' + string(instance_id[1] == id) + '|' + string(vspeed) + '|' + "
      "string(solid) + '|' + string(alarm[0]) + '|' + string(global.hits) + '|' + string(game_id) "
      "+ '|' + "
      "string(room)) "
      "file_text_close(f) game_end()";
  PackResult pack = Pack(std::string(R"({"game_id": 12,
      "objects": [
        {"name": "obj_life", "events": [
          {"type": "create", "actions": [{"code": "global.hits = 0"}]},
          {"type": "other", "number": 6, "actions": [{"code": "global.hits += 1"}]}]},
        {"name": "obj_report", "parent": "obj_life", "events": [
          {"type": "create", "actions": [{"code": ")") +
                         report + R"("}]}]}],
      "rooms": [{"name": "rm_vars", "caption": "Vars", "width": 96, "height": 64, "speed": 45,
                 "instances": [{"object": "obj_life", "x": 0, "y": 0},
                               {"object": "obj_report", "x": 8, "y": 8}]}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Both instances perform the event (the report's through its parent): hits 2.
  EXPECT_EQ(Read(dir / "report.txt"), "Vars|45|96|2|1|-2|0|7|2|12|0");
}
