// The typefaces of the runner's text windows, found as the game's fonts are: through the font
// finder, which gives a Windows family its metric-compatible free font.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/font/Font.h"
#include "platform/ui/ErrorForm.h"
#include "windows/Debug_Info.h"

namespace {

TEST(WindowFonts, TheErrorMemoAndTheInformationWindowsWriteInCourierNew) {
  struct Case {
    const char* what;
    TUIFont font;
    long pixels;
  } cases[] = {
      {"error memo", TErrorForm().ErrorMemoFont, 12},           // 9 points
      {"information window", TDebugInfoForm("x").ui_font, 11},  // the forms' 8 points
  };
  for (const Case& c : cases) {
    TFontFile file;
    ASSERT_TRUE(Font_Find(c.font.name, c.font.bold, c.font.italic, file)) << c.what;
    EXPECT_EQ(file.family, "Liberation Mono") << c.what;
    EXPECT_EQ(file.oblique, 0) << c.what;
    EXPECT_FALSE(file.embolden) << c.what;
    EXPECT_EQ(std::lround(UI_PointsToPixels(c.font.size)), c.pixels) << c.what;
  }
}

}  // namespace
