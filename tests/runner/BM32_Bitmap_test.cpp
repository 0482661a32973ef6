/*
 * Checks 32-bit bitmaps from single pixels up to files: blending, clipped drawing, resizing,
 * cropping, stretching, bounding boxes, painting into pictures, and the stream and image formats.
 * Pixels are written as 0xAARRGGBB, and the expected values pin the exact rounding. Most tests
 * build a tiny bitmap, run one operation and read pixels back with GetPixel. Empty bitmaps, null
 * sources and areas off the edge are mixed in, as these must do nothing.
 */
#include "runner/foundation/BM32_Bitmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/picture/Picture.h"
#include "runner/foundation/Support_Stream.h"

namespace {

struct BlendCase {
  int mode;
  TColor32 src, dst, want;
};

TEST(BM32Bitmap, BlendModesOnChosenPixelPairs) {
  // Worked through for the row with e = 49: 100 x 127 / 255 gives 49, the new alpha is 128 + 49 =
  // 177, and red is (200 x 128 + 32 x 49) div 177 = 153 = 0x99. Modes 2 and 3 change only the
  // target's alpha and stop at 0 and 255: 0x64 - 0x80 becomes 0, and 0xC8 + 0x80 becomes 0xFF.
  const BlendCase cases[] = {
      {0, 0x00123456, 0xFF204060, 0x00123456},  // copy takes alpha 0 too
      {1, 0x80C86400, 0xFF204060, 0xFF745230},  // alpha 128 on opaque: shr 8, alpha stays 255
      {1, 0x80C86400, 0x00204060, 0x80C86400},  // alpha 128 on transparent: the source itself
      {1, 0x80C86400, 0x64204060, 0xB1995A1A},  // partly transparent target: e = 49, div by 177
      {1, 0xFFC86400, 0x64204060, 0xFFC86400},
      {1, 0x00C86400, 0x64204060, 0x64204060},
      {2, 0x80000000, 0xC8204060, 0x48204060},
      {2, 0x80000000, 0x64204060, 0x00204060},
      {3, 0x80000000, 0xC8204060, 0xFF204060},
      {3, 0x00000000, 0xC8204060, 0xC8204060},
      {4, 0xFFFF0000, 0x8000FF00, 0x80FF0000},  // red's hue onto green, target alpha kept
      {5, 0x80000000, 0xFF204005, 0xFF173700},  // b = 9
      {6, 0xFF000000, 0xFF2040F5, 0xFF3050FF},  // b = 16
      {5, 0x00000000, 0xFF204060, 0xFF204060},
      {7, 0x80000000, 0xFF804040, 0xFF803B3B},  // saturation 127 + 9
      {7, 0x80000000, 0xFF808080, 0xFF808080},  // grey stays grey
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << c.mode << " src " << std::hex << c.src << " dst " << c.dst);
    TBitmap32 src(1, 1, c.src), dst(1, 1, c.dst);
    dst.Draw(0, 0, &src, c.mode);
    EXPECT_EQ(dst.GetPixel(0, 0), c.want);
    // Filling with a colour must give the same result as drawing a bitmap of that colour, so both
    // paths share one table.
    TBitmap32 filled(1, 1, c.dst);
    filled.FillRect(0, 0, 1, 1, c.src, c.mode);
    EXPECT_EQ(filled.GetPixel(0, 0), c.want);
  }
}

