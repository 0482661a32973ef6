// The picture packs' formats: SDL_image's own sample pictures against their bitmap, pictures
// made here in each format, headers that claim more pixels than the bound or than the file can
// hold, and files cut short.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/picture/Picture.h"
#include "tests/platform/Picture_Write_Pack.h"

namespace {

namespace pw = picture_write;
using pw::Bytes;

// SDL_image's test pictures (the libsdl2-image-tests package): one picture in every format,
// with sample.bmp as the reference.
const std::filesystem::path kSamples = "/usr/libexec/installed-tests/SDL2_image";

// A file that cannot be opened gives an empty result rather than an error, so a missing sample
// shows up only when decoding it is asserted.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Stricter than Picture_Decode alone: a file of several frames, or of none, counts as a failure
// too. The output picture is written only on success, so after a failure it still holds what the
// caller passed in.
bool Decode(const Bytes& file, TPicture& picture) {
  std::vector<TPicture> frames;
  if (!Picture_Decode(file.data(), file.size(), frames) || frames.size() != 1) return false;
  picture = frames[0];
  return true;
}

// The largest difference of a red, green or blue channel between two pictures of one size.
int Difference(const TPicture& a, const TPicture& b) {
  // The loop takes its length from a and reads b at the same index, so callers must have checked
  // that both sizes agree. Shifts 0, 8 and 16 leave out the alpha byte: two pictures that differ
  // only in alpha give 0.
  int most = 0;
  for (size_t i = 0; i < a.pixels.size(); i++)
    for (int shift : {0, 8, 16})
      most = std::max(
          most, std::abs(int(a.pixels[i] >> shift & 0xFF) - int(b.pixels[i] >> shift & 0xFF)));
  return most;
}

constexpr uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, W = 0xFFFFFFFFu;
constexpr uint32_t K = 0xFF000000u, H = 0x80204060u, T = 0x00000000u;

// 5 x 3: a run of equal pixels for the run-length encoders, and a colour in every channel.
const std::vector<uint32_t> kOpaque = {R,           R,           R, R, G, B, W, K,
                                       0xFF123456u, 0xFFFEDCBAu, G, G, B, B, R};
// T is clear, H is about half opaque and 0x40FEDCBA about a quarter, so a decoder that drops alpha
// or forces it to opaque cannot pass.
const std::vector<uint32_t> kAlpha = {R, R, T, T, G, B, H, K, H, 0x40FEDCBAu, G, G, B, T, R};

// Clears the top byte and keeps the colour. The Targa fixture made from this still expects
// kOpaque: alpha that is 0 in the whole picture is taken as unused.
std::vector<uint32_t> WithoutAlpha(std::vector<uint32_t> pixels) {
  for (uint32_t& p : pixels) p &= 0xFFFFFFu;
  return pixels;
}

// Row by row, 5 to a row. 0xC0 and 0xFF have both top bits set, which in PCX marks a run count, so
// as pixel values they must be stored as runs of one.
std::vector<uint8_t> PaletteIndices() {
  return {1, 1, 1, 1, 2, 3, 4, 5, 0xC0, 0xFF, 2, 2, 3, 3, 1};
}
// Entries are 0xRRGGBB with no alpha, and the ones not set here stay black.
std::vector<uint32_t> Palette() {
  std::vector<uint32_t> palette(256, 0);
  palette[1] = 0xFF0000;
  palette[2] = 0x00FF00;
  palette[3] = 0x0000FF;
  palette[4] = 0xFFFFFF;
  palette[0xC0] = 0x123456;
  palette[0xFF] = 0xFEDCBA;
  return palette;
}
// The palette has no alpha, so full opacity is added here: index 0xC0 becomes 0xFF123456.
std::vector<uint32_t> PalettePixels() {
  std::vector<uint32_t> pixels;
  const std::vector<uint32_t> palette = Palette();
  for (uint8_t i : PaletteIndices()) pixels.push_back(0xFF000000u | palette[i]);
  return pixels;
}

struct RFixture {
  const char* name;
  Bytes file;
  std::vector<uint32_t> want;
  int tolerance = 0;  // of a colour channel
};

// Each fixture must be 5 x 3, since the decoding test expects those numbers for all of them. The
// xv bytes hold three bits of red, three of green and two of blue: 0xE0 is full red, 0x1C full
// green and 0x03 full blue.
std::vector<RFixture> Fixtures() {
  return {
      // Its first bytes are also an icon's: the icon decoder turns it down.
      {"Targa, 24 bits", pw::Targa(5, 3, 24, kOpaque, false), kOpaque},
      {"Targa, 32 bits, run-length", pw::Targa(5, 3, 32, kAlpha, true), kAlpha},
      {"Targa, 32 bits whose alpha is all 0", pw::Targa(5, 3, 32, WithoutAlpha(kOpaque), true),
       kOpaque},
      {"PCX, 256 colours", pw::Pcx(5, 3, PaletteIndices(), Palette()), PalettePixels()},
      {"PPM, raw", pw::Ppm(5, 3, kOpaque, false), kOpaque},
      {"PPM, text", pw::Ppm(5, 3, kOpaque, true), kOpaque},
      {"TIFF, RGB", pw::Tiff(5, 3, kOpaque, false), kOpaque},
      // Multiplied by alpha inside the decoder and divided again.
      {"TIFF, RGBA", pw::Tiff(5, 3, kAlpha, true), kAlpha, 2},
      {"QOI", pw::Qoi(5, 3, kAlpha), kAlpha},
      {"IFF, chunky 256 colours", pw::Lbm(5, 3, PaletteIndices(), Palette()), PalettePixels()},
      {"xv thumbnail",
       pw::Xv(
           5, 3,
           {0xE0, 0xE0, 0xE0, 0xE0, 0x1C, 0x03, 0xFF, 0, 0x03, 0x03, 0x1C, 0x1C, 0x03, 0x03, 0xE0}),
       {R, R, R, R, G, B, W, K, B, B, G, G, B, B, R}},
  };
}

}  // namespace

