/*
 * Builds, stores, measures and draws fonts, handling text one code-page byte at a time. CreateFont
 * renders a typeface into an alpha atlas and uploads it, while CreateFromSprite fills in metrics
 * only and leaves the pixels with the sprite. LoadFromStream restores metrics and atlas but no
 * texture, so InitTexture has to run before a loaded font can draw. The Draw_String variants all
 * go through DrawLine, which lets Place_String walk the pen and chooses the drawing call for each
 * glyph. The per-character arrays are indexed by the byte itself, not by its distance from
 * s_first.
 */
#include "runner/resources/Font_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>

#include "platform/font/Font.h"
#include "platform/signal/Signal.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_Color.h"
#include "runner/foundation/Support_Fields.h"
#include "runner/resources/Resource_Draw.h"
#include "runner/resources/Sprite_Main.h"

namespace {

// Saturates instead of wrapping, so a huge separation or a very long line ends at the int32_t
// limit and does not change sign.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

// ---- life cycle ----

CFont::CFont() { Clear(); }

CFont::~CFont() { Clear(); }

void CFont::Clear() {
  s_name.clear();
  s_size = 12;
  s_bold = false;
  s_italic = false;
  s_first = 32;
  s_last = 128;
  s_spr = -1;
  s_charset = 1;
  s_AntiAlias = 3;
  s_bw = s_bh = 0;
  s_bytes.clear();
  // On construction s_tex already holds its initializer -1, so nothing is freed then.
  FreeTexture();
}

void CFont::Assign(const CFont* obj) {
  // Without this test Clear would wipe the source before it is copied.
  if (obj == this) return;
  Clear();
  if (!obj) return;
  s_name = obj->s_name;
  s_size = obj->s_size;
  s_bold = obj->s_bold;
  s_italic = obj->s_italic;
  s_charset = obj->s_charset;
  s_AntiAlias = obj->s_AntiAlias;
  s_first = obj->s_first;
  s_last = obj->s_last;
  s_spr = obj->s_spr;
  s_x = obj->s_x;
  s_y = obj->s_y;
  s_w = obj->s_w;
  s_h = obj->s_h;
  s_shift = obj->s_shift;
  s_offset = obj->s_offset;
  s_FontHeight = obj->s_FontHeight;
  if (!obj->IsSpriteFont()) {
    s_bw = obj->s_bw;
    s_bh = obj->s_bh;
    s_bytes = obj->s_bytes;
  }
  // Makes a texture of its own: with a shared handle, both destructors would free the same one.
  InitTexture();
}

void CFont::CreateFont(const std::string& name, int32_t size, bool bold, bool italic, int32_t first,
                       int32_t last) {
  Clear();
  s_name = name;
  s_size = size;
  s_bold = bold;
  s_italic = italic;
  // The limits keep every code a valid index into the 256-entry arrays. A first above last is an
  // empty range.
  s_first = std::max(first, 0);
  s_last = std::min(last, 255);
  s_charset = 1;
  s_AntiAlias = 3;
  // When no face opens, s_bytes stays empty from Clear, InitTexture then makes no texture, and
  // drawing returns early.
  CreateIt();
  InitTexture();
}

void CFont::CreateFromSprite(int32_t ind, int32_t first, bool prop, int32_t sep) {
  Clear();
  const CSprite* spr = World().Sprite_List.Get(ind);
  if (!spr) return;
  s_spr = ind;
  s_first = std::clamp(first, 0, 255);
  // Sub-images past code 255 are unreachable: first 250 with 10 images gives 255, not 259. A
  // sprite without images gives last = first - 1, an empty range.
  s_last = static_cast<int32_t>(std::min<int64_t>(255, int64_t{s_first} + spr->Count() - 1));
  for (int32_t c = s_first; c <= s_last; c++) {
    const TRect box =
        prop ? spr->GetBoundingBoxImg(c - s_first) : TRect{0, 0, spr->Width(), spr->Height()};
    s_h[c] = spr->Height();
    // With prop, a box from 3 to 10 and sep 2 give an advance of 9 and an offset of -3, which
    // pulls the image left over its blank columns. Without prop the box starts at 0, so the offset
    // is 0.
    s_shift[c] = Clamp32(int64_t{box.Right} - box.Left + sep);
    s_offset[c] = -box.Left;
  }
  s_FontHeight = spr->Height();
  s_charset = 1;
  s_AntiAlias = 0;
}

// ---- the atlas ----

void CFont::CreateIt() {
  std::unique_ptr<TFontFace> face = Font();
  if (!face) return;  // no metrics: no atlas
  const TFontMetrics tm = face->Metrics();
  const int32_t codepage = CodePage();
  // Codes are bytes of the font's code page, so each is decoded to a character before the face is
  // asked for its glyph.
  auto glyph = [&](int32_t c) { return face->Glyph(Font_DecodeByte(codepage, uint8_t(c))); };
  auto space_advance = [&](const TGlyph& g) {
    return g.cellinc_x != 0 ? g.cellinc_x : std::min(tm.avecharwidth, tm.maxcharwidth);
  };

  s_FontHeight = -1;
  int32_t space = 0;
  for (int32_t c = s_first; c <= s_last; c++) {
    const TGlyph g = glyph(c);
    if (g.bits.empty()) {
      s_shift[c] = s_offset[c] = s_w[c] = s_h[c] = 0;
    } else {
      s_w[c] = g.blackbox_x;
      // The cell reaches from the top of the line to the glyph's bottom, which includes the blank
      // rows above it. With ascent 12, a glyph 10 rows high whose origin_y is 7 gets 12 + 10 - 7 =
      // 15.
      s_h[c] = tm.ascent + g.blackbox_y - g.origin_y;
      // A glyph that starts left of the pen advances further by that overhang: origin_x -2 and
      // cellinc_x 8 give 10.
      s_shift[c] = g.cellinc_x - std::min(0, g.origin_x);
      s_offset[c] = g.origin_x;
    }
    s_x[c] = s_y[c] = 0;
    s_FontHeight = std::max(s_FontHeight, s_h[c]);
    if (c == 32) space = space_advance(g);
  }
  // The space keeps an empty cell as wide as its advance.
  if (s_h[32] == 0) s_h[32] = tm.height;
  if (s_w[32] == 0) {
    // The loop above did not measure the space if 32 lies outside the range. GetCharShift then
    // still falls back to s_first, not to this width.
    if (space == 0) space = space_advance(glyph(32));
    s_w[32] = s_shift[32] = space;
  }

  // Largest cells first, so that rows pack tightly.
  std::vector<RFontCell> cells;
  for (int32_t c = s_first; c <= s_last; c++) cells.push_back({c, s_w[c], s_h[c]});
  // The stable sort keeps cells of equal area in code order, so the layout is repeatable. The
  // areas are compared in 64 bits to avoid overflow.
  std::stable_sort(cells.begin(), cells.end(), [](const RFontCell& a, const RFontCell& b) {
    return int64_t{a.w} * a.h > int64_t{b.w} * b.h;
  });
  ComputeAtlasSize(cells, Font_CellGap, Font_CellGap, s_bw, s_bh);
  s_bytes.assign(size_t(s_bw) * size_t(s_bh), 0);
  // ComputeAtlasSize placed a copy of the cells, so the corners are filled in here. Width and gaps
  // must be the ones it was given, or the rows may no longer fit the height it chose.
  PlaceCells(cells, s_bw, Font_CellGap, Font_CellGap);

  // Glyphs are rendered again for the copy, so that only one is held at a time.
  for (const RFontCell& cell : cells) {
    s_x[cell.c] = cell.x;
    s_y[cell.c] = cell.y;
    if (cell.c == 32) continue;
    TGlyph g = glyph(cell.c);
    if (g.bits.empty()) continue;
    // A byte holding 64 times 4 would wrap to 0, so values from Font_GlyphLevels up are set to
    // full alpha directly.
    for (uint8_t& v : g.bits) v = v < Font_GlyphLevels ? uint8_t(v * 4) : 255;
    // The ascent minus origin_y puts every glyph on the same baseline within its cell: ascent 12
    // and origin_y 9 leave 3 blank rows on top.
    CopyGlyph(g.bits.data(), g.blackbox_x, g.blackbox_y, Font_GlyphRowBytes(g.blackbox_x), cell.x,
              cell.y + tm.ascent - g.origin_y, cell);
  }
}

int32_t CFont::PlaceCells(std::vector<RFontCell>& cells, int32_t width, int32_t hgap,
                          int32_t vgap) {
  int64_t x = 0, y = 0, row = 0;
  for (RFontCell& cell : cells) {
    // A cell that ends exactly at the width wraps too: at width 22 with gap 2, a second cell 10
    // wide would end at 12 + 10 = 22 and moves down. The test x > 0 lets an overwide cell stand
    // alone in a row instead of leaving an empty row before it.
    if (x > 0 && x + cell.w >= width) {
      y += row + vgap;
      x = 0;
      row = 0;
    }
    cell.x = Clamp32(x);
    cell.y = Clamp32(y);
    row = std::max<int64_t>(row, cell.h);
    x += int64_t{cell.w} + hgap;
  }
  // The last row counts without a gap below it.
  return Clamp32(y + row);
}

void CFont::ComputeAtlasSize(const std::vector<RFontCell>& list, int32_t hgap, int32_t vgap,
                             int32_t& w, int32_t& h) {
  int32_t widest = 0;
  for (const RFontCell& cell : list) widest = std::max(widest, cell.w);
  std::vector<RFontCell> cells = list;
  auto fits = [&](int32_t width, int32_t height) {
    // The widest cell is tested separately because PlaceCells accepts an overwide cell at the
    // start of a row.
    return widest <= width && PlaceCells(cells, width, hgap, vgap) <= height;
  };
  w = h = Font_AtlasMaxSize;
  int32_t width = w, height = h;
  // Height is halved first, then width, and w and h change only after a size has fitted. A single
  // 10 x 12 cell passes 32 x 16 and 16 x 16, fails at 16 x 8, and so gets 16 x 16.
  for (bool halve_height = true; width >= 1 && height >= 1 && fits(width, height);
       halve_height = !halve_height) {
    w = width;
    h = height;
    (halve_height ? height : width) /= 2;
  }
}

void CFont::CopyGlyph(const uint8_t* src, int32_t w, int32_t rows, int32_t pitch, int32_t x,
                      int32_t y, const RFontCell& cell) {
  // The clipping below trusts s_bw and s_bh, so the buffer must really have that size.
  if (s_bytes.size() != size_t(s_bw) * size_t(s_bh)) return;
  const int64_t left = std::max({int64_t{x}, int64_t{cell.x}, int64_t{0}});
  const int64_t right = std::min({int64_t{x} + w, int64_t{cell.x} + cell.w, int64_t{s_bw}});
  const int64_t top = std::max({int64_t{y}, int64_t{cell.y}, int64_t{0}});
  const int64_t bottom = std::min({int64_t{y} + rows, int64_t{cell.y} + cell.h, int64_t{s_bh}});
  if (left >= right || top >= bottom) return;
  // Source positions count from the unclipped corner: if y is 3 and top is 5, copying starts at
  // source row 2.
  for (int64_t row = top; row < bottom; row++)
    std::memcpy(s_bytes.data() + row * s_bw + left, src + (row - y) * pitch + (left - x),
                size_t(right - left));
}

// ---- the entry record ----

int32_t CFont::FirstWord() const {
  // Packs the first code into the low 16 bits, the character set into the next 8 and the level
  // plus one into the top 8. First 32, set 1 and level 3 give 0x04010020.
  const uint32_t word = (uint32_t(s_first) & 0xFFFF) | (uint32_t(s_charset) & 0xFF) << 16 |
                        (uint32_t(s_AntiAlias + 1) & 0xFF) << 24;
  return static_cast<int32_t>(word);
}

// A zero upper byte means the value was not stored, so a bare word of 32 yields set 1 and level 3.
// Storing the level plus one keeps a real level 0 distinct from that.
void CFont::SetFirstWord(int32_t word) {
  const auto bits = static_cast<uint32_t>(word);
  s_first = static_cast<int32_t>(bits & 0xFFFF);
  const int32_t charset = static_cast<int32_t>(bits >> 16 & 0xFF);
  const int32_t antialias = static_cast<int32_t>(bits >> 24);
  s_charset = charset != 0 ? charset : 1;
  s_AntiAlias = antialias != 0 ? antialias - 1 : 3;
}

// The order of the calls is the record's format. Reading and writing share it, so a field moved or
// added here changes both and no longer matches data already saved.
template <typename Self, typename Io>
void CFont::Fields(Self& f, Io&& io) {
  io(f.s_name);
  io(f.s_size);
  io(f.s_bold);
  io(f.s_italic);
  int32_t first = f.FirstWord();
  io(first);
  // Writing needs only the packed copy; reading has replaced that copy and must unpack it into the
  // three fields.
  if constexpr (Fields_Reading<Self>) f.SetFirstWord(first);
  io(f.s_last);
  for (size_t c = 0; c < 256; c++) {
    io(f.s_x[c]);
    io(f.s_y[c]);
    io(f.s_w[c]);
    io(f.s_h[c]);
    io(f.s_shift[c]);
    io(f.s_offset[c]);
  }
  io(f.s_bw);
  io(f.s_bh);
}

bool CFont::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != Font_RecordVersion) return false;
  Fields(*this, RReadFields{str});
  std::unique_ptr<CStream> atlas = str.ReadStream();
  // Drawing and the texture read width x height bytes: any other count is bad data.
  if (s_bw < 0 || s_bh < 0 || atlas->Size() != int64_t{s_bw} * s_bh) {
    Clear();
    return false;
  }
  s_bytes.assign(atlas->Memory(), atlas->Memory() + atlas->Size());
  // The line height is not in the record, so it is taken from the tallest cell.
  s_FontHeight = *std::max_element(s_h.begin(), s_h.end());
  return true;
}

