// The font resource: atlas layout, the stored record, measuring and placing a line, sprite fonts.
#include "runner/resources/Font_Class.h"
#include "run/World_Context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runner/foundation/BM32_Color.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Sprite_Main.h"

namespace {

bool Overlap(const RFontCell& a, const RFontCell& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool PowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

RFontCell Cell(int32_t x, int32_t y, int32_t w, int32_t h) { return {0, w, h, x, y}; }

std::vector<RFontCell> Cells(const CFont& f) {
  std::vector<RFontCell> cells;
  for (int32_t c = f.s_first; c <= f.s_last; c++)
    cells.push_back({c, f.s_w[c], f.s_h[c], f.s_x[c], f.s_y[c]});
  return cells;
}

// A stored font record written from the record's table: the given first word and atlas, every
// glyph Integer its position in the glyph table modulo 97.
CStream Record(int32_t version, int32_t first_word, int32_t w, int32_t h, size_t bytes) {
  CStream s;
  s.WriteInteger(version);
  s.WriteString("Courier New");
  s.WriteInteger(14);
  s.WriteBoolean(true);
  s.WriteBoolean(false);
  s.WriteInteger(first_word);
  s.WriteInteger(200);
  for (int32_t i = 0; i < 256 * 6; i++) s.WriteInteger(i % 97);
  s.WriteInteger(w);
  s.WriteInteger(h);
  CStream atlas;
  std::vector<uint8_t> data(bytes);
  for (size_t i = 0; i < bytes; i++) data[i] = uint8_t(i * 7);
  atlas.Write(data.data(), data.size());
  s.WriteStream(atlas);
  s.SetPosition(0);
  return s;
}

class FontSprite : public testing::Test {
 protected:
  void TearDown() override { World().Sprite_List.Clear(); }

  // A sprite of count w x h images; image i has its opaque pixels from column i % w to w - 1.
  int32_t Sprite(int32_t count, int32_t w, int32_t h) {
    CSprite& s = *World().Sprite_List.Get(World().Sprite_List.AddEmpty());
    for (int32_t i = 0; i < count; i++) {
      TBitmap32 bm(w, h);
      bm.FillRect(i % w, 0, w - i % w, h, 0xFFFFFFFF, BM32_BLEND_COPY);
      TPicture p = *bm.CreateBitmap();
      if (i == 0)
        s.CreateFromBitmap(&p, 2, false, 0, 0);
      else
        s.AddFromBitmap(&p, false, false);
    }
    return World().Sprite_List.Count() - 1;
  }
};

}  // namespace

TEST(FontAtlas, CellsNeverOverlapOrLeaveTheAtlas) {
  struct Case {
    const char* family;
    int32_t size;
    bool bold, italic;
    int32_t first, last;
  };
  const Case cases[] = {
      {"Arial", 8, false, false, 32, 127},
      {"Arial", 12, false, false, 32, 127},
      {"Arial", 24, true, false, 32, 255},
      {"Arial", 48, false, true, 32, 127},
      {"Times New Roman", 16, true, true, 0, 255},
      {"Courier New", 72, false, false, 32, 127},
      {"DejaVu Sans", 10, false, false, 65, 90},
      {"DejaVu Math TeX Gyre", 20, true, true, 32, 127},
      {"Arial", 12, false, false, 90, 65},  // an empty range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.size));
    CFont f;
    f.CreateFont(c.family, c.size, c.bold, c.italic, c.first, c.last);
    ASSERT_TRUE(PowerOfTwo(f.s_bw) && PowerOfTwo(f.s_bh));
    ASSERT_LE(f.s_bw, Font_AtlasMaxSize);
    ASSERT_LE(f.s_bh, Font_AtlasMaxSize);
    ASSERT_EQ(f.s_bytes.size(), size_t(f.s_bw) * size_t(f.s_bh));
    const std::vector<RFontCell> cells = Cells(f);
    std::vector<bool> covered(f.s_bytes.size());
    for (size_t i = 0; i < cells.size(); i++) {
      const RFontCell& a = cells[i];
      EXPECT_GE(a.x, 0);
      EXPECT_GE(a.y, 0);
      EXPECT_LE(a.x + a.w, f.s_bw) << a.c;
      EXPECT_LE(a.y + a.h, f.s_bh) << a.c;
      for (size_t j = i + 1; j < cells.size(); j++)
        EXPECT_FALSE(a.w > 0 && a.h > 0 && Overlap(a, cells[j])) << a.c << " " << cells[j].c;
      for (int32_t y = a.y; y < a.y + a.h; y++)
        for (int32_t x = a.x; x < a.x + a.w; x++) covered[size_t(y) * f.s_bw + x] = true;
    }
    // Glyphs are copied into their own cells only.
    for (size_t i = 0; i < f.s_bytes.size(); i++) {
      if (!covered[i]) {
        ASSERT_EQ(f.s_bytes[i], 0) << "pixel " << i;
      }
    }
    // The glyphs are there, with full coverage inside.
    if (c.first <= 'H' && 'H' <= c.last) {
      uint8_t most = 0;
      for (int32_t y = f.s_y['H']; y < f.s_y['H'] + f.s_h['H']; y++)
        for (int32_t x = f.s_x['H']; x < f.s_x['H'] + f.s_w['H']; x++)
          most = std::max(most, f.s_bytes[size_t(y) * f.s_bw + x]);
      EXPECT_EQ(most, 255);
    }
  }
}

TEST(FontAtlas, HalvingStopsWhenTheWidestCellNoLongerFits) {
  auto many = [](int32_t n, int32_t w, int32_t h) { return std::vector<RFontCell>(n, {0, w, h}); };
  struct Case {
    std::vector<RFontCell> cells;
    int32_t w, h;
  };
  const Case cases[] = {
      {many(1, 300, 10), 512, 256},  // the rows would still fit a narrower atlas
      {many(1, 2048, 1), 2048, 1024},
      {many(1, 3000, 5), 2048, 2048},  // even the first does not fit
      {many(1, 10, 3000), 2048, 2048},
      {many(10, 100, 100), 512, 256},  // two rows of five at 512 wide, five rows at 256
      {many(4, 1, 1), 8, 4},
      {{}, 1, 1},  // nothing to hold: the smallest atlas
  };
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    CFont::ComputeAtlasSize(c.cells, Font_CellGap, Font_CellGap, w, h);
    EXPECT_EQ(w, c.w) << c.cells.size();
    EXPECT_EQ(h, c.h) << c.cells.size();
  }
}

