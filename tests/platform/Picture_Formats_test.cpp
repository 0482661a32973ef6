// Run-length BMPs, PNGs of every colour type, depth and interlacing, icons whose directory
// understates an embedded PNG, and which formats keep a fully transparent picture transparent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/picture/Picture.h"
#include "tests/platform/Picture_Write.h"

namespace {

using picture_write::Bytes;

constexpr uint32_t T = 0x00000000u;  // a pixel the runs leave out
constexpr uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, B = 0xFF0000FFu, W = 0xFFFFFFFFu;
const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// 5 x 3 at 8 bits: a run, a delta one right and one up, an end of line, an absolute run of
// three with its padding byte, and the end of the bitmap before the top row is full.
const Bytes kRle8 = {3, 1, 0, 2, 1, 1, 1, 4, 0, 0, 0, 3, 2, 3, 4, 0, 0, 1};
const std::vector<uint32_t> kRle8Pixels = {G, B, W, T, T, T, T, T, T, W, R, R, R, T, T};

std::vector<TPicture> DecodeAll(const Bytes& f) {
  std::vector<TPicture> frames;
  EXPECT_TRUE(Picture_Decode(f.data(), f.size(), frames));
  return frames;
}

}  // namespace

TEST(PictureRunLength, DecodesRunsDeltasAndAbsoluteRuns) {
  struct Case {
    const char* name;
    int32_t width, height;
    uint32_t bpp;
    Bytes runs;
    std::vector<uint32_t> want;
  } cases[] = {
      {"8 bits", 5, 3, 8, kRle8, kRle8Pixels},
      // A run of two alternating indices, an absolute run of five in three bytes and a pad.
      {"4 bits",
       6,
       2,
       4,
       {5, 0x12, 0, 0, 0, 5, 0x34, 0x12, 0x30, 0, 0, 1},
       {B, W, R, G, B, T, R, G, R, G, R, T}},
      {"end of bitmap at once", 2, 2, 8, {0, 1}, {T, T, T, T}},
      {"end of line after the top row", 2, 1, 8, {2, 3, 0, 0, 0, 1}, {B, B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = picture_write::BmpRunLength(c.width, c.height, c.bpp, kPalette, c.runs);
    TPicture p;
    ASSERT_TRUE(Picture_DecodeBMP(file.data(), file.size(), p));
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.pixels, c.want);
    // The pixels left out are the file's own transparency, even when nothing else is drawn.
    EXPECT_EQ(DecodeAll(file)[0].pixels, c.want);
  }
}

TEST(PictureRunLength, RefusesCutAndOverrunningRuns) {
  const Bytes good = picture_write::BmpRunLength(5, 3, 8, kPalette, kRle8);
  TPicture p;
  for (size_t n = 0; n < good.size(); ++n) {
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(Picture_DecodeBMP(cut.data(), cut.size(), p)) << "length " << n;
  }
  struct Case {
    const char* name;
    uint32_t bpp;
    Bytes runs;
  } cases[] = {
      {"run past the end of the row", 8, {6, 1, 0, 1}},
      {"run continuing a full row", 8, {3, 1, 3, 1, 0, 1}},
      {"absolute run past the end of the row", 8, {0, 6, 1, 1, 1, 1, 1, 1, 0, 1}},
      {"absolute run cut by the end of the data", 8, {0, 5, 1, 2}},
      {"absolute run without its padding", 8, {0, 3, 1, 2, 3}},
      {"delta past the right edge", 8, {0, 2, 6, 0, 0, 1}},
      {"delta past the top", 8, {0, 2, 0, 4, 0, 1}},
      {"delta cut", 8, {0, 2, 1}},
      {"pixels above the top row", 8, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}},
      {"no end of bitmap", 8, {5, 1, 0, 0}},
      {"4-bit run past the end of the row", 4, {6, 0x11, 0, 1}},
      {"4-bit absolute run cut", 4, {0, 5, 0x12, 0x34}},
  };
  for (const Case& c : cases) {
    const Bytes file = picture_write::BmpRunLength(5, 3, c.bpp, kPalette, c.runs);
    EXPECT_FALSE(Picture_DecodeBMP(file.data(), file.size(), p)) << c.name;
  }
  // Run-length data is bottom-up only and needs its own depth.
  Bytes topdown = good;
  topdown[22] = topdown[23] = topdown[24] = topdown[25] = 0xFF;  // height -1
  EXPECT_FALSE(Picture_DecodeBMP(topdown.data(), topdown.size(), p));
  Bytes depth = good;
  depth[28] = 4;  // RLE8 data said to be 4 bits per pixel
  EXPECT_FALSE(Picture_DecodeBMP(depth.data(), depth.size(), p));
}

