// Windows and enhanced metafiles: a placeable one on the page its frame gives at 96 pixels per
// inch, a plain one on what it draws, an enhanced one on its frame with its exact pixels, and
// frames or files that give no picture.
#include <gtest/gtest.h>

#include <vector>

#include "platform/picture/Picture.h"
#include "tests/platform/Picture_Write_Pack.h"

namespace {

namespace pw = picture_write;

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                   kWhite = 0xFFFFFFFFu;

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

// On a 48 x 24 frame, in pixels times the reference device's scale: a red rectangle with a green
// pen of 2 and a blue one with a blue pen, each pen half inside its rectangle's edge.
pw::EnhancedMetafile Enhanced(int scale) {
  pw::EnhancedMetafile m(scale);
  const int k = scale;
  m.Pen(0x00FF00, 2 * k).Brush(0xFF0000).Rectangle(4 * k, 4 * k, 20 * k, 20 * k);
  m.Pen(0x0000FF, 2 * k).Brush(0x0000FF).Rectangle(28 * k, 6 * k, 44 * k, 18 * k);
  return m;
}

// That picture as the window system draws it, without smoothing.
uint32_t EnhancedPixel(int x, int y) {
  const auto in = [&](int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
  if (in(5, 5, 19, 19)) return kRed;
  if (in(3, 3, 21, 21)) return kGreen;
  if (in(27, 5, 45, 19)) return kBlue;
  return kWhite;
}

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

TEST(PictureMetafile, DrawingPastWhatItsPagesTakeIsRefused) {
  // On a page of 1,024 x 1,024 pixels, a unit to a pixel: a pen of four pages' width (which the
  // device would stamp at every pixel of the outline), a font higher than the page, and more
  // rectangles filling the page than eight pages of 4,096 x 4,096 hold; with less of each, the
  // same drawing.
  const auto page = [](int pen, int font, int rectangles) {
    pw::Metafile m;
    m.Window(0, 0, 1024, 1024).Pen(0x00FF00, pen).Brush(0xFF0000);
    for (int i = 0; i < rectangles; i++) m.Rectangle(0, 0, 1024, 1024);
    m.Font(font).Text(30, 4, "Hi");
    return m.Placeable(0, 0, 1024, 1024, 96);
  };
  const struct {
    int pen, font, rectangles;
    bool drawn;
  } cases[] = {
      {4096, 16, 1, false}, {1, 16384, 1, false}, {1, 16, 200, false},
      {64, 16, 1, true},    {1, 512, 1, true},    {1, 16, 100, true},
  };
  for (const auto& c : cases) {
    TPicture p;
    EXPECT_EQ(Decode(page(c.pen, c.font, c.rectangles), p), c.drawn)
        << c.pen << " " << c.font << " " << c.rectangles;
  }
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

TEST(PictureMetafile, EnhancedMetafileHasItsExactPixelsOnItsFrame) {
  // The reference device at 96 and at 192 pixels per inch: the same picture.
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    TPicture p;
    ASSERT_TRUE(Decode(Enhanced(scale).File(48, 24), p));
    ASSERT_EQ(p.width, 48);
    ASSERT_EQ(p.height, 24);
    for (int y = 0; y < 24; y++)
      for (int x = 0; x < 48; x++) ASSERT_EQ(At(p, x, y), EnhancedPixel(x, y)) << x << ", " << y;
  }
}

TEST(PictureMetafile, EnhancedMetafilesWithoutAPictureAreRefused) {
  const pw::Bytes file = Enhanced(1).File(48, 24);
  struct Case {
    const char* name;
    size_t at;  // a 32-bit field of the header
    uint32_t value;
  } cases[] = {
      {"no frame width", 32, 0},
      {"a frame past the largest side", 32, 20000 * 2540 / 96},
      {"no reference device", 72, 0},
      {"no reference size", 80, 0},
      {"not the signature", 40, 0x20464D45},
      {"a header record cut short", 4, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pw::Bytes bad = file;
    for (int i = 0; i < 4; i++) bad[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
    TPicture p;
    EXPECT_FALSE(Decode(bad, p));
  }
  // Cut short anywhere: no picture, or a whole one.
  for (size_t n = 0; n < file.size(); n++) {
    const pw::Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    TPicture p;
    if (Decode(cut, p)) {
      EXPECT_EQ(p.pixels.size(), size_t(p.width) * size_t(p.height)) << n;
    }
  }
}
