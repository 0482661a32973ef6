// A packed game with particle systems: a system at depth 0 drawn between an instance behind it
// (red, 32 x 32) and one in front (blue, 64 x 32), effects below and above all instances, systems
// updating in the step by themselves or not, and effects cleared when the next room starts.
#include <vector>

#include "platform/picture/Picture.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "tests/e2e/Pack_Fixture.h"

namespace {

using ParticleGame = PackFixture;

constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Systems: 0 the green square at depth 0, 1 short-lived particles updated by the step, 2 the
// same left to the game; 3 and 4 the effects below and above.
constexpr const char* kCreate =
    "ps = part_system_create() part_system_depth(ps, 0) "
    "t = part_type_create() part_type_shape(t, pt_shape_square) part_type_color1(t, c_lime) "
    "part_particles_create(ps, 130, 120, t, 1) "
    "s = part_type_create() part_type_life(s, 2, 2) "
    "live = part_system_create() part_system_automatic_draw(live, false) "
    "part_particles_create(live, 0, 0, s, 1) "
    "manual = part_system_create() part_system_automatic_update(manual, false) "
    "part_system_automatic_draw(manual, false) part_particles_create(manual, 0, 0, s, 1) "
    "effect_create_below(ef_star, 40, 200, 2, c_white) "
    "effect_create_below(ef_star, 88, 115, 2, c_white) "
    "effect_create_above(ef_star, 240, 200, 2, c_white) "
    "effect_create_above(ef_star, 190, 115, 2, c_white) "
    "global.counts = ''";
constexpr const char* kStep =
    "global.counts += string(part_particles_count(live)) + '/' + "
    "string(part_particles_count(manual)) + ','";
// The camera draws last of all; at the third step's drawing the room is complete.
constexpr const char* kCameraDraw =
    "if drawn == 3 { screen_save('shot.png') room_goto_next() } drawn += 1";
constexpr const char* kNextRoom =
    "f = file_text_open_write('report.txt') file_text_write_string(f, global.counts + "
    "string(part_particles_count(3) + part_particles_count(4)) + '|' + "
    "string(part_system_exists(3))) file_text_close(f) game_end()";

TEST_F(ParticleGame, SystemsAreDrawnInTheirPlaceAmongInstancesAndUpdatedInTheStep) {
  ASSERT_TRUE(TBitmap32(32, 32, kRed).SaveToImageFile((dir / "game" / "red.png").string()));
  ASSERT_TRUE(TBitmap32(64, 32, kBlue).SaveToImageFile((dir / "game" / "blue.png").string()));
  PackResult pack =
      Pack(std::string(R"({"game_id": 41,
      "sprites": [{"name": "spr_red", "images": ["red.png"]}, {"name": "spr_blue", "images": ["blue.png"]}],
      "objects": [
        {"name": "obj_ctrl", "events": [{"type": "create", "actions": [{"code": ")") +
           kCreate + R"("}]}, {"type": "step", "actions": [{"code": ")" + kStep + R"("}]}]},
        {"name": "obj_back", "sprite": "spr_red", "depth": 10},
        {"name": "obj_front", "sprite": "spr_blue", "depth": -10},
        {"name": "obj_camera", "depth": -200000, "events": [
          {"type": "create", "actions": [{"code": "drawn = 0"}]},
          {"type": "draw", "actions": [{"code": ")" +
           kCameraDraw + R"("}]}]}],
      "rooms": [{"name": "rm_a", "width": 320, "height": 240, "speed": 60, "color": 0, "showcolor": true,
                 "instances": [{"object": "obj_ctrl", "x": 0, "y": 0},
                               {"object": "obj_back", "x": 80, "y": 100},
                               {"object": "obj_front", "x": 140, "y": 100},
                               {"object": "obj_camera", "x": 0, "y": 0}]},
                {"name": "rm_b", "code": ")" +
           kNextRoom + R"("}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;

  // Before the first three updates: 1, 1, then dead; the one left to the game never ages.
  EXPECT_EQ(Read(dir / "report.txt"), "1/1,1/1,0/1,0|1");
  std::vector<TPicture> frames;
  ASSERT_TRUE(Picture_LoadFile((dir / "shot.png").string(), frames));
  const TPicture& p = frames[0];
  ASSERT_EQ(p.width, 320);
  auto at = [&](int x, int y) { return p.pixels[static_cast<size_t>(y * p.width + x)] | kBlack; };
  EXPECT_EQ(at(105, 110), kGreen);  // the system over the instance behind it
  EXPECT_EQ(at(90, 110), kRed);
  EXPECT_EQ(at(130, 95), kGreen);
  EXPECT_EQ(at(150, 110), kBlue);  // the instance in front over the system
  EXPECT_EQ(at(145, 128), kBlue);
  EXPECT_EQ(at(88, 115), kRed);    // the effect below behind the instance
  EXPECT_NE(at(40, 200), kBlack);  // effects below and above where nothing covers them
  EXPECT_NE(at(240, 200), kBlack);
  EXPECT_GT((at(190, 115) >> 16) & 0xFF, 0x80u);  // the effect above over the instance in front
  EXPECT_EQ(at(300, 20), kBlack);
}

}  // namespace
