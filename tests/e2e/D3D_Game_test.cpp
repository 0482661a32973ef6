// Packed games draw in 3D mode and save the screen: blocks with culling and depth, a point light's
// range, fog by distance, a textured floor with repeats, the transform stack, and models saved,
// loaded and saved again.
#include <cstdlib>
#include <vector>

#include "platform/picture/Picture.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "tests/e2e/Pack_Fixture.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000FF, kRed = 0xFF0000, kGreen = 0x00FF00,
                   kWhite = 0xFFFFFF;

// The room is 128 x 96 and seen through the perspective of 3D mode: at a distance d in front of
// the camera, a world unit spans 128 / d pixels both ways, around the centre (64, 48).
// Looking down from (0, 0, 100) with up (0, -1, 0), screen x follows world x and screen y world y.
constexpr const char* kLookDown = "d3d_set_projection(0, 0, 100, 0, 0, 0, 0, -1, 0) ";

// A horizontal quad facing up, from (argument0, argument1) to (argument2, argument3) at height
// argument4, in colour argument5.
constexpr const char* kQuadScript =
    "var c; c = argument5 d3d_primitive_begin(pr_trianglelist) "
    "d3d_vertex_normal_color(argument0, argument1, argument4, 0, 0, 1, c, 1) "
    "d3d_vertex_normal_color(argument2, argument1, argument4, 0, 0, 1, c, 1) "
    "d3d_vertex_normal_color(argument2, argument3, argument4, 0, 0, 1, c, 1) "
    "d3d_vertex_normal_color(argument0, argument1, argument4, 0, 0, 1, c, 1) "
    "d3d_vertex_normal_color(argument2, argument3, argument4, 0, 0, 1, c, 1) "
    "d3d_vertex_normal_color(argument0, argument3, argument4, 0, 0, 1, c, 1) "
    "d3d_primitive_end()";

struct RExpectedPixel {
  int x, y;
  uint32_t rgb;
};

class D3DGame : public PackFixture {
 protected:
  // Packs and runs a game of one blue room whose one instance enters 3D mode when it is created
  // and, when drawn, runs draw, saves the screen and ends the game. more is JSON fields added to
  // the description (each with a leading comma). False when packing, running or reading fails.
  bool Shot(const std::string& draw, const std::string& more = "") {
    PackResult pack = Pack(R"json({"game_id": 30,
        "scripts": [{"name": "scr_quad", "code": ")json" +
                           std::string(kQuadScript) + R"json("}],
        "objects": [{"name": "obj_camera", "events": [
          {"type": "create", "actions": [{"code": "d3d_start()"}]},
          {"type": "draw", "actions": [{"code": ")json" +
                           draw +
                           R"json( screen_save('shot.png') game_end()"}]}]}],
        "rooms": [{"name": "rm_3d", "width": 128, "height": 96, "color": 16711680,
                   "instances": [{"object": "obj_camera", "x": 0, "y": 0}]}])json" +
                           more + "}");
    EXPECT_EQ(pack.exit_code, 0) << pack.err;
    if (pack.exit_code != 0) return false;
    PackResult run = Run();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::vector<TPicture> frames;
    if (run.exit_code != 0 || !Picture_LoadFile((dir / "shot.png").string(), frames)) return false;
    shot = frames[0];
    return shot.width == 128 && shot.height == 96;
  }

  uint32_t Rgb(int x, int y) const { return shot.pixels[size_t(y * shot.width + x)] & 0xFFFFFF; }
  int Channel(int x, int y, int shift) const { return int(Rgb(x, y) >> shift & 0xFF); }

  // Vertices with colours of their own carry the lowest bit of blue set; it is not compared.
  void ExpectPixels(std::initializer_list<RExpectedPixel> pixels) const {
    for (const RExpectedPixel& p : pixels)
      EXPECT_EQ(Rgb(p.x, p.y) & ~1u, p.rgb & ~1u)
          << std::hex << Rgb(p.x, p.y) << " at " << std::dec << p.x << "," << p.y;
  }

  TPicture shot;
};

}  // namespace