void CFont::SaveToStream(CStream& str) const {
  str.WriteInteger(Font_RecordVersion);
  Fields(*this, RWriteFields{str});
  CStream atlas;
  atlas.Write(s_bytes.data(), s_bytes.size());
  str.WriteStream(atlas);
}

// ---- texture ----

void CFont::InitTexture() {
  // Releases the earlier handle, so the call can be repeated without leaking a texture.
  FreeTexture();
  if (IsSpriteFont() || s_name.empty() || s_bytes.empty() ||
      s_bytes.size() != size_t(s_bw) * size_t(s_bh))
    return;
  s_tex = GR_Texture_Create_From_Alpha(s_bw, s_bh, s_bytes.data());
  // Depends on the size test above, since it indexes s_bytes by s_bw and s_bh.
  FindInk();
}

void CFont::FindInk() {
  for (int32_t c = 0; c < 256; c++) {
    s_inktop[c] = s_inkrows[c] = 0;
    const int32_t x0 = std::max(s_x[c], 0), x1 = std::min(s_x[c] + s_w[c], s_bw);
    const int32_t y0 = std::max(s_y[c], 0), y1 = std::min(s_y[c] + s_h[c], s_bh);
    int32_t first = -1, last = -1;
    for (int32_t y = y0; y < y1; y++) {
      const uint8_t* row = &s_bytes[size_t(y) * size_t(s_bw)];
      // The max keeps the end of the search from falling before its start when the clipped cell
      // has no width.
      if (std::any_of(row + x0, row + std::max(x0, x1), [](uint8_t a) { return a != 0; })) {
        if (first < 0) first = y;
        last = y;
      }
    }
    if (first < 0) continue;
    // Relative to the cell: a cell at row 20 with ink in rows 23 to 30 gets top 3 and 8 rows.
    s_inktop[c] = first - s_y[c];
    s_inkrows[c] = last - first + 1;
  }
}

