// Text with the default font: lines split at '#' and line breaks and wrapped at a width, the
// measures, where lines are placed for each alignment, and the glyph pixels of the atlas.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/world/Graphics_Text.h"
#include "platform/signal/Signal.h"
#include "run/World_Context.h"
#include "runner/resources/Font_Main.h"
#include "tests/graphics/Draw_Recorder.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

class TextTest : public GraphicsTest {
 protected:
  void TearDown() override {
    World_Reset();
    GraphicsTest::TearDown();
  }

  static std::vector<std::string> Split(const std::string& text, int32_t w) {
    std::vector<std::string> lines{"left over"};
    GR_Text_Split_Lines(text, w, lines);
    return lines;
  }
  static int32_t Width(const std::string& text) { return GR_Text_Get_Font().TextWidth(text); }

  // The top-left corner of the first glyph drawn by draw (the quads' half pixel put back).
  template <typename Draw>
  static std::pair<double, double> FirstGlyph(Draw draw) {
    DrawRecorder recorder;
    draw();
    if (recorder.quads.empty()) return {NAN, NAN};
    return {recorder.quads[0].Left(), recorder.quads[0].Top()};
  }
};

using Lines = std::vector<std::string>;  // one case's lines

TEST_F(TextTest, LinesAreCutAtHashesAndLineBreaks) {
  const struct {
    const char* text;
    Lines lines;
  } cases[] = {
      {"one#two", {"one", "two"}},
      {"a\\#b", {"a#b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r", {"a"}},
      {"#a", {"", "a"}},
      {"a##b", {"a", "", "b"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Split(c.text, -1), c.lines) << c.text;
    EXPECT_EQ(Split(c.text, 1000), c.lines) << c.text << " wrapped";
  }
}

TEST_F(TextTest, LinesWrapAfterSpacesAndHyphens) {
  const struct {
    const char* text;
    int32_t w;
    Lines lines;
  } cases[] = {
      {"aa aa aa", Width("aa aa"), {"aa ", "aa aa"}},  // "aa aa " is one space too wide
      {"aa aa aa", Width("aa aa "), {"aa aa ", "aa"}},
      {"aa aa", Width("aa "), {"aa ", "aa"}},  // a full line takes no more words
      {"long-word", Width("long-"), {"long-", "word"}},
      {"long-word", Width("long-word"), {"long-word"}},
      {"Wonderfulness is", 50, {"Wonderfulness ", "is"}},  // a wide word alone
      {"a b", 0, {"a ", "b"}},
      {"aa aa#aa aa", Width("aa "), {"aa ", "aa", "aa ", "aa"}},
      {"x  y", Width(" "), {"x ", " ", "y"}},  // a space alone is a word
  };
  ASSERT_GT(Width("Wonderfulness"), 50);
  for (const auto& c : cases) EXPECT_EQ(Split(c.text, c.w), c.lines) << c.text << " in " << c.w;
}

TEST_F(TextTest, MeasuresTakeTheWidestLineAndTheLineHeight) {
  const int32_t m = GR_Text_Get_Font().TextHeight("M");
  ASSERT_GT(m, 0);
  EXPECT_EQ(GR_Text_Width("", -1, -1), 1);
  EXPECT_EQ(GR_Text_Height("", -1, -1), 1);
  EXPECT_EQ(GR_Text_Width("ab#abcd#a", 30, -1), Width("abcd"));
  EXPECT_EQ(GR_Text_Height("M", -1, -1), m);
  EXPECT_EQ(GR_Text_Height("a#b#c", 15, -1), m + 30);
  EXPECT_EQ(GR_Text_Height("a#b", -1, -1), 2 * m);
  EXPECT_EQ(GR_Text_Height("aa aa", 10, Width("aa ")), m + 10);
  EXPECT_EQ(GR_Text_Width("aa aa", 0, Width("aa ")), Width("aa "));
}

TEST_F(TextTest, FontsAndAlignmentsFallBackToTheirDefaults) {
  RWorld& w = World();
  const int32_t kept = Font_AddFromSystemFont("Arial", 30, true, false, 32, 127);
  const int32_t gone = Font_AddFromSystemFont("Arial", 30, true, false, 32, 127);
  w.Font_List.Delete(gone);
  GR_Text_Set_Font(kept);
  EXPECT_EQ(&GR_Text_Get_Font(), w.Font_List.Get(kept));
  GR_Text_Set_Font(gone);
  EXPECT_EQ(w.GR_Text_FontIndex, -1);
  const CFont& font = GR_Text_Get_Font();
  EXPECT_EQ(&font, w.GR_Text_DefaultFont.get());
  EXPECT_EQ(font.s_name, "Arial");
  EXPECT_EQ(font.s_size, 12);
  EXPECT_EQ(font.s_last, 127);
  for (auto [n, kept_n] : {std::pair{1, 1}, {2, 2}, {3, 0}, {-1, 0}, {0, 0}}) {
    GR_Text_Set_HAlign(n);
    GR_Text_Set_VAlign(n);
    EXPECT_EQ(w.GR_Text_HAlign, kept_n);
    EXPECT_EQ(w.GR_Text_VAlign, kept_n);
  }
}

TEST_F(TextTest, PositionsAreNudgedAwayFromZeroThenFloored) {
  auto at = [](double x, double y) { return FirstGlyph([&] { GR_Text_Draw("M", -1, -1, x, y); }); };
  const auto [x0, y0] = at(0, 0);
  EXPECT_EQ(at(-0.5, 0).first, x0 - 1);    // floor(-0.501)
  EXPECT_EQ(at(2.9995, 0).first, x0 + 3);  // floor(3.0005)
  EXPECT_EQ(at(-0.0001, 0).first, x0 - 1);
  EXPECT_EQ(at(0, 7.9).second, y0 + 7);
}

TEST_F(TextTest, AlignmentsMoveTheLines) {
  auto first = [](int h, int v, const char* text, int32_t sep) {
    GR_Text_Set_HAlign(h);
    GR_Text_Set_VAlign(v);
    return FirstGlyph([&] { GR_Text_Draw(text, sep, -1, 100, 100); });
  };
  const auto [x0, y0] = first(0, 0, "MM#M#M", 15);
  EXPECT_EQ(first(0, 1, "MM#M#M", 15).second, y0 - 22);  // (3 x 15) div 2
  EXPECT_EQ(first(0, 2, "MM#M#M", 15).second, y0 - 45);
  EXPECT_EQ(first(1, 0, "MMM", 15).first, x0 - Width("MMM") / 2);
  EXPECT_EQ(first(2, 0, "MMM", 15).first, x0 - Width("MMM"));
  // Turned texts centre with rounding along their own direction: a quarter turn moves the
  // lines to the right (their downward direction) and centres along the screen's y.
  GR_Text_Set_HAlign(0);
  GR_Text_Set_VAlign(0);
  DrawRecorder recorder;
  GR_Text_Draw_Transformed("M#M", 15, -1, 100, 100, 1, 2, 90);
  GR_Text_Set_VAlign(1);
  GR_Text_Set_HAlign(1);
  GR_Text_Draw_Transformed("MMM", 15, -1, 100, 100, 2, 1, 90);
  ASSERT_EQ(recorder.quads.size(), 5u);
  const RRecordedQuad &l1 = recorder.quads[0], &l2 = recorder.quads[1], &c = recorder.quads[2];
  EXPECT_NEAR(l2.Left() - l1.Left(), 30, 1e-3);  // sin 90 x yscale 2 x sep 15
  EXPECT_NEAR(l2.Top(), l1.Top(), 1e-3);
  // Centred: -round(1 x 15 / 2) in x; -round(2 x width / 2) along the line, which runs up
  // (the glyph's own offset from the pen grows with the x scale).
  const double along = std::nearbyint(2.0 * Width("MMM") / 2);
  const int32_t offset = GR_Text_Get_Font().s_offset['M'];
  EXPECT_NEAR(c.Bottom() - l1.Bottom(), along - offset, 1e-3);
  // round(7.5) = 8; each quad starts a row above the glyph's first row with ink, which lies
  // yscale times its rows down the turned line.
  const int32_t ink = std::max(GR_Text_Get_Font().s_inktop['M'] - 1, 0);
  EXPECT_NEAR(c.Left() - l1.Left(), -8 + ink - 2 * ink, 1e-3);
}

TEST_F(TextTest, TheAtlasDrawsGlyphPixelsOnlyWhereTheTextIs) {
  GR_Draw_Clear(0);
  GR_Draw_Set_Color(0xFFFFFF);
  GR_Text_Draw("Hello#World", -1, -1, 20, 30);
  const int32_t w = GR_Text_Width("Hello#World", -1, -1), h = GR_Text_Height("Hello#World", -1, -1);
  auto shot = GR_D3D_Grab_Screen();
  ASSERT_NE(shot, nullptr);
  int inside = 0, outside = 0;
  for (int y = 0; y < shot->height; y++)
    for (int x = 0; x < shot->width; x++) {
      bool lit = (shot->pixels[size_t(y) * shot->width + x] & 0xFFFFFF) != 0;
      bool in = x >= 20 && x < 20 + w && y >= 30 && y < 30 + h;
      (in ? inside : outside) += lit;
    }
  EXPECT_GT(inside, 60);
  EXPECT_EQ(outside, 0);
  // Corner colours run across each line: red on the left, blue on the right.
  GR_Draw_Clear(0);
  GR_Text_Draw_Color("IIIIIIIIII", -1, -1, 20, 30, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1);
  shot = GR_D3D_Grab_Screen();
  uint32_t left = 0, right = 0;
  for (int y = 30; y < 30 + h; y++)
    for (int x = 20; x < 20 + Width("IIIIIIIIII"); x++) {
      uint32_t p = shot->pixels[size_t(y) * shot->width + x];
      if ((p & 0xFFFFFF) == 0) continue;
      if (!left) left = p;
      right = p;
    }
  EXPECT_GT((left >> 16) & 0xFF, left & 0xFF);    // more red than blue
  EXPECT_GT(right & 0xFF, (right >> 16) & 0xFF);  // more blue than red
}

TEST_F(TextTest, GlyphsDrawnByTheirInkRowsMatchTheirWholeCells) {
  // One colour draws only the rows of each cell with ink (scaled or turned, one more each side);
  // four equal corner colours draw the whole cells. Both must give the same pixels.
  const char* text = "Hello, gyp#Wq_ |";
  struct Case {
    double yscale, angle;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{1, 90}, Case{2, 30}}) {
    const double angle = c.angle;
    GR_Draw_Clear(0);
    GR_Draw_Set_Color(0xFFFFFF);
    GR_Text_Draw_Transformed(text, -1, -1, 100, 120, 1, c.yscale, angle);
    auto rows = GR_D3D_Grab_Screen();
    GR_Draw_Clear(0);
    GR_Text_Draw_Transformed_Color(text, -1, -1, 100, 120, 1, c.yscale, angle, 0xFFFFFF, 0xFFFFFF,
                                   0xFFFFFF, 0xFFFFFF, 1);
    auto cells = GR_D3D_Grab_Screen();
    ASSERT_TRUE(rows && cells);
    int lit = 0;
    for (uint32_t p : cells->pixels) lit += (p & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 100) << c.yscale << " " << angle;
    // Texture positions interpolated over other spans may round a channel differently.
    int differ = 0;
    for (size_t i = 0; i < rows->pixels.size(); i++)
      for (int shift = 0; shift < 24; shift += 8) {
        int a = (rows->pixels[i] >> shift) & 0xFF, b = (cells->pixels[i] >> shift) & 0xFF;
        differ += std::abs(a - b) > 2;
      }
    EXPECT_EQ(differ, 0) << c.yscale << " " << angle;
  }
  // A space has no ink and draws nothing.
  DrawRecorder recorder;
  GR_Text_Draw("   ", -1, -1, 10, 10);
  EXPECT_TRUE(recorder.quads.empty());
}

}  // namespace

// Text of any length: a signal that stops the game ends its drawing at once.
TEST_F(TextTest, ASignalThatStopsTheGameEndsTheDrawing) {
  DrawRecorder recorder;
  Signal().Signal_StopFlag = true;
  GR_Text_Draw("long#text", -1, -1, 0, 0);
  GR_Text_Draw_Transformed("long#text", -1, -1, 0, 0, 2, 2, 30);
  Signal().Signal_StopFlag = false;
  EXPECT_TRUE(recorder.quads.empty());
  GR_Text_Draw("long", -1, -1, 0, 0);
  EXPECT_EQ(recorder.quads.size(), 4u);
}
