// A packed game draws text with a system font, a sprite font and the default font in its draw
// event and saves its screen: glyph pixels lie where the text is measured to be, and only there.
#include <sstream>
#include <vector>

#include "platform/picture/Picture.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "tests/e2e/Pack_Fixture.h"

using TextGame = PackFixture;

TEST_F(TextGame, GlyphPixelsFallInsideTheMeasuredBoxesOfTheirAlignment) {
  // Digit images 6 x 8: image i opaque in columns i % 3 to 4, rows 1 to 7.
  for (int i = 0; i < 3; i++) {
    TBitmap32 bm(6, 8);
    bm.FillRect(i % 3, 1, 5 - i % 3, 7, 0xFFFFFFFF, BM32_BLEND_COPY);  // x, y, w, h
    ASSERT_TRUE(bm.SaveToImageFile((dir / "game" / (std::to_string(i) + ".png")).string()));
  }
  PackResult pack =
      Pack(R"js({"sprites": [{"name": "spr_digits", "images": ["0.png", "1.png", "2.png"]}],
      "fonts": [{"name": "fnt_main", "family": "Arial", "size": 14},
                {"name": "fnt_digits", "sprite": "spr_digits", "first": 48, "prop": true, "sep": 1}],
      "objects": [{"name": "obj_text", "events": [{"type": "draw", "actions": [{"code":
        "f = file_text_open_write('boxes.txt') draw_set_color(c_white) draw_set_font(fnt_main) draw_text(10, 10, 'Hello') file_text_write_string(f, string(string_width('Hello')) + ' ' + string(string_height('Hello')) + ' ') draw_set_font(fnt_digits) draw_set_halign(fa_right) draw_text(190, 60, '012') file_text_write_string(f, string(string_width('012')) + ' ' + string(string_height('012')) + ' ') draw_set_font(-1) draw_set_halign(fa_center) draw_set_valign(fa_bottom) draw_text(100, 90, 'Hi') file_text_write_string(f, string(string_width('Hi')) + ' ' + string(string_height('Hi'))) file_text_close(f) screen_save('text.png') game_end()"}]}]}],
      "rooms": [{"name": "rm", "width": 200, "height": 100, "color": 0,
                 "instances": [{"object": "obj_text", "x": 0, "y": 0}]}]})js");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;

  std::istringstream sizes(Read(dir / "boxes.txt"));
  int w[3], h[3];
  for (int i = 0; i < 3; i++) ASSERT_TRUE(sizes >> w[i] >> h[i]);
  struct Box {
    int x1, y1, x2, y2;  // right and bottom excluded
  };
  const Box boxes[3] = {{10, 10, 10 + w[0], 10 + h[0]},
                        {190 - w[1], 60, 190, 60 + h[1]},
                        {100 - w[2] / 2, 90 - h[2], 100 - w[2] / 2 + w[2], 90}};

  std::vector<TPicture> frames;
  ASSERT_TRUE(Picture_LoadFile((dir / "text.png").string(), frames));
  const TPicture& p = frames[0];
  ASSERT_EQ(p.width, 200);
  int lit[3] = {0, 0, 0};
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++) {
      if ((p.pixels[size_t(y) * p.width + x] & 0xFFFFFF) == 0) continue;
      int in = -1;
      for (int b = 0; b < 3; b++)
        if (x >= boxes[b].x1 && x < boxes[b].x2 && y >= boxes[b].y1 && y < boxes[b].y2) in = b;
      ASSERT_GE(in, 0) << "a lit pixel outside the text at " << x << "," << y;
      lit[in]++;
    }
  EXPECT_GT(lit[0], 30);
  EXPECT_EQ(lit[1], 35 + 28 + 21);  // every opaque pixel of the three digits
  EXPECT_GT(lit[2], 10);
}

// draw_highscore: ten lines spread over y1 to y2, names from x1 and the scores' digits ending at
// x2, in the current font (here the digit font, so that "<nobody>" draws nothing).
TEST_F(TextGame, TheHighScoreTableDrawsTenLinesBetweenItsEdges) {
  for (int i = 0; i < 3; i++) {
    TBitmap32 bm(6, 8);
    bm.FillRect(i % 3, 1, 5 - i % 3, 7, 0xFFFFFFFF, BM32_BLEND_COPY);
    ASSERT_TRUE(bm.SaveToImageFile((dir / "game" / (std::to_string(i) + ".png")).string()));
  }
  fs::create_directories(dir / "config");
  PackResult pack = Pack(
      R"js({"game_id": 92, "sprites": [{"name": "spr_digits", "images": ["0.png", "1.png", "2.png"]}],
      "fonts": [{"name": "fnt_digits", "sprite": "spr_digits", "first": 48, "prop": true, "sep": 1}],
      "objects": [{"name": "obj_table", "events": [
        {"type": "create", "actions": [{"code": "highscore_clear() highscore_add('10', 12)"}]},
        {"type": "draw", "actions": [{"code": "draw_set_color(c_white) draw_set_font(fnt_digits) draw_highscore(20, 10, 150, 90) screen_save('table.png') game_end()"}]}]}],
      "rooms": [{"name": "rm", "width": 200, "height": 100, "color": 0,
                 "instances": [{"object": "obj_table", "x": 0, "y": 0}]}]})js");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run =
      Shell("cd '" + dir.string() + "' && env XDG_CONFIG_HOME='" + (dir / "config").string() +
            "' SDL_VIDEODRIVER=offscreen TMPDIR='" + (dir / "tmp").string() + "' ./game.exe");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<TPicture> frames;
  ASSERT_TRUE(Picture_LoadFile((dir / "table.png").string(), frames));
  const TPicture& p = frames[0];
  int names = 0, scores = 0;
  std::vector<int> lines(10, 0);
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++) {
      if ((p.pixels[size_t(y) * p.width + x] & 0xFFFFFF) == 0) continue;
      ASSERT_TRUE(y >= 10 && y < 90 && x < 150)
          << "a lit pixel outside the table at " << x << "," << y;
      lines[(y - 10) / 8]++;
      (x < 40 ? names : scores)++;
    }
  EXPECT_EQ(names, 28 + 35);            // "10" from x 20
  EXPECT_EQ(scores, 28 + 21 + 9 * 35);  // "12", then nine "0"
  EXPECT_EQ(lines[0], 28 + 35 + 28 + 21);
  for (int i = 1; i < 10; i++) EXPECT_EQ(lines[i], 35) << "rank " << i + 1;
}
