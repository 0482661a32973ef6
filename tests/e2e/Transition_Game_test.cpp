// A packed game changes room with a transition of its own, then with a built-in one, and ends.
#include "tests/e2e/Pack_Fixture.h"

using TransitionGame = PackFixture;

TEST_F(TransitionGame, ADefinedAndABuiltInKindArePlayedBetweenRooms) {
  PackResult pack = Pack(R"js({"settings": {"showerrors": false, "logerrors": true},
      "scripts": [{"name": "scr_wipe", "code": "global.frames += string(argument4) + ' ' + string(surface_exists(argument0) && surface_exists(argument1)) + ' ' + string(argument2) + 'x' + string(argument3) + ';' draw_surface(argument1, 0, 0)"}],
      "objects": [
        {"name": "obj_leave", "events": [
          {"type": "create", "actions": [{"code": "global.frames = '' transition_define(30, 'scr_wipe')"}]},
          {"type": "step", "actions": [{"code": "transition_kind = 30 transition_steps = 2 room_goto_next()"}]}]},
        {"name": "obj_report", "events": [
          {"type": "step", "actions": [{"code": "f = file_text_open_write('frames.txt') file_text_write_string(f, global.frames) file_text_close(f) transition_kind = 21 room_goto_next()"}]}]},
        {"name": "obj_end", "events": [
          {"type": "step", "actions": [{"code": "f = file_text_open_write('end.txt') file_text_write_string(f, string(room)) file_text_close(f) game_end()"}]}]}],
      "rooms": [
        {"name": "rm_a", "width": 80, "height": 60, "color": 255, "instances": [{"object": "obj_leave"}]},
        {"name": "rm_b", "width": 80, "height": 60, "color": 16711680, "instances": [{"object": "obj_report"}]},
        {"name": "rm_c", "width": 80, "height": 60, "instances": [{"object": "obj_end"}]}]})js");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Steps 2: three frames at 0, 1/2 and 1, with both pictures in surfaces of the region's size.
  EXPECT_EQ(Read(dir / "frames.txt"), "0 1 80x60;0.50 1 80x60;1 1 80x60;");
  EXPECT_EQ(Read(dir / "end.txt"), "2");
  EXPECT_FALSE(fs::exists(dir / "game_errors.log")) << Read(dir / "game_errors.log");
}
