/*
 * Cuts texts into lines, measures them and draws them in the current font, with its state kept in
 * World(). Measuring and drawing both start in Layout, which resolves the font, has
 * GR_Text_Split_Lines cut the text and settles the separation, so both work on the same lines. The
 * four draw routines differ in the font call they wrap in a callback; DrawLines or
 * DrawLinesTransformed works out each line's start from the alignment and passes it on. The loops
 * over lines poll Signal_Stopping, so a stopping game can leave lines out.
 */
#include "graphics/world/Graphics_Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

#include "graphics/device/Graphics_Draw.h"
#include "platform/signal/Signal.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Font_Main.h"

// The cast picks out the RTextState part of the world, so nothing else there changes; the
// assignment also destroys the old default font.
void GR_Text_State_Reset() { static_cast<RTextState&>(World()) = RTextState{}; }

namespace {

// Draws one line with the font, its start at (x, y).
using TLineDraw =
    std::function<void(const CFont& font, double x, double y, const std::string& line)>;

// An index whose font is gone falls back to the default font but stays in GR_Text_FontIndex, so a
// font that later takes that index is used again.
const CFont& Resolve() {
  RWorld& w = World();
  if (w.Font_List.Exists(w.GR_Text_FontIndex)) {
    w.GR_Text_CurrentFont = w.Font_List.Get(w.GR_Text_FontIndex);
  } else {
    GR_Text_Make_Default_Font();
    w.GR_Text_CurrentFont = w.GR_Text_DefaultFont.get();
  }
  return *w.GR_Text_CurrentFont;
}

// The rest of a line from pos up to and including the next space or hyphen.
size_t WordEnd(const std::string& line, size_t pos) {
  // The result is past pos whenever pos is inside the line, which is what ends the loops in Wrap:
  // from 0, "ab cd" gives 3 and the piece "ab ".
  size_t end = line.find_first_of(" -", pos);
  return end == std::string::npos ? line.size() : end + 1;
}

// A line cut into output lines no wider than w where the words allow; the widths of a line and
// of a word add up, as a width is the sum of its characters' advances.
void Wrap(const CFont& font, const std::string& line, int32_t w, std::vector<std::string>& list) {
  size_t pos = 0;
  while (pos < line.size() && !Signal_Stopping()) {
    // The first word is taken whatever its width, so one wider than w gets a line to itself and
    // the loop still moves on.
    size_t end = WordEnd(line, pos);
    int64_t width = font.TextWidth(line.substr(pos, end - pos));
    size_t start = pos;
    pos = end;
    while (width < w && pos < line.size()) {
      end = WordEnd(line, pos);
      int64_t word = font.TextWidth(line.substr(pos, end - pos));
      // A sum equal to w still fits: with w 50, words of 30, 20 and 10 give one line of 50 and one
      // of 10. The space after a word counts in its width.
      if (width + word > w) break;
      width += word;
      pos = end;
    }
    list.push_back(line.substr(start, pos - start));
  }
}

// Moved 0.001 away from zero, then floored.
double Place(double v) { return std::floor(v >= 0 ? v + GR_Text_Nudge : v - GR_Text_Nudge); }

struct TLayout {
  const CFont* font;
  std::vector<std::string> lines;
  int32_t sep;
};

TLayout Layout(const std::string& text, int32_t sep, int32_t w) {
  TLayout layout{&Resolve(), {}, sep};
  GR_Text_Split_Lines(text, w, layout.lines);
  if (sep < 0) layout.sep = layout.font->TextHeight("M");
  return layout;
}

void DrawLines(const std::string& text, int32_t sep, int32_t w, double x, double y,
               const TLineDraw& draw) {
  const TLayout l = Layout(text, sep, w);
  x = Place(x);
  y = Place(y);
  const int64_t total = static_cast<int64_t>(l.lines.size()) * l.sep;
  if (World().GR_Text_VAlign == 1) y -= static_cast<double>(total / 2);
  if (World().GR_Text_VAlign == 2) y -= static_cast<double>(total);
  for (const std::string& line : l.lines) {
    if (Signal_Stopping()) return;  // any number of lines: a signal that stops the game ends them
    int64_t offset = 0;
    // Integer halving keeps the start on a whole pixel: a width of 25 moves it left by 12.
    if (World().GR_Text_HAlign == 1) offset = -(l.font->TextWidth(line) / 2);
    if (World().GR_Text_HAlign == 2) offset = -l.font->TextWidth(line);
    draw(*l.font, x + static_cast<double>(offset), y, line);
    y += l.sep;
  }
}

// The lines follow the turned text's own downward direction; centring rounds.
void DrawLinesTransformed(const std::string& text, int32_t sep, int32_t w, double x, double y,
                          double xscale, double yscale, double angle, const TLineDraw& draw) {
  const TLayout l = Layout(text, sep, w);
  x = Place(x);
  y = Place(y);
  const double s = std::sin(angle * std::numbers::pi / 180);
  const double c = std::cos(angle * std::numbers::pi / 180);
  // The step from one line to the next. At angle 0 it is (0, yscale * sep); at 90 degrees the text
  // reads upwards and the step is (yscale * sep, 0), to the right.
  const double dx = s * yscale * l.sep, dy = c * yscale * l.sep;
  const double n = static_cast<double>(l.lines.size());
  if (World().GR_Text_VAlign == 1) {
    x -= std::nearbyint(n * dx / 2);
    y -= std::nearbyint(n * dy / 2);
  }
  if (World().GR_Text_VAlign == 2) {
    x -= std::nearbyint(n * dx);
    y -= std::nearbyint(n * dy);
  }
  for (const std::string& line : l.lines) {
    if (Signal_Stopping()) return;
    double offset = 0;
    if (World().GR_Text_HAlign == 1) offset = -std::nearbyint(xscale * l.font->TextWidth(line) / 2);
    if (World().GR_Text_HAlign == 2) offset = -std::nearbyint(xscale * l.font->TextWidth(line));
    // The offset runs along the turned baseline, whose direction is (c, -s) because y grows
    // downwards; at 90 degrees an offset of -40 moves the start 40 down.
    draw(*l.font, x + offset * c, y - offset * s, line);
    x += dx;
    y += dy;
  }
}

}  // namespace

