// Typefaces by family name, their glyphs, and the code pages of 8-bit character codes.
#include "platform/font/Font.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>

TEST(FontFind, WindowsFamiliesResolveToTheirMetricCompatibleFonts) {
  struct Case {
    const char* family;
    bool bold, italic;
    const char* found;
    const char* file;
  };
  const Case cases[] = {
      {"Arial", false, false, "Liberation Sans", "LiberationSans-Regular"},
      {"Arial", true, false, "Liberation Sans", "LiberationSans-Bold"},
      {"Arial", false, true, "Liberation Sans", "LiberationSans-Italic"},
      {"Arial", true, true, "Liberation Sans", "LiberationSans-BoldItalic"},
      {"Times New Roman", false, false, "Liberation Serif", "LiberationSerif-Regular"},
      {"Courier New", true, false, "Liberation Mono", "LiberationMono-Bold"},
      {"DejaVu Sans", false, true, "DejaVu Sans", "DejaVuSans-Oblique"},
  };
  for (const Case& c : cases) {
    TFontFile file;
    ASSERT_TRUE(Font_Find(c.family, c.bold, c.italic, file)) << c.family;
    EXPECT_EQ(file.family, c.found) << c.family;
    EXPECT_NE(file.path.find(c.file), std::string::npos) << file.path;
    EXPECT_FALSE(file.embolden) << c.family;  // every face exists
    EXPECT_EQ(file.oblique, 0) << c.family;
  }
  // A family nobody has still gives a typeface.
  TFontFile fallback;
  EXPECT_TRUE(Font_Find("No Such Family 4711", false, false, fallback));
  EXPECT_FALSE(fallback.path.empty());
}

// The system's font configuration with the generic cursive and fantasy families given faces
// that are installed here, as many systems give them.
class FontFindWithGenericFaces : public testing::Test {
 protected:
  void SetUp() override {
    f_previous = FcConfigReference(nullptr);
    FcConfig* config = FcInitLoadConfigAndFonts();
    ASSERT_TRUE(config);
    const char* rules =
        "<fontconfig>"
        "<alias><family>cursive</family><prefer><family>DejaVu Serif</family></prefer></alias>"
        "<alias><family>fantasy</family><prefer><family>Liberation Serif</family></prefer></alias>"
        "</fontconfig>";
    ASSERT_TRUE(
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules), FcTrue));
    FcConfigSetCurrent(config);
    FcConfigDestroy(config);
  }
  void TearDown() override {
    FcConfigSetCurrent(f_previous);
    FcConfigDestroy(f_previous);
  }
  FcConfig* f_previous = nullptr;
};

TEST_F(FontFindWithGenericFaces, FamiliesReachedOnlyThroughAGenericAliasTakeTheDefaultFace) {
  struct Case {
    const char* family;
    bool bold, italic;
  };
  const Case cases[] = {
      {"Comic Sans MS", false, false}, {"Comic Sans MS", true, true}, {"Zapfino", false, false},
      {"Impact", false, false},        {"Consolas", false, true},     {"Fixedsys", true, false},
  };
  for (const Case& c : cases) {
    TFontFile file, fallback;
    ASSERT_TRUE(Font_Find(c.family, c.bold, c.italic, file)) << c.family;
    ASSERT_TRUE(Font_Find("sans-serif", c.bold, c.italic, fallback));
    EXPECT_EQ(file.family, fallback.family) << c.family;
    EXPECT_EQ(file.path, fallback.path) << c.family;
  }
  // The family asked for, or its metric-compatible replacement, is still taken.
  TFontFile file;
  ASSERT_TRUE(Font_Find("DejaVu Serif", false, false, file));
  EXPECT_EQ(file.family, "DejaVu Serif");
  ASSERT_TRUE(Font_Find("times new roman", false, true, file));
  EXPECT_EQ(file.family, "Liberation Serif");
  EXPECT_NE(file.path.find("LiberationSerif-Italic"), std::string::npos) << file.path;
}

TEST(FontFind, StylesTheFamilyLacksAreSynthesised) {
  // A family of one upright regular face.
  TFontFile file;
  ASSERT_TRUE(Font_Find("DejaVu Math TeX Gyre", true, true, file));
  ASSERT_EQ(file.family, "DejaVu Math TeX Gyre");
  EXPECT_TRUE(file.embolden);
  EXPECT_GT(file.oblique, 0.1);

  auto regular = Font_OpenFace("DejaVu Math TeX Gyre", 24, false, false);
  auto bold = Font_OpenFace("DejaVu Math TeX Gyre", 24, true, false);
  auto slanted = Font_OpenFace("DejaVu Math TeX Gyre", 24, false, true);
  ASSERT_TRUE(regular && bold && slanted);
  const TGlyph plain = regular->Glyph(U'l');
  EXPECT_GT(bold->Glyph(U'l').blackbox_x, plain.blackbox_x);
  EXPECT_GT(slanted->Glyph(U'l').blackbox_x, plain.blackbox_x);  // the top leans right
}