TEST(BM32Bitmap, DrawPartClipsOnBothBitmaps) {
  // Each source pixel holds its own place as y x 16 + x in the low byte, so a wrong offset shows
  // up in the value: 0x33 is the pixel at (3, 3).
  TBitmap32 src(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.SetPixel(x, y, 0xFF000000u | (y * 16 + x));
  struct {
    int x, y, xo, yo, wo, ho;
    int tx, ty;
    TColor32 want;
  } cases[] = {
      {-1, -1, 0, 0, 4, 4, 0, 0, 0xFF000011},  // negative target position moves into the source
      {0, 0, -2, -1, 4, 4, 2, 1, 0xFF000000},  // negative source position moves the target
      {1, 1, 2, 2, 9, 9, 2, 2, 0xFF000033},    // part cut to the source
      {2, 2, 0, 0, 4, 4, 2, 2, 0xFF000000},    // part cut to the target
  };
  for (const auto& c : cases) {
    // The fill differs from all source pixels, so a target that was not drawn cannot match by
    // chance.
    TBitmap32 dst(3, 3, 0x11111111);
    dst.DrawPart(c.x, c.y, &src, c.xo, c.yo, c.wo, c.ho, BM32_BLEND_COPY);
    EXPECT_EQ(dst.GetPixel(c.tx, c.ty), c.want) << c.x << "," << c.y << " " << c.xo << "," << c.yo;
  }
  TBitmap32 dst(3, 3, 0x11111111);
  // None of these calls may touch a pixel. The first fill covers -5 to -1 on both axes and ends
  // just before (0, 0), and the others lie past the right or left edge or have no source.
  dst.DrawPart(0, 0, nullptr, 0, 0, 1, 1, BM32_BLEND_COPY);
  dst.DrawPart(3, 0, &src, 0, 0, 4, 4, BM32_BLEND_COPY);
  dst.FillRect(-5, -5, 5, 5, 0, BM32_BLEND_COPY);
  dst.FillRect(3, 0, 5, 5, 0, BM32_BLEND_COPY);
  dst.SetPixel(-1, 0, 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(dst.GetPixel(i % 3, i / 3), 0x11111111u);
  // Reading outside the bitmap gives 0, not the fill colour.
  EXPECT_EQ(dst.GetPixel(3, 0), 0u);
  // Drawing a bitmap onto itself reads the picture as it was.
  src.DrawPart(1, 0, &src, 0, 0, 3, 1, BM32_BLEND_COPY);
  EXPECT_EQ(src.GetPixel(1, 0), 0xFF000000u);
  // Copying in place from left to right would carry pixel 0 along the row and leave 0xFF000000
  // here; the old pixel 2 is expected instead.
  EXPECT_EQ(src.GetPixel(3, 0), 0xFF000002u);
  TBitmap32 empty;
  empty.Draw(0, 0, &src, BM32_BLEND_ALPHA);
  empty.Fill(0xFFFFFFFF, BM32_BLEND_ALPHA);
  EXPECT_EQ(empty.Data(), nullptr);
}

TEST(BM32Bitmap, ResizeToEveryCorner) {
  // A 2 x 2 picture grown to 5 x 4; the expected top-left corner of the old picture.
  struct {
    // Corners are laid out like a numeric keypad: 1 is bottom left, 5 the centre, 9 top right, and
    // 0 acts as 7. Centring halves the spare room rounding down, so 5 - 2 = 3 spare columns put
    // the old picture at x = 1.
    int corner, x, y;
  } cases[] = {{1, 0, 2}, {2, 1, 2}, {3, 3, 2}, {4, 0, 1}, {5, 1, 1},
               {6, 3, 1}, {7, 0, 0}, {8, 1, 0}, {9, 3, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    TBitmap32 bm(2, 2, 0xFF00FF00);
    bm.SetPixel(0, 0, 0xFFFF0000);
    bm.Resize(5, 4, c.corner, 0x80808080);
    ASSERT_EQ(bm.Width(), 5);
    ASSERT_EQ(bm.Height(), 4);
    // Counting the pixels that differ from the fill shows that all four old ones survived and
    // nothing else was written.
    int old = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) old += bm.GetPixel(x, y) != 0x80808080u;
    EXPECT_EQ(old, 4) << "corner " << c.corner;
    EXPECT_EQ(bm.GetPixel(c.x, c.y), 0xFFFF0000u) << "corner " << c.corner;
    EXPECT_EQ(bm.GetPixel(c.x + 1, c.y + 1), 0xFF00FF00u) << "corner " << c.corner;
  }
  TBitmap32 centre(2, 2, 0xFFFFFFFF);
  centre.Resize(5, 5, 5, 0);
  // Right and bottom are inclusive: two pixels starting at 1 end at 2.
  EXPECT_EQ(centre.BoundingBox(0), (TRect{1, 1, 2, 2}));
  // Unchanged or non-positive sizes do nothing; the plain fill resize fills also at the same size.
  TBitmap32 same(3, 3, 0xFF0000FF);
  same.Resize(3, 3, 5, 0);
  same.Resize(0, 7, 5, 0);
  same.Resize(-1, 2, 0);
  EXPECT_EQ(same.Width(), 3);
  EXPECT_EQ(same.GetPixel(0, 0), 0xFF0000FFu);
  same.Resize(3, 3, 0x12345678);
  EXPECT_EQ(same.GetPixel(2, 2), 0x12345678u);
}

TEST(BM32Bitmap, CropKeepsTheVisiblePartWithABorder) {
  TBitmap32 bm(10, 8);
  bm.FillRect(3, 2, 4, 3, 0xFFAABBCC, BM32_BLEND_COPY);
  // The visible part spans x 3 to 6 and y 2 to 4, so 4 x 3 plus one pixel on each side gives 6 x
  // 5.
  bm.Crop(1);
  ASSERT_EQ(bm.Width(), 6);
  ASSERT_EQ(bm.Height(), 5);
  EXPECT_EQ(bm.GetPixel(0, 0), 0u);
  EXPECT_EQ(bm.GetPixel(1, 1), 0xFFAABBCCu);
  EXPECT_EQ(bm.GetPixel(4, 3), 0xFFAABBCCu);
  EXPECT_EQ(bm.GetPixel(5, 4), 0u);
  TBitmap32 empty;
  empty.Crop(2);
  EXPECT_EQ(empty.Width(), 0);
  TBitmap32 clear(4, 4);
  // With no visible pixel the box runs from (3, 3) to (0, 0), a width of 0 - 3 + 1 = -2, and the
  // bitmap keeps its size.
  clear.Crop(0);  // the inverted box gives a negative size
  EXPECT_EQ(clear.Width(), 4);
}

TEST(BM32Bitmap, StretchAveragesVisibleSamplesOverAllSamples) {
  TBitmap32 white(1, 1, 0xFFFFFFFF);
  white.Stretch(2, 2, 3);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(white.GetPixel(i % 2, i / 2), 0xFFFFFFFFu);

  // The sum is divided by all samples, the transparent ones included, so the colour darkens along
  // with the alpha.
  TBitmap32 half(2, 1);
  half.SetPixel(0, 0, 0xFFFF8001);  // the other pixel is transparent
  half.Stretch(1, 1, 2);
  // 255 / 2 = 127.5 -> 128, 128 / 2 = 64, 1 / 2 = 0.5 -> 0 (halves to even).
  EXPECT_EQ(half.GetPixel(0, 0), 0x80804000u);

  TBitmap32 grow(2, 1);
  grow.SetPixel(0, 0, 0xFF0000FF);
  grow.SetPixel(1, 0, 0xFFFF0000);
  grow.Stretch(4, 1, 0);  // quality 0 counts as 1: nearest
  EXPECT_EQ(grow.GetPixel(1, 0), 0xFF0000FFu);
  EXPECT_EQ(grow.GetPixel(2, 0), 0xFFFF0000u);
  EXPECT_EQ(grow.Width(), 4);
}

TEST(BM32Bitmap, BoundingBoxOfVisiblePixels) {
  TBitmap32 clear(4, 3);
  // With nothing visible the result is an inverted box, from (width - 1, height - 1) to (0, 0).
  // For a 1 x 1 bitmap that equals the box of one visible pixel, so the box alone cannot tell the
  // two apart.
  EXPECT_EQ(clear.BoundingBox(0), (TRect{3, 2, 0, 0}));
  TBitmap32 one(1, 1);
  EXPECT_EQ(one.BoundingBox(0), (TRect{0, 0, 0, 0}));
  TBitmap32 empty;
  EXPECT_EQ(empty.BoundingBox(0), (TRect{-1, -1, 0, 0}));
  TBitmap32 bm(6, 5);
  bm.SetPixel(1, 3, 0x10000000);
  bm.SetPixel(4, 1, 0x11000000);
  EXPECT_EQ(bm.BoundingBox(0), (TRect{1, 1, 4, 3}));
  // Alpha must be above the limit, not equal to it: 0x10 drops out and 0x11 stays.
  EXPECT_EQ(bm.BoundingBox(0x10), (TRect{4, 1, 4, 1}));
}

TEST(BM32Bitmap, ColorMaskedBlendsAllFourChannels) {
  TBitmap32 mask(3, 1);
  mask.SetPixel(1, 0, 0x80000000);
  mask.SetPixel(2, 0, 0xFF000000);
  TBitmap32 bm(3, 1, 0x40102030);
  bm.ColorMasked(0, 0, &mask, 0xC0F0E0D0);
  EXPECT_EQ(bm.GetPixel(0, 0), 0x40102030u);
  // (c x 128 + d x 128) shr 8 per channel
  EXPECT_EQ(bm.GetPixel(1, 0), 0x80808080u);
  // Full mask alpha must give the colour exactly; weights of 255 and 1 with shr 8 would turn 0xC0
  // over 0x40 into 191 instead of 192.
  EXPECT_EQ(bm.GetPixel(2, 0), 0xC0F0E0D0u);
}

TEST(BM32Bitmap, PaintIntoPictures) {
  TBitmap32 bm(2, 1);
  bm.SetPixel(0, 0, 0x80FF0000);
  bm.SetPixel(1, 0, 0x00FFFFFF);
  TPicture pic;
  pic.width = 3;
  pic.height = 1;
  pic.pixels.assign(3, 0x00000000);
  // The last argument chooses blending; with false, pixels are copied as they are, alpha included.
  bm.Paint(&pic, 1, 0, true);
  EXPECT_EQ(pic.pixels[1], 0xFF7F0000u);  // (255 x 128) shr 8, target alpha 255
  EXPECT_EQ(pic.pixels[2], 0x00000000u);  // alpha 0 skipped
  // At x = -1 the first pixel falls off the left edge and the second lands on 0.
  bm.Paint(&pic, -1, 0, false);
  EXPECT_EQ(pic.pixels[0], 0x00FFFFFFu);
  // Stretched twice as wide: nearest source pixels.
  TPicture wide{4, 1, std::vector<uint32_t>(4, 0)};
  bm.StretchPaint(&wide, 0, 0, 4, 1, false);
  EXPECT_EQ(wide.pixels, (std::vector<uint32_t>{0x80FF0000, 0x80FF0000, 0x00FFFFFF, 0x00FFFFFF}));

  std::unique_ptr<TPicture> copy = bm.CreateBitmap();
  // Passing false keeps the stored alpha; without it, the picture below with alpha 0 throughout
  // comes out opaque.
  TBitmap32 back(copy.get(), false);
  EXPECT_EQ(back.GetPixel(0, 0), 0x80FF0000u);
  EXPECT_EQ(back.GetPixel(1, 0), 0x00FFFFFFu);
  TPicture noalpha{2, 1, {0x00102030, 0x00405060}};
  TBitmap32 opaque(&noalpha);
  EXPECT_EQ(opaque.GetPixel(1, 0), 0xFF405060u);
}

TEST(BM32Bitmap, StreamRecordRoundTripAndRefusals) {
  TBitmap32 bm(3, 2, 0x11223344);
  bm.SetPixel(2, 1, 0x80FF0000);
  CStream str;
  ASSERT_TRUE(bm.SaveToStream(str));
  // Version, width and height take 12 bytes, then a 4-byte length and 3 x 2 x 4 = 24 bytes of
  // pixels.
  EXPECT_EQ(str.Size(), 4 * 3 + 4 + 24);
  str.SetPosition(0);
  TBitmap32 back;
  ASSERT_TRUE(back.LoadFromStream(str));
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(back.GetPixel(2, 1), 0x80FF0000u);
  EXPECT_EQ(back.GetPixel(0, 0), 0x11223344u);

  // Builds a record whose header and pixel length can disagree; a negative byte count leaves the
  // sub-stream out.
  auto record = [](int version, int w, int h, int64_t bytes) {
    CStream s;
    s.WriteInteger(version);
    s.WriteInteger(w);
    s.WriteInteger(h);
    if (bytes >= 0) {
      TMemoryStream pixels;
      pixels.SetSize(bytes);
      s.WriteStream(pixels);
    }
    s.SetPosition(0);
    return s;
  };
  // For -2 x -2 the product is 4 pixels, which matches 16 bytes, so the signs have to be checked
  // apart from the length.
  struct {
    int version, w, h;
    int64_t bytes;
    bool ok;
  } cases[] = {
      {800, 2, 2, 16, true},    {800, 0, 5, -1, true},  // no pixels: an empty bitmap
      {810, 2, 2, 16, false},   {800, 2, 2, 12, false},
      {800, 2, 2, 20, false},   {800, 65536, 16384, 0, false},  // w x h x 4 is 0 in 32 bits
      {800, -2, -2, 16, false}, {800, 2, 2, -1, false},         // the sub-stream is missing
  };
  for (const auto& c : cases) {
    CStream s = record(c.version, c.w, c.h, c.bytes);
    TBitmap32 target(1, 1, 0xDEADBEEF);
    EXPECT_EQ(target.LoadFromStream(s), c.ok)
        << c.version << " " << c.w << "x" << c.h << " " << c.bytes;
    if (!c.ok) {
      // A refused record must leave the old picture in place.
      EXPECT_EQ(target.GetPixel(0, 0), 0xDEADBEEFu);
    }
  }
  TBitmap32 empty;
  CStream s;
  ASSERT_TRUE(empty.SaveToStream(s));
  // An empty bitmap writes only the three header integers, with no sub-stream.
  EXPECT_EQ(s.Size(), 12);
}

TEST(BM32Bitmap, ImageFilesLoadAndSaveAsPng) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "bm32_files";
  std::filesystem::create_directories(dir);
  TBitmap32 bm(3, 2, 0xFF102030);
  bm.SetPixel(1, 1, 0x40FFFFFF);
  const std::string name = (dir / "picture.bmp").string();
  ASSERT_TRUE(bm.SaveToImageFile(name));  // PNG data whatever the extension
  FILE* f = std::fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[4] = {};
  EXPECT_EQ(std::fread(sig, 1, 4, f), 4u);
  std::fclose(f);
  // A PNG begins with one non-text byte, so the letters start at index 1.
  EXPECT_EQ(sig[1], 'P');
  EXPECT_EQ(sig[2], 'N');

  TBitmap32 back;
  ASSERT_TRUE(back.LoadFromImageFile(name));
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(back.GetPixel(1, 1), 0x40FFFFFFu);  // alpha kept
  EXPECT_EQ(back.GetPixel(0, 0), 0xFF102030u);

  TBitmap32 clear(2, 2, 0x00AABBCC);
  ASSERT_TRUE(clear.SaveToImageFile((dir / "clear.png").string()));
  ASSERT_TRUE(back.LoadFromImageFile((dir / "clear.png").string()));
  EXPECT_EQ(back.GetPixel(1, 1), 0x00AABBCCu);  // a PNG's own alpha, even when all 0

  EXPECT_FALSE(back.LoadFromImageFile((dir / "missing.png").string()));
  EXPECT_FALSE(bm.SaveToImageFile((dir / "no" / "such" / "dir.png").string()));
  {
    FILE* junk = std::fopen((dir / "junk.png").string().c_str(), "wb");
    std::fputs("not a picture", junk);
    // Closing writes out the buffered text before the loader opens the file.
    std::fclose(junk);
  }
  EXPECT_FALSE(back.LoadFromImageFile((dir / "junk.png").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
