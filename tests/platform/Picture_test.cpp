#include "platform/picture/Picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(v & 0xFF);
  o.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}

struct BmpLayout {
  uint32_t hsize = 40;
  int32_t width = 0, height = 0;  // negative height: top-down
  uint32_t bpp = 24, compression = 0;
  std::vector<uint32_t> masks;             // after a 40-byte header, or inside a larger one
  std::vector<uint32_t> palette;           // 0x00RRGGBB
  std::vector<std::vector<uint8_t>> rows;  // packed row bytes, top row first
};

// A BMP file built by hand, rows padded to 4 bytes and stored in the header's order.
std::vector<uint8_t> MakeBmp(const BmpLayout& s) {
  std::vector<uint8_t> h;
  Put32(h, s.hsize);
  if (s.hsize == 12) {
    Put16(h, s.width);
    Put16(h, s.height);
    Put16(h, 1);
    Put16(h, s.bpp);
  } else {
    Put32(h, s.width);
    Put32(h, s.height);
    Put16(h, 1);
    Put16(h, s.bpp);
    Put32(h, s.compression);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, 0);
    Put32(h, s.palette.size());
    Put32(h, 0);
    for (uint32_t m : s.masks) Put32(h, m);
    while (h.size() < s.hsize) h.push_back(0);
  }
  for (uint32_t c : s.palette) {
    h.push_back(c & 0xFF);
    h.push_back((c >> 8) & 0xFF);
    h.push_back((c >> 16) & 0xFF);
    if (s.hsize != 12) h.push_back(0);
  }
  std::vector<uint8_t> bits;
  const size_t stride = ((static_cast<size_t>(std::abs(s.width)) * s.bpp + 31) / 32) * 4;
  const int n = static_cast<int>(s.rows.size());
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> row = s.rows[s.height < 0 ? i : n - 1 - i];
    row.resize(stride, 0xEE);  // padding that must be ignored
    bits.insert(bits.end(), row.begin(), row.end());
  }
  std::vector<uint8_t> f = {'B', 'M'};
  Put32(f, 14 + h.size() + bits.size());
  Put32(f, 0);
  Put32(f, 14 + h.size());
  f.insert(f.end(), h.begin(), h.end());
  f.insert(f.end(), bits.begin(), bits.end());
  return f;
}

TPicture Decode(const std::vector<uint8_t>& f) {
  TPicture p;
  EXPECT_TRUE(Picture_DecodeBMP(f.data(), f.size(), p));
  return p;
}

}  // namespace

TEST(PictureBMP, EncodeDecodeKeepsEveryByteAndAlpha) {
  TPicture in;
  in.width = 3;
  in.height = 2;
  in.pixels = {0x00000000u, 0x80FF0000u, 0xFF00FF00u, 0x120000FFu, 0xFFFFFFFFu, 0x7F123456u};
  std::vector<uint8_t> f = Picture_EncodeBMP(in);
  ASSERT_EQ(f.size(), 54u + 24u);
  EXPECT_EQ(f[28], 32);  // bits per pixel
  TPicture out = Decode(f);
  EXPECT_EQ(out.width, 3);
  EXPECT_EQ(out.height, 2);
  EXPECT_EQ(out.pixels, in.pixels);
  EXPECT_TRUE(Picture_EncodeBMP(TPicture{}).empty());
}

