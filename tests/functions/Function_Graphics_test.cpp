/*
 * Checks the drawing, screen saving, display and window built-ins by looking each one up in the
 * function table and calling its routine directly, with no script parsed. SetUp registers the
 * unit's functions and paints a known picture. The tests then compare returned values, saved
 * files, pixels and the state held by the foundation, the device and the world. That state is
 * shared and outlives a call, so tests that change it put much of it back before they end. Window
 * changes are read back only after Window_PumpMessages has run.
 */
#include "functions/Function_Graphics.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "graphics/device/Device_Context.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Various.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

namespace fs = std::filesystem;

// The built-ins of the unit called as the interpreter calls them, on a 320 x 240 region that is
// red with a green 20 x 10 block at (100, 50).
class GraphicsFunctions : public GraphicsTest {
 protected:
  void SetUp() override {
    RFoundation& f = Foundation();
    GraphicsTest::SetUp();
    // Empties the table first, so that a name found later comes from the registration on the next
    // line.
    Code_Function_Clear();
    Function_Graphics_Register();
    // With showing, logging and aborting off, a reported error just leaves its text in
    // Code_ErrorLast, where the tests look for it.
    f.ROptions.showerrors = false;
    f.ROptions.logerrors = false;
    f.ROptions.aborterrors = false;
    Script().Code_Aborting = false;
    Script().Code_ErrorLast.clear();
    // The process id keeps test processes that run at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("function_graphics_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Drawing colours have red in the low byte, so 0x0000FF is red here, while kRed below is
    // 0xFF0000 because saved pictures are read back with red in the high byte.
    GR_Draw_Clear(0x0000FF);
    GR_Draw_Set_Color(0x00FF00);
    // Both corners belong to the block: 100 to 119 is 20 columns and 50 to 59 is 10 rows.
    GR_Draw_Rectangle(100, 50, 119, 59, false);
  }
  void TearDown() override {
    fs::remove_all(dir);
    Code_Function_Clear();
    GraphicsTest::TearDown();
  }

  // Finds the row by name, checks the number of arguments against it (-1 in the row accepts any
  // number) and runs the routine on the argument array. The checks are EXPECTs, which do not stop
  // the test, so an unknown name has to return early with -12345; otherwise its id of -1 would
  // index the table.
  RValue Call(const std::string& name, std::vector<RValue> args = {}) {
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, id)) << name;
    if (id < 0) return Code_Real(-12345);
    const RFunction& row = Script().Code_Function_Table[static_cast<size_t>(id)];
    EXPECT_TRUE(row.f_argnumb == -1 || row.f_argnumb == static_cast<int32_t>(args.size())) << name;
    // Starts as the number 0, which is therefore the answer of a routine that sets no result.
    RValue result = Code_Real(0);
    row.f_routine(nullptr, nullptr, static_cast<int32_t>(args.size()), args.data(), result);
    return result;
  }
  // Keeps just the number of the answer; a test of a text answer uses Call and looks at kind and
  // str.
  double Real(const std::string& name, std::vector<RValue> args = {}) {
    return Call(name, std::move(args)).val;
  }
  std::string File(const std::string& name) { return (dir / name).string(); }

  // The picture of a saved file, or an empty one.
  static TPicture Load(const std::string& path) {
    std::vector<TPicture> frames;
    // A file that cannot be read and one without frames are treated alike, so frames[0] is never
    // taken from an empty vector.
    if (!Picture_LoadFile(path, frames) || frames.empty()) return {};
    return frames[0];
  }
  static uint32_t Rgb(const TPicture& p, int x, int y) {
    // Pixels lie row after row from the top without padding: in a picture 320 wide, (100, 50) is
    // index 50 * 320 + 100 = 16100. The mask drops the alpha byte, so colours compare with kRed
    // and kGreen.
    return p.pixels[static_cast<size_t>(y) * p.width + x] & 0xFFFFFF;
  }
  // Needs the pngcheck program on the machine: when the shell cannot find it the exit status is
  // not 0, and every picture counts as bad.
  static bool PngCheck(const std::string& path) {
    return std::system(("pngcheck -q '" + path + "' > /dev/null").c_str()) == 0;
  }

  static constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00;  // as read back, 0xRRGGBB
  fs::path dir;
};

