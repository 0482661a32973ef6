// A packed game builds data structures in its first room and reads them in the second: ids and
// contents outlive the room change, and the texts of the string form read back.
#include "tests/e2e/Pack_Fixture.h"

using DataStructureGame = PackFixture;

namespace {

// Distances from (0, 0) on a 5 x 4 grid with a wall in column 2 above row 3, by a breadth-first
// search over a queue; a map of words, a priority queue of scores and a sorted list.
const char* kBuild = R"(
global.g = ds_grid_create(5, 4)
global.q = ds_queue_create()
ds_grid_clear(global.g, -1)
ds_grid_set_region(global.g, 2, 2, 2, 0, -2)
ds_grid_set(global.g, 0, 0, 0)
ds_queue_enqueue(global.q, 0)
while (!ds_queue_empty(global.q)) {
  var c, cx, cy, k, nx, ny;
  c = ds_queue_dequeue(global.q)
  cx = c mod 5
  cy = c div 5
  for (k = 0; k < 4; k += 1) {
    nx = cx + (k == 0) - (k == 1)
    ny = cy + (k == 2) - (k == 3)
    if (nx >= 0 && ny >= 0 && nx < 5 && ny < 4) if (ds_grid_get(global.g, nx, ny) == -1) {
      ds_grid_set(global.g, nx, ny, ds_grid_get(global.g, cx, cy) + 1)
      ds_queue_enqueue(global.q, nx + ny * 5)
    }
  }
}
global.m = ds_map_create()
ds_map_add(global.m, 'pear', 3)
ds_map_add(global.m, 'apple', 5)
ds_map_add(global.m, 'fig', 1)
global.p = ds_priority_create()
ds_priority_add(global.p, 'ann', 30)
ds_priority_add(global.p, 'bob', 10)
ds_priority_add(global.p, 'cy', 20)
global.l = ds_list_create()
ds_list_add(global.l, 'b')
ds_list_add(global.l, 2)
ds_list_add(global.l, 'a')
ds_list_add(global.l, 1)
ds_list_sort(global.l, true)
global.text = ds_grid_write(global.g)
room_goto_next()
)";

const char* kReport = R"(
var s, r, copy;
s = string(ds_grid_get(global.g, 4, 0)) + ' ' + string(ds_grid_get_max(global.g, 0, 0, 4, 3)) + ' '
s += ds_map_find_first(global.m) + ' ' + ds_map_find_next(global.m, 'fig') + ' ' + string(ds_map_find_value(global.m, 'pear')) + ' '
r = ''
while (!ds_priority_empty(global.p)) r += ds_priority_delete_max(global.p)
s += r + ' '
s += string(ds_list_find_value(global.l, 0)) + ds_list_find_value(global.l, 3) + ' '
copy = ds_grid_create(1, 1)
ds_grid_read(copy, global.text)
s += string(ds_grid_width(copy)) + 'x' + string(ds_grid_height(copy)) + ' ' + string(ds_grid_get(copy, 2, 3)) + ' '
ds_stack_read(ds_stack_create(), global.text)
s += string(ds_grid_value_x(copy, 0, 0, 4, 3, 7)) + string(ds_grid_value_y(copy, 0, 0, 4, 3, 7))
f = file_text_open_write('report.txt')
file_text_write_string(f, s)
file_text_close(f)
game_end()
)";

}  // namespace

TEST_F(DataStructureGame, StructuresOutliveTheRoomAndReadBack) {
  std::ofstream(dir / "game" / "build.txt") << kBuild;
  std::ofstream(dir / "game" / "report_code.txt") << kReport;
  PackResult pack = Pack(R"json({
      "scripts": [{"name": "scr_build", "file": "build.txt"}, {"name": "scr_report", "file": "report_code.txt"}],
      "objects": [{"name": "obj_build", "events": [{"type": "create", "actions": [{"code": "scr_build()"}]}]},
                  {"name": "obj_report", "events": [{"type": "create", "actions": [{"code": "scr_report()"}]}]}],
      "rooms": [{"name": "rm_build", "instances": [{"object": "obj_build", "x": 0, "y": 0}]},
                {"name": "rm_report", "instances": [{"object": "obj_report", "x": 0, "y": 0}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Round the wall (4, 0) is 10 steps away, the farthest cell; the string form gives the grid back,
  // whose first 7 column by column is (3, 2); a grid's text read into a stack is ignored quietly.
  EXPECT_EQ(Read(dir / "report.txt"), "10 10 apple pear 3 anncybob 1b 5x4 5 32");
  EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
}