namespace {

// A sample of channel c of pixel i at the given depth, spread over its whole range (16-bit ones
// with low bytes that round both ways).
uint16_t Sample(size_t i, int c, int depth) {
  const uint32_t max = (1u << depth) - 1;
  return static_cast<uint16_t>((i * 40503u + static_cast<uint32_t>(c) * 21011u + 777u) % (max + 1));
}

uint32_t To8(uint32_t v, int depth) {
  return depth == 16 ? (v * 255 + 32767) / 65535 : v * 255 / ((1u << depth) - 1);
}

struct PngCase {
  int colour, depth;
  bool key = false;  // a transparency chunk: the colour of pixel 0 (or alpha per palette entry)
};

// The PNG of the case, 11 x 9 so that every interlace pass has whole and partial blocks, with
// the pixels it must decode to.
picture_write::RPng MakePng(const PngCase& c, bool interlace, std::vector<uint32_t>& want) {
  picture_write::RPng d;
  d.width = 11;
  d.height = 9;
  d.colour = c.colour;
  d.depth = c.depth;
  d.interlace = interlace;
  const int channels = picture_write::Png_Channels(c.colour);
  const size_t count = static_cast<size_t>(d.width) * d.height;
  for (size_t i = 0; i < count; i++)
    for (int ch = 0; ch < channels; ch++) d.samples.push_back(Sample(i, ch, c.depth));
  if (c.colour == PNG_COLOR_TYPE_PALETTE) {
    for (uint32_t k = 0; k < (1u << c.depth); k++)
      d.palette.push_back(png_color{static_cast<png_byte>(k * 37),
                                    static_cast<png_byte>(255 - k * 11),
                                    static_cast<png_byte>(k * 91)});
    if (c.key)
      for (uint32_t k = 0; k + 1 < d.palette.size(); k++)
        d.palette_alpha.push_back(static_cast<png_byte>(k * 53));
  } else if (c.key) {
    d.key = true;
    const uint16_t* first = d.samples.data();
    d.key_colour.gray = first[0];
    d.key_colour.red = first[0];
    d.key_colour.green = channels >= 3 ? first[1] : 0;
    d.key_colour.blue = channels >= 3 ? first[2] : 0;
  }
  want.clear();
  for (size_t i = 0; i < count; i++) {
    const uint16_t* s = d.samples.data() + i * channels;
    uint32_t r, g, b, a = 255;
    if (c.colour == PNG_COLOR_TYPE_PALETTE) {
      const png_color& e = d.palette[s[0]];
      r = e.red, g = e.green, b = e.blue;
      if (s[0] < d.palette_alpha.size()) a = d.palette_alpha[s[0]];
    } else if (channels <= 2) {
      r = g = b = To8(s[0], c.depth);
      if (channels == 2) a = To8(s[1], c.depth);
      if (c.key && s[0] == d.key_colour.gray) a = 0;
    } else {
      r = To8(s[0], c.depth), g = To8(s[1], c.depth), b = To8(s[2], c.depth);
      if (channels == 4) a = To8(s[3], c.depth);
      if (c.key && s[0] == d.key_colour.red && s[1] == d.key_colour.green &&
          s[2] == d.key_colour.blue)
        a = 0;
    }
    want.push_back(a << 24 | r << 16 | g << 8 | b);
  }
  return d;
}

}  // namespace

TEST(PicturePng, EveryColourTypeAndDepthInterlacedOrNot) {
  const PngCase cases[] = {
      {PNG_COLOR_TYPE_GRAY, 1},        {PNG_COLOR_TYPE_GRAY, 2},
      {PNG_COLOR_TYPE_GRAY, 4},        {PNG_COLOR_TYPE_GRAY, 8},
      {PNG_COLOR_TYPE_GRAY, 16},       {PNG_COLOR_TYPE_GRAY, 4, true},
      {PNG_COLOR_TYPE_GRAY, 16, true}, {PNG_COLOR_TYPE_RGB, 8},
      {PNG_COLOR_TYPE_RGB, 16},        {PNG_COLOR_TYPE_RGB, 8, true},
      {PNG_COLOR_TYPE_RGB, 16, true},  {PNG_COLOR_TYPE_PALETTE, 1},
      {PNG_COLOR_TYPE_PALETTE, 2},     {PNG_COLOR_TYPE_PALETTE, 4},
      {PNG_COLOR_TYPE_PALETTE, 8},     {PNG_COLOR_TYPE_PALETTE, 4, true},
      {PNG_COLOR_TYPE_GRAY_ALPHA, 8},  {PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {PNG_COLOR_TYPE_RGB_ALPHA, 8},   {PNG_COLOR_TYPE_RGB_ALPHA, 16},
  };
  for (const PngCase& c : cases) {
    for (bool interlace : {false, true}) {
      SCOPED_TRACE("colour type " + std::to_string(c.colour) + ", depth " +
                   std::to_string(c.depth) + (c.key ? ", transparency chunk" : "") +
                   (interlace ? ", interlaced" : ""));
      std::vector<uint32_t> want;
      const Bytes file = picture_write::Png(MakePng(c, interlace, want));
      ASSERT_FALSE(file.empty());
      const std::vector<TPicture> frames = DecodeAll(file);
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0].width, 11);
      EXPECT_EQ(frames[0].height, 9);
      EXPECT_EQ(frames[0].pixels, want);
    }
  }
}