void CFont::FreeTexture() {
  if (s_tex >= 0) GR_Texture_Free(s_tex);
  s_tex = -1;
}

std::unique_ptr<TFontFace> CFont::Font() const {
  return Font_OpenFace(s_name, s_size, s_bold, s_italic);
}

int32_t CFont::CodePage() const { return Font_CharsetToCodePage(s_charset); }

// ---- measuring ----

int32_t CFont::GetCharShift(int32_t c) const {
  // A loaded font's range is not clamped to 0..255, so the index is checked before the array is
  // read.
  auto shift = [this](int32_t i) { return i >= 0 && i <= 255 ? s_shift[size_t(i)] : 0; };
  if (c >= s_first && c <= s_last) return shift(c);
  if (32 < s_first || 32 > s_last) return shift(s_first);
  return s_shift[32];
}

int32_t CFont::TextWidth(const std::string& str) const {
  int64_t width = 0;
  // The cast matters where char is signed: bytes from 128 up would otherwise arrive negative and
  // count as outside the range.
  for (char c : Font_StringToCodePage(str, *this)) width += GetCharShift(uint8_t(c));
  return Clamp32(width);
}

int32_t CFont::TextHeight(const std::string&) const { return s_FontHeight; }

// ---- drawing ----

void CFont::Place_String(std::string_view bytes, double x, double y, double xsc, double angle,
                         const std::function<void(const RFontPlace&)>& visit) const {
  // Screen y grows downwards, so the sine is subtracted to turn counter-clockwise: at 90 degrees
  // an advance of 10 moves the pen up by 10.
  const double rad = angle * std::numbers::pi / 180;
  const double s = std::sin(rad), c = std::cos(rad);
  int64_t pos = 0;
  for (char ch : bytes) {
    if (Signal_Stopping()) return;  // a line of any length: a signal that stops the game ends it
    const auto b = static_cast<uint8_t>(ch);
    const int32_t shift = GetCharShift(b);
    const double offset = xsc * s_offset[b];
    visit(RFontPlace{b, x + offset * c, y - offset * s, shift, pos});
    x += shift * c * xsc;
    y -= shift * s * xsc;
    // Stays unscaled, to match the TextWidth total that GradientCorners divides it by.
    pos += shift;
  }
}

