#pragma once
// The font resource. An atlas font renders its glyphs for one range of 8-bit character codes once
// into an 8-bit alpha atlas that becomes one texture; a sprite font takes its glyphs from the
// sub-images of a sprite. Both measure and draw one line of text: plainly, scaled and rotated,
// with four corner colours, or both. Text is UTF-8 and is converted to the code page of the
// font's character set, one glyph per byte.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CStream;
class TFontFace;

inline constexpr int32_t Font_RecordVersion = 800;
inline constexpr int32_t Font_AtlasMaxSize = 2048;  // the first atlas size tried
inline constexpr int32_t Font_CellGap = 2;          // between cells, across and down

// One character's cell of the atlas layout: its size and, once placed, its top-left corner.
struct RFontCell {
  int32_t c = 0;
  int32_t w = 0, h = 0;
  int32_t x = 0, y = 0;
};

// One byte of a line as drawing places it: where its glyph's left edge goes (the pen plus the
// glyph's offset, along the line's direction), the pen's advance after it, and how far along
// the line (in unscaled pixels) it starts.
struct RFontPlace {
  uint8_t c = 0;
  double x = 0, y = 0;
  int32_t shift = 0;
  int64_t pos = 0;
};

class CFont {
 public:
  CFont();  // texture -1, then Clear
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;
  ~CFont();

  // The range is clamped to first >= 0 and last <= 255; builds the atlas and its texture.
  void CreateFont(const std::string& name, int32_t size, bool bold, bool italic, int32_t first,
                  int32_t last);
  // Glyphs from the sub-images of sprite ind, the first at character first; with prop each
  // advance is the sub-image's bounding box width, else the sprite's width, plus sep. A missing
  // sprite leaves a cleared font.
  void CreateFromSprite(int32_t ind, int32_t first, bool prop, int32_t sep);
  // Name empty, size 12, plain, range 32..128, no sprite, character set 1, anti-aliasing 3, no
  // atlas, no texture. The glyph arrays and the line height stay as they are.
  void Clear();
  // Copies every field but the texture (the atlas only for atlas fonts) and makes its texture;
  // a null font leaves this one cleared.
  void Assign(const CFont* obj);

  // The entry record of the game data; false for a wrong version or an atlas whose byte count
  // is not width x height. The texture is made later (Font_InitTextures).
  bool LoadFromStream(CStream& str);
  void SaveToStream(CStream& str) const;

  // An atlas font with a name and an atlas gets a white texture whose alpha is the atlas.
  void InitTexture();
  void FreeTexture();

  bool IsSpriteFont() const { return s_spr >= 0; }
  // The typeface of the name, size and style, for the caller; nullptr when none can be opened.
  std::unique_ptr<TFontFace> Font() const;
  int32_t CodePage() const;

  // The advance after character c; a character outside the range advances as the space, or as
  // the first character when the space is outside the range too.
  int32_t GetCharShift(int32_t c) const;
  int32_t TextWidth(const std::string& str) const;
  int32_t TextHeight(const std::string& str) const;  // the line height, whatever the text

  // Colours 0x00BBGGRR; angles in degrees, counter-clockwise, about the start of the line.
  void Draw_String(double x, double y, const std::string& str, uint32_t col, double alpha) const;
  void Draw_String_Transformed(double x, double y, const std::string& str, double xsc, double ysc,
                               double angle, uint32_t col, double alpha) const;
  // Corner colours over the whole line: c1 top-left, c2 top-right, c3 bottom-right, c4
  // bottom-left.
  void Draw_String_Color(double x, double y, const std::string& str, uint32_t c1, uint32_t c2,
                         uint32_t c3, uint32_t c4, double alpha) const;
  void Draw_String_Transformed_Color(double x, double y, const std::string& str, double xsc,
                                     double ysc, double angle, uint32_t c1, uint32_t c2,
                                     uint32_t c3, uint32_t c4, double alpha) const;

  // The glyphs of bytes (already in the font's code page) from the pen at (x, y), the pen moving
  // by each advance times xsc along the angle. Characters outside the range are visited too:
  // they draw nothing but move the pen.
  void Place_String(std::string_view bytes, double x, double y, double xsc, double angle,
                    const std::function<void(const RFontPlace&)>& visit) const;
  // The corner colours (top-left, top-right, bottom-right, bottom-left) of a glyph that spans
  // pos .. pos + shift of a line width wide; a line of width 0 takes the left colours.
  static std::array<uint32_t, 4> GradientCorners(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                                 int64_t pos, int32_t shift, int64_t width);

  // The atlas layout. Cells are placed in list order, row by row: a cell that would reach the
  // width starts a new row below the row's tallest cell plus vgap; x advances by w + hgap.
  // Returns the height the rows take.
  static int32_t PlaceCells(std::vector<RFontCell>& cells, int32_t width, int32_t hgap,
                            int32_t vgap);
  // From 2048 x 2048, halves the height and the width in turn while the layout still fits: every
  // row within the height and every cell within the width. The last size that fits (2048 x 2048
  // when none does).
  static void ComputeAtlasSize(const std::vector<RFontCell>& list, int32_t hgap, int32_t vgap,
                               int32_t& w, int32_t& h);
  // Copies rows x w alpha bytes (rows pitch bytes apart) to (x, y) of the atlas, clipped to the
  // cell and to the atlas.
  void CopyGlyph(const uint8_t* src, int32_t w, int32_t rows, int32_t pitch, int32_t x, int32_t y,
                 const RFontCell& cell);

  std::string s_name;  // the typeface's family; empty for a sprite font
  int32_t s_size = 12;
  bool s_bold = false;
  bool s_italic = false;
  int32_t s_charset = 1;    // the window system's character-set number
  int32_t s_AntiAlias = 3;  // kept with the font, not used in rendering
  int32_t s_first = 32;
  int32_t s_last = 128;
  int32_t s_spr = -1;  // the sprite of a sprite font
  // Per character code: the cell's corner in the atlas, its size (the glyph's width, and the
  // height from the top of the line to the glyph's bottom), the advance and the glyph's offset
  // from the pen.
  std::array<int32_t, 256> s_x{}, s_y{}, s_w{}, s_h{}, s_shift{}, s_offset{};
  int32_t s_bw = 0, s_bh = 0;    // the atlas's size
  std::vector<uint8_t> s_bytes;  // s_bw x s_bh alpha values, row by row
  int32_t s_tex = -1;
  int32_t s_FontHeight = 0;  // the height of a line
  // Per character code, found with the texture: the first row of the cell with ink and the
  // number of rows from it to the last (0: an empty glyph). Drawing in one colour draws those
  // alone.
  std::array<int32_t, 256> s_inktop{}, s_inkrows{};

 private:
  void CreateIt();
  void FindInk();
  // The stored word of the first character, the character set and the anti-aliasing level.
  int32_t FirstWord() const;
  void SetFirstWord(int32_t word);
  // The fields of the entry record between its version and its atlas, for reading and writing.
  template <typename Self, typename Io>
  static void Fields(Self& f, Io&& io);
  // gradient: colors are the line's corners, else colors[0] is the colour of every glyph.
  void DrawLine(double x, double y, const std::string& str, double xsc, double ysc, double angle,
                const std::array<uint32_t, 4>& colors, bool gradient, double alpha) const;
};

// The code page of a window-system character set (1, the default, and unknown sets: the system's
// ANSI code page).
int32_t Font_CharsetToCodePage(int32_t charset);
// The text in the code page of the font's character set; what the code page lacks becomes its
// default character.
std::string Font_StringToCodePage(const std::string& str, const CFont& font);
