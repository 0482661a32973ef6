// A packed game saves itself from a step event, then spoils its state and asks for the load; in
// the next step's begin event it reports what the load gave back.
#include "tests/e2e/Pack_Fixture.h"

using SaveGame = PackFixture;

TEST_F(SaveGame, LoadAfterTheStepRestoresWhatWasSaved) {
  const char* save =
      "if (!file_exists('saved.flag')) {"
      "  score = 1234 lives = 3 health = 87.5 global.g = 6.25 global.arr[2] = 'two'"
      "  m = instance_create(100, 50, obj_mover)"
      "  m.hspeed = 3 m.vspeed = -4 m.friction = 0.5 m.alarm[3] = 50 m.v1 = 'mine'"
      "  p = instance_create(10, 10, obj_mover)"
      "  with (p) { path_start(pth_line, 2, 0, false) path_position = 0.25 }"
      "  global.mid = m global.pid = p global.lastid = p"
      "  game_save('s.sav')"
      "  file_text_close(file_text_open_write('saved.flag'))"
      "  score = 0 lives = 1 health = 5 global.g = 0 global.arr[2] = 'x'"
      "  with (obj_mover) instance_destroy()"
      "  repeat (5) instance_create(0, 0, obj_mover)"
      "  game_load('s.sav')"
      "}";
  const char* report =
      "if (file_exists('saved.flag')) {"
      "  m = global.mid p = global.pid c = instance_number(obj_mover)"
      "  n = instance_create(0, 0, obj_mover)"
      "  f = file_text_open_write('report.txt')"
      "  file_text_write_string(f, string(score) + '|' + string(lives) + '|' + string(health) + "
      "'|' +"
      "    string(global.g) + '|' + global.arr[2] + '|' + string(c) + '|' + string(m.x) + ',' + "
      "string(m.y) + '|' +"
      "    string(m.hspeed) + ',' + string(m.vspeed) + ',' + string(m.friction) + '|' + "
      "string(m.alarm[3]) + '|' +"
      "    m.v1 + '|' + string(p.path_index == pth_line) + ',' + string(p.path_position) + '|' +"
      "    string(n - global.lastid))"
      "  file_text_close(f) game_end()"
      "}";
  PackResult pack = Pack(std::string(R"({"game_id": 77,
      "paths": [{"name": "pth_line", "points": [[0, 0, 100], [100, 0, 100]]}],
      "objects": [
        {"name": "obj_mover"},
        {"name": "obj_ctl", "events": [
          {"type": "step", "number": "normal", "actions": [{"code": ")") +
                         save + R"("}]},
          {"type": "step", "number": "begin", "actions": [{"code": ")" +
                         report + R"("}]}]}],
      "rooms": [{"name": "rm_play", "instances": [{"object": "obj_ctl", "x": 0, "y": 0},
                                                 {"object": "obj_mover", "x": 20, "y": 20}]},
                {"name": "rm_unvisited"}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The room's mover, m and p came back; the five made after the save are gone, and the next id
  // follows the last one saved.
  EXPECT_EQ(Read(dir / "report.txt"), "1234|3|87.50|6.25|two|3|100,50|3,-4,0.50|50|mine|1,0.25|1");
  EXPECT_TRUE(fs::exists(dir / "s.sav"));
}
