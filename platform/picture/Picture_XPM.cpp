// X pixmaps (the C form, and the plain form of version 2) through libXpm's reader, which refuses
// a pixel naming no colour of the table. The sizes the first line gives are held to the bounds,
// and to what a file of this length can hold, before libXpm sees them. Colours are the table's
// visual ones ("c", else the grey and mono ones) as X names them, looked up in Pango's table of
// the X colour names; "None" is transparent, and a name that no table knows is black.
#include <X11/xpm.h>
#include <pango/pango.h>

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/picture/Picture_Internal.h"

namespace {

struct RXpmHeader {
  int64_t width = 0, height = 0, colours = 0, chars = 0;
};

// The four numbers at pos: blanks between them, at most 2^40 each.
bool Numbers(std::string_view text, size_t pos, RXpmHeader& h) {
  for (int64_t* value : {&h.width, &h.height, &h.colours, &h.chars}) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) pos++;
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return false;
    *value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) &&
           *value < (int64_t{1} << 40))
      *value = *value * 10 + (text[pos++] - '0');
  }
  return true;
}

// The first line of values: in the C form the first string after the marker, comments passed
// over; in the plain form the line after its marker.
bool ReadHeader(std::string_view text, RXpmHeader& h) {
  size_t pos = text.find_first_not_of(" \t\r\n");
  if (pos == std::string_view::npos) return false;
  text.remove_prefix(pos);
  if (text.starts_with("! XPM2")) {
    const size_t line = text.find('\n');
    return line != std::string_view::npos && Numbers(text, line + 1, h);
  }
  if (!text.starts_with("/* XPM */")) return false;
  for (pos = 9; pos < text.size(); pos++) {
    if (text.compare(pos, 2, "/*") == 0) {
      pos = text.find("*/", pos + 2);
      if (pos == std::string_view::npos) return false;
      pos++;
    } else if (text[pos] == '"') {
      return Numbers(text, pos + 1, h);
    }
  }
  return false;
}

// Pango's table gives these names as the web's colours; X, whose names a pixmap takes, has them
// otherwise.
struct RXName {
  const char* name;
  uint32_t rgb;
};
constexpr RXName kXNames[] = {
    {"gray", 0xBEBEBE},   {"grey", 0xBEBEBE},   {"green", 0x00FF00},
    {"maroon", 0xB03060}, {"purple", 0xA020F0},
};

// A colour of the table as a pixel.
uint32_t Colour(const XpmColor& entry) {
  const char* value = entry.c_color    ? entry.c_color
                      : entry.g_color  ? entry.g_color
                      : entry.g4_color ? entry.g4_color
                                       : entry.m_color;
  if (value == nullptr || strcasecmp(value, "none") == 0) return 0;
  for (const RXName& x : kXNames)
    if (strcasecmp(value, x.name) == 0) return 0xFF000000u | x.rgb;
  PangoColor c{};
  if (!pango_color_parse(&c, value)) return 0xFF000000u;
  return 0xFF000000u | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
}

}  // namespace

bool Picture_DecodeXPM(const uint8_t* data, size_t size, TPicture& picture,
                       RPictureBudget& budget) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RXpmHeader h;
  if (!ReadHeader(text, h) || h.chars <= 0 || h.colours <= 0) return false;
  // Each pixel takes its characters in the file, and each colour its characters, a key and a
  // value; libXpm holds the pixels' colour numbers beside the picture, and its table of colours.
  const uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
  if (!budget.Take(h.width, h.height, 2) || pixels > size / uint64_t(h.chars) ||
      uint64_t(h.colours) > size / uint64_t(h.chars + 4) ||
      !budget.TakePixels(uint64_t(h.colours) * sizeof(XpmColor) / 4))
    return false;
  XpmImage image{};
  if (XpmCreateXpmImageFromBuffer(const_cast<char*>(text.c_str()), &image, nullptr) != XpmSuccess)
    return false;
  bool ok = image.width == uint64_t(h.width) && image.height == uint64_t(h.height) &&
            image.ncolors == uint64_t(h.colours) && image.data != nullptr;
  TPicture out;
  if (ok) {
    std::vector<uint32_t> colours(image.ncolors);
    for (unsigned int i = 0; i < image.ncolors; i++) colours[i] = Colour(image.colorTable[i]);
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(pixels);
    for (size_t i = 0; ok && i < pixels; i++) {
      ok = image.data[i] < image.ncolors;
      if (ok) out.pixels[i] = colours[image.data[i]];
    }
  }
  XpmFreeXpmImage(&image);
  if (ok) picture = std::move(out);
  return ok;
}