void GR_Text_Make_Default_Font() {
  RWorld& w = World();
  if (w.GR_Text_DefaultFont) return;
  w.GR_Text_DefaultFont = std::make_unique<CFont>();
  w.GR_Text_DefaultFont->CreateFont("Arial", 12, false, false, 32, 127);  // with its texture
}

void GR_Text_Set_Font(int32_t index) {
  RWorld& w = World();
  if (w.Font_List.Exists(index)) {
    w.GR_Text_FontIndex = index;
    return;
  }
  GR_Text_Make_Default_Font();
  w.GR_Text_FontIndex = -1;
}

const CFont& GR_Text_Get_Font() { return Resolve(); }

void GR_Text_Set_HAlign(int32_t n) { World().GR_Text_HAlign = n == 1 || n == 2 ? n : 0; }

void GR_Text_Set_VAlign(int32_t n) { World().GR_Text_VAlign = n == 1 || n == 2 ? n : 0; }

void GR_Text_Split_Lines(const std::string& text, int32_t w, std::vector<std::string>& list) {
  list.clear();
  const CFont& font = Resolve();
  const std::string expanded = Text_ExpandHashes(text);
  // Line ends become single carriage returns.
  std::string normal;
  normal.reserve(expanded.size());
  for (size_t i = 0; i < expanded.size(); i++) {
    if (i % 65536 == 0 && Signal_Stopping()) return;
    // A '\n' after '\r' is dropped and a lone one becomes '\r', so "a\r\nb\n\nc" turns into
    // "a\rb\r\rc", keeping the empty line.
    if (expanded[i] != '\n')
      normal += expanded[i];
    else if (i == 0 || expanded[i - 1] != '\r')
      normal += '\r';
  }
  size_t start = 0;
  // A break at the very end adds no empty line: "a\r" gives one line, "\ra" gives two, and an
  // empty text none.
  while (start < normal.size() && !Signal_Stopping()) {
    size_t end = normal.find('\r', start);
    if (end == std::string::npos) end = normal.size();
    std::string line = normal.substr(start, end - start);
    // Empty lines bypass Wrap, which would add nothing for them and so lose the line.
    if (w < 0 || line.empty())
      list.push_back(std::move(line));
    else
      Wrap(font, line, w, list);
    start = end + 1;
  }
}

int32_t GR_Text_Width(const std::string& text, int32_t, int32_t w) {
  const TLayout l = Layout(text, -1, w);
  int32_t widest = 1;
  for (const std::string& line : l.lines) widest = std::max(widest, l.font->TextWidth(line));
  return widest;
}

int32_t GR_Text_Height(const std::string& text, int32_t sep, int32_t w) {
  const TLayout l = Layout(text, sep, w);
  // Also keeps size() - 1 below from wrapping round, as size() is unsigned.
  if (l.lines.empty()) return 1;
  const int64_t height =
      l.font->TextHeight("M") + int64_t{l.sep} * static_cast<int64_t>(l.lines.size() - 1);
  return static_cast<int32_t>(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX));
}

void GR_Text_Draw(const std::string& text, int32_t sep, int32_t w, double x, double y) {
  const uint32_t colour = GR_Draw_Get_Color();
  const double alpha = GR_Draw_Get_Alpha();
  DrawLines(text, sep, w, x, y,
            [&](const CFont& font, double lx, double ly, const std::string& line) {
              font.Draw_String(lx, ly, line, colour, alpha);
            });
}

void GR_Text_Draw_Transformed(const std::string& text, int32_t sep, int32_t w, double x, double y,
                              double xscale, double yscale, double angle) {
  const uint32_t colour = GR_Draw_Get_Color();
  const double alpha = GR_Draw_Get_Alpha();
  DrawLinesTransformed(text, sep, w, x, y, xscale, yscale, angle,
                       [&](const CFont& font, double lx, double ly, const std::string& line) {
                         font.Draw_String_Transformed(lx, ly, line, xscale, yscale, angle, colour,
                                                      alpha);
                       });
}

void GR_Text_Draw_Color(const std::string& text, int32_t sep, int32_t w, double x, double y,
                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, double alpha) {
  DrawLines(text, sep, w, x, y,
            [&](const CFont& font, double lx, double ly, const std::string& line) {
              font.Draw_String_Color(lx, ly, line, c1, c2, c3, c4, alpha);
            });
}

void GR_Text_Draw_Transformed_Color(const std::string& text, int32_t sep, int32_t w, double x,
                                    double y, double xscale, double yscale, double angle,
                                    uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                    double alpha) {
  DrawLinesTransformed(text, sep, w, x, y, xscale, yscale, angle,
                       [&](const CFont& font, double lx, double ly, const std::string& line) {
                         font.Draw_String_Transformed_Color(lx, ly, line, xscale, yscale, angle, c1,
                                                            c2, c3, c4, alpha);
                       });
}
