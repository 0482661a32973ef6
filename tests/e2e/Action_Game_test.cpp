// Packed games made of library actions alone, save one last code action that writes what the
// game saw: they move, create, destroy, ask and branch, set alarms and time lines, play a sound,
// change rooms and end.
#include <fstream>

#include "runner/foundation/BM32_Bitmap.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Random.h"
#include "tests/e2e/Pack_Fixture.h"
#include "tests/media/Sound_Signal.h"

namespace {

class ActionGame : public PackFixture {
 protected:
  // Played with OpenAL Soft's wave writer, so a sound plays as on a machine with a device.
  PackResult RunRecorded() {
    std::ofstream(dir / "alsoft.conf")
        << "[general]\ndrivers=wave\n[wave]\nfile=" << (dir / "out.wav").string() << "\n";
    return Shell("cd '" + dir.string() + "' && env ALSOFT_CONF='" + (dir / "alsoft.conf").string() +
                 "' ALSOFT_DRIVERS=wave SDL_VIDEODRIVER=offscreen TMPDIR='" +
                 (dir / "tmp").string() + "' ./game.exe");
  }
};

// An action adding text to global.log.
std::string Log(const std::string& text) {
  return R"({"kind": "variable", "args": ["global.log", "\")" + text + R"(\""], "relative": true})";
}

// The direction action_move takes for the mask after the seed, drawn as the runner draws it.
double ExpectedDirection(uint32_t seed, const std::string& mask) {
  const double directions[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
  Foundation().Random_Seed = seed;
  uint32_t k;
  do k = Random_Below(9);
  while (mask[k] != '1');
  return directions[k];
}

}  // namespace

