/*
 * Places rich text word by word on lines that may mix fonts, and draws it into a scrolling child
 * window. Layout does all the measuring; given a draw list it paints as well, so the height and
 * the picture come from the same line breaks. It collects pieces until one does not fit or a break
 * comes, then flushes them as one line.
 */
#include "platform/ui/RichView.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "platform/ui/UI_Font.h"

namespace {

constexpr float kMargin = 4.0f;

// One piece of a line: a word or a space in one style.
struct TPiece {
  const TRichStyle* style;
  ImFont* font;
  std::string text;
  float width;
};

float PieceWidth(ImFont* font, const std::string& text) {
  // A tab is as wide as four spaces, wherever it stands in the line.
  if (text == "\t") return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, "    ").x;
  return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, text.c_str(), text.c_str() + text.size())
      .x;
}

ImFont* FontOf(const TRichStyle& s) {
  return UI_GetFont(s.font, UI_PointsToPixels(s.size), s.bold, s.italic);
}

// Lays out text at width w; draw adds it to list at origin. Returns the height.
float Layout(const TRichText& text, float w, ImDrawList* list, ImVec2 origin) {
  float y = kMargin;
  const float avail = std::max(1.0f, w - 2 * kMargin);
  for (const TRichParagraph& p : text.paragraphs) {
    std::vector<TPiece> line;
    float line_width = 0;
    // Ends the current line: the first pass finds the tallest font, the second sets the pieces on
    // a common baseline.
    auto flush = [&] {
      float ascent = 0, height = 0;
      for (const TPiece& piece : line) {
        ascent = std::max(ascent, piece.font->Ascent);
        height = std::max(height, piece.font->FontSize);
      }
      // An empty paragraph or a doubled line break still takes one line's height, from the
      // paragraph's style.
      if (line.empty()) {
        ImFont* font = FontOf(p.style);
        ascent = font->Ascent;
        height = font->FontSize;
      }
      // trailing spaces do not count for alignment
      float used = line_width;
      for (auto it = line.rbegin(); it != line.rend() && it->text == " "; ++it) used -= it->width;
      float x = kMargin;
      if (p.align == TRichAlign::Centre) x += (avail - used) / 2;
      if (p.align == TRichAlign::Right) x += avail - used;
      if (list) {
        for (const TPiece& piece : line) {
          // With a line ascent of 20, a piece whose ascent is 12 starts 8 pixels lower, so both
          // share the baseline.
          ImVec2 at(origin.x + x, origin.y + y + ascent - piece.font->Ascent);
          ImU32 col = UI_Colour(piece.style->color);
          if (piece.text != "\t" && piece.text != " ")
            list->AddText(piece.font, piece.font->FontSize, at, col, piece.text.c_str(),
                          piece.text.c_str() + piece.text.size());
          if (piece.style->underline) {
            float under = origin.y + y + ascent + 1;
            list->AddLine(ImVec2(at.x, under), ImVec2(at.x + piece.width, under), col);
          }
          x += piece.width;
        }
      }
      y += height;
      line.clear();
      line_width = 0;
    };
    for (const TRichRun& run : p.runs) {
      ImFont* font = FontOf(run.style);
      size_t i = 0;
      while (i < run.text.size()) {
        char c = run.text[i];
        std::string token;
        if (c == ' ' || c == '\t' || c == '\n') {
          token = std::string(1, c);
          i++;
        } else {
          size_t end = run.text.find_first_of(" \t\n", i);
          if (end == std::string::npos) end = run.text.size();
          token = run.text.substr(i, end - i);
          i = end;
        }
        if (token == "\n") {
          flush();
          continue;
        }
        float width = PieceWidth(font, token);
        // A space never wraps, so it hangs past the edge instead of opening the next line. A word
        // wider than the view stays uncut on a line of its own.
        if (token != " " && !line.empty() && line_width + width > avail) flush();
        line.push_back({&run.style, font, token, width});
        line_width += width;
      }
    }
    flush();
  }
  return y + kMargin;
}

}  // namespace

float UI_RichTextHeight(const TRichText& text, float w) { return Layout(text, w, nullptr, {}); }

void UI_RichView(const char* id, const TRichText& text, uint32_t background, float x, float y,
                 float w, float h, bool scrollToTop) {
  ImGui::SetCursorPos(ImVec2(x, y));
  ImGui::PushStyleColor(ImGuiCol_ChildBg, UI_Colour(background));
  // Layout adds its own margin, so the child gets no padding.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild(id, ImVec2(w, h), true, ImGuiWindowFlags_AlwaysVerticalScrollbar);
  if (scrollToTop) ImGui::SetScrollY(0);
  const float width = ImGui::GetContentRegionAvail().x;
  ImVec2 origin = ImGui::GetCursorScreenPos();
  float height = Layout(text, width, ImGui::GetWindowDrawList(), origin);
  // Draw-list calls do not move ImGui's cursor; the Dummy claims the height that makes the child
  // scroll.
  ImGui::Dummy(ImVec2(width, height));
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
}