TEST(FontFace, GlyphsComeInSixtyFiveLevelsWithRowsPaddedToFour) {
  auto face = Font_OpenFace("Arial", 12, false, false);
  ASSERT_TRUE(face);
  const TFontMetrics m = face->Metrics();
  for (char32_t ch : {U'H', U'W', U'g', U'i', U'\u00C5', U'\u20AC'}) {
    const TGlyph g = face->Glyph(ch);
    ASSERT_GT(g.blackbox_x, 0) << int(ch);
    ASSERT_GT(g.blackbox_y, 0) << int(ch);
    const int32_t pitch = Font_GlyphRowBytes(g.blackbox_x);
    EXPECT_EQ(pitch % 4, 0);
    ASSERT_EQ(g.bits.size(), size_t(pitch) * size_t(g.blackbox_y));
    EXPECT_LE(*std::max_element(g.bits.begin(), g.bits.end()), Font_GlyphLevels) << int(ch);
    for (int32_t y = 0; y < g.blackbox_y; y++)
      for (int32_t x = g.blackbox_x; x < pitch; x++) EXPECT_EQ(g.bits[size_t(y * pitch + x)], 0);
    EXPECT_GT(g.cellinc_x, 0);
    EXPECT_LE(g.origin_y, m.ascent + 2) << int(ch);
  }
  // The stems of 'H' are fully covered; the edges of 'o' take levels between.
  const TGlyph h = face->Glyph(U'H');
  EXPECT_EQ(*std::max_element(h.bits.begin(), h.bits.end()), Font_GlyphLevels);
  const TGlyph o = face->Glyph(U'o');
  EXPECT_TRUE(std::any_of(o.bits.begin(), o.bits.end(),
                          [](uint8_t v) { return v > 0 && v < Font_GlyphLevels; }));
  // The descender of 'g' goes below the base line.
  const TGlyph g = face->Glyph(U'g');
  EXPECT_GT(g.blackbox_y, g.origin_y);

  // The space has an advance and no bitmap; character 0 has neither.
  const TGlyph space = face->Glyph(U' ');
  EXPECT_TRUE(space.bits.empty());
  EXPECT_EQ(space.blackbox_x, 0);
  EXPECT_GT(space.cellinc_x, 0);
  const TGlyph none = face->Glyph(0);
  EXPECT_TRUE(none.bits.empty());
  EXPECT_EQ(none.cellinc_x, 0);
}

TEST(FontFace, SizesArePointsAtNinetySixPixelsPerInch) {
  struct Case {
    int32_t size;
    int32_t em;
  };
  for (const Case& c : {Case{12, 16}, Case{24, 32}, Case{9, 12}, Case{-12, 16}}) {
    auto face = Font_OpenFace("Arial", c.size, false, false);
    ASSERT_TRUE(face);
    const TFontMetrics m = face->Metrics();
    EXPECT_EQ(m.height, m.ascent + m.descent);
    // The line of a sans-serif face is a little taller than its em square.
    EXPECT_GE(m.height, c.em) << c.size;
    EXPECT_LE(m.height, c.em * 5 / 4 + 1) << c.size;
    EXPECT_GT(m.avecharwidth, 0);
    EXPECT_GE(m.maxcharwidth, m.avecharwidth);
  }
  // Sizes beyond what any atlas holds are drawn at the largest em size.
  auto huge = Font_OpenFace("Arial", 1000000, false, false);
  ASSERT_TRUE(huge);
  EXPECT_LE(huge->Metrics().height, Font_MaxPixelSize * 5 / 4);
}

TEST(FontCodePage, BytesDecodeThroughTheirCodePage) {
  struct Case {
    int32_t codepage;
    uint8_t byte;
    char32_t ch;
  };
  const Case cases[] = {
      {1252, 0x41, U'A'},      {1252, 0x80, U'\u20AC'}, {1252, 0xE9, U'\u00E9'},
      {1252, 0x81, 0},         {1252, 0x00, 0},         {1250, 0x8A, U'\u0160'},
      {1251, 0xC0, U'\u0410'}, {1253, 0xC1, U'\u0391'}, {1254, 0xD0, U'\u011E'},
      {1255, 0xE0, U'\u05D0'}, {1256, 0xC7, U'\u0627'}, {1257, 0xC0, U'\u0104'},
      {1258, 0x61, U'a'},      {874, 0xA1, U'\u0E01'},  {932, 0xB1, U'\uFF71'},
      {932, 0x82, 0},          {936, 0x41, U'A'},       {949, 0x41, U'A'},
      {950, 0x41, U'A'},       {1361, 0x41, U'A'},      {4711, 0x41, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Font_DecodeByte(c.codepage, c.byte), c.ch) << c.codepage << " " << int(c.byte);
}

TEST(FontCodePage, TextTakesTheDefaultCharacterForWhatTheCodePageLacks) {
  struct Case {
    int32_t codepage;
    const char* utf8;
    const char* bytes;
  };
  const Case cases[] = {
      {1252, "A\u20AC\u00E9", "A\x80\xE9"},
      {1252, "\u0416x", "?x"},  // a Cyrillic letter
      {1251, "\u0416x", "\xC6x"},
      {932, "\uFF71\u3042", "\xB1\x82\xA0"},  // half-width katakana, a double-byte hiragana
      {1252,
       "a\xFF"
       "b",
       "a?b"},                            // a byte that starts no character
      {1252, "a\xE2\x82", "a??"},         // a character cut short
      {1252, "\xF0\x9F\x98\x80!", "?!"},  // a character beyond the code page: one default
      {4711, "\u00E9", "\xE9"},           // an unknown code page: the ANSI one
      {1258, "ba", "ba"},                 // a code page that holds letters back
      {1252, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Font_EncodeText(c.codepage, c.utf8), c.bytes) << c.utf8;
}
