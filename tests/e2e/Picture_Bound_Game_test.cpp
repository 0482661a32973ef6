// A game that loads picture files past the bounds through sprite_add, sprite_replace,
// background_add and background_replace has each refused at once: the runner's peak memory stays
// within 100 MB of the same game loading small pictures of the same names.
#include <sys/resource.h>
#include <sys/wait.h>

#include "runner/foundation/BM32_Bitmap.h"
#include "tests/e2e/Pack_Fixture.h"
#include "tests/platform/Picture_Write_Claims.h"

namespace {

namespace pw = picture_write;

class PictureBoundGame : public PackFixture {
 protected:
  void Write(const std::string& name, const pw::Bytes& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // The pictures the game loads: past the bounds (a GIF screen past the largest side, a GIF of
  // more frames than the budget, a PNG and a run-length BMP of more pixels than it), or small
  // ones of the same formats.
  void WritePictures(bool past) {
    pw::RPng small;
    small.width = small.height = 4;
    small.samples.assign(4 * 4 * 4, 255);
    Write("screen.gif", past ? pw::GifScreens(16390, 14852, 1) : pw::GifScreens(8, 8, 1));
    Write("frames.gif", past ? pw::GifScreens(256, 256, 20000) : pw::GifScreens(8, 8, 3));
    Write("budget.png", past ? pw::PngClaiming(16384, 16384) : pw::Png(small));
    Write("runs.bmp", pw::BmpClaiming(past ? 16384 : 2, past ? 16384 : 1, true));
  }

  // Runs the packed game in the test folder: its peak memory in KB, -1 when it failed.
  long PeakOfRun() {
    const pid_t pid = Start();
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return -1;
    return usage.ru_maxrss;
  }
};

TEST_F(PictureBoundGame, PicturesPastTheBoundsAreRefusedAtOnce) {
  EXPECT_TRUE(TBitmap32(8, 8, 0xFFFF0000u).SaveToImageFile((dir / "game" / "a.png").string()));
  const std::string code =
      "f = file_text_open_write('seen.txt')\n"
      "file_text_write_string(f, string(sprite_add('screen.gif', 1, false, false, 0, 0)) + ',' + "
      "string(sprite_replace(spr_a, 'frames.gif', 1, false, false, 0, 0)) + ',' + "
      "string(background_add('budget.png', false, false)) + ',' + "
      "string(background_replace(bk_a, 'runs.bmp', false, false)))\n"
      "file_text_close(f)\ngame_end()";
  const PackResult pack = Pack(R"js({"game_id": 54, "settings": {"showerrors": false},
      "sprites": [{"name": "spr_a", "images": ["a.png"]}],
      "backgrounds": [{"name": "bk_a", "image": "a.png"}],
      "objects": [{"name": "obj", "events": [{"type": "draw", "actions": [{"code": )js" +
                               Pack_Quoted(code) + R"js(}]}]}],
      "rooms": [{"name": "rm", "width": 64, "height": 64,
                 "instances": [{"object": "obj", "x": 0, "y": 0}]}]})js");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;

  WritePictures(false);
  const long small = PeakOfRun();
  ASSERT_GT(small, 0) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "seen.txt"), "1,1,1,1");

  WritePictures(true);
  const long past = PeakOfRun();
  ASSERT_GT(past, 0) << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "seen.txt"), "-1,0,-1,0");
  EXPECT_LT(past - small, 100 * 1024) << "small " << small << " KB, past the bounds " << past;
}

}  // namespace
