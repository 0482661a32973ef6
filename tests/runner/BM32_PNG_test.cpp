/*
 * Checks BM32_PNG_Encode from three sides: libpng decodes the bytes back to the same pixels, the
 * chunk layout is compared at fixed offsets, and the pngcheck program judges a file saved through
 * TBitmap32. The first two tests stay in memory and share the pixels of Sample; the third goes
 * through a temporary file.
 */
#include "runner/foundation/BM32_PNG.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runner/foundation/BM32_Bitmap.h"

namespace {

// Every pixel value of a w x h picture: colours and alpha of every kind.
std::vector<TColor32> Sample(int w, int h) {
  std::vector<TColor32> px(static_cast<size_t>(w) * h);
  // The unsigned product wraps at 32 bits: pixel 0 is 0x9E3779B9 and pixel 1 is 0x3C6EF372, so the
  // alpha in the top byte varies along with the colours.
  for (int i = 0; i < w * h; ++i) px[i] = 0x9E3779B9u * (i + 1);
  return px;
}

TEST(BM32PNG, LibpngReadsBackIdenticalPixels) {
  for (auto [w, h] :
       {std::pair{1, 1}, {7, 3}, {300, 301}, {20000, 2}}) {  // one and many row blocks
    const std::vector<TColor32> px = Sample(w, h);
    const std::vector<uint8_t> file = BM32_PNG_Encode(px.data(), w, h);
    ASSERT_FALSE(file.empty());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, file.data(), file.size()))
        << image.message;
    EXPECT_EQ(image.width, static_cast<uint32_t>(w));
    EXPECT_EQ(image.height, static_cast<uint32_t>(h));
    // Has to come before the next assignment: here format still describes the file, afterwards it
    // is the layout asked of libpng.
    EXPECT_EQ(image.format, static_cast<uint32_t>(PNG_FORMAT_RGBA));
    image.format = PNG_FORMAT_BGRA;  // the bytes of a pixel value in memory
    std::vector<TColor32> back(px.size());
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(back, px) << w << "x" << h;
  }
}

TEST(BM32PNG, ChunksAsWritten) {
  const std::vector<TColor32> px = Sample(2, 2);
  const std::vector<uint8_t> f = BM32_PNG_Encode(px.data(), 2, 2);
  // The signature takes 8 bytes, IHDR 4 + 4 + 13 + 4 = 25, and IDAT and IEND 12 each without data,
  // so the type of IDAT starts at 8 + 25 + 4 = 37.
  ASSERT_GT(f.size(), 8u + 25 + 12 + 12);
  EXPECT_EQ(std::string(f.begin() + 12, f.begin() + 16), "IHDR");
  const std::vector<uint8_t> ihdr(f.begin() + 16, f.begin() + 29);
  EXPECT_EQ(ihdr, (std::vector<uint8_t>{0, 0, 0, 2, 0, 0, 0, 2, 8, 6, 0, 0, 0}));
  EXPECT_EQ(std::string(f.begin() + 37, f.begin() + 41), "IDAT");
  const std::vector<uint8_t> iend(f.end() - 12, f.end());
  EXPECT_EQ(iend, (std::vector<uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
  EXPECT_TRUE(BM32_PNG_Encode(nullptr, 2, 2).empty());
  EXPECT_TRUE(BM32_PNG_Encode(px.data(), 0, 2).empty());
}

TEST(BM32PNG, PngcheckFindsTheFileValid) {
  const std::filesystem::path name =
      std::filesystem::path(testing::TempDir()) / "bm32_pngcheck.png";
  TBitmap32 bm(33, 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 33; ++x) bm.SetPixel(x, y, 0x9E3779B9u * (x + 1) * (y + 3));
  ASSERT_TRUE(bm.SaveToImageFile(name.string()));
  // Output is discarded because the exit status alone decides; a shell that cannot find pngcheck
  // also returns non-zero and fails the test.
  const std::string command = "pngcheck -q '" + name.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "pngcheck rejects " << name;
  std::filesystem::remove(name);
}

}  // namespace