TEST_F(D3DGame, BlocksUnderTheCameraWithCullingAndDepth) {
  // The camera at the origin looks along +x with z up: screen x follows world y, and a block's
  // near face at x = 100 spans 1.28 pixels per unit. Culling keeps the outer faces, so the block
  // around the camera shows nothing. On the left a red wall behind a block is drawn after it and
  // stays hidden behind it; on the right, with hidden surfaces off, the wall covers the block.
  ASSERT_TRUE(
      Shot("d3d_set_culling(true) d3d_set_projection(0, 0, 0, 1, 0, 0, 0, 0, 1) "
           "d3d_draw_block(-50, -50, -50, 50, 50, 50, -1, 1, 1) "
           "d3d_draw_block(100, -35, -10, 120, -15, 10, -1, 1, 1) "
           "d3d_primitive_begin(pr_trianglefan) d3d_vertex_color(150, -60, -25, c_red, 1) "
           "d3d_vertex_color(150, -60, 0, c_red, 1) d3d_vertex_color(150, -20, 0, c_red, 1) "
           "d3d_vertex_color(150, -20, -25, c_red, 1) d3d_primitive_end() "
           "d3d_set_hidden(false) "
           "d3d_draw_block(100, 15, -10, 120, 35, 10, -1, 1, 1) "
           "d3d_primitive_begin(pr_trianglefan) d3d_vertex_color(150, 20, -25, c_red, 1) "
           "d3d_vertex_color(150, 20, 0, c_red, 1) d3d_vertex_color(150, 60, 0, c_red, 1) "
           "d3d_vertex_color(150, 60, -25, c_red, 1) d3d_primitive_end()"));
  ExpectPixels({
      // The left block's near face spans x 19.2 .. 44.8 and y 35.2 .. 60.8, the side facing the
      // camera x 44.8 .. 48; its wall x 12.8 .. 46.9 and y 48 .. 69.3.
      {32, 40, kBlack},
      {20, 56, kBlack},
      {44, 56, kBlack},
      {32, 36, kBlack},
      {32, 60, kBlack},
      {47, 48, kBlack},
      {32, 34, kBlue},
      {32, 62, kRed},
      {17, 56, kRed},
      {11, 56, kBlue},
      {18, 40, kBlue},
      {50, 40, kBlue},
      {50, 56, kBlue},
      {64, 48, kBlue},
      {32, 75, kBlue},
      // The right block's near face spans x 83.2 .. 108.8; its wall x 81.1 .. 115.2 from y 48.
      {96, 40, kBlack},
      {84, 40, kBlack},
      {96, 56, kRed},
      {112, 56, kRed},
      {117, 56, kBlue},
  });
}

TEST_F(D3DGame, APointLightLightsNothingBeyondItsRange) {
  // A white light 20 above the floor with range 40, no ambient light. Vertices are lit one by
  // one, so every corner of a quad lies on one side of the range: the quad below the light gets
  // about a third of the light, the one at 24 .. 30 to the side less, and the one at 36 .. 42 to
  // the other side none, where the attenuation alone would leave about a tenth.
  ASSERT_TRUE(Shot(std::string(kLookDown) +
                   "d3d_set_lighting(true) d3d_light_define_ambient(c_black) "
                   "d3d_light_define_point(1, 0, 0, 20, 40, c_white) d3d_light_enable(1, true) "
                   "scr_quad(-3, -3, 3, 3, 0, c_white) scr_quad(24, -3, 30, 3, 0, c_white) "
                   "scr_quad(-42, -3, -36, 3, 0, c_white)"));
  for (int shift : {0, 8, 16}) {
    EXPECT_NEAR(Channel(64, 48, shift), 82, 6);
    EXPECT_GE(Channel(98, 48, shift), 25);
    EXPECT_LE(Channel(98, 48, shift), 45);
  }
  EXPECT_EQ(Rgb(14, 48), kBlack);
  EXPECT_EQ(Rgb(14, 56), kBlue);  // below the unlit quad
}

