// Writes small pictures of every decoded format as seed inputs, with SDL_image's own sample
// pictures of the formats written nowhere here when they are installed, and copies the files of
// REGRESSIONS (inputs that once decoded past a bound or broke a decoder), each of which must
// give a false result: fuzz_picture_seed OUT_DIR [REGRESSIONS].
#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/picture/Picture.h"
#include "tests/platform/Picture_Write.h"
#include "tests/platform/Picture_Write_Pack.h"

// The seeds are checked in the build, without the leak suppressions of the fuzzing runs: a
// metafile's text is drawn through fontconfig, whose caches live until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

using Bytes = std::vector<uint8_t>;

// An 8 x 6 picture: a colour ramp with a transparent corner.
TPicture Sample() {
  TPicture p;
  p.width = 8;
  p.height = 6;
  for (int y = 0; y < p.height; y++)
    for (int x = 0; x < p.width; x++)
      p.pixels.push_back((x + y < 3 ? 0u : 0xFF000000u) | uint32_t(x * 32) << 16 |
                         uint32_t(y * 40) << 8 | 0x80);
  return p;
}

void Le(Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back(uint8_t(value >> (8 * i)));
}

Bytes Png(const TPicture& p, uint32_t format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(p.width);
  image.height = uint32_t(p.height);
  image.format = format;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, p.pixels.data(), 0, nullptr);
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, p.pixels.data(), 0, nullptr))
    return {};
  out.resize(size);
  return out;
}

