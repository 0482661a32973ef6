// The loading window's transparent colour on an X display (Xvfb with jwm): where its picture has
// the colour of the bottom-left pixel, the screen shows the desktop behind the window; without the
// setting, the picture. The game is held while the window stands (the hold fixture), and the
// screen is read back. Needs Xvfb and jwm; skipped without them.
#include "tests/e2e/X11_Fixture.h"
#include "tests/platform/Picture_Write.h"

namespace {

constexpr int kWidth = 120, kHeight = 80;
constexpr uint32_t kKey = 0xFF00FF, kGreen = 0x00C000;

// The left half in the key colour (the bottom-left pixel with it), the right half green.
picture_write::Bytes LoadPicture() {
  picture_write::RPng png;
  png.width = kWidth;
  png.height = kHeight;
  png.colour = PNG_COLOR_TYPE_RGB;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      const uint32_t c = x < kWidth / 2 ? kKey : kGreen;
      for (int shift : {16, 8, 0}) png.samples.push_back(uint16_t(c >> shift & 0xFF));
    }
  return picture_write::Png(png);
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 8) return false;
  return true;
}

class LoadWindow : public X11Fixture {
 protected:
  // The game's window of the picture's size, and where it stands on the screen.
  bool FindLoadWindow(int& left, int& top) { return FindWindowOfSize(kWidth, kHeight, left, top); }
};

}  // namespace

TEST_F(LoadWindow, TheTransparentColourShowsTheDesktopBehind) {
  if (!Installed(true)) GTEST_SKIP() << "Xvfb or jwm is not installed";
  ASSERT_TRUE(StartDisplay(true));
  const std::vector<uint32_t> desktop = Screen(0, 0, 800, 600);
  const picture_write::Bytes picture = LoadPicture();
  std::ofstream(dir / "game" / "load.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
  const char* asan = std::getenv("ASAN_OPTIONS");
  for (bool transparent : {true, false}) {
    SCOPED_TRACE(transparent ? "with the transparent colour" : "without it");
    const std::string hold = (dir / (transparent ? "go_transparent" : "go_plain")).string();
    PackResult pack = Pack(std::string(R"({"game_id": 83, "settings": {"loadimage": "load.png",
        "showprogress": false, "loadtransparent": )") +
                           (transparent ? "true" : "false") + R"(},
        "rooms": [{"name": "rm", "width": 64, "height": 64}]})");
    ASSERT_EQ(pack.exit_code, 0) << pack.err;
    StartGame({{"LD_PRELOAD", HOLD_FIXTURE_FILE},
               {"ASAN_OPTIONS", std::string("verify_asan_link_order=0:") + (asan ? asan : "")},
               {"RUNNER_TEST_HOLD", hold}});
    ASSERT_TRUE(WaitForFile(fs::path(hold + ".ready").filename().string()))
        << Read(dir / "err.txt");
    int left = 0, top = 0;
    ASSERT_TRUE(FindLoadWindow(left, top));
    EXPECT_EQ(left, (800 - kWidth) / 2);  // centred, shaped or not
    EXPECT_EQ(top, (600 - kHeight) / 2);
    const std::vector<uint32_t> shown = Screen(left, top, kWidth, kHeight);
    ASSERT_EQ(shown.size(), size_t(kWidth * kHeight));
    int behind = 0, key = 0, green = 0;
    for (int y = 2; y < kHeight - 2; y++)
      for (int x0 = 2; x0 < kWidth - 2; x0++) {
        const uint32_t p = shown[size_t(y) * kWidth + x0];
        if (x0 < kWidth / 2 - 2) {
          behind += p == desktop[size_t(top + y) * 800 + size_t(left + x0)];
          key += Near(p, kKey);
        } else if (x0 > kWidth / 2 + 2) {
          green += Near(p, kGreen);
        }
      }
    const int half = (kHeight - 4) * (kWidth / 2 - 4);
    EXPECT_EQ(green, (kHeight - 4) * (kWidth / 2 - 5));
    EXPECT_EQ(transparent ? behind : key, half);
    std::ofstream go(hold);
    Stop(game, SIGKILL);
    game = 0;
  }
}
