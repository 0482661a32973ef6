/*
 * Turns font requests made while drawing into atlas fonts of that window. UI_GetFont looks in the
 * current window's made map and notes a miss in wanted; TUIWindow::Frame calls MakeWanted before
 * the next frame begins, since the atlas must not change during one.
 */
#include "platform/ui/UI_Font.h"

#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>
#include <imgui_freetype.h>

#include <cmath>

#include "platform/font/Font.h"
#include "platform/ui/UI_Context.h"
#include "platform/ui/UI_Fonts_Internal.h"

void TUIFonts::MakeWanted() {
  if (wanted.empty()) return;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  // Added first, so that Fonts[0] is the default font that stands in below.
  if (atlas->Fonts.empty()) atlas->AddFontDefault();
  static const ImWchar kRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000,
                                    0x206F, 0x20A0, 0x20CF, 0x2100, 0x214F, 0};
  for (const TKey& key : wanted) {
    const auto& [name, pixels, bold, italic] = key;
    TFontFile file;
    ImFont* font = nullptr;
    if (Font_Find(name, bold, italic, file)) {
      ImFontConfig config;
      config.FontNo = file.index;
      config.FontBuilderFlags = (file.embolden ? ImGuiFreeTypeBuilderFlags_Bold : 0) |
                                (file.oblique > 0 ? ImGuiFreeTypeBuilderFlags_Oblique : 0);
      font = atlas->AddFontFromFileTTF(file.path.c_str(), static_cast<float>(pixels), &config,
                                       kRanges);
    }
    // A font that could not be made is stored too, so it is not searched for again each frame.
    made[key] = font ? font : atlas->Fonts[0];
  }
  wanted.clear();
  atlas->Build();
  ImGui_ImplOpenGL2_DestroyFontsTexture();
  ImGui_ImplOpenGL2_CreateFontsTexture();
}

ImFont* UI_GetFont(const std::string& name, float pixels, bool bold, bool italic) {
  RUI& u = UI();
  if (!u.UI_CurrentFonts) return nullptr;
  // Whole pixels let near sizes share a font: 8 points are 10.67 pixels, so 11.
  TUIFonts::TKey key{name, std::max(1, static_cast<int>(std::lround(pixels))), bold, italic};
  auto found = u.UI_CurrentFonts->made.find(key);
  if (found != u.UI_CurrentFonts->made.end()) return found->second;
  u.UI_CurrentFonts->wanted.insert(key);
  return ImGui::GetFont();
}

uint32_t UI_Colour(uint32_t bgr, uint8_t alpha) {
  // 0xF0FBFF gives red 255, green 251 and blue 240.
  return IM_COL32(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF, alpha);
}