TEST_F(D3DGame, FogTakesItsColourWithDistance) {
  // Fog from 20 to 80: a white quad 10 away stays white, one 50 away is half fog, one 100 away
  // is all fog; the room's colour behind them is not fogged.
  ASSERT_TRUE(Shot(std::string(kLookDown) +
                   "d3d_set_fog(true, c_red, 20, 80) scr_quad(2.5, -1, 4, 1, 90, c_white) "
                   "scr_quad(-6, -6, 6, 6, 50, c_white) scr_quad(-30, -10, -20, 10, 0, c_white)"));
  EXPECT_EQ(Rgb(105, 48), kWhite);
  EXPECT_EQ(Channel(64, 48, 16), 255);
  EXPECT_NEAR(Channel(64, 48, 8), 128, 6);
  EXPECT_NEAR(Channel(64, 48, 0), 128, 6);
  EXPECT_EQ(Rgb(32, 48), kRed);
  EXPECT_EQ(Rgb(10, 10), kBlue);
}

TEST_F(D3DGame, AFloorRepeatsItsTexture) {
  // A 2 x 2 check of red and green repeated twice each way over an 80 x 40 floor: a 4 x 4 check
  // of cells 25.6 x 12.8 pixels. Under white ambient light the texture shows its own colours.
  TBitmap32 check(16, 16, 0xFFFF0000);
  check.FillRect(8, 0, 8, 8, 0xFF00FF00, BM32_BLEND_COPY);
  check.FillRect(0, 8, 8, 8, 0xFF00FF00, BM32_BLEND_COPY);
  ASSERT_TRUE(check.SaveToImageFile((dir / "game" / "check.png").string()));
  // The game's one background is the first texture the runner makes: texture 0.
  ASSERT_TRUE(Shot(std::string(kLookDown) +
                       "d3d_set_lighting(true) d3d_light_define_ambient(c_white) "
                       "d3d_draw_floor(-40, -20, 0, 40, 20, 0, 0, 2, 2)",
                   R"(, "backgrounds": [{"name": "bg_check", "image": "check.png"}])"));
  for (int row = 0; row < 4; row++)
    for (int column = 0; column < 4; column++) {
      int x = int(12.8 + 25.6 * column + 12.8), y = int(22.4 + 12.8 * row + 6.4);
      EXPECT_EQ(Rgb(x, y), (row + column) % 2 ? kGreen : kRed) << column << "," << row;
    }
  ExpectPixels({{6, 48, kBlue}, {64, 18, kBlue}});
}

TEST_F(D3DGame, TheTransformStackKeepsAndGivesBackWorldTransforms) {
  // Each block is 10 wide and 10 high, so its top, 90 from the camera, is 14 pixels wide.
  // A at the centre under identity; B at -30 popped from the stack; C where B's transform is
  // turned half round after it (+30); D at B's transform from the top of the stack, moved down
  // 25; E at 25 up only because popping the empty stack answers 0.
  ASSERT_TRUE(Shot(std::string(kLookDown) +
                   "d3d_transform_set_translation(-30, 0, 0) d3d_transform_stack_push() "
                   "d3d_transform_set_identity() d3d_draw_block(-5, -5, 0, 5, 5, 10, -1, 1, 1) "
                   "d3d_transform_stack_pop() d3d_draw_block(-5, -5, 0, 5, 5, 10, -1, 1, 1) "
                   "d3d_transform_stack_push() d3d_transform_add_rotation_z(180) "
                   "d3d_draw_block(-5, -5, 0, 5, 5, 10, -1, 1, 1) "
                   "d3d_transform_stack_top() d3d_transform_stack_discard() "
                   "d3d_transform_add_translation(0, 25, 0) "
                   "d3d_draw_block(-5, -5, 0, 5, 5, 10, -1, 1, 1) "
                   "if (d3d_transform_stack_pop() == 0 && d3d_transform_stack_empty()) { "
                   "d3d_transform_set_translation(0, -25, 0) "
                   "d3d_draw_block(-5, -5, 0, 5, 5, 10, -1, 1, 1) }"));
  ExpectPixels({{64, 48, kBlack},
                {21, 48, kBlack},
                {107, 48, kBlack},
                {21, 84, kBlack},
                {64, 12, kBlack},
                {107, 84, kBlue},
                {64, 84, kBlue},
                {21, 12, kBlue},
                {43, 48, kBlue},
                {86, 48, kBlue}});
}

