// X pixmaps (the C form, and the plain form of version 2) through libXpm's reader. Before libXpm
// sees a file, the sizes of its first string are held to the bounds and to what a file of its
// length can hold, its colour lines are checked to be ones libXpm reads without harm, and every
// pixel is checked to name a colour of the table. Colours are the table's visual ones ("c", else
// the grey and mono ones) as X names them, looked up in Pango's table of the X colour names;
// "None" is transparent, and a name that no table knows is black. Both libraries are opened the
// first time a pixmap is decoded.
#include <X11/xpm.h>
#include <pango/pango.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/picture/Picture_Internal.h"
#include "platform/sharedlib/SharedLib.h"

namespace {

struct RXpm {
  CSharedLib lib{"libXpm.so.4"};
  SHAREDLIB_FUNCTION(lib, XpmCreateXpmImageFromBuffer);
  SHAREDLIB_FUNCTION(lib, XpmFreeXpmImage);
};
struct RPangoColour {
  CSharedLib lib{"libpango-1.0.so.0"};
  SHAREDLIB_FUNCTION(lib, pango_color_parse);
};

struct RXpmHeader {
  int64_t width = 0, height = 0, colours = 0, chars = 0;
};

// The four numbers of the first string: blanks between them, at most 2^40 each.
bool Numbers(std::string_view text, RXpmHeader& h) {
  size_t pos = 0;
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

// The strings of a pixmap as libXpm reads them, one after the other: in the C form the contents
// of each quoted string after the marker, comments between them passed over; in the plain form
// each line, lines that begin with "!" (the marker's among them) passed over. False at the end,
// or where a string or comment is not closed.
class RXpmStrings {
 public:
  explicit RXpmStrings(std::string_view text) : m_text(text) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return;
    m_pos = start;
    m_plain = text.substr(start).starts_with("! XPM2");
    m_known = m_plain || text.substr(start).starts_with("/* XPM */");
  }
  bool Known() const { return m_known; }
  bool Next(std::string_view& string) {
    if (!m_known) return false;
    const char close = m_plain ? '\n' : '"';
    while (m_pos < m_text.size()) {
      if (m_plain ? m_text[m_pos] == '!' : m_text.compare(m_pos, 2, "/*") == 0) {
        const size_t end = m_text.find(m_plain ? "\n" : "*/", m_pos + 1);
        if (end == std::string_view::npos) return false;
        m_pos = end + (m_plain ? 1 : 2);
      } else if (m_plain || m_text[m_pos] == '"') {
        const size_t start = m_pos + (m_plain ? 0 : 1);
        const size_t end = m_text.find(close, start);
        if (end == std::string_view::npos) return false;
        string = m_text.substr(start, end - start);
        m_pos = end + 1;
        return true;
      } else {
        m_pos++;
      }
    }
    return false;
  }

 private:
  std::string_view m_text;
  size_t m_pos = 0;
  bool m_plain = false, m_known = false;
};

// Whether a colour's line is one that libXpm reads without harm: shorter than the buffer it
// gathers a value in, and no key given twice (libXpm loses the first value). A word is a key
// when it is one of the keys and the word before it is not.
bool ColourLineFits(std::string_view line, size_t chars) {
  constexpr size_t kValueBuffer = 8192;
  if (line.size() < chars || line.size() >= kValueBuffer) return false;
  static constexpr std::string_view kKeys[] = {"s", "m", "g4", "g", "c"};
  bool given[std::size(kKeys)] = {}, after_key = false;
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  for (size_t pos = chars; pos < line.size();) {
    while (pos < line.size() && blank(line[pos])) pos++;
    const size_t start = pos;
    while (pos < line.size() && !blank(line[pos])) pos++;
    if (pos == start) break;
    const std::string_view word = line.substr(start, pos - start);
    const auto key = std::find(std::begin(kKeys), std::end(kKeys), word);
    if (after_key || key == std::end(kKeys)) {
      after_key = false;
      continue;
    }
    bool& seen = given[key - std::begin(kKeys)];
    if (seen) return false;
    seen = after_key = true;
  }
  return true;
}

// Whether libXpm may be given the pixmap: every colour's line fits, and every pixel of the rows
// names a colour of the table, each row long enough (libXpm refuses a pixmap that does not, and
// at two characters a pixel loses memory doing so).
bool ReadableByLibrary(RXpmStrings& strings, const RXpmHeader& h) {
  const size_t chars = static_cast<size_t>(h.chars);
  std::unordered_set<std::string_view> keys;
  std::string_view line;
  for (int64_t i = 0; i < h.colours; i++) {
    if (!strings.Next(line) || !ColourLineFits(line, chars)) return false;
    keys.insert(line.substr(0, chars));
  }
  const size_t row = static_cast<size_t>(h.width) * chars;
  for (int64_t y = 0; y < h.height; y++) {
    if (!strings.Next(line) || line.size() < row) return false;
    for (size_t x = 0; x < row; x += chars)
      if (!keys.contains(line.substr(x, chars))) return false;
  }
  return true;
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
uint32_t Colour(const RPangoColour& pango, const XpmColor& entry) {
  const char* value = entry.c_color    ? entry.c_color
                      : entry.g_color  ? entry.g_color
                      : entry.g4_color ? entry.g4_color
                                       : entry.m_color;
  if (value == nullptr || strcasecmp(value, "none") == 0) return 0;
  for (const RXName& x : kXNames)
    if (strcasecmp(value, x.name) == 0) return 0xFF000000u | x.rgb;
  PangoColor c{};
  if (!pango.pango_color_parse(&c, value)) return 0xFF000000u;
  return 0xFF000000u | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | (c.blue >> 8);
}

}  // namespace

bool Picture_DecodeXPM(const uint8_t* data, size_t size, TPicture& picture,
                       RPictureBudget& budget) {
  // libXpm reads up to the first zero byte.
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  RXpmStrings strings(text);
  std::string_view values;
  RXpmHeader h;
  if (!strings.Known() || !strings.Next(values) || !Numbers(values, h) || h.chars <= 0 ||
      h.colours <= 0)
    return false;
  // Each pixel takes its characters in the file, and each colour its characters, a key and a
  // value; libXpm holds the pixels' colour numbers beside the picture, and its table of colours
  // (as this check holds their keys).
  const uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
  if (!budget.Take(h.width, h.height, 2) || pixels > text.size() / uint64_t(h.chars) ||
      uint64_t(h.colours) > text.size() / uint64_t(h.chars + 4) ||
      !budget.TakePixels(uint64_t(h.colours) * sizeof(XpmColor) / 2) ||
      !ReadableByLibrary(strings, h))
    return false;
  const RXpm* xpm = SharedLib_Load<RXpm>();
  const RPangoColour* pango = SharedLib_Load<RPangoColour>();
  if (xpm == nullptr || pango == nullptr) return false;
  XpmImage image{};
  if (xpm->XpmCreateXpmImageFromBuffer(const_cast<char*>(text.c_str()), &image, nullptr) !=
      XpmSuccess)
    return false;
  bool ok = image.width == uint64_t(h.width) && image.height == uint64_t(h.height) &&
            image.ncolors == uint64_t(h.colours) && image.data != nullptr;
  TPicture out;
  if (ok) {
    std::vector<uint32_t> colours(image.ncolors);
    for (unsigned int i = 0; i < image.ncolors; i++)
      colours[i] = Colour(*pango, image.colorTable[i]);
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(pixels);
    for (size_t i = 0; ok && i < pixels; i++) {
      ok = image.data[i] < image.ncolors;
      if (ok) out.pixels[i] = colours[image.data[i]];
    }
  }
  xpm->XpmFreeXpmImage(&image);
  if (ok) picture = std::move(out);
  return ok;
}
