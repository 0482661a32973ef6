// Packed games draw in their draw events and report what the screen and their surfaces show.
#include <map>
#include <sstream>
#include <vector>

#include "platform/picture/Picture.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "tests/e2e/Pack_Fixture.h"

namespace {

// The tests call Play(Resources(), ...): the argument is evaluated first, so the PNG files are in
// the game folder before Play packs the JSON that names them. Checks go through two channels
// afterwards, the map that Play returns and the files the game leaves in dir, such as
// game_errors.log or a saved surface.
class DrawingGame : public PackFixture {
 protected:
  // A w x h PNG in the game folder, each pixel from colour(x, y) as 0xAARRGGBB.
  template <class Colour>
  void Image(const std::string& name, int w, int h, Colour colour) {
    // Every pixel is written as its own 1 x 1 rectangle in copy mode, so that the alpha byte is
    // stored as given and not blended with what the new bitmap holds.
    TBitmap32 bm(w, h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        bm.FillRect(x, y, 1, 1, colour(x, y), BM32_BLEND_COPY);  // x, y, w, h
    // A failed ASSERT returns from Image only; the test itself goes on, with the failure recorded.
    ASSERT_TRUE(bm.SaveToImageFile((dir / "game" / name).string()));
  }

  // Packs a game whose one instance runs draw in its first draw event, with see(label, value)
  // writing "label=value" lines to seen.txt, then ends; the lines read back.
  std::map<std::string, std::string> Play(const std::string& resources, const std::string& draw,
                                          const std::string& create = "") {
    // resources is spliced in between two commas, so it must be a list of JSON members without
    // outer braces or a comma at its end. The errors go to a log and not to a box, which lets a
    // test make failing calls on purpose and count their messages. image_speed = 0 comes before
    // create, so an image_index set there still holds in the draw event. The room is black, so a
    // pixel nobody painted reads as kBlack.
    std::string json =
        R"js({"settings": {"showerrors": false, "logerrors": true},)js" + resources +
        R"js(, "scripts": [{"name": "see", "code": "file_text_write_string(global.f, argument0 + '=' + string(argument1)) file_text_writeln(global.f)"}],
        "objects": [{"name": "obj_test", "sprite": "spr_img", "events": [
          {"type": "create", "actions": [{"code": )js" +
        Pack_Quoted("image_speed = 0\n" + create) + R"js(}]},
          {"type": "draw", "actions": [{"code": )js" +
        Pack_Quoted("global.f = file_text_open_write('seen.txt')\n" + draw +
                    "\nfile_text_close(global.f)\ngame_end()") +
        R"js(}]}]}],
        "rooms": [{"name": "rm", "width": 200, "height": 160, "color": 0,
                   "instances": [{"object": "obj_test", "x": 0, "y": 0}]}]})js";
    PackResult pack = Pack(json);
    // EXPECT and not ASSERT, here and below, because ASSERT needs a function that returns void.
    // After a failed pack or run the code carries on to whatever seen.txt holds.
    EXPECT_EQ(pack.exit_code, 0) << pack.err;
    PackResult run = Run();
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::map<std::string, std::string> seen;
    std::istringstream in(Read(dir / "seen.txt"));
    for (std::string line; std::getline(in, line);) {
      // getline cuts at the line feed only; a carriage return left before it would become part of
      // the value and spoil the comparison.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The first '=' splits the line, so a value may hold more of them but a label may not. A
      // line without one is dropped, and a label seen twice keeps its last value.
      size_t eq = line.find('=');
      if (eq != std::string::npos) seen[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return seen;
  }

  // Four 8 x 8 images: red, green, blue, yellow; a 16 x 16 background of quadrants red, green
  // (top), blue, white (bottom).
  std::string Resources() {
    // Each image has a single colour, so one pixel read from the screen tells which of the four
    // was drawn. These are 0xAARRGGBB, with red in the high colour byte, the reverse of the values
    // the game reads back.
    const uint32_t image[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int i = 0; i < 4; i++)
      Image("img" + std::to_string(i) + ".png", 8, 8, [&](int, int) { return image[i]; });
    // Four different quadrants let one pixel show which part of the background landed there, and
    // so reveal a wrong offset, scale or source region.
    Image("back.png", 16, 16, [](int x, int y) {
      return y < 8 ? (x < 8 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 8 ? 0xFF0000FFu : 0xFFFFFFFFu);
    });
    // bk is the only background and gets id 0, which the tile test relies on when it expects "0"
    // from tile_get_background.
    return R"("sprites": [{"name": "spr_img", "images": ["img0.png", "img1.png", "img2.png", "img3.png"]}],
        "backgrounds": [{"name": "bk", "image": "back.png"}],
        "paths": [{"name": "pth"}])";
  }
};

// Colour values 0x00BBGGRR as the game reads them.
constexpr const char* kRed = "255";
constexpr const char* kGreen = "65280";
// Blue is the high byte here: 255 * 65536. In the PNG pixels above it is the low one.
constexpr const char* kBlue = "16711680";
// Red plus green: 255 + 65280.
constexpr const char* kYellow = "65535";
constexpr const char* kWhite = "16777215";
constexpr const char* kBlack = "0";

}  // namespace

TEST_F(DrawingGame, ShapesAndPrimitivesDrawInTheDrawColourAndAlpha) {
  // Rectangles include their second corner, so (19, 19) is painted. (80, 23) lies 8 below the
  // centre of a circle of radius 6. A point is in the triangle while (x - 100) + (y - 10) stays
  // under 20: (103, 13) gives 6, (118, 28) gives 36. The alpha goes back to 1 after the
  // half-transparent rectangle, since it would carry over to the shapes after it and to the last
  // check.
  auto seen = Play(Resources(), R"(
draw_set_color(c_red) draw_rectangle(10, 10, 19, 19, false)
see('rect_in', draw_getpixel(15, 15)) see('rect_edge', draw_getpixel(19, 19)) see('rect_out', draw_getpixel(21, 15))
draw_set_color(c_lime) draw_rectangle(30, 10, 39, 19, true)
see('outline_edge', draw_getpixel(30, 15)) see('outline_in', draw_getpixel(35, 15))
draw_set_color(c_white) draw_set_alpha(0.5) draw_rectangle(50, 10, 59, 19, false) draw_set_alpha(1)
see('half', color_get_red(draw_getpixel(55, 15)))
draw_set_color(c_blue) draw_circle(80, 15, 6, false)
see('circle_in', draw_getpixel(80, 15)) see('circle_out', draw_getpixel(80, 23))
draw_set_color(c_yellow) draw_triangle(100, 10, 120, 10, 100, 30, false)
see('tri_in', draw_getpixel(103, 13)) see('tri_out', draw_getpixel(118, 28))
draw_line_color(10, 40, 60, 40, c_red, c_red) see('line', draw_getpixel(30, 40))
draw_point_color(70, 40, c_lime) see('point', draw_getpixel(70, 40))
draw_rectangle_color(10, 50, 19, 59, c_red, c_red, c_red, c_red, false) see('rect_color', draw_getpixel(15, 55))
draw_set_color(c_white)
draw_primitive_begin(pr_trianglelist)
draw_vertex_color(30, 50, c_lime, 1) draw_vertex_color(50, 50, c_lime, 1) draw_vertex_color(30, 70, c_lime, 1)
draw_primitive_end()
see('prim', draw_getpixel(33, 53))
see('color', draw_get_color()) see('alpha', draw_get_alpha())
)");
  const std::map<std::string, std::string> want = {
      {"rect_in", kRed},        {"rect_edge", kRed},    {"rect_out", kBlack},
      {"outline_edge", kGreen}, {"outline_in", kBlack}, {"circle_in", kBlue},
      {"circle_out", kBlack},   {"tri_in", kYellow},    {"tri_out", kBlack},
      {"line", kRed},           {"point", kGreen},      {"rect_color", kRed},
      {"prim", kGreen},         {"color", kWhite},      {"alpha", "1"}};
  // A label the game never wrote reads as an empty string from the map, so it fails under its own
  // name.
  for (const auto& [label, value] : want) EXPECT_EQ(seen[label], value) << label;
  // White at alpha 0.5 over black is 127.5; the range leaves room for rounding in the blend.
  int half = std::stoi(seen["half"]);
  EXPECT_GE(half, 126);
  EXPECT_LE(half, 129);
}

TEST_F(DrawingGame, SpriteFormsDrawTheImageTheyNameWhereTheyShould) {
  // image_index is 2.7 here. Image -1 stands for the instance's own, cut to 2, which is blue; -0.4
  // is cut to 0, red, and does not count as negative; 5 wraps round four images to 1, green.
  // Turned by 90 degrees about (70, 20), the sprite lies above that point, in rows 12 to 19, so
  // (74, 16) is red and (74, 24) stays black.
  auto seen = Play(Resources(), R"(
draw_sprite(spr_img, -1, 10, 10) see('neg', draw_getpixel(14, 14))
draw_sprite(spr_img, -0.4, 20, 10) see('negzero', draw_getpixel(24, 14))
draw_sprite(spr_img, 5, 30, 10) see('wrap', draw_getpixel(34, 14))
draw_sprite_ext(spr_img, 3, 40, 10, 2, 2, 0, c_white, 1) see('ext', draw_getpixel(54, 24)) see('ext_out', draw_getpixel(57, 27))
draw_sprite_ext(spr_img, 0, 70, 20, 1, 1, 90, c_white, 1) see('turned', draw_getpixel(74, 16)) see('turned_out', draw_getpixel(74, 24))
draw_sprite_ext(spr_img, 0, 80, 10, 1, 1, 0, c_lime, 1) see('blend', draw_getpixel(84, 14))
draw_sprite_stretched(spr_img, 1, 90, 10, 20, 4) see('stretched', draw_getpixel(108, 12)) see('stretched_out', draw_getpixel(108, 15))
draw_sprite_part(spr_img, 2, 0, 0, 4, 4, 120, 10) see('part', draw_getpixel(123, 13)) see('part_out', draw_getpixel(125, 13))
draw_sprite_part_ext(spr_img, 2, 0, 0, 4, 4, 130, 10, 2, 2, c_white, 1) see('part_ext', draw_getpixel(137, 17))
draw_sprite_general(spr_img, 1, 0, 0, 8, 8, 150, 10, 1, 1, 0, c_white, c_white, c_white, c_white, 1) see('general', draw_getpixel(154, 14))
draw_sprite_pos(spr_img, 3, 160, 10, 180, 10, 180, 20, 160, 20, 1) see('pos', draw_getpixel(178, 18))
draw_self() see('self', draw_getpixel(4, 4))
draw_background(bk, 10, 40) see('bk_tl', draw_getpixel(12, 42)) see('bk_br', draw_getpixel(24, 54))
draw_background_ext(bk, 40, 40, 2, 2, 0, c_white, 1) see('bk_ext', draw_getpixel(70, 42))
draw_background_stretched(bk, 80, 40, 8, 8) see('bk_stretched', draw_getpixel(86, 46))
draw_background_part(bk, 8, 8, 8, 8, 100, 40) see('bk_part', draw_getpixel(104, 44))
draw_background_general(bk, 8, 0, 8, 8, 120, 40, 1, 1, 0, c_white, c_white, c_white, c_white, 1) see('bk_general', draw_getpixel(124, 44))
)",
                   "image_index = 2.7");
  // Blending multiplies the channels, so red with lime gives black. The part scaled by 2 spans 130
  // to 137, and the pixel read is its last column. In the background doubled at (40, 40), (70, 42)
  // comes from source pixel (15, 1), green; in the one squeezed to 8 x 8, (86, 46) comes from
  // about (12, 12), white.
  const std::map<std::string, std::string> want = {
      {"neg", kBlue},         {"negzero", kRed},
      {"wrap", kGreen},       {"ext", kYellow},
      {"ext_out", kBlack},    {"turned", kRed},
      {"turned_out", kBlack}, {"blend", kBlack},
      {"stretched", kGreen},  {"stretched_out", kBlack},
      {"part", kBlue},        {"part_out", kBlack},
      {"part_ext", kBlue},    {"general", kGreen},
      {"pos", kYellow},       {"self", kBlue},
      {"bk_tl", kRed},        {"bk_br", kWhite},
      {"bk_ext", kGreen},     {"bk_stretched", kWhite},
      {"bk_part", kWhite},    {"bk_general", kGreen}};
  for (const auto& [label, value] : want) EXPECT_EQ(seen[label], value) << label;
}

TEST_F(DrawingGame, TiledFormsCoverTheRoomAlignedOnTheirPosition) {
  // (2, 4) is one pixel up and left of the position, hence the last pixel of the neighbouring
  // copy, white. The screen is cleared before the sprite is tiled, so that the green at (199,
  // 159), the room's last pixel, can only come from the sprite and not from a green quadrant left
  // there.
  auto seen = Play(Resources(), R"(
draw_background_tiled(bk, 3, 5)
see('at', draw_getpixel(3, 5)) see('right', draw_getpixel(11, 5)) see('before', draw_getpixel(2, 4))
see('far', draw_getpixel(195, 149)) see('corner', draw_getpixel(0, 0))
draw_clear(c_black)
draw_sprite_tiled_ext(spr_img, 1, 0, 0, 2, 2, c_white, 1)
see('sprite_far', draw_getpixel(199, 159))
)");
  // Copies every 16 pixels from (3, 5): (195, 149) is (3, 5) + (12, 9) * 16, red; (0, 0) is 13, 11
  // into a copy: white.
  const std::map<std::string, std::string> want = {{"at", kRed},       {"right", kGreen},
                                                   {"before", kWhite}, {"far", kRed},
                                                   {"corner", kWhite}, {"sprite_far", kGreen}};
  for (const auto& [label, value] : want) EXPECT_EQ(seen[label], value) << label;
}

TEST_F(DrawingGame, SurfacesAreDrawnIntoReadAndSavedWithTheirAlpha) {
  // The second reset returns 0 because the first already gave the target back. surface_getpixel
  // reports colour without alpha, so the transparent area reads as black; drawn at (100, 100) that
  // area lets the black room show. The copy goes from a 32 x 16 surface into an 8 x 8 one, and its
  // corner is still red. s must stay alive until both saves are done.
  auto seen = Play(Resources(), R"(
s = surface_create(32, 16) t = surface_create(8, 8)
see('w', surface_get_width(s)) see('h', surface_get_height(s))
see('set', surface_set_target(s))
draw_clear_alpha(c_black, 0)
draw_set_color(c_red) draw_rectangle(0, 0, 7, 7, false)
draw_set_color(c_white) draw_set_alpha(0.5) draw_rectangle(16, 0, 31, 15, false) draw_set_alpha(1)
see('reset', surface_reset_target()) see('reset_again', surface_reset_target())
see('top_left', surface_getpixel(s, 2, 2)) see('bottom_left', surface_getpixel(s, 2, 12))
draw_surface(s, 100, 100)
see('screen_top', draw_getpixel(102, 102)) see('screen_bottom', draw_getpixel(102, 112))
surface_copy(t, 0, 0, s) see('copied', surface_getpixel(t, 1, 1))
surface_save(s, 'surface.png') surface_save_part(s, 'part.bmp', 0, 0, 8, 8)
surface_free(t)
see('freed_w', surface_get_width(t)) see('freed_exists', surface_exists(t))
)");
  const std::map<std::string, std::string> want = {{"w", "32"},
                                                   {"h", "16"},
                                                   {"set", "1"},
                                                   {"reset", "1"},
                                                   {"reset_again", "0"},
                                                   {"top_left", kRed},
                                                   {"bottom_left", kBlack},
                                                   {"screen_top", kRed},
                                                   {"screen_bottom", kBlack},
                                                   {"copied", kRed},
                                                   {"freed_w", "-1"},
                                                   {"freed_exists", "0"}};
  for (const auto& [label, value] : want) EXPECT_EQ(seen[label], value) << label;

  std::vector<TPicture> png, bmp;
  // ASSERT, because the lines below index into png and would read an empty vector if the file
  // failed to load.
  ASSERT_TRUE(Picture_LoadFile((dir / "surface.png").string(), png));
  ASSERT_EQ(png[0].width, 32);
  ASSERT_EQ(png[0].height, 16);
  EXPECT_EQ(png[0].pixels[0], 0xFFFF0000u);          // red, opaque
  // Pixels are stored row by row, so this is (2, 12), the spot read as bottom_left above; only the
  // file shows that its alpha is 0.
  EXPECT_EQ(png[0].pixels[12 * 32 + 2] >> 24, 0u);   // cleared to transparent
  // (20, 4), inside the white rectangle. The bounds only demand partial transparency, since the
  // exact alpha depends on how the alpha channel itself is blended.
  uint32_t half = png[0].pixels[4 * 32 + 20] >> 24;  // drawn at alpha 0.5
  EXPECT_GT(half, 0u);
  EXPECT_LT(half, 255u);
  ASSERT_TRUE(Picture_LoadFile((dir / "part.bmp").string(), bmp));
  EXPECT_EQ(bmp[0].width, 8);
  // The mask drops the top byte, so only the colour of the BMP is checked and not its alpha.
  EXPECT_EQ(bmp[0].pixels[0] & 0xFFFFFF, 0xFF0000u);
}

TEST_F(DrawingGame, BlendModesAddAndSubtract) {
  // The lime strip reaches under the first and last rectangles. Red added to it gives yellow; red
  // drawn there in normal mode replaces it, so a blend mode still left at adding would show as
  // yellow in the last check. That rectangle sets no colour and uses the red from the subtraction.
  auto seen = Play(Resources(), R"(
draw_set_color(c_lime) draw_rectangle(0, 0, 39, 9, false)
draw_set_blend_mode(bm_add) draw_set_color(c_red) draw_rectangle(0, 0, 9, 9, false)
see('add', draw_getpixel(5, 5))
draw_set_blend_mode(bm_normal) draw_set_color(c_white) draw_rectangle(20, 0, 29, 9, false)
draw_set_blend_mode(bm_subtract) draw_set_color(c_red) draw_rectangle(20, 0, 29, 9, false)
see('subtract', draw_getpixel(25, 5))
draw_set_blend_mode(bm_normal) draw_rectangle(30, 0, 39, 9, false)
see('normal', draw_getpixel(35, 5))
)");
  EXPECT_EQ(seen["add"], kYellow);
  EXPECT_EQ(seen["subtract"], "16776960");  // white less red: cyan
  EXPECT_EQ(seen["normal"], kRed);
}

TEST_F(DrawingGame, TileBuiltInsKeepTheirDefaultsAndEdgeRules) {
  // The tile covers x from 10 up to but not including 18, so 10.5 finds it and 18 does not. At
  // depth 5 it is no foreground tile. An unknown background leaves the old one in place. Region
  // values round half to even: 0.5 becomes 0 and 1.5 becomes 2. After the shift by 100 the tile
  // starts at 110, so (112, 22) hits it.
  auto seen = Play(Resources(), R"(
t = tile_add(bk, 8, 0, 8, 8, 10, 20, 5)
see('alpha', tile_get_alpha(t)) see('visible', tile_get_visible(t)) see('xscale', tile_get_xscale(t))
see('blend', tile_get_blend(t)) see('back', tile_get_background(t)) see('left', tile_get_left(t))
see('find', tile_find(10.5, 20, false) == t) see('find_edge', tile_find(18, 20, false))
see('find_fg', tile_find(12, 22, true))
tile_set_background(t, 99) see('kept', tile_get_background(t))
tile_set_region(t, 0.5, 1.5, 8, 8) see('region', string(tile_get_left(t)) + ',' + string(tile_get_top(t)))
tile_layer_shift(5, 100, 0) see('shifted', tile_get_x(t))
see('layer_find', tile_layer_find(5, 112, 22) == t)
see('missing_back', tile_get_background(-7)) see('missing_x', tile_get_x(-7))
see('bad_add', tile_add(99, 0, 0, 8, 8, 0, 0, 0))
tile_delete(t) see('exists', tile_exists(t))
)");
  const std::map<std::string, std::string> want = {
      {"alpha", "1"},      {"visible", "1"},       {"xscale", "1"},    {"blend", kWhite},
      {"back", "0"},       {"left", "8"},          {"find", "1"},      {"find_edge", "-1"},
      {"find_fg", "-1"},   {"kept", "0"},          {"region", "0,2"},  {"shifted", "110"},
      {"layer_find", "1"}, {"missing_back", "-1"}, {"missing_x", "0"}, {"bad_add", "-1"},
      {"exists", "0"}};
  for (const auto& [label, value] : want) EXPECT_EQ(seen[label], value) << label;
  std::string log = Read(dir / "game_errors.log");
  auto count = [&](const std::string& m) {
    size_t n = 0;
    for (size_t at = log.find(m); at != std::string::npos; at = log.find(m, at + 1)) n++;
    return n;
  };
  // One from tile_set_background and one from tile_add, both given 99. The two reads of tile -7
  // make the count below; tile_find without a hit and tile_exists on the deleted tile log nothing.
  EXPECT_EQ(count("Background does not exist."), 2u);
  EXPECT_EQ(count("Tile does not exist."), 2u);
}

TEST_F(DrawingGame, MissingResourcesAreReportedOncePerCallAndDrawNothing) {
  // Every drawing call aims at (0, 0), so the one pixel read there would show it if something had
  // been drawn. s is a real surface, so that saving it under an empty name reaches the file name
  // check and not the missing surface message.
  auto seen = Play(Resources(), R"(
draw_sprite(99, 0, 0, 0) draw_sprite_ext(-1, 0, 0, 0, 1, 1, 0, c_white, 1)
draw_background(99, 0, 0) draw_background_tiled(99, 0, 0)
draw_surface(99, 0, 0) draw_surface_tiled(99, 0, 0)
s = surface_create(8, 8) surface_copy(s, 0, 0, 99) surface_getpixel(99, 0, 0) surface_save(99, 'x.png')
surface_save(s, '')
draw_path(99, 0, 0, true)
sprite_get_texture(99, 0) background_get_texture(99)
see('screen', draw_getpixel(0, 0)) see('exists', file_exists('x.png'))
)");
  EXPECT_EQ(seen["screen"], kBlack);
  EXPECT_EQ(seen["exists"], "0");
  std::string log = Read(dir / "game_errors.log");
  // The five surface messages come from draw_surface, draw_surface_tiled, surface_copy with a
  // missing source, surface_getpixel and surface_save. The texts are matched letter for letter
  // against the log.
  const std::pair<const char*, size_t> messages[] = {
      {"Trying to draw non-existing sprite.", 2},
      {"Trying to draw non-existing background.", 2},
      {"Trying to use non-existing surface.", 5},
      {"Trying to save surface to empty image file name.", 1},
      {"Trying to drawn non-existing path.", 1},
      {"Trying to get texture from non-existing sprite.", 1},
      {"Trying to get texture from non-existing background.", 1}};
  for (const auto& [message, times] : messages) {
    size_t n = 0;
    for (size_t at = log.find(message); at != std::string::npos; at = log.find(message, at + 1))
      n++;
    // The exact count catches a call that stays silent as well as one that reports twice.
    EXPECT_EQ(n, times) << message;
  }
}
