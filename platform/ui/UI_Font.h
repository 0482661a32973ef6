#pragma once
// Typefaces in the runner's windows: a font described as the form library describes one, turned
// into a Dear ImGui font of the window being drawn. Fonts are found through platform/font (so
// "Arial" is its metric-compatible free font); a font first asked for in a frame is made after
// that frame, and the window's default font stands in for it until then.
#include <cstdint>
#include <string>

struct ImFont;

struct TUIFont {
  std::string name = "MS Sans Serif";
  int size = 8;        // points
  uint32_t color = 0;  // 0x00BBGGRR
  bool bold = false, italic = false, underline = false, strikeout = false;
  int charset = 1;  // the default character set
};

// Pixels of a size in points at 96 pixels per inch.
inline float UI_PointsToPixels(int points) { return static_cast<float>(points) * 96.0f / 72.0f; }

// The font of the window being drawn (inside TUIWindow::Frame); nullptr outside a frame.
ImFont* UI_GetFont(const std::string& name, float pixels, bool bold, bool italic);
inline ImFont* UI_GetFont(const TUIFont& font) {
  return UI_GetFont(font.name, UI_PointsToPixels(font.size), font.bold, font.italic);
}
// 0x00BBGGRR as an opaque ImGui colour.
uint32_t UI_Colour(uint32_t bgr, uint8_t alpha = 255);
