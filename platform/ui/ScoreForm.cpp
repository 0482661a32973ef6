/*
 * Shows a table of ten scores and, when NewRank names a row, lets the player type a name into it.
 * Keys arrive through OnMessage and go to FormKeyPress, which edits NewName and copies it into the
 * row; Draw only reads that state. ShowModal runs until Enter, Escape or the close message sets
 * s_closed. If the window cannot open, the table is printed and the name is taken from a scripted
 * answer.
 */
#include "platform/ui/ScoreForm.h"

#include <imgui.h>

#include <cstdio>

#include "platform/ui/MessageBox.h"
#include "platform/ui/UI_Text.h"
#include "platform/window/Window_Frame.h"

namespace {

constexpr int kClientWidth = 360, kClientHeight = 400;
constexpr char32_t kBackspace = 8, kEnter = 13, kEscape = 27;

}  // namespace

TScoreForm::TScoreForm() {
  SetClientSize(kClientWidth, kClientHeight);
  RowFont.name = "Times New Roman";
  RowFont.size = 12;
  OnMessage = [this](TMessage& m) {
    if (m.kind == TMessageKind::Close) s_closed = true;
    // These three keys are taken from KeyDown; typed text comes as Char messages in UTF-8.
    if (m.kind == TMessageKind::KeyDown &&
        (m.key == int(kBackspace) || m.key == int(kEnter) || m.key == int(kEscape)))
      FormKeyPress(static_cast<char32_t>(m.key));
    if (m.kind == TMessageKind::Char)
      for (char32_t c : UI_Utf8Chars(m.text)) FormKeyPress(c);
  };
}

bool TScoreForm::FormKeyPress(char32_t key) {
  if (key == kEscape || key == kEnter) {
    s_closed = true;
    return true;
  }
  // With a negative rank there is no entry to name, so typing is ignored.
  if (NewRank < 0) return false;
  if (key == kBackspace) {
    UI_PopUtf8(NewName);
  } else if (key >= 32) {
    UI_AppendUtf8(NewName, key);
  } else {
    return false;
  }
  // The "|" is a caret for display; NewName stays without it. Rank 1 is Rows[0].
  if (NewRank >= 1 && NewRank <= 10) Rows[NewRank - 1].name = NewName + "|";
  return false;
}

void TScoreForm::PrintHeadless() {
  const bool naming = NewRank >= 1 && NewRank <= 10;
  // The new entry's row shows the name it is given, not the caret of a name being typed.
  if (naming) {
    NewName = UI_NextScriptedAnswer().value_or("");
    Rows[NewRank - 1].name = NewName;
  }
  std::string table;
  for (size_t i = 0; i < Rows.size(); i++)
    table +=
        "\n" + std::to_string(i + 1) + ". " + Rows[i].name + " " + std::to_string(Rows[i].score);
  std::fprintf(stderr, "[%s]%s\n", Caption().c_str(), table.c_str());
  if (naming) std::fprintf(stderr, "[%s] -> %s\n", Caption().c_str(), NewName.c_str());
}

void TScoreForm::ShowModal() {
  // Cleared first so that the form can be shown again after it was closed.
  s_closed = false;
  if (!Open()) return PrintHeadless();
  Window_SetStyle(NativeHandle(), Border, false, true);
  SetClientSize(kClientWidth, kClientHeight);
  Centre();
  Show();
  UI_RunModal(
      *this, [this] { Draw(); }, [this] { return s_closed; });
  Hide();
}

void TScoreForm::Draw() {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImVec2 o = ImGui::GetWindowPos();
  list->AddRectFilled(o, ImVec2(o.x + kClientWidth, o.y + kClientHeight), UI_Colour(BackColor));
  UI_DrawImage(BackImage, 0, 0, kClientWidth, kClientHeight);
  ImFont* font = UI_GetFont(RowFont);
  auto text = [&](float x, float y, float w, bool right, uint32_t colour, const std::string& s) {
    float width = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, s.c_str()).x;
    // Right-aligned: a score 30 pixels wide in the column at 264, 73 wide, starts at 307.
    float left = right ? x + w - width : x;
    // The clip cuts a long name at 48 + 209 = 257, short of the score column at 264.
    ImVec4 clip(o.x + x, o.y + y, o.x + x + w, o.y + y + 25);
    list->AddText(font, font->FontSize, ImVec2(o.x + left, o.y + y), UI_Colour(colour), s.c_str(),
                  nullptr, 0, &clip);
  };
  for (int i = 0; i < 10; i++) {
    float y = 48.0f + 32.0f * i;
    uint32_t colour = NewRank == i + 1 ? NewColor : OtherColor;
    text(8, y, 33, true, colour, std::to_string(i + 1) + ".");
    text(48, y, 209, false, colour, Rows[i].name);
    text(264, y, 73, true, colour, std::to_string(Rows[i].score));
  }
  ImFont* hint = UI_GetFont(TUIFont{});
  list->AddText(hint, hint->FontSize, ImVec2(o.x + 112, o.y + 376), UI_Colour(OtherColor),
                CloseText.c_str());
}
