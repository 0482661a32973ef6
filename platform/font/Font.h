#pragma once
// Glyphs for font atlases and the window system's code pages.
//
// Typefaces are found by family name through fontconfig, so a Windows family such as "Arial"
// resolves to its metric-compatible free font; a family with neither a face nor such a font gets
// the default sans-serif face, never one of a generic alias (cursive, fantasy, monospace). Bold
// and italic pick the matching face and are synthesised when the family has none. Sizes are in
// points at 96 pixels per inch. A glyph comes as its coverage in 65 grey levels (0..64), rows from
// the top, each row padded to 4 bytes.
//
// Code pages are the window system's numbers (1252, 932, 1251, ...), converted through iconv.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int32_t Font_GlyphLevels = 64;     // the highest grey level
inline constexpr int32_t Font_MaxPixelSize = 2048;  // larger em sizes are drawn at this size

// The typeface file a family name and style resolve to.
struct TFontFile {
  std::string path;
  int32_t index = 0;      // the face inside the file
  std::string family;     // as the file names it ("Liberation Sans")
  bool embolden = false;  // bold asked for and the face is not: made bolder
  double oblique = 0;     // italic asked for and the face is upright: x slant per unit of y
};

inline constexpr double Font_ObliqueShear = 0.2;

// False when no typeface can be found at all.
bool Font_Find(const std::string& family, bool bold, bool italic, TFontFile& file);

struct TFontMetrics {
  int32_t ascent = 0;   // above the base line
  int32_t descent = 0;  // below it
  int32_t height = 0;   // ascent + descent
  int32_t avecharwidth = 0;
  int32_t maxcharwidth = 0;
};

// One glyph: its black box, the box's top-left corner relative to the pen on the base line
// (origin_x to the right, origin_y upwards) and the pen's advance. bits holds blackbox_y rows of
// Font_GlyphRowBytes(blackbox_x) bytes; it is empty for a glyph without a bitmap (the space, a
// character the code page does not define), whose box is 0 x 0.
struct TGlyph {
  int32_t blackbox_x = 0;
  int32_t blackbox_y = 0;
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  int32_t cellinc_x = 0;
  std::vector<uint8_t> bits;
};

inline int32_t Font_GlyphRowBytes(int32_t width) { return (width + 3) & ~3; }

// An open typeface at one size and style.
class TFontFace {
 public:
  virtual ~TFontFace() = default;
  virtual const TFontFile& File() const = 0;
  virtual TFontMetrics Metrics() const = 0;
  // The glyph of a Unicode character; a character the face lacks gives its missing-glyph shape,
  // character 0 gives no glyph at all.
  virtual TGlyph Glyph(char32_t ch) = 0;
};

// nullptr when no typeface can be found or opened.
std::unique_ptr<TFontFace> Font_OpenFace(const std::string& family, int32_t size, bool bold,
                                         bool italic);

// The system's ANSI code page, used for the default character set.
inline constexpr int32_t Font_AnsiCodePage = 1252;
// The character of one byte of a code page; 0 when the code page gives none (an undefined byte,
// the lead byte of a double-byte character, an unknown code page).
char32_t Font_DecodeByte(int32_t codepage, uint8_t byte);
// UTF-8 text in a code page; characters the code page lacks, and bytes that are not UTF-8,
// become its default character '?'. An unknown code page is taken as Font_AnsiCodePage.
std::string Font_EncodeText(int32_t codepage, std::string_view utf8);