TEST(FontAtlas, RowsBreakBeforeACellWouldReachTheWidth) {
  std::vector<RFontCell> cells = {{1, 6, 5}, {2, 4, 3}, {3, 2, 9}, {4, 5, 2}};
  EXPECT_EQ(CFont::PlaceCells(cells, 16, 2, 2), 7 + 9);
  // 0..6, 8..12; 14 + 2 reaches 16: a new row 2 below the tallest cell (5).
  EXPECT_EQ(cells[1].x, 8);
  EXPECT_EQ(cells[2].x, 0);
  EXPECT_EQ(cells[2].y, 7);
  EXPECT_EQ(cells[3].x, 4);
  EXPECT_EQ(cells[3].y, 7);
}

TEST(FontAtlas, GlyphCopiesAreClippedToTheirCellAndTheAtlas) {
  struct Case {
    int32_t x, y;
    RFontCell cell;
    std::vector<int> rows;
  };                                             // rows: set columns
  const std::vector<uint8_t> glyph(6 * 8, 200);  // 6 x 6 in rows of 8
  const Case cases[] = {
      // Inside: the whole box.
      {1,
       1,
       Cell(0, 0, 8, 8),
       {0, 0b01111110, 0b01111110, 0b01111110, 0b01111110, 0b01111110, 0b01111110, 0}},
      // Above the cell's top (a glyph rising over the line) and past the atlas's right edge.
      {5, -2, Cell(4, 0, 4, 8), {0b11100000, 0b11100000, 0b11100000, 0b11100000, 0, 0, 0, 0}},
      // A cell partly below the atlas.
      {0, 5, Cell(0, 5, 3, 9), {0, 0, 0, 0, 0, 0b00000111, 0b00000111, 0b00000111}},
      // Entirely outside.
      {-10, 2, Cell(-10, 0, 6, 8), {0, 0, 0, 0, 0, 0, 0, 0}},
      {9, 9, Cell(9, 9, 6, 6), {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CFont f;
    f.s_bw = f.s_bh = 8;
    f.s_bytes.assign(64, 0);
    f.CopyGlyph(glyph.data(), 6, 6, 8, c.x, c.y, c.cell);
    for (int32_t y = 0; y < 8; y++)
      for (int32_t x = 0; x < 8; x++)
        EXPECT_EQ(f.s_bytes[size_t(y * 8 + x)], (c.rows[y] >> x & 1) ? 200 : 0)
            << c.x << "," << c.y << " at " << x << "," << y;
  }
}

TEST(FontCreate, TheSpaceKeepsAnEmptyCellAsWideAsItsAdvance) {
  CFont f;
  f.CreateFont("Arial", 12, false, false, -5, 300);
  EXPECT_EQ(f.s_first, 0);
  EXPECT_EQ(f.s_last, 255);
  EXPECT_EQ(f.s_charset, 1);
  EXPECT_EQ(f.s_AntiAlias, 3);
  EXPECT_GT(f.s_w[' '], 0);
  EXPECT_EQ(f.s_w[' '], f.s_shift[' ']);
  EXPECT_GT(f.s_h[' '], 0);
  for (int32_t y = f.s_y[' ']; y < f.s_y[' '] + f.s_h[' ']; y++)
    for (int32_t x = f.s_x[' ']; x < f.s_x[' '] + f.s_w[' ']; x++)
      ASSERT_EQ(f.s_bytes[size_t(y) * f.s_bw + x], 0);
  // The line is as tall as the tallest glyph cell; letters advance; 'W' is wider than 'i'.
  EXPECT_EQ(f.s_FontHeight, *std::max_element(f.s_h.begin(), f.s_h.end()));
  EXPECT_GT(f.s_shift['W'], f.s_shift['i']);
  EXPECT_GT(f.TextWidth("Hello"), 0);

  // Without the space in the range its advance is still found.
  CFont letters;
  letters.CreateFont("Arial", 12, false, false, 65, 90);
  EXPECT_EQ(letters.s_shift[' '], f.s_shift[' ']);
  EXPECT_EQ(letters.s_w[' '], f.s_shift[' ']);
  EXPECT_EQ(letters.GetCharShift(' '), letters.s_shift['A']);
}

TEST(FontRecord, RoundTripsThroughTheWriterAndTheLoader) {
  CFont f;
  f.CreateFont("Times New Roman", 18, true, true, 40, 200);
  f.s_charset = 204;
  f.s_AntiAlias = 1;
  f.s_x[3] = -7;  // values outside the range are kept too
  f.s_offset[250] = 12;
  CStream s;
  f.SaveToStream(s);
  s.SetPosition(0);
  CFont g;
  ASSERT_TRUE(g.LoadFromStream(s));
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(g.s_name, "Times New Roman");
  EXPECT_EQ(g.s_size, 18);
  EXPECT_TRUE(g.s_bold && g.s_italic);
  EXPECT_EQ(g.s_first, 40);
  EXPECT_EQ(g.s_last, 200);
  EXPECT_EQ(g.s_charset, 204);
  EXPECT_EQ(g.s_AntiAlias, 1);
  EXPECT_EQ(g.s_spr, -1);
  EXPECT_EQ(g.s_x, f.s_x);
  EXPECT_EQ(g.s_y, f.s_y);
  EXPECT_EQ(g.s_w, f.s_w);
  EXPECT_EQ(g.s_h, f.s_h);
  EXPECT_EQ(g.s_shift, f.s_shift);
  EXPECT_EQ(g.s_offset, f.s_offset);
  EXPECT_EQ(g.s_bw, f.s_bw);
  EXPECT_EQ(g.s_bh, f.s_bh);
  EXPECT_EQ(g.s_bytes, f.s_bytes);
  EXPECT_EQ(g.s_FontHeight, *std::max_element(f.s_h.begin(), f.s_h.end()));
  EXPECT_EQ(g.s_tex, -1);  // made at graphics start
}

TEST(FontRecord, ReadsTheFieldsInTheStoredOrder) {
  CStream s = Record(800, 32, 3, 2, 6);
  CFont f;
  ASSERT_TRUE(f.LoadFromStream(s));
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(f.s_name, "Courier New");
  EXPECT_EQ(f.s_size, 14);
  EXPECT_TRUE(f.s_bold);
  EXPECT_FALSE(f.s_italic);
  EXPECT_EQ(f.s_last, 200);
  for (int32_t c : {0, 65, 255}) {
    EXPECT_EQ(f.s_x[c], (c * 6 + 0) % 97);
    EXPECT_EQ(f.s_y[c], (c * 6 + 1) % 97);
    EXPECT_EQ(f.s_w[c], (c * 6 + 2) % 97);
    EXPECT_EQ(f.s_h[c], (c * 6 + 3) % 97);
    EXPECT_EQ(f.s_shift[c], (c * 6 + 4) % 97);
    EXPECT_EQ(f.s_offset[c], (c * 6 + 5) % 97);
  }
  EXPECT_EQ(f.s_FontHeight, 96);
  EXPECT_EQ(f.s_bytes, (std::vector<uint8_t>{0, 7, 14, 21, 28, 35}));
}

TEST(FontRecord, FirstWordCarriesTheCharacterSetAndTheAntiAliasing) {
  struct Case {
    uint32_t word;
    int32_t first, charset, antialias;
  };
  const Case cases[] = {
      {4u << 24 | 0 << 16 | 160, 160, 1, 3},     {0u << 24 | 204 << 16 | 32, 32, 204, 3},
      {1u << 24 | 128 << 16 | 65, 65, 128, 0},   {3u << 24 | 0 << 16 | 0xFFFF, 0xFFFF, 1, 2},
      {255u << 24 | 255 << 16 | 0, 0, 255, 254},
  };
  for (const Case& c : cases) {
    CStream s = Record(800, int32_t(c.word), 0, 0, 0);
    CFont f;
    ASSERT_TRUE(f.LoadFromStream(s));
    EXPECT_EQ(f.s_first, c.first) << std::hex << c.word;
    EXPECT_EQ(f.s_charset, c.charset) << std::hex << c.word;
    EXPECT_EQ(f.s_AntiAlias, c.antialias) << std::hex << c.word;
    // Written back, the word reads the same (character set 1 and anti-aliasing 3 as stored).
    CStream again;
    f.SaveToStream(again);
    again.SetPosition(0);
    CFont g;
    ASSERT_TRUE(g.LoadFromStream(again));
    EXPECT_EQ(g.s_first, c.first);
    EXPECT_EQ(g.s_charset, c.charset);
    EXPECT_EQ(g.s_AntiAlias, c.antialias);
  }
}

TEST(FontRecord, RefusesAWrongVersionAndAnAtlasOfTheWrongSize) {
  struct Case {
    int32_t version, w, h;
    size_t bytes;
    bool ok;
  };
  const Case cases[] = {
      {800, 4, 4, 16, true},   {800, 0, 7, 0, true},   {810, 4, 4, 16, false},
      {700, 0, 0, 0, false},   {800, 4, 4, 15, false}, {800, 4, 4, 17, false},
      {800, -1, -1, 1, false}, {800, 0, 0, 3, false},  {800, 65536, 65536, 0, false},
  };
  for (const Case& c : cases) {
    CStream s = Record(c.version, 32, c.w, c.h, c.bytes);
    CFont f;
    EXPECT_EQ(f.LoadFromStream(s), c.ok) << c.version << " " << c.w << "x" << c.h << " " << c.bytes;
    if (!c.ok) {
      EXPECT_TRUE(f.s_bytes.empty());
      EXPECT_EQ(f.s_bw * f.s_bh, 0);
    }
  }
  // A record cut short raises the stream error.
  CStream cut = Record(800, 32, 4, 4, 16);
  cut.SetSize(cut.Size() - 20);
  CFont f;
  EXPECT_THROW(f.LoadFromStream(cut), EStreamError);
}

TEST(FontMeasure, CharactersOutsideTheRangeAdvanceAsTheSpaceOrTheFirst) {
  CFont f;
  f.s_first = 65;
  f.s_last = 90;
  f.s_shift['A'] = 7;
  f.s_shift['B'] = 9;
  f.s_shift[' '] = 4;  // outside the range: not used
  f.s_FontHeight = 15;
  EXPECT_EQ(f.GetCharShift(' '), 7);
  EXPECT_EQ(f.GetCharShift('B'), 9);
  EXPECT_EQ(f.GetCharShift('a'), 7);
  EXPECT_EQ(f.TextWidth("AB a"), 7 + 9 + 7 + 7);
  EXPECT_EQ(f.TextWidth(""), 0);
  EXPECT_EQ(f.TextHeight(""), 15);
  EXPECT_EQ(f.TextHeight("AB\nAB"), 15);

  f.s_first = 32;  // the space in the range: others advance as the space
  EXPECT_EQ(f.GetCharShift('a'), 4);
  f.s_first = 300;  // a stored range beyond the codes advances nothing
  EXPECT_EQ(f.GetCharShift('a'), 0);
}

TEST(FontMeasure, TextIsMeasuredInTheCodePageOfTheCharacterSet) {
  CFont f;
  f.s_first = 0;
  f.s_last = 255;
  for (int32_t c = 0; c < 256; c++) f.s_shift[size_t(c)] = c;
  struct Case {
    int32_t charset;
    const char* text;
    int32_t width;
  };
  const Case cases[] = {
      {1, "\u00E9", 0xE9},          {0, "\u20AC", 0x80},          {204, "\u0416", 0xC6},
      {1, "\u0416", '?'},           {128, "\u3042", 0x82 + 0xA0},  // two bytes, two glyphs
      {238, "\u0160a", 0x8A + 'a'},
  };
  for (const Case& c : cases) {
    f.s_charset = c.charset;
    EXPECT_EQ(f.TextWidth(c.text), c.width) << c.charset << " " << c.text;
  }
  // Huge advances do not overflow.
  f.s_shift['z'] = INT32_MAX;
  EXPECT_EQ(f.TextWidth("zzz"), INT32_MAX);
}

TEST(FontMeasure, CharsetsMapToTheirCodePages) {
  const std::pair<int32_t, int32_t> table[] = {
      {0, 1252},   {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},
      {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
      {204, 1251}, {222, 874},  {238, 1250}, {1, 1252},   {2, 1252},   {255, 1252},
  };
  for (auto [charset, page] : table) EXPECT_EQ(Font_CharsetToCodePage(charset), page) << charset;
}

TEST(FontPlace, CharactersOutsideTheRangeDrawNothingButMoveThePen) {
  CFont f;
  f.s_first = 'A';
  f.s_last = 'B';
  f.s_shift['A'] = 10;
  f.s_shift['B'] = 6;
  f.s_offset['A'] = 1;
  f.s_offset['B'] = -2;
  std::vector<RFontPlace> places;
  f.Place_String("A~B", 100, 50, 1, 0, [&](const RFontPlace& p) { places.push_back(p); });
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].x, 101);
  EXPECT_EQ(places[1].c, '~');  // advances as 'A', the space being outside the range too
  EXPECT_EQ(places[1].shift, 10);
  EXPECT_EQ(places[2].x, 100 + 10 + 10 - 2);
  EXPECT_EQ(places[2].y, 50);
  EXPECT_EQ(places[2].pos, 20);

  // Turned by 90 degrees and scaled twice across: the pen climbs the screen.
  places.clear();
  f.Place_String("AB", 100, 50, 2, 90, [&](const RFontPlace& p) { places.push_back(p); });
  ASSERT_EQ(places.size(), 2u);
  EXPECT_NEAR(places[0].x, 100, 1e-9);
  EXPECT_NEAR(places[0].y, 50 - 2, 1e-9);
  EXPECT_NEAR(places[1].y, 50 - 20 + 4, 1e-9);
  EXPECT_EQ(places[1].pos, 10);  // along the line, unscaled
}

TEST(FontPlace, CornerColoursRunAcrossTheWholeLine) {
  const uint32_t black = 0x000000, white = 0xFFFFFF;
  const uint32_t mid = BM32_Merge_Color(black, white, 0.5);
  auto left = CFont::GradientCorners(black, white, white, black, 0, 8, 16);
  auto right = CFont::GradientCorners(black, white, white, black, 8, 8, 16);
  EXPECT_EQ(left, (std::array<uint32_t, 4>{black, mid, mid, black}));
  EXPECT_EQ(right, (std::array<uint32_t, 4>{mid, white, white, mid}));
  // A line of no width takes the left colours.
  auto none = CFont::GradientCorners(0x0000FF, white, 0x00FF00, 0xFF0000, 0, 0, 0);
  EXPECT_EQ(none, (std::array<uint32_t, 4>{0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000}));
}

TEST_F(FontSprite, AdvancesComeFromTheSpriteOrItsImagesBoxes) {
  int32_t spr = Sprite(5, 16, 12);
  CFont fixed;
  fixed.CreateFromSprite(spr, 'A', false, 2);
  EXPECT_TRUE(fixed.IsSpriteFont());
  EXPECT_EQ(fixed.s_spr, spr);
  EXPECT_EQ(fixed.s_first, 'A');
  EXPECT_EQ(fixed.s_last, 'E');
  EXPECT_EQ(fixed.s_charset, 1);
  EXPECT_EQ(fixed.s_AntiAlias, 0);
  EXPECT_EQ(fixed.s_FontHeight, 12);
  for (int32_t c = 'A'; c <= 'E'; c++) {
    EXPECT_EQ(fixed.s_shift[c], 18);
    EXPECT_EQ(fixed.s_offset[c], 0);
    EXPECT_EQ(fixed.s_h[c], 12);
  }
  EXPECT_EQ(fixed.TextWidth("ABC"), 54);

  // Proportional: image i is opaque from column i to 15; its box runs i .. 15.
  CFont prop;
  prop.CreateFromSprite(spr, 'A', true, 1);
  EXPECT_EQ(prop.s_shift['A'], 15 - 0 + 1);
  EXPECT_EQ(prop.s_shift['C'], 15 - 2 + 1);
  EXPECT_EQ(prop.s_offset['C'], -2);
  EXPECT_EQ(prop.s_tex, -1);  // a sprite font has no atlas and no texture of its own
  EXPECT_TRUE(prop.s_bytes.empty());
}

TEST_F(FontSprite, TheRangeEndsAtTheLastImageOrCode255) {
  int32_t spr = Sprite(100, 4, 4);
  CFont f;
  f.CreateFromSprite(spr, 200, false, 0);
  EXPECT_EQ(f.s_first, 200);
  EXPECT_EQ(f.s_last, 255);
  f.CreateFromSprite(spr, -10, false, 0);
  EXPECT_EQ(f.s_first, 0);
  EXPECT_EQ(f.s_last, 99);
  f.CreateFromSprite(spr + 1, 32, false, 0);  // no such sprite: a cleared font
  EXPECT_FALSE(f.IsSpriteFont());
  EXPECT_EQ(f.s_first, 32);
  EXPECT_EQ(f.s_last, 128);
}

TEST_F(FontSprite, AssignCopiesTheAtlasOfAtlasFontsOnly) {
  CFont atlas;
  atlas.CreateFont("Arial", 10, false, false, 48, 57);
  CFont copy;
  copy.Assign(&atlas);
  EXPECT_EQ(copy.s_name, "Arial");
  EXPECT_EQ(copy.s_bytes, atlas.s_bytes);
  EXPECT_EQ(copy.s_x, atlas.s_x);
  EXPECT_EQ(copy.s_FontHeight, atlas.s_FontHeight);

  CFont sprite;
  sprite.CreateFromSprite(Sprite(3, 8, 8), 'a', false, 0);
  sprite.s_bw = sprite.s_bh = 2;  // not copied for a sprite font
  sprite.s_bytes.assign(4, 9);
  copy.Assign(&sprite);
  EXPECT_TRUE(copy.IsSpriteFont());
  EXPECT_EQ(copy.s_shift['b'], 8);
  EXPECT_TRUE(copy.s_bytes.empty());
  EXPECT_EQ(copy.s_bw, 0);

  copy.Assign(nullptr);
  EXPECT_FALSE(copy.IsSpriteFont());
  EXPECT_EQ(copy.s_size, 12);
}
