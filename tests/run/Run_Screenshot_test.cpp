// The F9 key's screenshot: the first free "screenshot<N>.png" from 100 in the working folder.
#include "run/Run_Screenshot.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "run/IO_Main.h"
#include "run/Run_Main.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace fs = std::filesystem;

namespace {

// Each test runs inside its own temporary working folder, because the screenshot code picks names
// by what already exists there.
class RunScreenshot : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    home = fs::current_path();
    folder = fs::temp_directory_path() / ("screenshot_" + std::to_string(getpid()));
    // Leftovers under a reused process id would shift the first free number.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    Foundation().ROptions.showerrors = false;
  }
  void TearDown() override {
    // Leaves the folder before deleting it, since it is still the working directory.
    fs::current_path(home);
    fs::remove_all(folder);
    Foundation_Reset();
    GraphicsTest::TearDown();
  }

  static TPicture Load(const std::string& name) {
    std::vector<TPicture> frames;
    if (!Picture_LoadFile(name, frames) || frames.empty()) return {};
    return frames[0];
  }

  fs::path home, folder;
};

}  // namespace

TEST_F(RunScreenshot, F9WritesTheFirstFreeNumberAsAnOpaquePng) {
  std::ofstream("screenshot100.png") << "taken";
  GR_Draw_Clear(0x0000FF);
  // With 100 taken, the presses must yield 101 and then 102, leaving 103 absent. The key is set on
  // each pass because handling it resets the last key to 0.
  for (int press = 0; press < 2; press++) {
    IO_SetLastKey(120);
    Run_HandleFunctionKeys();
  }
  EXPECT_EQ(IO_GetLastKey(), 0);
  TPicture shot = Load("screenshot101.png");
  // A failed size check ends the test before pixels[0] is read.
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 240);
  // The clear colour keeps red in its low byte, the pixel in bits 16 to 23 under alpha FF.
  EXPECT_EQ(shot.pixels[0], 0xFFFF0000u);
  EXPECT_TRUE(fs::exists("screenshot102.png"));
  EXPECT_FALSE(fs::exists("screenshot103.png"));
}

TEST_F(RunScreenshot, OtherNamesAreBitmapsAndAnEmptyNameIsAnError) {
  GR_Draw_Clear(0x00FF00);
  Screen_SaveSnapshot("shot.jpg");
  std::ifstream in("shot.jpg", std::ios::binary);
  char magic[2] = {};
  in.read(magic, 2);
  EXPECT_EQ(std::string(magic, 2), "BM");
  // Cleared so that the message found below can only come from the empty name.
  Script().Code_ErrorLast.clear();
  Screen_SaveSnapshot("");
  EXPECT_NE(Script().Code_ErrorLast.find("Trying to save screen to empty image file name."),
            std::string::npos)
      << Script().Code_ErrorLast;
}
