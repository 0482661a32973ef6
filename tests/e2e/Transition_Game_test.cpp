// Packed games change room with transitions, and meet errors while a transition is prepared.
#include <vector>

#include "platform/picture/Picture.h"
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

// The new room's first drawing meets an arithmetic error (caught by the main loop): the change's
// pictures go, so the next surface takes their first row and the screen shows the new room.
TEST_F(TransitionGame, AnErrorInTheNewRoomsFirstDrawingLetsGoOfThePictures) {
  PackResult pack = Pack(R"js({"settings": {"showerrors": false},
      "objects": [
        {"name": "obj_leave", "events": [
          {"type": "step", "actions": [{"code": "transition_kind = 3 transition_steps = 2 room_goto_next()"}]}]},
        {"name": "obj_fail", "events": [
          {"type": "step", "actions": [{"code": "if (variable_global_exists('failed')) global.failed = 2"}]},
          {"type": "draw", "actions": [{"code": "if (!variable_global_exists('failed')) { global.failed = 1 x = power(10, 308) * 10 } if (global.failed == 2) { transition_kind = 0 screen_save('shot.png') f = file_text_open_write('after.txt') file_text_write_string(f, string(surface_exists(0)) + string(surface_exists(1)) + ' ' + string(surface_create(8, 8))) file_text_close(f) game_end() }"}]}]}],
      "rooms": [
        {"name": "rm_a", "width": 80, "height": 60, "color": 255, "showcolor": true, "instances": [{"object": "obj_leave"}]},
        {"name": "rm_b", "width": 80, "height": 60, "color": 16711680, "showcolor": true, "instances": [{"object": "obj_fail"}]}]})js");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Read(dir / "after.txt"), "00 0");
  std::vector<TPicture> shot;
  ASSERT_TRUE(Picture_LoadFile((dir / "shot.png").string(), shot));
  EXPECT_EQ(shot[0].pixels[30 * 80 + 40] & 0xFFFFFF, 0x0000FFu);  // rm_b's blue
}

// A surface of the game and a transition prepared at the game's end, whose drawing overflows:
// the error ends the run, and its surfaces are freed all the same.
TEST_F(TransitionGame, ARunThatAnErrorEndsFreesItsSurfaces) {
  PackResult pack = Pack(R"js({"settings": {"showerrors": false},
      "objects": [{"name": "obj", "events": [
        {"type": "create", "actions": [{"code": "s = surface_create(8, 8) f = file_text_open_write('texture.txt') file_text_write_string(f, string(surface_get_texture(s))) file_text_close(f)"}]},
        {"type": "step", "actions": [{"code": "transition_kind = 20 game_end()"}]},
        {"type": "draw", "actions": [{"code": "if (transition_kind == 20) x = power(10, 308) * 10"}]}]}],
      "rooms": [{"name": "rm_a", "width": 80, "height": 60, "instances": [{"object": "obj"}]}]})js");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("Unexpected error occured when running the game."), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("LeakSanitizer"), std::string::npos) << run.err;
  const std::string trace = Read(dir / "Trace.log");
  const size_t end = trace.find("Unhandled Exception - Floating point overflow");
  ASSERT_NE(end, std::string::npos) << trace;
  EXPECT_NE(trace.find("GR_Texture_Free :: " + Read(dir / "texture.txt") + "\r\n", end),
            std::string::npos)
      << trace.substr(end);
}
