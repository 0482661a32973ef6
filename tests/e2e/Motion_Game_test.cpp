// A packed game plans on a grid and steps straight at a goal from its create event, reporting
// what the motion-planning built-ins gave.
#include "tests/e2e/Pack_Fixture.h"

using MotionGame = PackFixture;

// Gathers all results in one create event and compares them as one line. The order of the calls
// matters: the grid is changed between path searches, and x is read after the linear step has
// moved it.
TEST_F(MotionGame, GridPathsAndStepsFromGameCode) {
  const char* code =
      "g = mp_grid_create(0, 0, 5, 5, 10, 10) "
      "mp_grid_add_cell(g, 0, 0) mp_grid_add_cell(g, 0, 4) mp_grid_add_cell(g, 2, 0) "
      "mp_grid_add_cell(g, 2, 3) mp_grid_add_cell(g, 4, 0) "
      "a = mp_grid_path(g, pth_grid, 35, 35, 5, 35, true) "
      "b = mp_grid_path(g, pth_grid, 35, 35, 5, 5, true) "
      "mp_grid_clear_cell(g, 0, 0) mp_grid_add_rectangle(g, -10, -10, -1, -1) "
      "c = mp_grid_path(g, pth_grid, 35, 35, 5, 5, true) "
      "mp_grid_destroy(g) h = mp_grid_create(0, 0, 1, 1, 1, 1) "
      "s = mp_linear_step(x + 10, y, 4, false) "
      "p = mp_potential_step(x, y, 4, false) "
      "f = file_text_open_write('report.txt') "
      "file_text_write_string(f, string(a) + ' ' + string(b) + ' ' + string(c) + ' ' + string(h) + "
      "' ' + "
      "string(s) + ' ' + string(x) + ' ' + string(p)) "
      "file_text_close(f) game_end()";
  PackResult pack = Pack(std::string(R"({
      "paths": [{"name": "pth_grid", "kind": 0, "closed": false, "precision": 4,
                 "points": [[0, 0, 100]]}],
      "objects": [{"name": "obj_plan", "events": [
          {"type": "create", "actions": [{"code": ")") +
                         code + R"("}]}]}],
      "rooms": [{"name": "rm_plan", "instances": [{"object": "obj_plan", "x": 0, "y": 0}]}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The first goal is reachable; the second lies in blocked cell 0,0 and is found once that is
  // cleared, so the rectangle wholly outside the grid blocks nothing. The new grid gets index 0.
  // The linear step moves x from 0 to 4 without arriving, and the potential step to its own place
  // reports arrival.
  EXPECT_EQ(Read(dir / "report.txt"), "1 0 1 0 0 4 1");
}