TEST(PictureIcon, EmbeddedPngLongerThanItsDirectoryEntry) {
  std::vector<uint32_t> want;
  const Bytes png = picture_write::Png(MakePng({PNG_COLOR_TYPE_RGB_ALPHA, 8}, false, want));
  for (int64_t stated : {int64_t{8}, int64_t{40}, static_cast<int64_t>(png.size()) - 1}) {
    SCOPED_TRACE("stated length " + std::to_string(stated));
    const std::vector<TPicture> frames = DecodeAll(picture_write::Icon({{11, 9, 32, png, stated}}));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pixels, want);
  }
  // The PNG itself still has to be whole.
  Bytes cut = picture_write::Icon({{11, 9, 32, png, 8}});
  cut.resize(cut.size() - 20);
  std::vector<TPicture> frames;
  EXPECT_FALSE(Picture_Decode(cut.data(), cut.size(), frames));
}

TEST(PictureAlpha, OnlyFormatsWithoutAlphaOfTheirOwnBecomeOpaque) {
  using picture_write::Le;
  // 2 x 1 pictures whose every pixel has alpha 0.
  Bytes fields = {'B', 'M'};  // 32 bits with an alpha bit field (V4 header)
  Le(fields, 14 + 108 + 8, 4), Le(fields, 0, 4), Le(fields, 14 + 108, 4);
  Le(fields, 108, 4), Le(fields, 2, 4), Le(fields, 1, 4), Le(fields, 1, 2), Le(fields, 32, 2);
  Le(fields, 3, 4), Le(fields, 8, 4), Le(fields, 0, 4), Le(fields, 0, 4), Le(fields, 0, 4),
      Le(fields, 0, 4);
  Le(fields, 0xFF0000, 4), Le(fields, 0xFF00, 4), Le(fields, 0xFF, 4), Le(fields, 0xFF000000u, 4);
  fields.resize(14 + 108, 0);
  Le(fields, 0x00112233, 4), Le(fields, 0x00445566, 4);
  const Bytes clear_mask = {0xC0};
  const Bytes icon32 = picture_write::IconBitmap(
      2, 1, 32, {}, {{0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0}}, {clear_mask});
  const Bytes icon8 =
      picture_write::IconBitmap(2, 1, 8, {0x112233, 0x445566}, {{0, 1}}, {clear_mask});
  std::vector<uint32_t> unused;
  picture_write::RPng rgba;
  rgba.width = 2, rgba.height = 1, rgba.samples = {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0};
  struct Case {
    const char* name;
    Bytes file;
    std::vector<uint32_t> want;
  } cases[] = {
      {"BMP with an alpha bit field", fields, {0x00112233u, 0x00445566u}},
      {"icon of 32 bits, masked out",
       picture_write::Icon({{2, 1, 32, icon32}}),
       {0x00112233u, 0x00445566u}},
      {"icon of 8 bits, masked out",
       picture_write::Icon({{2, 1, 8, icon8}}),
       {0x00112233u, 0x00445566u}},
      {"PNG with alpha", picture_write::Png(rgba), {0x00112233u, 0x00445566u}},
      {"GIF of its transparent colour",
       picture_write::Gif(2, 1, {{0, 0, 0}, {9, 9, 9}}, {1, 1}, 1),
       {0x00000000u, 0x00000000u}},
      // No alpha of its own: the fourth bytes of a plain 32-bit BMP were unused.
      {"plain BMP of 32 bits",
       Picture_EncodeBMP(TPicture{2, 1, {0x00112233u, 0x00445566u}}),
       {0xFF112233u, 0xFF445566u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TPicture> frames = DecodeAll(c.file);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pixels, c.want);
  }
}