TEST(PicturePacks, SdlImageSamplesMatchTheirBitmap) {
  // Only the bitmap is looked for. With it present, a sample missing beside it fails the test
  // instead of skipping it.
  if (!std::filesystem::exists(kSamples / "sample.bmp"))
    GTEST_SKIP() << "libsdl2-image-tests is not installed";
  struct Case {
    const char* file;
    const char* reference;
    int tolerance;
  } cases[] = {
      {"sample.tga", "sample.bmp", 0}, {"sample.tif", "sample.bmp", 0},
      {"sample.pcx", "sample.bmp", 0}, {"sample.pnm", "sample.bmp", 0},
      {"sample.qoi", "sample.bmp", 0}, {"sample.webp", "sample.bmp", 40},  // lossy
      {"svg.svg", "svg.bmp", 40},  // drawn again, edges smoothed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TPicture reference, picture;
    ASSERT_TRUE(Decode(ReadFile(kSamples / c.reference), reference));
    ASSERT_TRUE(Decode(ReadFile(kSamples / c.file), picture));
    // Difference indexes both pictures alike, so unequal sizes have to end the test before it is
    // called.
    ASSERT_EQ(picture.width, reference.width);
    ASSERT_EQ(picture.height, reference.height);
    EXPECT_LE(Difference(picture, reference), c.tolerance);
  }
}

TEST(PicturePacks, PicturesOfEveryFormatDecodeToTheirPixels) {
  for (const RFixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    TPicture p;
    ASSERT_TRUE(Decode(f.file, p));
    EXPECT_EQ(p.width, 5);
    EXPECT_EQ(p.height, 3);
    // Has to stop the test on a mismatch, as the loop below reads p.pixels by the indices of want.
    ASSERT_EQ(p.pixels.size(), f.want.size());
    for (size_t i = 0; i < f.want.size(); i++) {
      EXPECT_EQ(p.pixels[i] >> 24, f.want[i] >> 24) << i;
      // Alpha must match exactly, and only colours get the tolerance. At alpha 0x40 a colour
      // multiplied by alpha has just 64 steps, each worth about 4 levels once divided again, so
      // rounding alone can move it by 2.
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(int(p.pixels[i] >> shift & 0xFF), int(f.want[i] >> shift & 0xFF), f.tolerance)
            << i;
    }
  }
}