int GifOut(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Two frames on a 6 x 4 screen, the second interlaced, transparent and disposed to background.
Bytes Gif() {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifOut, &error);
  GifColorType colours[4] = {{0, 0, 0}, {250, 10, 10}, {10, 250, 10}, {10, 10, 250}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 6, 4, 2, 0, map);
  GraphicsControlBlock control{DISPOSE_BACKGROUND, false, 5, 0};
  GifByteType extension[4];
  for (int frame = 0; frame < 2; frame++) {
    EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    int w = 6 - frame * 2, h = 4 - frame;
    EGifPutImageDesc(gif, frame, frame, w, h, frame == 1, nullptr);
    for (int y = 0; y < h; y++) {
      std::vector<GifPixelType> row(static_cast<size_t>(w));
      for (int x = 0; x < w; x++) row[size_t(x)] = GifPixelType((x + y + frame) % 4);
      EGifPutLine(gif, row.data(), w);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// An icon directory of two images: a 32-bit device-independent bitmap with its mask, and a PNG.
Bytes Icon(const TPicture& p) {
  Bytes bmp = Picture_EncodeBMP(p);
  Bytes dib(bmp.begin() + 14, bmp.end());  // without the file header
  uint32_t header = dib[0] | dib[1] << 8;
  Bytes twice;
  Le(twice, uint32_t(p.height * 2), 4);
  std::copy(twice.begin(), twice.end(), dib.begin() + 8);  // colour bits and mask
  dib.resize(header + size_t(p.width) * p.height * 4);
  for (int y = 0; y < p.height; y++) Le(dib, y % 2 ? 0x000000F0u : 0, 4);
  Bytes png = Png(p, PNG_FORMAT_BGRA);
  Bytes out;
  Le(out, 0, 2);
  Le(out, 1, 2);
  Le(out, 2, 2);
  uint32_t offset = 6 + 2 * 16;
  for (const Bytes* image : {&dib, &png}) {
    out.push_back(uint8_t(p.width));
    out.push_back(uint8_t(p.height));
    Le(out, 0, 2);
    Le(out, 1, 2);
    Le(out, 32, 2);
    Le(out, uint32_t(image->size()), 4);
    Le(out, offset, 4);
    offset += uint32_t(image->size());
  }
  out.insert(out.end(), dib.begin(), dib.end());
  out.insert(out.end(), png.begin(), png.end());
  return out;
}

// Run-length BMPs: runs, a delta, an absolute run with its padding and the end marks.
Bytes RunLength(uint32_t bpp) {
  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  const Bytes runs = bpp == 8 ? Bytes{3, 1, 0, 2, 1, 1, 1, 4, 0, 0, 0, 3, 2, 3, 4, 0, 0, 1}
                              : Bytes{5, 0x12, 0, 0, 0, 5, 0x34, 0x12, 0x30, 0, 0, 1};
  return picture_write::BmpRunLength(6, 3, bpp, palette, runs);
}

// A 16-bit PNG of the colour type, interlaced, 11 x 9 so that every pass has pixels.
Bytes Png16(int colour) {
  picture_write::RPng d;
  d.width = 11;
  d.height = 9;
  d.colour = colour;
  d.depth = 16;
  d.interlace = true;
  const size_t n = size_t(d.width) * d.height * size_t(picture_write::Png_Channels(colour));
  for (size_t i = 0; i < n; i++) d.samples.push_back(uint16_t(i * 40503u + 777u));
  return picture_write::Png(d);
}

// An icon whose directory gives its PNG a length shorter than the PNG.
Bytes IconShortEntry(const TPicture& p) {
  return picture_write::Icon({{p.width, p.height, 32, Png(p, PNG_FORMAT_BGRA), 16}});
}

// A metafile with a frame, a window, a pen, two brushes and their rectangles.
picture_write::Metafile Metafile() {
  picture_write::Metafile m;
  m.Window(0, 0, 64, 32).NoPen().Brush(0xFF0000).Rectangle(0, 0, 32, 16);
  m.Brush(0x00FF00).Rectangle(16, 8, 64, 32);
  return m;
}

// An enhanced metafile of two rectangles, in a wide pen and a thin one, on a reference device of
// twice the pixels.
Bytes EnhancedMetafile() {
  picture_write::EnhancedMetafile m(2);
  m.Pen(0x00FF00, 4).Brush(0xFF0000).Rectangle(8, 8, 40, 40);
  m.Pen(0x0000FF, 0).Brush(0x0000FF).Rectangle(48, 8, 88, 40);
  return m.File(48, 24);
}

// Two 16-bit coordinates in one word of a record.
int64_t Point16(int x, int y) { return (x & 0xFFFF) | int64_t(y & 0xFFFF) << 16; }

// An enhanced metafile of an ellipse, a polygon of 16-bit points and a text of two characters
// drawn with their advances.
Bytes EnhancedShapesAndText() {
  picture_write::EnhancedMetafile m;
  m.Pen(0x000000, 1).Brush(0x00FF00).Record(42, {2, 2, 20, 14});                       // ellipse
  m.Record(86, {24, 2, 46, 22, 3, Point16(24, 22), Point16(35, 2), Point16(46, 22)});  // polygon
  // The text: bounds, graphics mode, scales, its reference point, two characters at 76 into the
  // record, no options or rectangle, their advances at 80.
  m.Record(84, {0, 0, 48, 24, 1, 0, 0, 4, 20, 2, 76, 0, 0, 0, 0, 0, 80, 0x00690048, 8, 8});
  return m.File(48, 24);
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: fuzz_picture_seed OUT_DIR [REGRESSIONS]\n");
    return 2;
  }
  TPicture p = Sample();
  const std::pair<const char*, Bytes> seeds[] = {
      {"sample.bmp", Picture_EncodeBMP(p)},
      {"rgba.png", Png(p, PNG_FORMAT_BGRA)},
      {"gray.png", Png(p, PNG_FORMAT_GRAY)},
      {"colour.jpg", picture_write::Jpeg(p)},
      {"gray_progressive.jpg", picture_write::Jpeg(p, 75, true, true)},
      {"frames.gif", Gif()},
      {"two.ico", Icon(p)},
      {"rle8.bmp", RunLength(8)},
      {"rle4.bmp", RunLength(4)},
      {"gray16_interlaced.png", Png16(PNG_COLOR_TYPE_GRAY)},
      {"gray_alpha16_interlaced.png", Png16(PNG_COLOR_TYPE_GRAY_ALPHA)},
      {"rgb16_interlaced.png", Png16(PNG_COLOR_TYPE_RGB)},
      {"rgba16_interlaced.png", Png16(PNG_COLOR_TYPE_RGB_ALPHA)},
      {"png_short_entry.ico", IconShortEntry(p)},
      {"plain.tga", picture_write::Targa(p.width, p.height, 24, p.pixels, false)},
      {"runs.tga", picture_write::Targa(p.width, p.height, 32, p.pixels, true)},
      {"sample.pcx", picture_write::Pcx(4, 2, {1, 2, 0xC0, 0xFF, 3, 3, 3, 4},
                                        {0, 0xFF0000, 0xFF00, 0xFF, 0xFFFFFF})},
      {"raw.ppm", picture_write::Ppm(p.width, p.height, p.pixels, false)},
      {"text.ppm", picture_write::Ppm(p.width, p.height, p.pixels, true)},
      {"rgb.tif", picture_write::Tiff(p.width, p.height, p.pixels, false)},
      {"rgba.tif", picture_write::Tiff(p.width, p.height, p.pixels, true)},
      {"sample.qoi", picture_write::Qoi(p.width, p.height, p.pixels)},
      {"placeable.wmf", Metafile().Placeable(0, 0, 64, 32, 96)},
      {"plain.wmf", Metafile().Plain()},
      {"sample.svg", Text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8mm\" height=\"6\">"
                          "<circle cx=\"4\" cy=\"3\" r=\"2\" fill=\"red\"/></svg>")},
      {"sample.lbm", picture_write::Lbm(4, 2, {1, 2, 0xC0, 0xFF, 3, 3, 3, 4},
                                        {0, 0xFF0000, 0xFF00, 0xFF, 0xFFFFFF})},
      {"sample.xv",
       Text("P7 332\n#XVVERSION:Version 2.28\n#END_OF_COMMENTS\n2 2 255\n\x01\x02\x03\x04")},
      {"sample.emf", EnhancedMetafile()},
      {"shapes_text.emf", EnhancedShapesAndText()},
      {"sample.xpm", Text("/* XPM */\nstatic char *s[] = {\n\"3 2 3 1\",\n\"  c None\",\n"
                          "\"r c #FF0000\",\n\"g c sky blue\",\n\" rg\",\n\"grr\"};\n")},
      {"plain.xpm", Text("! XPM2\n2 2 2 2\naa c #102030 m black\nbb g gray\naabb\nbbaa\n")},
  };
  for (const auto& [name, bytes] : seeds) {
    std::vector<TPicture> frames;
    if (!Picture_Decode(bytes.data(), bytes.size(), frames)) {
      std::fprintf(stderr, "fuzz_picture_seed: %s does not decode\n", name);
      return 1;
    }
    std::string path = std::string(argv[1]) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return 1;
    std::fclose(f);
  }
  if (argc == 3) {
    for (const auto& entry : std::filesystem::directory_iterator(argv[2])) {
      std::ifstream in(entry.path(), std::ios::binary);
      const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      std::vector<TPicture> frames;
      if (Picture_Decode(bytes.data(), bytes.size(), frames)) {
        std::fprintf(stderr, "fuzz_picture_seed: %s decodes\n", entry.path().c_str());
        return 1;
      }
      std::filesystem::copy_file(entry.path(),
                                 std::filesystem::path(argv[1]) / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  const std::filesystem::path samples = "/usr/libexec/installed-tests/SDL2_image";
  for (const char* name : {"sample.webp"}) {
    std::error_code error;
    std::filesystem::copy_file(samples / name, std::filesystem::path(argv[1]) / name,
                               std::filesystem::copy_options::overwrite_existing, error);
  }
  return 0;
}
