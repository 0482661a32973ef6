// Fonts written by gamepack: a system font whose atlas is built when packing, and a sprite font
// baked from a sprite; read back by the loader, and a packed game holding both runs.
#include "run/World_Context.h"
#include "runner/resources/Font_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "tests/e2e/Pack_Fixture.h"

namespace {

class FontPack : public PackFixture {
 protected:
  // Load fills the lists of the World, which outlives the fixture, so they are emptied here to
  // keep one test's fonts and sprites out of the next.
  void TearDown() override {
    World().Font_List.Clear();
    World().Sprite_List.Clear();
    PackFixture::TearDown();
  }

  // Digit images 6 x 8: image i opaque (alpha 200) in columns i % 3 to 4, rows 1 to 7.
  void Digits(int count) {
    // The third and fourth arguments are width and height: image 5 starts at column 5 % 3 = 2 and
    // is 5 - 2 = 3 wide, which covers columns 2 to 4. Row 0 stays empty, so that cropping can be
    // seen.
    for (int i = 0; i < count; i++) {
      TBitmap32 bm(6, 8);
      bm.FillRect(i % 3, 1, 5 - i % 3, 7, 0xC8FFFFFF, BM32_BLEND_COPY);
      // A failed ASSERT leaves this helper but not the test that called it, and it needs a
      // function returning void.
      ASSERT_TRUE(bm.SaveToImageFile((dir / "game" / (std::to_string(i) + ".png")).string()));
    }
  }

  // The file names as a JSON list: Images(2) gives ["0.png", "1.png"].
  static std::string Images(int count) {
    std::string list;
    for (int i = 0; i < count; i++) list += (i ? ", \"" : "\"") + std::to_string(i) + ".png\"";
    return "[" + list + "]";
  }
};

}  // namespace

TEST_F(FontPack, SystemAndSpriteFontsReadBackAsDescribed) {
  RWorld& w = World();
  Digits(10);
  // The null entry takes up index 1, which puts the sprite font at 2 and the entry without fields
  // at 3. The sprite font gives no last character, and its origin of 1, 1 has to show up in the
  // glyph offsets.
  PackResult pack = Pack(R"({"sprites": [{"name": "spr_digits", "xorig": 1, "yorig": 1,
                                          "images": )" +
                         Images(10) + R"(}],
      "fonts": [
        {"name": "fnt_main", "family": "Arial", "size": 14, "bold": true, "first": 32, "last": 127},
        null,
        {"name": "fnt_digits", "sprite": "spr_digits", "first": 48, "prop": true, "sep": 1},
        {}],
      "room_order": []})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  Load();  // stops at the empty room order

  // The null entry counts although no font exists at its index.
  ASSERT_EQ(w.Font_List.Count(), 4);
  EXPECT_FALSE(w.Font_List.Exists(1));
  const CFont* main = w.Font_List.Get(w.Font_List.FindByName("fnt_main"));
  ASSERT_TRUE(main);
  // The atlas is the one the engine builds for the same font.
  CFont same;
  // Building the font here, rather than comparing with stored pixels, keeps the test independent
  // of the fonts installed on the machine.
  same.CreateFont("Arial", 14, true, false, 32, 127);
  EXPECT_EQ(main->s_name, "Arial");
  EXPECT_EQ(main->s_size, 14);
  EXPECT_TRUE(main->s_bold);
  EXPECT_FALSE(main->s_italic);
  EXPECT_EQ(main->s_first, 32);
  EXPECT_EQ(main->s_last, 127);
  EXPECT_EQ(main->s_AntiAlias, 3);
  EXPECT_EQ(main->s_bytes, same.s_bytes);
  EXPECT_EQ(main->s_shift, same.s_shift);
  EXPECT_EQ(main->TextWidth("Hello"), same.TextWidth("Hello"));
  EXPECT_EQ(main->s_tex, -1);  // the loader makes no textures

  // The sprite font: each digit's alpha in its cell, the origin on the pen.
  const CFont* digits = w.Font_List.Get(2);
  ASSERT_TRUE(digits);
  EXPECT_EQ(w.Font_List.GetName(2), "fnt_digits");
  EXPECT_EQ(digits->s_name, "spr_digits");
  EXPECT_EQ(digits->s_first, '0');
  // The last character follows from the number of images: 48 + 10 - 1 = 57, the digit 9.
  EXPECT_EQ(digits->s_last, '9');
  EXPECT_EQ(digits->s_AntiAlias, 0);
  // The images are 8 rows high, but the height is that of the opaque rows 1 to 7.
  EXPECT_EQ(digits->s_FontHeight, 7);
  for (int i = 0; i < 10; i++) {
    const int c = '0' + i;
    // With prop the advance follows the image's own box: 4 - 0 + 1 = 5 for image 0, but 4 - 2 + 1
    // = 3 for image 2.
    EXPECT_EQ(digits->s_shift[c], 4 - i % 3 + 1) << i;  // box i % 3 .. 4, plus 1
    // The left edge of the box and the sprite's xorig are both taken off: image 2 gives -2 - 1 =
    // -3.
    EXPECT_EQ(digits->s_offset[c], -(i % 3) - 1) << i;
    // The cell keeps the full image width of 6 and is cropped in height alone. The pixel loops
    // below rely on both sizes, hence ASSERT.
    ASSERT_EQ(digits->s_w[c], 6);
    ASSERT_EQ(digits->s_h[c], 7);
    for (int y = 0; y < 7; y++)
      for (int x = 0; x < 6; x++) {
        const bool opaque = x >= i % 3 && x <= 4;  // image row y + 1, all rows 1..7 opaque
        // The atlas is one row after another, s_bw bytes each, and the cell starts at s_x, s_y.
        // Cell row 0 is image row 1.
        ASSERT_EQ(digits->s_bytes[size_t(digits->s_y[c] + y) * digits->s_bw + digits->s_x[c] + x],
                  opaque ? 200 : 0)
            << i << " " << x << "," << y;
      }
  }

  // Every field left out: Arial 12, 32 to 127.
  const CFont* plain = w.Font_List.Get(3);
  ASSERT_TRUE(plain);
  // An entry without a name is named after its index.
  EXPECT_EQ(w.Font_List.GetName(3), "font3");
  EXPECT_EQ(plain->s_name, "Arial");
  EXPECT_EQ(plain->s_size, 12);
  EXPECT_EQ(plain->s_last, 127);
}