TEST(PictureBMP, DecodesEveryDepthBothRowOrders) {
  const std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // Expected 3 x 2 picture for the palette cases: indices 1 2 3 / 0 1 2.
  const std::vector<uint32_t> want = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                      0xFF000000u, 0xFFFF0000u, 0xFF00FF00u};
  struct Case {
    const char* name;
    BmpLayout layout;
    std::vector<uint32_t> want;
  } cases[] = {
      {"1bpp",
       {40, 3, 2, 1, 0, {}, {0x000000, 0xFFFFFF}, {{0xA0}, {0x40}}},
       {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u}},
      {"4bpp", {40, 3, 2, 4, 0, {}, pal, {{0x12, 0x30}, {0x01, 0x20}}}, want},
      {"8bpp top-down", {40, 3, -2, 8, 0, {}, pal, {{1, 2, 3}, {0, 1, 2}}}, want},
      {"8bpp core header", {12, 3, 2, 8, 0, {}, pal, {{1, 2, 3}, {0, 1, 2}}}, want},
      {"24bpp",
       {40,
        3,
        2,
        24,
        0,
        {},
        {},
        {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {0, 0, 0, 0, 0, 255, 0, 255, 0}}},
       want},
      {"16bpp 555",
       {40, 2, 1, 16, 0, {}, {}, {{0x00, 0x7C, 0x1F, 0x00}}},
       {0xFFFF0000u, 0xFF0000FFu}},
      {"16bpp 565 fields",
       {40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {{0xE0, 0x07, 0x1F, 0x00}}},
       {0xFF00FF00u, 0xFF0000FFu}},
      {"32bpp V4 fields with alpha",
       {108,
        1,
        -2,
        32,
        3,
        {0xFF, 0xFF00, 0xFF0000, 0xFF000000u},
        {},
        {{0x11, 0x22, 0x33, 0x80}, {0, 0, 0, 0}}},
       {0x80112233u, 0x00000000u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPicture p = Decode(MakeBmp(c.layout));
    EXPECT_EQ(p.width, std::abs(c.layout.width));
    EXPECT_EQ(p.height, std::abs(c.layout.height));
    EXPECT_EQ(p.pixels, c.want);
  }
}

TEST(PictureBMP, RejectsMalformedAndTruncatedFiles) {
  BmpLayout good{40, 3,  2,  24,
                 0,  {}, {}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}};
  const std::vector<uint8_t> file = MakeBmp(good);
  TPicture p;
  for (size_t n = 0; n < file.size(); ++n)
    EXPECT_FALSE(Picture_DecodeBMP(file.data(), n, p)) << "length " << n;

  auto with = [&](auto change) {
    BmpLayout s = good;
    change(s);
    return MakeBmp(s);
  };
  std::vector<std::vector<uint8_t>> bad = {
      with([](BmpLayout& s) { s.width = 0; }),
      with([](BmpLayout& s) { s.bpp = 7; }),
      with([](BmpLayout& s) { s.compression = 1; }),  // run-length
      with([](BmpLayout& s) {
        s.bpp = 8;
        s.palette.assign(300, 0);
      }),
      with([](BmpLayout& s) { s.hsize = 20; }),
  };
  for (size_t i = 0; i < bad.size(); ++i)
    EXPECT_FALSE(Picture_DecodeBMP(bad[i].data(), bad[i].size(), p)) << "case " << i;
  std::vector<uint8_t> huge = file;  // 2^31-1 square, sized before anything is allocated
  std::memset(huge.data() + 18, 0xFF, 8);
  huge[21] = huge[25] = 0x7F;
  EXPECT_FALSE(Picture_DecodeBMP(huge.data(), huge.size(), p));
  std::vector<uint8_t> offset = file;
  offset[10] = 0xFF;
  offset[11] = 0xFF;
  offset[12] = 0xFF;
  offset[13] = 0xFF;  // pixels past the end
  EXPECT_FALSE(Picture_DecodeBMP(offset.data(), offset.size(), p));
}

// ---- PNG, JPEG, GIF and icon files made here with the libraries' own writers ----

#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/platform/Picture_Write.h"

namespace {

// Pixels 0xAARRGGBB in memory order blue, green, red, alpha; format PNG_FORMAT_RGB or _BGRA.
std::vector<uint8_t> WritePng(int w, int h, const std::vector<uint32_t>& px, bool alpha) {
  std::vector<uint8_t> raw;
  for (uint32_t v : px) {
    if (alpha) {
      for (int i = 0; i < 4; ++i) raw.push_back((v >> (8 * i)) & 0xFF);
    } else {
      raw.push_back((v >> 16) & 0xFF);
      raw.push_back((v >> 8) & 0xFF);
      raw.push_back(v & 0xFF);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, raw.data(), 0, nullptr));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, raw.data(), 0, nullptr));
  out.resize(size);
  return out;
}