TEST_F(GraphicsFunctions, ScreenSaveWritesAPngOfOpaquePixelsForPngNamesOnly) {
  // The extension is in capitals to show that the choice of format ignores case.
  std::string png = File("shot.PNG");
  Call("screen_save", {Code_String(png)});
  ASSERT_TRUE(PngCheck(png));
  TPicture p = Load(png);
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 240);
  // The top byte is alpha, and 0xFF is fully opaque.
  for (uint32_t v : p.pixels) ASSERT_EQ(v >> 24, 0xFFu);
  EXPECT_EQ(Rgb(p, 0, 0), kRed);
  EXPECT_EQ(Rgb(p, 100, 50), kGreen);
  EXPECT_EQ(Rgb(p, 119, 59), kGreen);
  // Column 119 is the last green one, so a picture shifted by a single pixel would fail either
  // here or on the line above.
  EXPECT_EQ(Rgb(p, 120, 59), kRed);

  // Any other extension is a Windows bitmap under the name given; backslashes separate folders.
  fs::create_directories(dir / "sub");
  // The loop below turns every slash of the full path into a backslash, so the built-in has to
  // translate the whole path and not just its last part. The file is then opened through its
  // ordinary path.
  std::string bmp = File("sub\\shot.jpg");
  for (char& c : bmp)
    if (c == '/') c = '\\';
  Call("screen_save", {Code_String(bmp)});
  std::ifstream in(dir / "sub" / "shot.jpg", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // The two headers of a bitmap take 14 + 40 = 54 bytes, so anything longer also holds pixels.
  // Being an ASSERT, it also protects the indexing that follows.
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(bytes[28], 32);  // bits per pixel
  TPicture b;
  ASSERT_TRUE(Picture_DecodeBMP(bytes.data(), bytes.size(), b));
  ASSERT_EQ(b.width, 320);
  EXPECT_EQ(Rgb(b, 0, 239), kRed);
  // Tells whether the rows are the right way up: flipped, row 55 would show row 239 - 55 = 184,
  // which is red.
  EXPECT_EQ(Rgb(b, 105, 55), kGreen);
  EXPECT_TRUE(Script().Code_ErrorLast.empty());
}

