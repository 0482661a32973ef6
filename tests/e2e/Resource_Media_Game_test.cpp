// Packed games add, copy, delete, draw and save sprites, backgrounds, sounds and fonts while they
// run, and report what they saw; the saved pictures are read back here.
#include <gif_lib.h>

#include <map>
#include <sstream>
#include <vector>

#include "platform/picture/Picture.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "tests/e2e/Pack_Fixture.h"
#include "tests/media/Sound_Signal.h"

namespace {

// Alpha is 0xFF throughout because saved pictures are compared as whole 32-bit pixels, alpha
// included; colours read inside the game go through Value, which drops it.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00,
                   kWhite = 0xFFFFFFFF, kMagenta = 0xFFFF00FF;

// A w x h picture, each pixel from colour(x, y) as 0xAARRGGBB.
template <class Colour>
TPicture Picture(int w, int h, Colour colour) {
  // Pixels are appended row by row from the top, so pixel (x, y) lands at index y * w + x, the
  // order in which loaded pictures are compared and indexed below.
  TPicture p{w, h, {}};
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) p.pixels.push_back(colour(x, y));
  return p;
}

// Output callback for giflib: UserData is the vector pointer handed to EGifOpen. It must return
// the full length, since giflib takes a different count as a failed write.
int Gif_Write(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// A GIF of whole frames, each of one palette entry, each replaced by the next (disposal 2).
std::vector<uint8_t> Gif(int w, int h, const std::vector<GifColorType>& palette,
                         const std::vector<int>& frames) {
  // giflib keeps a pointer to this vector from EGifOpen until EGifCloseFile, so it has to outlive
  // the encoder.
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Gif_Write, &error);
  // GifMakeMapObject gives null unless the number of colours is a power of two from 2 to 256, so a
  // palette passed in here must have such a size; the one used below has two entries.
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(palette.size()), palette.data());
  // Graphics control blocks belong to GIF89a, and the version goes out with the screen descriptor,
  // so it must be chosen before the next call.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  for (int index : frames) {
    // The delay is in hundredths of a second, so 10 is 0.1 s per frame. The block describes the
    // image that follows it, hence it is written before the image descriptor.
    GraphicsControlBlock control{DISPOSE_BACKGROUND, false, 10, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
    // One row filled with the palette index serves for all h lines. giflib counts down w * h
    // pixels and closes the image's data at the last one, so exactly h full rows are needed.
    std::vector<GifPixelType> row(static_cast<size_t>(w), static_cast<GifPixelType>(index));
    for (int y = 0; y < h; y++) EGifPutLine(gif, row.data(), w);
  }
  // Closing appends the trailer to the vector, so it must happen before the result is returned.
  // The screen descriptor took its own copy of the colour map, which leaves this one to be freed
  // here.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// Runs game code in a packed game and brings its observations back to the test. Play lays out the