int GifWrite(GifFileType* gif, const GifByteType* buf, int len) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), buf, buf + len);
  return len;
}

// A 4 x 2 screen with two frames: frame 1 fills it with red and blue; frame 2 (a 2 x 1 patch at
// (1, 1) with its index 0 transparent) paints one pixel green.
std::vector<uint8_t> WriteTwoFrameGif() {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &error);
  GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifPutScreenDesc(gif, 4, 2, 2, 0, map);
  GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 10, NO_TRANSPARENT_COLOR};
  GifByteType ext[4];
  EGifGCBToExtension(&gcb, ext);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr);
  GifPixelType rows[2][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}};
  EGifPutLine(gif, rows[0], 4);
  EGifPutLine(gif, rows[1], 4);
  gcb.TransparentColor = 0;
  EGifGCBToExtension(&gcb, ext);
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  EGifPutImageDesc(gif, 1, 1, 2, 1, false, nullptr);
  GifPixelType patch[2] = {3, 0};
  EGifPutLine(gif, patch, 2);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// An icon directory with one 32-bit image without alpha: a 2 x 2 DIB, the mask clears (1, 0).
std::vector<uint8_t> WriteIcon() {
  std::vector<uint8_t> dib;
  Put32(dib, 40);
  Put32(dib, 2);
  Put32(dib, 4);
  Put16(dib, 1);
  Put16(dib, 32);
  for (int i = 0; i < 6; ++i) Put32(dib, 0);
  const uint32_t bottom[2] = {0x00112233, 0x00445566}, top[2] = {0x00778899, 0x00AABBCC};
  for (uint32_t v : bottom) Put32(dib, v);
  for (uint32_t v : top) Put32(dib, v);
  Put32(dib, 0x00000000);  // mask, bottom row
  Put32(dib, 0x00000040);  // top row: bit of x = 1
  std::vector<uint8_t> f;
  Put16(f, 0);
  Put16(f, 1);
  Put16(f, 1);
  f.push_back(2);
  f.push_back(2);
  f.push_back(0);
  f.push_back(0);
  Put16(f, 1);
  Put16(f, 32);
  Put32(f, dib.size());
  Put32(f, 22);
  f.insert(f.end(), dib.begin(), dib.end());
  return f;
}

std::vector<TPicture> DecodeAll(const std::vector<uint8_t>& f) {
  std::vector<TPicture> frames;
  EXPECT_TRUE(Picture_Decode(f.data(), f.size(), frames));
  return frames;
}

const std::vector<uint32_t> kFour = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

}  // namespace

TEST(Picture, PngOpaqueAndWithAlpha) {
  auto rgb = DecodeAll(WritePng(2, 2, kFour, false));
  ASSERT_EQ(rgb.size(), 1u);
  EXPECT_EQ(rgb[0].width, 2);
  EXPECT_EQ(rgb[0].pixels, kFour);

  const std::vector<uint32_t> alpha = {0x00000000u, 0x80FF0000u, 0xFF00FF00u, 0x01FFFFFFu};
  auto rgba = DecodeAll(WritePng(2, 2, alpha, true));
  ASSERT_EQ(rgba.size(), 1u);
  EXPECT_EQ(rgba[0].pixels[0] >> 24, 0u);
  EXPECT_EQ(rgba[0].pixels[1], 0x80FF0000u);
  EXPECT_EQ(rgba[0].pixels[3] >> 24, 1u);

  // Every alpha 0 in an alpha channel: fully transparent, as the file says.
  auto none = DecodeAll(WritePng(1, 2, {0x00123456u, 0x00ABCDEFu}, true));
  EXPECT_EQ(none[0].pixels, (std::vector<uint32_t>{0x00123456u, 0x00ABCDEFu}));
}