TEST_F(GraphicsFunctions, ScreenSaveOfAnEmptyNameReportsAndWritesNothing) {
  Call("screen_save", {Code_String("")});
  const std::string message = "Trying to save screen to empty image file name.";
  EXPECT_NE(Script().Code_ErrorLast.find(message), std::string::npos);
  // Cleared between the two calls, so the second check cannot succeed on the message left by the
  // first.
  Script().Code_ErrorLast.clear();
  Call("screen_save_part",
       {Code_String(""), Code_Real(0), Code_Real(0), Code_Real(10), Code_Real(10)});
  EXPECT_NE(Script().Code_ErrorLast.find(message), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(GraphicsFunctions, ScreenSavePartIsClippedToTheRegion) {
  struct Case {
    double x, y, w, h;
    int width, height;  // 0: no file
    int gx, gy;         // a green pixel inside the saved part, when any
  };
  // The expected sizes follow from the 320 x 240 region. From (300, 230) there are 320 - 300 = 20
  // columns and 240 - 230 = 10 rows left, whatever size was asked for. A start of (-10, -10)
  // becomes (0, 0) with 130 x 70 kept, so the block appears at its own place, (100, 50).
  const Case cases[] = {
      {100, 50, 20, 10, 20, 10, 0, 0},        // exactly the block
      {99.5, 50.5, 3, 2, 3, 2, 0, 0},         // rounded halves to even: (100, 50)
      {-10, -10, 130, 70, 130, 70, 100, 50},  // below 0 starts at 0, the size is kept
      {300, 230, 50, 50, 20, 10, -1, -1},     // cut at the right and bottom edges
      {320, 0, 10, 10, 0, 0, -1, -1},         // entirely right of the region
      {0, 0, 0, 10, 0, 0, -1, -1},            // no width
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = File("part" + std::to_string(n++) + ".png");
    Call("screen_save_part",
         {Code_String(name), Code_Real(c.x), Code_Real(c.y), Code_Real(c.w), Code_Real(c.h)});
    // A part with nothing in it must leave no file at all, so the picture checks below are skipped
    // for it.
    if (c.width == 0) {
      EXPECT_FALSE(fs::exists(name)) << c.x << "," << c.y;
      continue;
    }
    ASSERT_TRUE(PngCheck(name)) << c.x << "," << c.y;
    TPicture p = Load(name);
    EXPECT_EQ(p.width, c.width) << c.x << "," << c.y;
    EXPECT_EQ(p.height, c.height) << c.x << "," << c.y;
    if (c.gx >= 0) {
      EXPECT_EQ(Rgb(p, c.gx, c.gy), kGreen) << c.x << "," << c.y;
    }
    // When the green pixel is not in the first column, its left neighbour must be red. This pins
    // the left edge of the block, where a green pixel alone could lie anywhere inside it.
    if (c.gx > 0) {
      EXPECT_EQ(Rgb(p, c.gx - 1, c.gy), kRed) << c.x << "," << c.y;
    }
  }
}

TEST_F(GraphicsFunctions, GetPixelReadsThroughTheViewBeingDrawn) {
  // Colour values are 0x00BBGGRR.
  EXPECT_EQ(Real("draw_getpixel", {Code_Real(105), Code_Real(55)}), 0x00FF00);
  // Together with the check above it shows the channel order: the same red that a saved picture
  // gives as 0xFF0000 comes back here as 0x0000FF.
  EXPECT_EQ(Real("draw_getpixel", {Code_Real(10), Code_Real(10)}), 0x0000FF);
  // The grab moves a part left of the region to its edge; one right of it gives nothing.
  EXPECT_EQ(Real("draw_getpixel", {Code_Real(-1), Code_Real(10)}), 0x0000FF);
  EXPECT_EQ(Real("draw_getpixel", {Code_Real(320), Code_Real(10)}), 0);
  // View 2 shows the room rectangle (1000, 1000, 160, 120) over the whole region, doubled.
  GR_Window_Set_View_Port(2, 0, 0, 320, 240, 1000, 1000, 160, 120, 0);
  // The current view decides how the coordinates are read; from here on they are places in the
  // room.
  World().Run_ViewCurrent = 2;
  // The scale is 320 / 160 = 2, so x is (1052.5 - 1000) * 2 = 105 and y is (1027.5 - 1000) * 2 =
  // 55, inside the block. In the next check x is (1049 - 1000) * 2 = 98, just left of column 100.
  EXPECT_EQ(Real("draw_getpixel", {Code_Real(1052.5), Code_Real(1027.5)}), 0x00FF00);
  EXPECT_EQ(Real("draw_getpixel", {Code_Real(1049), Code_Real(1027)}), 0x0000FF);
  // Both the view number and the ports are shared state, and a later test reading pixels would
  // otherwise be scaled too.
  World().Run_ViewCurrent = 0;
  GR_Window_Clear_View_Ports();
}

TEST_F(GraphicsFunctions, ScreenRedrawDrawsTheRoomAndPresentsIt) {
  CRoom room;
  room.r_width = 320;
  room.r_height = 240;
  room.r_color = 0xFF0000;  // blue
  room.r_caption = "Level";
  World().Run_CurrentRoom = &room;
  Call("screen_redraw");
  Call("screen_refresh");
  // The world holds a pointer to a local room, so it is reset before the room goes out of scope.
  World().Run_CurrentRoom = nullptr;
  EXPECT_EQ(GR_Window_Get_Caption(), "Level");
  // This pixel was green after SetUp, so opaque blue shows that the room's background was drawn
  // over it.
  EXPECT_EQ(Pixel(105, 55), 0xFF0000FFu);
}

TEST_F(GraphicsFunctions, DisplayModesTheDisplayCannotTakeAnswer0AndChangeNothing) {
  // The current mode serves as the reference, so the cases do not depend on the display the test
  // runs on.
  int w = Display_GetWidth(), h = Display_GetHeight();
  int depth = Display_GetColorDepth(), frequency = Display_GetFrequency();
  EXPECT_EQ(Real("display_get_width"), w);
  EXPECT_EQ(Real("display_get_colordepth"), depth);
  struct Case {
    const char* name;
    std::vector<RValue> args;
    double result;
  };
  // The arguments of the "all" functions are width, height, frequency and colour depth. A value of
  // 0 or below leaves its field out of the request, which is why (-1, 0, -60, 0) is accepted,
  // while one impossible field, such as a depth of 8 or a width of w + 7, refuses the whole
  // request.
  const Case cases[] = {
      {"display_test_all", {Code_Real(0), Code_Real(0), Code_Real(0), Code_Real(8)}, 0},
      {"display_test_all", {Code_Real(0), Code_Real(0), Code_Real(999), Code_Real(0)}, 0},
      {"display_test_all", {Code_Real(w + 7), Code_Real(h), Code_Real(0), Code_Real(0)}, 0},
      {"display_test_all", {Code_Real(w), Code_Real(h), Code_Real(0), Code_Real(32)}, 1},
      {"display_test_all", {Code_Real(-1), Code_Real(0), Code_Real(-60), Code_Real(0)}, 1},
      {"display_set_colordepth", {Code_Real(8)}, 0},
      {"display_set_frequency", {Code_Real(999)}, 0},
      {"display_set_size", {Code_Real(w + 7), Code_Real(h + 3)}, 0},
      {"display_set_all", {Code_Real(0), Code_Real(0), Code_Real(999), Code_Real(32)}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Real(c.name, c.args), c.result) << c.name;
  EXPECT_EQ(Display_GetWidth(), w);
  EXPECT_EQ(Display_GetColorDepth(), depth);
  EXPECT_EQ(Display_GetFrequency(), frequency);

  // A mode that can be taken changes the given field only; the device is reset and still draws.
  EXPECT_EQ(Real("display_set_colordepth", {Code_Real(16)}), 1);
  EXPECT_EQ(Real("display_get_colordepth"), 16);
  EXPECT_EQ(Real("display_get_height"), h);
  // The mode is put back before the frame is drawn, so the pixel check also covers the way back.
  Display_RestoreMode();
  GR_D3D_Start_Frame();
  GR_Draw_Clear(0xFF0000);
  EXPECT_EQ(Real("draw_getpixel", {Code_Real(1), Code_Real(1)}), 0xFF0000);
}

TEST_F(GraphicsFunctions, DisplayResetAsksTheMainLoopForMultisampling) {
  RWorld& w = World();
  RDevice& d = Device();
  struct Case {
    std::vector<RValue> args;
    int samples, swap;
  };
  // Of the counts tried, 4 and 8 are taken and the others fall back to 0. 4.9 gives 4, so the
  // value is not rounded to the nearest number. Samples go with the discard swap effect because
  // Direct3D 9 allows multisampling with no other.
  const Case cases[] = {
      {{}, 0, kSwap_Copy},
      {{Code_Real(3)}, 0, kSwap_Copy},
      {{Code_Real(4.9)}, 4, kSwap_Discard},
      {{Code_Real(8)}, 8, kSwap_Discard},
      {{Code_Real(16)}, 0, kSwap_Copy},
  };
  for (const Case& c : cases) {
    // The flag and the swap effect start from values that no case expects, so a result left by the
    // previous round cannot pass.
    w.Display_ResetPending = false;
    d.GR_D3D_SwapEffect = -1;
    Call("display_reset", c.args);
    EXPECT_EQ(d.GR_D3D_MultiSample, c.samples) << c.args.size();
    EXPECT_EQ(d.GR_D3D_SwapEffect, c.swap) << c.args.size();
    EXPECT_TRUE(w.Display_ResetPending);
  }
  // Withdraws the request and the multisampling, so that neither is carried into a later test.
  w.Display_ResetPending = false;
  d.GR_D3D_MultiSample = 0;
  d.GR_D3D_SwapEffect = kSwap_Copy;
}

TEST_F(GraphicsFunctions, WindowSettingsRoundTrip) {
  RFoundation& f = Foundation();
  RDevice& d = Device();
  Call("window_set_region_scale", {Code_Real(-1), Code_Real(0)});
  EXPECT_EQ(Real("window_get_region_scale"), -1);
  Call("window_set_region_size", {Code_Real(200), Code_Real(0), Code_Real(0)});
  EXPECT_EQ(Real("window_get_region_width"), 200);
  // Compared with the device's own height, because the call gave 0 for it.
  EXPECT_EQ(Real("window_get_region_height"), d.GR_Window_RegionHeight);
  // Switches count as on from 0.5 upwards; 0.49 and 0.4 further down are off.
  Call("window_set_visible", {Code_Real(0.5)});
  Window_PumpMessages();
  EXPECT_EQ(Real("window_get_visible"), 1);
  Call("window_set_rectangle", {Code_Real(30), Code_Real(40), Code_Real(500), Code_Real(300)});
  Window_PumpMessages();
  EXPECT_EQ(Real("window_get_width"), 500);
  EXPECT_EQ(Real("window_get_height"), 300);
  Call("window_set_size", {Code_Real(410.5), Code_Real(250)});
  Call("window_set_position", {Code_Real(60), Code_Real(70)});
  Window_PumpMessages();
  EXPECT_EQ(Real("window_get_x"), 60);
  EXPECT_EQ(Real("window_get_y"), 70);
  // 410.5 was asked for; rounding a half to the even number gives 410.
  EXPECT_EQ(Real("window_get_width"), 410);
  EXPECT_EQ(Real("window_get_height"), 250);

  // The last four bytes are one character beyond U+FFFF, which needs two units in UTF-16, so a
  // conversion handling single units would damage it.
  Call("window_set_caption", {Code_String("Caption \xF0\x9F\x98\x80")});
  RValue caption = Call("window_get_caption");
  // Kind 1 marks a text value, so str is the field to read.
  EXPECT_EQ(caption.kind, 1);
  EXPECT_EQ(caption.str, "Caption \xF0\x9F\x98\x80");
  EXPECT_EQ(form.Caption(), caption.str);
  Call("window_set_color", {Code_Real(0x123456)});
  EXPECT_EQ(Real("window_get_color"), 0x123456);
  Call("window_set_stayontop", {Code_Real(1)});
  EXPECT_EQ(Real("window_get_stayontop"), 1);
  Call("window_set_stayontop", {Code_Real(0)});
  Call("window_set_showborder", {Code_Real(0.49)});
  EXPECT_EQ(Real("window_get_showborder"), 0);
  Call("window_set_showborder", {Code_Real(1)});

  // A cursor of -1 also turns showcursor off, and choosing another cursor must turn it on again.
  Call("window_set_cursor", {Code_Real(-1)});
  EXPECT_EQ(Real("window_get_cursor"), -1);
  EXPECT_FALSE(f.ROptions.showcursor);
  Call("window_set_cursor", {Code_Real(3)});
  EXPECT_TRUE(f.ROptions.showcursor);
  Call("window_set_cursor", {Code_Real(0)});

  Call("set_automatic_draw", {Code_Real(0.4)});
  EXPECT_FALSE(World().Run_AutomaticDraw);
  Call("set_automatic_draw", {Code_Real(0.5)});
  EXPECT_TRUE(World().Run_AutomaticDraw);
  Call("set_synchronization", {Code_Real(1)});
  EXPECT_TRUE(d.GR_D3D_Sync);
  Call("set_synchronization", {Code_Real(0)});

  Call("window_set_visible", {Code_Real(0.49)});
  Window_PumpMessages();
  EXPECT_EQ(Real("window_get_visible"), 0);
  // The scale set at the start persists on the device, so it goes back to 1 for the tests that
  // follow.
  GR_Window_Set_Region_Scale(false, 1);
}

}  // namespace