TEST_F(FontPack, AGameHoldingBothKindsRuns) {
  Digits(3);
  PackResult pack =
      Pack(R"({"sprites": [{"name": "spr_digits", "images": )" + Images(3) + R"json(}],
      "fonts": [{"name": "fnt_main", "family": "Times New Roman", "size": 10},
                {"name": "fnt_digits", "sprite": "spr_digits", "first": 48}],
      "objects": [{"name": "obj_report", "events": [{"type": "create", "actions": [{"code":
        "f = file_text_open_write('fonts.txt') file_text_write_string(f, string(fnt_main) + ' ' + string(fnt_digits)) file_text_close(f) game_end()"}]}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj_report", "x": 0, "y": 0}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // A font's name in the game's code stands for its index in the list.
  EXPECT_EQ(Read(dir / "fonts.txt"), "0 1");
  // The fonts' textures are made when the graphics start.
  const std::string trace = Read(dir / "Trace.log");
  const size_t fonts = trace.find("Init_Graphics :: Background_FontTextures");
  ASSERT_NE(fonts, std::string::npos) << trace;
  // A line that is not found gives npos, the largest position, so this also fails when the sprite
  // line is absent.
  EXPECT_LT(trace.find("Init_Graphics :: Sprite_InitTextures"), fonts);
  // The search starts at the fonts' line, so textures made earlier for the sprites do not count.
  EXPECT_NE(trace.find("GR_Texture_Create_And_Fill", fonts), std::string::npos);
  EXPECT_LT(fonts, trace.find("Init_Graphics :: GR_D3D_Start_Frame"));
}

TEST_F(FontPack, RefusesFontsItCannotWrite) {
  Digits(1);
  // The start of a description, without its opening brace and ending in a comma, for the cases to
  // complete. Its first sprite is valid, which leaves the font entry as the one thing to refuse.
  const std::string sprite =
      R"("sprites": [{"name": "spr", "images": ["0.png"]}, {"name": "empty"}], )";
  struct Case {
    // A std::string, because some cases are joined from pieces and a pointer into such a temporary
    // would dangle.
    std::string json;
    const char* message;
  };
  // Size 400 passes the range check of 1 to 1536 and fails later, when the atlas is laid out: 256
  // characters in 2048 x 2048 pixels leave about 128 x 128 for each.
  const Case cases[] = {
      {R"({"fonts": {}})", "/fonts: expected a list"},
      {R"({"fonts": [3]})", "/fonts/0: expected an object"},
      {R"({"fonts": [{"family": ""}]})", "/fonts/0/family: a font needs a family"},
      {R"({"fonts": [{"family": 12}]})", "/fonts/0/family: expected a string"},
      {R"({"fonts": [{"size": 0}]})", "/fonts/0/size: expected an integer from 1 to 1536"},
      {R"({"fonts": [{"size": 12.5}]})", "/fonts/0/size: expected an integer"},
      {R"({"fonts": [{"bold": 1}]})", "/fonts/0/bold: expected true or false"},
      {R"({"fonts": [{"first": 256}]})", "/fonts/0/first: expected an integer from 0 to 255"},
      {R"({"fonts": [{"first": 100, "last": 99}]})", "/fonts/0/last: the range ends before"},
      {R"({"fonts": [{"size": 400, "first": 0, "last": 255}]})",
       "/fonts/0/size: the characters do not fit in a 2048 x 2048 atlas"},
      {R"({"fonts": [{"colour": 1}]})", "/fonts/0/colour: not a field of this entry"},
      {"{" + sprite + R"("fonts": [{"sprite": "spr", "size": 12}]})",
       "/fonts/0/size: a sprite font takes its glyphs from the sprite"},
      {"{" + sprite + R"("fonts": [{"sprite": "nothing"}]})",
       "/fonts/0/sprite: not a sprite of the game"},
      {"{" + sprite + R"("fonts": [{"sprite": null}]})",
       "/fonts/0/sprite: expected the name or index of a sprite"},
      {"{" + sprite + R"("fonts": [{"sprite": "empty"}]})",
       "/fonts/0/sprite: the sprite has no images"},
      {"{" + sprite + R"("fonts": [{"sprite": "spr", "prop": "yes"}]})",
       "/fonts/0/prop: expected true or false"},
      {"{" + sprite + R"("fonts": [{"sprite": 0, "first": -1}]})",
       "/fonts/0/first: expected an integer from 0 to 255"},
  };
  for (const Case& c : cases) {
    PackResult r = Pack(c.json);
    EXPECT_EQ(r.exit_code, 2) << c.json;
    // The prefix ties the path to the start of the message, so a longer path that merely ends the
    // same way does not match.
    EXPECT_NE(r.err.find("game.json: " + std::string(c.message)), std::string::npos) << r.err;
  }
}