// input files, packs and runs the game, and parses the text file it wrote; Load and Format then
// examine pictures the game saved. They meet in the folder "run", which is the game's working
// directory, so relative names in game code and names passed to these helpers mean the same files.
class ResourceMediaGame : public PackFixture {
 protected:
  // The parent folder is made first, so this works before "run" exists and for names that hold a
  // subfolder.
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories((dir / "run" / name).parent_path());
    std::ofstream(dir / "run" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // The picture files the games load, in the folder they run in: strip.png (red | blue, 8 x 8
  // each), anim.gif (a green frame, then a yellow one), pic.bmp (white above, magenta below).
  void WritePictures() {
    // strip.png is saved before the first call of Write, which would otherwise create the folder.
    // A folder that already exists, with links a test put there, is left as it is.
    fs::create_directories(dir / "run");
    // Red fills all 16 columns, then blue covers columns 8 to 15. Loaded as two images, the strip
    // splits into 16 / 2 = 8 columns each: image 0 red, image 1 blue.
    TBitmap32 strip(16, 8, kRed);
    strip.FillRect(8, 0, 8, 8, kBlue, BM32_BLEND_COPY);
    EXPECT_TRUE(strip.SaveToImageFile((dir / "run" / "strip.png").string()));
    Write("anim.gif", Gif(8, 8, {{0, 255, 0}, {255, 255, 0}}, {0, 1}));
    Write("pic.bmp", Picture_EncodeBMP(Bmp()));
    Write("beep.wav", Sound_Wav({Sound_Sine(440, 0.1)}));
  }
  // Serves both as the source of pic.bmp and as the expected picture after saving. The halves
  // differ because bitmap files commonly store rows bottom up, so a picture turned upside down
  // would not match.
  static TPicture Bmp() {
    return Picture(8, 8, [](int, int y) { return y < 4 ? kWhite : kMagenta; });
  }

  // Packs a game with the sprites spr_a (8 x 8 red) and spr_b (4 x 4 blue) and the background
  // bk_a (8 x 8 green), whose one instance runs code in its first draw event, see(label, value)
  // writing "label=value" lines (line breaks as '|'); runs it in the folder "run" (in secure
  // mode when asked) and returns the lines.
  std::map<std::string, std::string> Play(const std::string& code, bool secure = false) {
    // Input files come first, since the game code may load them in its very first event.
    WritePictures();
    EXPECT_TRUE(TBitmap32(8, 8, kRed).SaveToImageFile((dir / "game" / "a.png").string()));
    EXPECT_TRUE(TBitmap32(4, 4, kBlue).SaveToImageFile((dir / "game" / "b.png").string()));
    EXPECT_TRUE(TBitmap32(8, 8, kGreen).SaveToImageFile((dir / "game" / "g.png").string()));
    // Each value must fit on one line of the report, so carriage returns are dropped and line
    // feeds become '|'. An error text of two lines, "A" and "B", arrives as "A|B", which is why
    // the error checks below look for a '|' before the message.
    const std::string see =
        "v = string(argument1) v = string_replace_all(v, chr(13), '') "
        "v = string_replace_all(v, chr(10), '|') "
        "file_text_write_string(global.f, argument0 + '=' + v) file_text_writeln(global.f)";
    // The code runs in a draw event so that it can draw and read pixels back. The report is closed
    // before game_end, and ending the game there keeps the code to a single run. Pack_Quoted lets
    // the code hold quotes and line breaks inside the JSON.
    PackResult pack = Pack(R"js({"game_id": 41, "settings": {"showerrors": false},
        "sprites": [{"name": "spr_a", "images": ["a.png"]}, {"name": "spr_b", "images": ["b.png"]}],
        "backgrounds": [{"name": "bk_a", "image": "g.png"}],
        "scripts": [{"name": "see", "code": )js" +
                           Pack_Quoted(see) + R"js(}],
        "objects": [{"name": "obj_test", "events": [{"type": "draw", "actions": [{"code": )js" +
                           Pack_Quoted("global.f = file_text_open_write('seen.txt')\n" + code +
                                       "\nfile_text_close(global.f)\ngame_end()") +
                           R"js(}]}]}],
        "rooms": [{"name": "rm", "width": 160, "height": 120, "color": 0,
                   "instances": [{"object": "obj_test", "x": 0, "y": 0}]}]})js");
    // A function that returns a value cannot use the fatal ASSERT macros, so a failed pack is
    // recorded and the run is still tried.
    EXPECT_EQ(pack.exit_code, 0) << pack.err;
    // The preferences go into the test's "config" folder, the same one the command below passes as
    // XDG_CONFIG_HOME; without that variable the game would not find them.
    if (secure) {
      EXPECT_TRUE(WriteSecureModePreferences());
    }
    // Made in both modes, so that a run without secure mode also reads the test's own
    // configuration and not that of the user running the tests.
    fs::create_directories(dir / "config");
    // The game starts in "run" while the executable lies one folder up. A game that hangs is
    // killed after 120 s, which gives a status other than 0 and fails the check below.
    PackResult run = Shell("cd '" + (dir / "run").string() + "' && env XDG_CONFIG_HOME='" +
                           (dir / "config").string() + "' SDL_VIDEODRIVER=offscreen TMPDIR='" +
                           (dir / "tmp").string() + "' timeout -s KILL 120 ../game.exe");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    std::map<std::string, std::string> seen;
    std::istringstream in(Read(dir / "run" / "seen.txt"));
    // The first '=' ends the label, so a value may hold more of them: "a=b=c" gives label "a" and
    // value "b=c". A trailing carriage return is removed, lines without '=' are skipped, and a
    // repeated label keeps its last value.
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t eq = line.find('=');
      if (eq != std::string::npos) seen[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return seen;
  }

  // The first picture of a file in the run folder; empty when it cannot be read.
  TPicture Load(const std::string& name) {
    std::vector<TPicture> frames;
    // An unreadable file gives an empty picture instead of a failure here, so callers notice it by
    // size or pixels and must check before indexing into it.
    if (!Picture_LoadFile((dir / "run" / name).string(), frames) || frames.empty()) return {};
    return frames[0];
  }
  // "PNG" or "BMP" by the file's first bytes.
  std::string Format(const std::string& name) {
    // Judged by content, whatever the name says: four bytes for PNG, two for BMP. A missing file
    // reads as empty text and gives "?".
    std::string head = Read(dir / "run" / name).substr(0, 4);
    return head == "\x89PNG" ? "PNG" : head.substr(0, 2) == "BM" ? "BMP" : "?";
  }
};

// Colour values 0x00BBGGRR as the game reads them.
std::string Value(uint32_t argb) {
  // Swaps red and blue and drops alpha: kRed 0xFFFF0000 becomes 0x0000FF, so "255"; kBlue becomes
  // 0xFF0000, so "16711680"; kGreen stays 0x00FF00, "65280". The result is text because the game's
  // report is text.
  return std::to_string(((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF));
}

}  // namespace

// The pack holds sprites 0 and 1 and background 0, so the first added sprite gets 2 and the
// duplicate 3. Deleting sprite 1 leaves a hole that is not filled: the next one gets 4. A failed
// add uses up no index, so the one after it gets 5.
TEST_F(ResourceMediaGame, AddedResourcesAreNamedForLaterCodeAndIndicesNeverShift) {
  // The new names are looked up through execute_string, which compiles its text at that moment,
  // after the resource has been added.
  auto seen = Play(R"(
n = sprite_add('strip.png', 2, false, false, 0, 0)
see('add', n) see('add_name', sprite_get_name(n)) see('add_code', execute_string('return __newsprite2'))
d = sprite_duplicate(spr_a)
see('dup', d) see('dup_code', execute_string('return __newsprite3')) see('dup_w', sprite_get_width(d))
see('del', sprite_delete(spr_b)) see('del_w', sprite_get_width(1)) see('del_name', sprite_name(1))
see('del_exists', sprite_exists(1)) see('kept', string(sprite_get_width(0)) + ',' + string(sprite_get_width(2)) + ',' + string(sprite_get_number(2)))
see('next', sprite_add('pic.bmp', 1, false, false, 0, 0))
see('failed', sprite_add('none.png', 1, false, false, 0, 0)) see('after_failed', sprite_add('pic.bmp', 1, false, false, 0, 0))
sprite_assign(3, 2) see('assigned', string(sprite_get_width(3)) + ',' + string(sprite_get_number(3)) + ',' + sprite_get_name(3))
sprite_merge(0, 2) see('merged', string(sprite_get_number(0)) + ',' + string(sprite_get_width(0)))
sprite_set_offset(0, 3.6, 2) see('offset', string(sprite_get_xoffset(0)) + ',' + string(sprite_get_yoffset(0)))
sprite_collision_mask(0, false, 2, 1, 2, 5, 6, 1, 0) see('box', string(sprite_get_bbox_left(0)) + ',' + string(sprite_get_bbox_top(0)) + ',' + string(sprite_get_bbox_right(0)) + ',' + string(sprite_get_bbox_bottom(0)))
b = background_create_color(4, 6, c_red)
see('back', b) see('back_code', execute_string('return __newbackground1')) see('back_size', string(background_get_width(b)) + 'x' + string(background_get_height(b)))
bd = background_duplicate(bk_a) see('back_dup', bd) see('back_del', background_delete(b)) see('back_kept', background_get_width(bd))
s = sound_add('beep.wav', 2, false)
see('sound', s) see('sound_code', execute_string('return __newsound0')) see('sound_kind', string(sound_get_kind(s)) + ',' + string(sound_get_preload(s)))
see('sound_del', sound_delete(s)) see('sound_gone', sound_get_kind(s))
f = font_add('Arial', 14, true, false, 40, 90)
see('font', f) see('font_code', execute_string('return __newfont0')) see('font_face', font_get_fontname(f))
see('font_info', string(font_get_size(f)) + ',' + string(font_get_bold(f)) + ',' + string(font_get_italic(f)) + ',' + string(font_get_first(f)) + ',' + string(font_get_last(f)))
fs = font_add_sprite(spr_a, 65, true, 1) see('font_sprite', fs) see('font_sprite_code', execute_string('return __newfont1')) see('font_sprite_face', font_get_fontname(fs))
)");
  // Some values are results of several calls: "merged" is 3 because the one image of sprite 0 is
  // joined by the two of sprite 2; "assigned" shows sprite 3 with two images but still its own
  // name; "offset" is 4 because 3.6 is rounded. "back_kept" reads the duplicate at index 2 after
  // background 1 was deleted. No sounds or fonts are packed, so theirs count from 0.
  const std::map<std::string, std::string> want = {{"add", "2"},
                                                   {"add_name", "__newsprite2"},
                                                   {"add_code", "2"},
                                                   {"dup", "3"},
                                                   {"dup_code", "3"},
                                                   {"dup_w", "8"},
                                                   {"del", "1"},
                                                   {"del_w", "-1"},
                                                   {"del_name", "<undefined>"},
                                                   {"del_exists", "0"},
                                                   {"kept", "8,8,2"},
                                                   {"next", "4"},
                                                   {"failed", "-1"},
                                                   {"after_failed", "5"},
                                                   {"assigned", "8,2,__newsprite3"},
                                                   {"merged", "3,8"},
                                                   {"offset", "4,2"},
                                                   {"box", "1,2,5,6"},
                                                   {"back", "1"},
                                                   {"back_code", "1"},
                                                   {"back_size", "4x6"},
                                                   {"back_dup", "2"},
                                                   {"back_del", "1"},
                                                   {"back_kept", "8"},
                                                   {"sound", "0"},
                                                   {"sound_code", "0"},
                                                   {"sound_kind", "2,0"},
                                                   {"sound_del", "1"},
                                                   {"sound_gone", "-1"},
                                                   {"font", "0"},
                                                   {"font_code", "0"},
                                                   {"font_face", "Arial"},
                                                   {"font_info", "14,1,0,40,90"},
                                                   {"font_sprite", "1"},
                                                   {"font_sprite_code", "1"},
                                                   {"font_sprite_face", ""}};
  // A label the game did not report reads as empty text, so a lost line shows up as a mismatch
  // under its label.
  for (const auto& [label, value] : want) EXPECT_EQ(seen[label], value) << label;
}

TEST_F(ResourceMediaGame, PicturesOfEveryKindAndScreenCapturesDrawTheirPixels) {
  // The 8-pixel pictures stand 10 apart from x = 10, and most samples lie 4 pixels in, away from
  // the edges. The bitmap is sampled at y = 11 and 17, its rows 1 and 7, on either side of the
  // change at row 4. The capture from x = 20 to 37 takes in the blue strip image, a gap of 2 and
  // the green GIF frame.
  auto seen = Play(R"(
s1 = sprite_add('strip.png', 2, false, false, 0, 0) s2 = sprite_add('anim.gif', 1, false, false, 0, 0)
s3 = sprite_add('pic.bmp', 1, false, false, 0, 0)
see('numbers', string(sprite_get_number(s1)) + ',' + string(sprite_get_number(s2)) + ',' + string(sprite_get_number(s3)))
see('size', string(sprite_get_width(s1)) + 'x' + string(sprite_get_height(s1)))
draw_sprite(s1, 0, 10, 10) draw_sprite(s1, 1, 20, 10) draw_sprite(s2, 0, 30, 10) draw_sprite(s2, 1, 40, 10) draw_sprite(s3, 0, 50, 10)
see('strip0', draw_getpixel(14, 14)) see('strip1', draw_getpixel(24, 14)) see('gif0', draw_getpixel(34, 14))
see('gif1', draw_getpixel(44, 14)) see('bmp_top', draw_getpixel(54, 11)) see('bmp_bottom', draw_getpixel(54, 17))
c = sprite_create_from_screen(20, 10, 18, 8, false, false, 0, 0)
sprite_add_from_screen(c, 30, 10, 8, 8, false, false)
see('capture', string(sprite_get_width(c)) + 'x' + string(sprite_get_height(c)) + ',' + string(sprite_get_number(c)))
draw_sprite(c, 0, 60, 40) draw_sprite(c, 1, 90, 40)
see('cap_left', draw_getpixel(64, 44)) see('cap_right', draw_getpixel(76, 44)) see('cap_added', draw_getpixel(100, 44))
e = sprite_create_from_screen(0, 0, 0, 0, false, false, 0, 0) see('empty', string(e) + ',' + string(sprite_exists(e)) + ',' + string(sprite_get_number(e)))
surf = surface_create(8, 8) surface_set_target(surf) draw_clear(c_yellow) surface_reset_target()
cs = sprite_create_from_surface(surf, 0, 0, 8, 8, false, false, 0, 0) bs = background_create_from_surface(surf, 2, 2, 4, 4, false, false)
draw_sprite(cs, 0, 10, 60) draw_background(bs, 30, 60)
see('surface_sprite', draw_getpixel(14, 64)) see('surface_back', string(background_get_width(bs)) + ',' + string(draw_getpixel(32, 62)))
sprite_save(s2, 1, 'gif1.PNG') sprite_save(s3, 0, 'bmp.bmp') sprite_save(s1, 1, 'strip1.jpg') sprite_save(s1, 2, 'none.png')
sprite_save_strip(s1, 'strip_out.bmp')
b = background_add('pic.bmp', false, false) background_save(b, 'back.png') background_save(b, 'back.bmp')
background_save(background_create_gradient(6, 4, c_red, c_blue, 0), 'gradient.png')
)");
  // Drawn at x = 60, the capture shows blue at 64 (4 pixels in) and green at 76 (16 in, screen x
  // 36). The added 8 x 8 piece is sampled 10 pixels in, beyond its own width, so green there means
  // it was stretched to the sprite's 18. "empty" has index 6, after sprites 2 to 5: a capture of
  // no size still makes a sprite, with 0 images.
  const std::map<std::string, std::string> want = {{"numbers", "2,2,1"},
                                                   {"size", "8x8"},
                                                   {"strip0", Value(kRed)},
                                                   {"strip1", Value(kBlue)},
                                                   {"gif0", Value(kGreen)},
                                                   {"gif1", Value(kYellow)},
                                                   {"bmp_top", Value(kWhite)},
                                                   {"bmp_bottom", Value(kMagenta)},
                                                   {"capture", "18x8,2"},
                                                   {"cap_left", Value(kBlue)},
                                                   {"cap_right", Value(kGreen)},
                                                   {"cap_added", Value(kGreen)},
                                                   {"empty", "6,1,0"},
                                                   {"surface_sprite", Value(kYellow)},
                                                   {"surface_back", "4," + Value(kYellow)}};
  for (const auto& [label, value] : want) EXPECT_EQ(seen[label], value) << label;

  // Saved pictures read back as they were: PNG for ".png" in any case, else a bitmap file.
  struct Saved {
    const char* name;
    // What Format must find in the file's bytes, which can differ from what the extension
    // suggests.
    const char* format;
    TPicture want;
  };
  // The names are chosen against the contents: sprite_save writes a bitmap under ".jpg", while
  // sprite_save_strip writes PNG even under ".bmp". The strip must come back as both images side
  // by side, 2 x 8 = 16 wide.
  const Saved saved[] = {
      {"gif1.PNG", "PNG", Picture(8, 8, [](int, int) { return kYellow; })},
      {"bmp.bmp", "BMP", Bmp()},
      {"strip1.jpg", "BMP", Picture(8, 8, [](int, int) { return kBlue; })},
      {"strip_out.bmp", "PNG", Picture(16, 8, [](int x, int) { return x < 8 ? kRed : kBlue; })},
      {"back.png", "PNG", Bmp()},
      {"back.bmp", "BMP", Bmp()}};
  for (const Saved& s : saved) {
    EXPECT_EQ(Format(s.name), s.format) << s.name;
    TPicture got = Load(s.name);
    EXPECT_EQ(got.width, s.want.width) << s.name;
    EXPECT_EQ(got.height, s.want.height) << s.name;
    EXPECT_EQ(got.pixels, s.want.pixels) << s.name;
  }
  // The strip sprite has images 0 and 1, so saving image 2 must leave no file behind.
  EXPECT_FALSE(fs::exists(dir / "run" / "none.png"));
  TPicture gradient = Load("gradient.png");
  // Fatal, because the checks below index into the pixels and a picture that failed to load has
  // none.
  ASSERT_EQ(gradient.width, 6);
  EXPECT_EQ(gradient.pixels.front(), kRed);
  // Index 5 is the right end of the top row. The last column need not reach pure blue, so it is
  // enough that blue outweighs red there.
  EXPECT_GT(gradient.pixels[5] & 0xFF,
            (gradient.pixels[5] >> 16) & 0xFF);  // blue towards the right
}

// Plays a table of calls on indices that do not exist in a single game and compares both what each
// call returned and the error text it left.
TEST_F(ResourceMediaGame, MissingResourcesAreReportedAsTheirFamilySays) {
  struct Case {
    const char* call;
    // The result as the game's string() writes it, so numbers are text as well.
    const char* result;
    const char* message;  // "" for none
  };
  // Where a call takes two indices, the cases use 0 for one and 99 for the other, so it is clear
  // which argument brought about the message. Sprite 0 and background 0 come from the pack.
  const Case cases[] = {
      {"sprite_replace(99, 'strip.png', 1, 0, 0, 0, 0)", "0",
       "Trying to replace non-existing sprite."},
      {"sprite_replace_sprite(99, 'x.cvspr')", "0", "Trying to replace non-existing sprite."},
      {"sprite_delete(99)", "0", "Trying to delete non-existing sprite."},
      {"sprite_duplicate(-1)", "0", "Trying to duplicate non-existing sprite."},
      {"sprite_assign(99, 0)", "0", "Error assigning a sprite."},
      {"sprite_assign(0, 99)", "0", "Error assigning a sprite."},
      {"sprite_merge(99, 0)", "0", "Trying to merge to non-existing sprite."},
      {"sprite_merge(0, 99)", "0", "Trying to merge from non-existing sprite."},
      {"sprite_add_from_screen(99, 0, 0, 8, 8, 0, 0)", "0",
       "Trying to add to non-existing sprite."},
      {"sprite_add_from_surface(99, 0, 0, 0, 8, 8, 0, 0)", "0",
       "Trying to add to non-existing sprite."},
      {"sprite_save(99, 0, 'x.png')", "0", "Trying to save non-existing sprite bitmap."},
      {"sprite_save(0, 0, '')", "0", "Trying to save sprite bitmap to empty image file name."},
      {"sprite_save_strip(99, 'x.png')", "0", "Trying to save non-existing sprite bitmap."},
      {"sprite_save_strip(0, '')", "0", "Trying to save sprite bitmap to empty image file name."},
      {"sprite_collision_mask(99, 0, 0, 0, 0, 0, 0, 0, 0)", "0",
       "Trying to set collision mode for non-existing sprite."},
      {"background_replace(99, 'pic.bmp', 0, 0)", "0",
       "Trying to replace non-existing background."},
      {"background_replace_background(99, 'x.cvbck')", "0",
       "Trying to replace non-existing background."},
      {"background_delete(99)", "0", "Trying to delete non-existing background."},
      {"background_duplicate(99)", "0", "Trying to duplicate non-existing background."},
      {"background_assign(0, 99)", "0", "Error assigning a background."},
      {"background_save(99, 'x.png')", "0", "Trying to save non-existing background bitmap."},
      {"background_save(0, '')", "0", "Trying to save background bitmap to empty image file name."},
      {"sound_replace(99, 'beep.wav', 0, 0)", "0", "Trying to replace non-existing sound."},
      {"sound_delete(99)", "0", "Trying to delete non-existing sound."},
      {"font_replace(99, 'Arial', 12, 0, 0, 32, 127)", "0", "Trying to replace non-existing font."},
      {"font_delete(99)", "0", "Trying to delete non-existing font."},
      {"font_add_sprite(99, 32, 0, 0)", "0", "Trying to create font from non-existing sprite."},
      {"font_replace_sprite(99, 0, 32, 0, 0)", "0", "Trying to replace non-existing font."},
      {"font_replace_sprite(0, 99, 32, 0, 0)", "0",
       "Trying to replace font from non-existing sprite."},
      // Queries and setters stay silent.
      {"sprite_get_width(99)", "-1", ""},
      {"sprite_get_name(99)", "<undefined>", ""},
      {"sprite_exists(-1)", "0", ""},
      {"sprite_set_offset(99, 1, 1)", "0", ""},
      {"sprite_set_alpha_from_sprite(0, 99)", "0", ""},
      {"background_get_height(99)", "-1", ""},
      {"background_name(99)", "<undefined>", ""},
      {"sound_get_kind(99)", "-1", ""},
      {"sound_discard(99)", "0", ""},
      {"font_get_size(99)", "-1", ""},
      {"font_get_fontname(99)", "", ""},
      {"sprite_set_cache_size(0, 10)", "0", ""}};
  // Creates font 0, so that font_replace_sprite(0, 99, ...) gets past the check of the font and
  // reaches the one of the sprite.
  std::string code = "font_add('Arial', 10, 0, 0, 32, 127)\n";
  for (size_t i = 0; i < std::size(cases); i++) {
    std::string n = std::to_string(i);
    // Clearing error_last first keeps one case's message from being taken for the next one's. Case
    // 3 reports its result as "r3" and its error as "e3"; the error is read in a second call,
    // after the tried function has run.
    code +=
        "error_last = '' see('r" + n + "', " + cases[i].call + ") see('e" + n + "', error_last)\n";
  }
  auto seen = Play(code);
  for (size_t i = 0; i < std::size(cases); i++) {
    const Case& c = cases[i];
    std::string n = std::to_string(i);
    EXPECT_EQ(seen["r" + n], c.result) << c.call;
    const std::string& error = seen["e" + n];
    // Silent calls must leave error_last exactly as it was cleared, not merely without a known
    // message.
    if (*c.message == '\0') {
      EXPECT_EQ(error, "") << c.call;
    } else {
      // The error text holds more lines before the message, so only its end is compared; the '|'
      // makes sure the message is the whole last line and not the tail of a longer one.
      EXPECT_TRUE(error.ends_with(std::string("|") + c.message)) << c.call << ": " << error;
    }
  }
}

TEST_F(ResourceMediaGame, SecureModeKeepsSavedImagesInTheGamesFolder) {
  // An absolute path outside the game's folder "run" but still within the test's folder, so that a
  // file written there by mistake is removed with it.
  const std::string outside = (dir / "outside_abs.png").string();
  // Three ways to leave the folder are tried: a parent path, a subfolder and an absolute path. The
  // two plain names at the end must still be saved, which shows that secure mode does not refuse
  // all saving.
  auto seen = Play(
      "sprite_save(spr_a, 0, '../outside.png') see('sprite', error_last)\n"
      "sprite_save_strip(spr_a, 'sub/strip.png') see('strip', error_last)\n"
      "background_save(bk_a, '" +
          outside +
          "') see('back', error_last)\n"
          "sprite_save(spr_a, 0, 'inside.png') background_save(bk_a, 'inside.bmp')",
      true);
  // The message repeats the name as the game gave it, not a resolved path.
  EXPECT_TRUE(
      seen["sprite"].ends_with("|In secure mode you cannot save sprite to file ../outside.png"))
      << seen["sprite"];
  EXPECT_TRUE(
      seen["strip"].ends_with("|In secure mode you cannot save sprite to file sub/strip.png"))
      << seen["strip"];
  EXPECT_TRUE(
      seen["back"].ends_with("|In secure mode you cannot save background to file " + outside))
      << seen["back"];
  // The messages alone would not prove that nothing was written, so the targets are checked too;
  // "../outside.png" counts from "run" and so would land directly in the test's folder. The
  // subfolder must not have been created either.
  EXPECT_FALSE(fs::exists(dir / "outside.png"));
  EXPECT_FALSE(fs::exists(dir / "run" / "sub"));
  EXPECT_FALSE(fs::exists(outside));
  // 64 is 8 x 8 pixels, the whole of the packed sprite or background.
  EXPECT_EQ(Load("inside.png").pixels, std::vector<uint32_t>(64, kRed));
  EXPECT_EQ(Load("inside.bmp").pixels, std::vector<uint32_t>(64, kGreen));
}

// A link with a plain name in the game's folder that leads out of it takes no picture, model or
// saved game in secure mode; one that stays in the folder does.
TEST_F(ResourceMediaGame, SecureModeWritesNothingThroughALinkOutOfTheFolder) {
  // The links must be in place before the game starts, so the folder is made here, ahead of Play.
  fs::create_directories(dir / "run");
  // This link's target does not exist yet, so a save that followed it would create the file, which
  // the check at the end would find. The second link has a relative target, which counts from the
  // link's own folder and so stays inside "run".
  fs::create_symlink(dir / "outside.png", dir / "run" / "out.png");
  fs::create_symlink("kept.png", dir / "run" / "in.png");
  // A surface and a model are made first, so that every save has something real to write and the
  // link is what the refusal is about.
  auto seen = Play(
      "s = surface_create(8, 8) m = d3d_model_create() d3d_model_block(m, 0, 0, 0, 1, 1, 1, 1, 1)\n"
      "sprite_save(spr_a, 0, 'out.png') see('sprite', error_last)\n"
      "sprite_save_strip(spr_a, 'out.png') see('strip', error_last)\n"
      "background_save(bk_a, 'out.png') see('back', error_last)\n"
      "screen_save('out.png') see('screen', error_last)\n"
      "screen_save_part('out.png', 0, 0, 4, 4) see('screen_part', error_last)\n"
      "surface_save(s, 'out.png') see('surface', error_last)\n"
      "surface_save_part(s, 'out.png', 0, 0, 4, 4) see('surface_part', error_last)\n"
      "d3d_model_save(m, 'out.png') see('model', error_last)\n"
      "game_save('out.png') see('game', error_last)\n"
      "sprite_save(spr_a, 0, 'in.png')",
      true);
  // Pairs a report label with the word its message uses. Strips are reported as sprites, and the
  // calls that save a part use the same word as those that save the whole.
  const std::pair<const char*, const char*> refusals[] = {
      {"sprite", "sprite"},        {"strip", "sprite"},       {"back", "background"},
      {"screen", "screen"},        {"screen_part", "screen"}, {"surface", "surface"},
      {"surface_part", "surface"}, {"model", "model"},        {"game", "game"},
  };
  for (const auto& [label, kind] : refusals)
    EXPECT_TRUE(seen[label].ends_with(std::string("|In secure mode you cannot save ") + kind +
                                      " to file out.png"))
        << label << ": " << seen[label];
  EXPECT_FALSE(fs::exists(dir / "outside.png"));
  // The allowed save must go through the link, not replace it with a plain file: the link remains
  // and the picture is found in kept.png.
  EXPECT_TRUE(fs::is_symlink(dir / "run" / "in.png"));
  EXPECT_EQ(Load("kept.png").pixels, std::vector<uint32_t>(64, kRed));
}