std::array<uint32_t, 4> CFont::GradientCorners(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                               int64_t pos, int32_t shift, int64_t width) {
  const double from = width == 0 ? 0 : double(pos) / double(width);
  const double to = width == 0 ? 0 : double(pos + shift) / double(width);
  return {BM32_Merge_Color(c1, c2, from), BM32_Merge_Color(c1, c2, to),
          BM32_Merge_Color(c4, c3, to), BM32_Merge_Color(c4, c3, from)};
}

void CFont::DrawLine(double x, double y, const std::string& str, double xsc, double ysc,
                     double angle, const std::array<uint32_t, 4>& colors, bool gradient,
                     double alpha) const {
  const std::string bytes = Font_StringToCodePage(str, *this);
  const int64_t width = gradient ? TextWidth(str) : 0;
  // The sprite is looked up by index for each line, so a sprite that is gone makes the text draw
  // nothing.
  const CSprite* spr = IsSpriteFont() ? World().Sprite_List.Get(s_spr) : nullptr;
  if (IsSpriteFont() ? !spr : s_tex < 0) return;  // nothing to draw with
  const TImageDraw atlas{s_tex, 0, 0, double(s_bw), double(s_bh)};
  Place_String(bytes, x, y, xsc, angle, [&](const RFontPlace& p) {
    if (p.c < s_first || p.c > s_last) return;
    const std::array<uint32_t, 4> k = gradient ? GradientCorners(colors[0], colors[1], colors[2],
                                                                 colors[3], p.pos, p.shift, width)
                                               : colors;
    if (!spr && !gradient) {
      // The rows with ink only, moved down the turned line by the rows left out. Scaled or
      // turned, the texture is sampled between texels: a row more on each side takes the ink
      // that bleeds into it.
      int32_t top = s_inktop[p.c], rows = s_inkrows[p.c];
      if (rows == 0) return;
      if (xsc != 1 || ysc != 1 || angle != 0) {
        // With ink top 3, 8 rows and a cell height of 12, the end becomes 12, the top 2 and the
        // count 10. The limits keep the extra rows inside the cell, away from its neighbours in
        // the atlas.
        const int32_t end = std::min(top + rows + 1, s_h[p.c]);
        top = std::max(top - 1, 0);
        rows = end - top;
      }
      // The skipped rows lie along the glyph's own downward direction, which at 90 degrees points
      // right on the screen.
      const double down = top * ysc, turn = angle * std::numbers::pi / 180;
      atlas.General(s_x[p.c], s_y[p.c] + top, s_w[p.c], rows, p.x + down * std::sin(turn),
                    p.y + down * std::cos(turn), xsc, ysc, angle, k[0], k[1], k[2], k[3], alpha);
    } else if (!spr) {
      // A gradient needs the whole cell: its corner colours belong to the full height, and
      // trimming rows would shift the blend.
      atlas.General(s_x[p.c], s_y[p.c], s_w[p.c], s_h[p.c], p.x, p.y, xsc, ysc, angle, k[0], k[1],
                    k[2], k[3], alpha);
    } else if (gradient) {
      spr->DrawGeneral(p.c - s_first, 0, 0, spr->Width(), spr->Height(), p.x, p.y, xsc, ysc, angle,
                       k[0], k[1], k[2], k[3], alpha);
    } else {
      spr->Draw(p.c - s_first, p.x, p.y, xsc, ysc, angle, k[0], alpha);
    }
  });
}