TEST(PicturePacks, VectorPicturesAreDrawnAtTheSizeTheirRootGives) {
  // Points are 72 to the inch, so 30pt is 30 * 96 / 72 = 40 pixels. A size in percent, or none,
  // falls back on the last two numbers of the viewBox.
  struct Case {
    const char* size;
    int width, height;
  } cases[] = {
      {"width=\"40\" height=\"20\"", 40, 20},
      {"width=\"40px\" height='20px'", 40, 20},
      {"width=\"10mm\" height=\"0.25in\"", 38, 24},  // 37.8 and 24 at 96 per inch
      {"width=\"30pt\" height=\"15pt\"", 40, 20},
      {"width=\"100%\" height=\"100%\" viewBox=\"0 0 40 20\"", 40, 20},
      {"viewBox=\"-5,-5 40 20\"", 40, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The rectangle spans -50 to 450 both ways, beyond every view listed, so the centre pixel is
    // green whichever unit or origin the case uses.
    const std::string svg =
        std::string("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" ") +
        c.size + "><rect x=\"-50\" y=\"-50\" width=\"500\" height=\"500\" fill=\"#00ff00\"/></svg>";
    TPicture p;
    ASSERT_TRUE(Decode(Bytes(svg.begin(), svg.end()), p));
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.pixels[size_t(p.height / 2) * p.width + p.width / 2], G);
  }
}

TEST(PicturePacks, FilesCutShortGiveNoPictureOrAWholeOne) {
  for (const RFixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    // Each proper prefix is tried, from the empty file to one byte short. Some formats may still
    // give a picture, so either result passes, but an accepted one must have all the pixels its
    // size promises.
    for (size_t n = 0; n < f.file.size(); n++) {
      const Bytes cut(f.file.begin(), f.file.begin() + static_cast<std::ptrdiff_t>(n));
      TPicture p;
      if (Decode(cut, p)) {
        EXPECT_EQ(p.pixels.size(), size_t(p.width) * size_t(p.height)) << n;
      }
    }
  }
}

TEST(PicturePacks, HeadersClaimingMoreThanTheBoundOrTheFileAreRefused) {
  // Works on its own copy of the file and does not check the range, so the offset and bytes must
  // lie inside it. Bytes go in as written, so the caller follows the format's order: 4000 is A0 0F
  // in Targa, while QOI has its high byte first.
  auto patched = [](Bytes f, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) f[at++] = b;
    return f;
  };
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  const Bytes webp_extended = [&] {
    Bytes f = text("RIFF");
    // The RIFF length counts what follows it: 4 for WEBP, 4 for VP8X, 4 for the chunk's length and
    // its 10 bytes, 22 in all.
    pw::Le(f, 22, 4);
    pw::Add(f, "WEBPVP8X");
    pw::Le(f, 10, 4);
    pw::Le(f, 0, 4);
    // The canvas sides are stored less one, in three bytes each, so this is the largest the field
    // can state. No image data follows.
    pw::Le(f, 0xFFFFFF, 3);  // 16777216 x 16777216
    pw::Le(f, 0xFFFFFF, 3);
    return f;
  }();
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"Targa of 65535 x 65535",
       patched(pw::Targa(5, 3, 24, kOpaque, false), 12, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"run-length Targa of 4000 x 4000 in 60 bytes",
       patched(pw::Targa(5, 3, 32, kAlpha, true), 12, {0xA0, 0x0F, 0xA0, 0x0F})},
      {"PCX of 65535 x 65535",
       patched(pw::Pcx(5, 3, PaletteIndices(), Palette()), 8, {0xFE, 0xFF, 0xFE, 0xFF})},
      {"PPM of 60000 x 60000", text("P6\n60000 60000\n255\n")},
      {"TIFF of 1000000 x 1000000",
       [&] {
         // The first two entries of the directory after the pixels and the bits per sample.
         const size_t width_at = 8 + 45 + 8 + 2 + 8, height_at = width_at + 12;
         // In the offset, 45 is 15 pixels of 3 bytes, 2 is the directory's entry count and the
         // last 8 skips an entry's tag, type and count to reach its value. Entries are 12 bytes
         // apart, and 40 42 0F 00 is 1000000, low byte first.
         return patched(patched(pw::Tiff(5, 3, kOpaque, false), width_at, {0x40, 0x42, 0x0F, 0}),
                        height_at, {0x40, 0x42, 0x0F, 0});
       }()},
      {"QOI of 65536 x 65536", patched(pw::Qoi(5, 3, kAlpha), 4, {0, 1, 0, 0, 0, 1, 0, 0})},
      {"WebP canvas of 16777216 x 16777216", webp_extended},
      // Drawn pictures have a bound of their own.
      {"SVG of 5000 x 5000", text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"5000\" "
                                  "height=\"5000\"><rect width=\"10\" height=\"10\"/></svg>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPicture p;
    EXPECT_FALSE(Decode(c.file, p));
  }
}