TEST_F(ActionGame, MovesCreatesDestroysAsksAndChangesRoomWithActionsOnly) {
  ASSERT_TRUE(TBitmap32(16, 16, 0xFFFFFFFF).SaveToImageFile((dir / "game" / "box.png").string()));
  std::vector<uint8_t> beep = Sound_Wav({Sound_Sine(440, 0.5)});
  std::ofstream(dir / "game" / "beep.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(beep.data()), std::streamsize(beep.size()));
  const std::string game = R"j({
    "settings": {"showerrors": false},
    "sounds": [{"name": "snd_beep", "file": "beep.wav"}],
    "sprites": [{"name": "spr_box", "images": ["box.png"]}],
    "objects": [
      {"name": "obj_wall", "sprite": "spr_box", "solid": true},
      {"name": "obj_mover", "sprite": "spr_box", "events": [
        {"type": "create", "actions": [{"function": "action_move", "args": ["\"000001000\"", "4"]}]},
        {"type": "step", "actions": [
          {"function": "action_if_collision", "args": ["4", "0", "0"], "relative": true, "question": true},
          {"kind": "begin"},
            {"function": "action_move_contact", "args": ["0", "8", "0"]},
            {"kind": "variable", "args": ["global.mx", "x"]},
            {"function": "action_kill_object", "args": []},
          {"kind": "end"}]},
        {"type": "destroy", "actions": [)j" +
                           Log("K") + R"j(]}]},
      {"name": "obj_spawn", "events": [{"type": "create", "actions": [)j" +
                           Log("c") + R"j(]}]},
      {"name": "obj_dice", "events": [{"type": "create", "actions": [
        {"function": "random_set_seed", "args": ["7"]},
        {"function": "action_move", "argtype": [1, 0], "args": ["101000101", "0"]},
        {"kind": "variable", "args": ["global.dir", "direction"]}]}]},
      {"name": "obj_controller", "events": [
        {"type": "create", "actions": [
          {"kind": "variable", "args": ["global.log", "\"\""]},
          {"function": "action_set_alarm", "args": ["10", "0"]},
          {"function": "action_set_alarm", "args": ["5", "0"], "relative": true},
          {"function": "action_set_timeline", "args": ["tl_main", "0"]},
          {"function": "action_sound", "args": ["snd_beep", "0"]},
          {"function": "action_if_sound", "args": ["snd_beep"], "question": true},
          )j" + Log("S") + R"j(,
          {"kind": "else"},
          )j" + Log("s") + R"j(]},
        {"type": "alarm", "number": 0, "actions": [
          {"function": "action_if_number", "args": ["obj_spawn", "1", "0"], "question": true},
          {"kind": "begin"}, )j" +
                           Log("1") + R"j(, {"kind": "end"},
          {"kind": "else"}, )j" +
                           Log("0") + R"j(,
          {"function": "action_if_dice", "args": ["1"], "question": true, "not": true},
          )j" + Log("x") + R"j(,
          {"kind": "else"},
          )j" + Log("D") + R"j(,
          {"function": "action_set_alarm", "args": ["5", "1"]}]},
        {"type": "alarm", "number": 1, "actions": [{"function": "action_next_room", "args": ["0"]}]}]},
      {"name": "obj_final", "events": [{"type": "create", "actions": [
        {"function": "action_if_previous_room", "args": [], "question": true},
        )j" + Log("P") + R"j(,
        {"function": "action_if_next_room", "args": [], "question": true, "not": true},
        )j" + Log("L") + R"j(,
        {"code": "f = file_text_open_write('report.txt') file_text_write_string(f, global.log + '|' + string(global.mx) + '|' + string(global.dir) + '|' + string(room)) file_text_close(f)"},
        {"function": "action_end_game", "args": []}]}]}],
    "timelines": [{"name": "tl_main", "moments": [
      {"step": 3, "actions": [{"function": "action_create_object", "args": ["obj_spawn", "32", "32"]}]},
      {"step": 4, "actions": [)j" +
                           Log("T") + R"j(]}]}],
    "rooms": [
      {"name": "rm_play", "instances": [
        {"object": "obj_controller", "x": 0, "y": 0}, {"object": "obj_mover", "x": 100, "y": 100},
        {"object": "obj_wall", "x": 140, "y": 100}, {"object": "obj_dice", "x": 0, "y": 0}]},
      {"name": "rm_end", "instances": [{"object": "obj_final", "x": 0, "y": 0}]}]})j";
  PackResult pack = Pack(game);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = RunRecorded();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The sound plays; the time line creates one spawn and logs; the mover stops short of the wall
  // at 124 and is destroyed; the alarm (10, then 5 more) counts one spawn and throws a sure die;
  // the next room is the last, after a first one.
  EXPECT_EQ(
      Read(dir / "report.txt"),
      "ScTK1DPL|124|" + std::to_string(static_cast<int>(ExpectedDirection(7, "101000101"))) + "|1");
}

TEST_F(ActionGame, DrawsAVariableAtItsPlaceOrRelativeToTheInstance) {
  // The instance at (40, 40) draws 8 at (0, 0) relative and 2.5 at (100, 0); the code counts the
  // pixels that are not the room's colour in three squares.
  const std::string ink =
      "ink = 0; for (i = 0; i < 16; i += 1) for (j = 0; j < 16; j += 1) "
      "ink += draw_getpixel(argument0 + i, argument1 + j) != c_silver; return ink;";
  PackResult pack = Pack(R"j({
    "scripts": [{"name": "ink_at", "code": ")j" +
                         ink + R"j("}],
    "objects": [{"name": "obj_show", "events": [{"type": "draw", "actions": [
      {"function": "action_draw_variable", "args": ["8", "0", "0"], "relative": true},
      {"function": "action_draw_variable", "args": ["2.5", "100", "0"]},
      {"code": "f = file_text_open_write('report.txt') file_text_write_string(f, string(ink_at(40, 40) > 0) + string(ink_at(0, 0) > 0) + string(ink_at(100, 0) > 0)) file_text_close(f) game_end()"}]}]}],
    "rooms": [{"name": "rm_show", "color": 12632256, "width": 160, "height": 80,
               "instances": [{"object": "obj_show", "x": 40, "y": 40}]}]})j");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Read(dir / "report.txt"), "101");
}