void CFont::Draw_String(double x, double y, const std::string& str, uint32_t col,
                        double alpha) const {
  DrawLine(x, y, str, 1, 1, 0, {col, col, col, col}, false, alpha);
}

void CFont::Draw_String_Transformed(double x, double y, const std::string& str, double xsc,
                                    double ysc, double angle, uint32_t col, double alpha) const {
  DrawLine(x, y, str, xsc, ysc, angle, {col, col, col, col}, false, alpha);
}

void CFont::Draw_String_Color(double x, double y, const std::string& str, uint32_t c1, uint32_t c2,
                              uint32_t c3, uint32_t c4, double alpha) const {
  DrawLine(x, y, str, 1, 1, 0, {c1, c2, c3, c4}, true, alpha);
}

void CFont::Draw_String_Transformed_Color(double x, double y, const std::string& str, double xsc,
                                          double ysc, double angle, uint32_t c1, uint32_t c2,
                                          uint32_t c3, uint32_t c4, double alpha) const {
  DrawLine(x, y, str, xsc, ysc, angle, {c1, c2, c3, c4}, true, alpha);
}

// ---- character sets ----

int32_t Font_CharsetToCodePage(int32_t charset) {
  static const std::map<int32_t, int32_t> pages = {
      {0, 1252},   {128, 932},  {129, 949},  {130, 1361}, {134, 936},
      {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
      {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250},
  };
  auto found = pages.find(charset);
  // Set 204 gives 1251, while set 1 is not in the table and gets Font_AnsiCodePage.
  return found == pages.end() ? Font_AnsiCodePage : found->second;
}

std::string Font_StringToCodePage(const std::string& str, const CFont& font) {
  return Font_EncodeText(font.CodePage(), str);
}