TEST_F(D3DGame, AModelSavedLoadedAndSavedAgainIsTheSameFileAndDraws) {
  // The second model is loaded from the first one's file and drawn 20 to the left: a red
  // triangle list in colours of its own, and a block in the draw colour (black).
  std::ofstream(dir / "absurd.d3d", std::ios::binary)
      << "100\r\n2000000000\r\n10 0 0 0 1 1 1 1 1 0 0\r\n";
  std::ofstream(dir / "negative.d3d", std::ios::binary) << "100\r\n-5\r\n";
  ASSERT_TRUE(Shot(
      std::string(kLookDown) +
      "m = d3d_model_create() "
      "d3d_model_primitive_begin(m, pr_trianglelist) "
      "d3d_model_vertex_color(m, -10.125, -10, 0, c_red, 1) "
      "d3d_model_vertex_color(m, 10, -10, 0, c_red, 1) "
      "d3d_model_vertex_color(m, 0, 10.33333, 0, c_red, 1) d3d_model_primitive_end(m) "
      "d3d_model_block(m, 15, -3, 0, 21, 3, 6.25, 1, 1) "
      "d3d_model_cylinder(m, 30, 20, -3, 35, 25, 6, 2, 0.5, true, 7) "
      "d3d_model_vertex_normal_texture_color(m, 1000000000000, -0.00004, 3, 0, 0, 1, 0.5, 0.25, "
      "c_white, 1) "
      "d3d_model_floor(m, -50, -50, -100, -40, -40, -99, 3, 3) "
      "r1 = d3d_model_save(m, 'first.d3d') "
      "m2 = d3d_model_create() r2 = d3d_model_load(m2, 'first.d3d') "
      "r3 = d3d_model_save(m2, 'second.d3d') d3d_model_draw(m2, -20, 0, 0, -1) "
      "m3 = d3d_model_create() r4 = d3d_model_load(m3, 'absurd.d3d') "
      "r5 = d3d_model_load(m3, 'negative.d3d') d3d_model_draw(m3, 40, 0, 0, -1) "
      "f = file_text_open_write('report.txt') "
      "file_text_write_string(f, string(r1) + string(r2) + string(r3) + string(r4) + "
      "string(r5)) file_text_close(f)"));
  EXPECT_EQ(Read(dir / "report.txt"), "11100");
  std::string first = Read(dir / "first.d3d");
  EXPECT_EQ(first, Read(dir / "second.d3d"));
  EXPECT_EQ(first.substr(0, 10), "100\r\n9\r\n0 ") << first;
  EXPECT_NE(first.find("\r\n3 -10.1250 -10.0000 0.0000 255.0000 1.0000 0.0000"), std::string::npos)
      << first;
  EXPECT_NE(first.find("\r\n9 1.000000000E+12 -0.0000 3.0000"), std::string::npos) << first;
  // The triangle at -20: x from -30.125 to -10 (pixels 25.4 .. 51.2), y from -10 to 10.3; the
  // block at x -5 .. 1 (pixels 57.2 .. 65.4). Nothing at 40, where the refused model is drawn.
  ExpectPixels({{38, 40, kRed},
                {30, 37, kRed},
                {47, 37, kRed},
                {61, 48, kBlack},
                {54, 48, kBlue},
                {68, 48, kBlue},
                {115, 48, kBlue},
                {38, 62, kBlue}});
}
