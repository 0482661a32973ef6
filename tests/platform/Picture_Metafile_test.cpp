// Windows metafiles: a placeable one on the page its frame gives at 96 pixels per inch, a plain
// one on what it draws, and frames or files that give no picture.
#include <gtest/gtest.h>

#include <vector>

#include "platform/picture/Picture.h"
#include "tests/platform/Picture_Write_Pack.h"

namespace {

namespace pw = picture_write;

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

// A frame of 200 x 100 units at (100, 50), a red rectangle over its top-left quarter and a blue
// one over its bottom-right eighth.
pw::Metafile Drawing() {
  pw::Metafile m;
  m.Window(100, 50, 200, 100).NoPen();
  m.Brush(0xFF0000).Rectangle(100, 50, 200, 100);
  m.Brush(0x0000FF).Rectangle(250, 125, 300, 150);
  return m;
}

bool Decode(const pw::Bytes& file, TPicture& picture) {
  std::vector<TPicture> frames;
  if (!Picture_Decode(file.data(), file.size(), frames)) return false;
  picture = frames.at(0);
  return frames.size() == 1;
}

uint32_t At(const TPicture& p, int x, int y) { return p.pixels[size_t(y) * p.width + x]; }

}  // namespace

TEST(PictureMetafile, PlaceableMetafileFillsItsFrameAtScreenResolution) {
  struct Case {
    int inch, width, height;
  } cases[] = {{192, 100, 50}, {96, 200, 100}, {48, 400, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inch);
    TPicture p;
    ASSERT_TRUE(Decode(Drawing().Placeable(100, 50, 300, 150, c.inch), p));
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    const int w = c.width, h = c.height;
    EXPECT_EQ(At(p, 2, 2), kRed);
    EXPECT_EQ(At(p, w / 2 - 3, h / 2 - 3), kRed);
    EXPECT_EQ(At(p, w / 2 + 3, h / 2 - 3), kWhite);  // nothing drawn: the white page, opaque
    EXPECT_EQ(At(p, w - 3, h - 3), kBlue);
    EXPECT_EQ(At(p, w * 3 / 4 - 3, h * 3 / 4 + 3), kWhite);
  }
}

TEST(PictureMetafile, PlainMetafileIsThePictureOfWhatItDraws) {
  TPicture p;
  ASSERT_TRUE(Decode(Drawing().Plain(), p));
  ASSERT_GT(p.width, p.height);  // twice as wide as high, in whatever unit the drawing takes
  EXPECT_EQ(At(p, 2, 2), kRed);
  EXPECT_EQ(At(p, p.width - 3, p.height - 3), kBlue);
}

TEST(PictureMetafile, FramesWithoutAPictureAreRefused) {
  struct Case {
    const char* name;
    int left, top, right, bottom, inch;
  } cases[] = {
      {"no width", 100, 50, 100, 150, 96},
      {"no height", 100, 50, 300, 50, 96},
      {"no inch", 100, 50, 300, 150, 0},
      {"more pixels than the bound", -32768, -32768, 32767, 32767, 1},
      {"more pixels than a drawn picture may have", 0, 0, 4200, 4200, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPicture p;
    EXPECT_FALSE(Decode(Drawing().Placeable(c.left, c.top, c.right, c.bottom, c.inch), p));
  }
}

TEST(PictureMetafile, ALongestRecordBeyondTheFileIsRefused) {
  pw::Bytes file = Drawing().Placeable(100, 50, 300, 150, 96);
  const size_t longest = 22 + 12;  // after the placeable header, in words
  for (int i = 0; i < 4; i++) file[longest + i] = i == 3 ? 0x10 : 0;
  TPicture p;
  EXPECT_FALSE(Decode(file, p));
}

TEST(PictureMetafile, MetafilesCutShortGiveNoPictureOrAWholeOne) {
  const pw::Bytes file = Drawing().Placeable(100, 50, 300, 150, 96);
  for (size_t n = 0; n < file.size(); n++) {
    const pw::Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    TPicture p;
    if (Decode(cut, p)) {
      EXPECT_EQ(p.pixels.size(), size_t(p.width) * size_t(p.height)) << n;
    }
  }
}