TEST(Picture, JpegWithinTolerance) {
  std::vector<uint32_t> px(16 * 16);  // gentle gradients: red across, green down
  for (int i = 0; i < 256; ++i)
    px[i] = 0xFF000080u | ((i % 16) * 8 + 40) << 16 | ((i / 16) * 8 + 40) << 8;
  auto frames = DecodeAll(picture_write::Jpeg(TPicture{16, 16, px}, 95));
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].pixels.size(), px.size());
  for (size_t i = 0; i < px.size(); ++i) {
    const uint32_t got = frames[0].pixels[i];
    EXPECT_EQ(got >> 24, 255u);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(static_cast<int>((got >> (8 * c)) & 0xFF),
                  static_cast<int>((px[i] >> (8 * c)) & 0xFF), 12)
          << "pixel " << i;
  }
}

TEST(Picture, GifFramesAreComposed) {
  auto frames = DecodeAll(WriteTwoFrameGif());
  ASSERT_EQ(frames.size(), 2u);
  const uint32_t r = 0xFFFF0000u, b = 0xFF0000FFu, g = 0xFF00FF00u;
  EXPECT_EQ(frames[0].pixels, (std::vector<uint32_t>{r, r, b, b, r, r, b, b}));
  EXPECT_EQ(frames[1].pixels,
            (std::vector<uint32_t>{r, r, b, b, r, g, b, b}));  // index 0 kept blue
}

TEST(Picture, IconUsesItsMaskWhenItHasNoAlpha) {
  auto frames = DecodeAll(WriteIcon());
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].pixels,
            (std::vector<uint32_t>{0xFF778899u, 0x00AABBCCu, 0xFF112233u, 0xFF445566u}));
}

TEST(Picture, AlphaRuleAndFiles) {
  TPicture p{2, 1, {0x00FF0000u, 0x000000FFu}};
  auto frames = DecodeAll(Picture_EncodeBMP(p));
  EXPECT_EQ(frames[0].pixels, (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu}));

  const std::string path = std::string(RUNNER_BINARY_DIR) + "/picture_test.png";
  const auto png = WritePng(2, 2, kFour, false);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), png.size());
  EXPECT_TRUE(Picture_LoadFile(path, frames));
  EXPECT_EQ(frames[0].pixels, kFour);
  std::filesystem::remove(path);
  EXPECT_FALSE(Picture_LoadFile(path, frames));
  EXPECT_TRUE(frames.empty());
  const uint8_t text[] = "plain text, no picture";
  EXPECT_FALSE(Picture_Decode(text, sizeof text, frames));
}

TEST(Picture, TruncatedAndCorruptFilesFail) {
  // tail: trailing bytes that carry no pixels (a PNG missing only its end chunk still decodes).
  struct Fixture {
    const char* name;
    std::vector<uint8_t> file;
    size_t tail;
  } fixtures[] = {
      {"png", WritePng(2, 2, kFour, false), 12},
      {"jpeg", picture_write::Jpeg(TPicture{16, 16, std::vector<uint32_t>(256, 0xFF808080u)}, 95),
       0},
      {"gif", WriteTwoFrameGif(), 0},
      {"ico", WriteIcon(), 0},
      {"bmp", Picture_EncodeBMP(TPicture{2, 2, kFour}), 0},
  };
  std::vector<TPicture> frames;
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(Picture_Decode(f.file.data(), f.file.size(), frames));
    for (size_t n = 0; n < f.file.size() - f.tail; ++n) {
      std::vector<uint8_t> cut(f.file.begin(),
                               f.file.begin() + n);  // exact size for the sanitizers
      EXPECT_FALSE(Picture_Decode(cut.data(), cut.size(), frames)) << "length " << n;
    }
    // Every byte in turn set to 0xFF: may decode or fail, must not crash.
    for (size_t i = 0; i < f.file.size(); ++i) {
      std::vector<uint8_t> bad = f.file;
      bad[i] = 0xFF;
      Picture_Decode(bad.data(), bad.size(), frames);
    }
  }
}
