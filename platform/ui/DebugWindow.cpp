/*
 * Draws the debugger window anew in each frame and reports at most one command and a grid double
 * click. Shortcuts, menus and tool buttons all refer to ui_commands by index, so the engine can
 * enable or rename a command in one place. Within a frame they are asked in that order and a later
 * source replaces an earlier one. The selected grid row belongs to the caller and is changed in
 * place, while the chosen command is only returned, not carried out here.
 */
#include "platform/ui/DebugWindow.h"

#include <SDL2/SDL_scancode.h>
#include <imgui.h>

namespace {

constexpr float kRowHeight = 16, kToolSize = 24, kStatusHeight = 20;

// The scan code of a virtual key the commands use as a shortcut: letters, Delete, F1 .. F12.
int ScanCode(int key) {
  // Relies on SDL numbering A to Z and F1 to F12 consecutively: key 0x74 is 4 past 0x70 and so
  // gives F5.
  if (key >= 'A' && key <= 'Z') return SDL_SCANCODE_A + (key - 'A');
  if (key >= 0x70 && key <= 0x7B) return SDL_SCANCODE_F1 + (key - 0x70);
  if (key == 0x2E) return SDL_SCANCODE_DELETE;
  return SDL_SCANCODE_UNKNOWN;
}

bool ShortcutPressed(const RUICommand& c) {
  const ImGuiIO& io = ImGui::GetIO();
  // Ctrl and Alt must match exactly, so a plain F5 does not fire while Ctrl is held. Shift is not
  // looked at.
  if (!c.key || c.ctrl != io.KeyCtrl || c.alt != io.KeyAlt) return false;
  int code = ScanCode(c.key);
  // The false turns key repeat off: holding the key down gives the command once.
  return code != SDL_SCANCODE_UNKNOWN && ImGui::IsKeyPressed(code, false);
}

// Paints over a button already drawn at the screen position at. Shapes are laid out around the
// centre c, so with r = 6 they mostly span pixels 6 to 18 of the 24-pixel square. Run and Stop
// have colours of their own and fade by alpha when disabled; the others take the theme's text
// colours.
void DrawGlyph(TUIGlyph glyph, ImVec2 at, bool enabled) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImU32 ink = ImGui::GetColorU32(enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled);
  const ImVec2 c(at.x + kToolSize / 2, at.y + kToolSize / 2);
  const float r = 6;
  switch (glyph) {
    case TUIGlyph::Run:
      draw->AddTriangleFilled(ImVec2(c.x - r + 1, c.y - r), ImVec2(c.x - r + 1, c.y + r),
                              ImVec2(c.x + r, c.y),
                              ImGui::GetColorU32(ImVec4(0.1f, 0.6f, 0.1f, enabled ? 1 : 0.4f)));
      break;
    case TUIGlyph::Pause:
      draw->AddRectFilled(ImVec2(c.x - r, c.y - r), ImVec2(c.x - 2, c.y + r), ink);
      draw->AddRectFilled(ImVec2(c.x + 2, c.y - r), ImVec2(c.x + r, c.y + r), ink);
      break;
    case TUIGlyph::Step:
      draw->AddTriangleFilled(ImVec2(c.x - r, c.y - r), ImVec2(c.x - r, c.y + r),
                              ImVec2(c.x + 2, c.y), ink);
      draw->AddRectFilled(ImVec2(c.x + 3, c.y - r), ImVec2(c.x + r, c.y + r), ink);
      break;
    case TUIGlyph::Restart:
      // The arc covers 5 radians, about 286 degrees, and leaves its opening on the right, where
      // the arrowhead sits at the upper end.
      draw->PathArcTo(c, r, 0.6f, 5.6f, 16);
      draw->PathStroke(ink, 0, 2);
      draw->AddTriangleFilled(ImVec2(c.x + r - 4, c.y - 5), ImVec2(c.x + r + 3, c.y - 5),
                              ImVec2(c.x + r, c.y + 1), ink);
      break;
    case TUIGlyph::Stop:
      draw->AddRectFilled(ImVec2(c.x - r + 1, c.y - r + 1), ImVec2(c.x + r - 1, c.y + r - 1),
                          ImGui::GetColorU32(ImVec4(0.75f, 0.1f, 0.1f, enabled ? 1 : 0.4f)));
      break;
    case TUIGlyph::Text: break;
  }
}

// A button of the tool bar; the command's caption is its hint.
bool ToolButton(const RUICommand& c, int id) {
  ImGui::PushID(id);
  ImGui::BeginDisabled(!c.enabled);
  // Taken before the button is made, because the button moves the cursor on and the glyph has to
  // land on top of it.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  bool pressed = c.glyph == TUIGlyph::Text ? ImGui::Button(c.tool.c_str(), ImVec2(0, kToolSize))
                                           : ImGui::Button("##tool", ImVec2(kToolSize, kToolSize));
  DrawGlyph(c.glyph, at, c.enabled);
  ImGui::EndDisabled();
  // A disabled item does not count as hovered by default; the flag lets its hint show all the
  // same.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
    ImGui::SetTooltip("%s", UI_PlainCaption(c.caption).c_str());
  ImGui::PopID();
  return pressed;
}

// A row of menu titles, each opening its items below it.
int MenuBar(const std::vector<RUICommand>& commands, const std::vector<RUIMenu>& menus) {
  int chosen = -1;
  for (size_t m = 0; m < menus.size(); m++) {
    // Every popup is named "menu"; the pushed index keeps their IDs apart, so that a title opens
    // its own items.
    ImGui::PushID(static_cast<int>(m));
    if (m > 0) ImGui::SameLine();
    std::string title = UI_PlainCaption(menus[m].caption);
    ImVec2 size = ImGui::CalcTextSize(title.c_str());
    if (ImGui::Selectable(title.c_str(), false, 0, size)) ImGui::OpenPopup("menu");
    // The title is still the last item here, so its rectangle puts the popup flush below it.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y));
    if (ImGui::BeginPopup("menu")) {
      for (int item : menus[m].items) {
        // An index outside the command list, not just -1, becomes a separator, which also guards
        // the lookup below.
        if (item < 0 || item >= static_cast<int>(commands.size())) {
          ImGui::Separator();
          continue;
        }
        const RUICommand& c = commands[static_cast<size_t>(item)];
        if (ImGui::MenuItem(UI_PlainCaption(c.caption).c_str(),
                            c.shortcut.empty() ? nullptr : c.shortcut.c_str(), false, c.enabled))
          chosen = item;
      }
      ImGui::EndPopup();
    }
    ImGui::PopID();
  }
  return chosen;
}

// Each width moves the start of the next panel. With 60, 60 and 200 the texts start 2, 62 and 122
// pixels from the origin and the dividers stand at 58 and 118; the last width draws nothing. Text
// is placed in window coordinates, but the draw list wants screen coordinates, hence the added
// window position.
void StatusBar(const std::array<std::string, 3>& texts, const std::array<float, 3>& widths) {
  const ImVec2 origin = ImGui::GetCursorPos();
  ImGui::Separator();
  float x = origin.x;
  for (size_t i = 0; i < texts.size(); i++) {
    ImGui::SetCursorPos(ImVec2(x + 2, origin.y + 4));
    ImGui::TextUnformatted(texts[i].c_str());
    x += widths[i];
    if (i + 1 < texts.size()) {
      ImVec2 screen = ImGui::GetWindowPos();
      ImGui::GetWindowDrawList()->AddLine(
          ImVec2(screen.x + x - 2, screen.y + origin.y + 2),
          ImVec2(screen.x + x - 2, screen.y + origin.y + kStatusHeight),
          ImGui::GetColorU32(ImGuiCol_Separator));
    }
  }
}

}  // namespace

std::string UI_PlainCaption(const std::string& caption) {
  std::string plain;
  for (size_t i = 0; i < caption.size(); i++) {
    // Drops a single "&" and keeps the letter after it: "&Run" gives "Run" and "A&&B" gives "A&B".
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
    if (caption[i] == '&') i++;  // "&&" is a plain "&"
    plain += caption[i];
  }
  return plain;
}

RUIDebugChoice TUIDebugWindow::Draw(const TGridRows& grid, int& row) {
  RUIDebugChoice choice;
  Frame([&] {
    // Key presses bypass the widgets, so the enabled flag has to be tested here; menu items and
    // buttons refuse a disabled command themselves.
    for (size_t i = 0; i < ui_commands.size(); i++)
      if (ui_commands[i].enabled && ShortcutPressed(ui_commands[i]))
        choice.command = static_cast<int>(i);

    int chosen = MenuBar(ui_commands, ui_menus);
    if (chosen >= 0) choice.command = chosen;
    ImGui::Separator();
    for (size_t i = 0; i < ui_toolbar.size(); i++) {
      // Buttons stand 2 pixels apart, or 10 next to a gap entry, which itself draws nothing.
      if (i > 0) ImGui::SameLine(0, ui_toolbar[i] < 0 || ui_toolbar[i - 1] < 0 ? 10 : 2);
      int c = ui_toolbar[i];
      if (c < 0 || c >= static_cast<int>(ui_commands.size())) continue;
      if (ToolButton(ui_commands[static_cast<size_t>(c)], c)) choice.command = c;
    }

    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY |
                                  ImGuiTableFlags_Resizable | ImGuiTableFlags_SizingFixedFit;
    // The header texts come from grid[0], so an empty grid must not get this far. The height
    // leaves room for the status bar below.
    if (!grid.empty() &&
        ImGui::BeginTable("WatchGrid", 2, flags, ImVec2(avail.x, avail.y - kStatusHeight - 4))) {
      ImGui::TableSetupScrollFreeze(0, 1);
      ImGui::TableSetupColumn(grid[0][0].c_str(), ImGuiTableColumnFlags_WidthFixed, ui_col0width);
      ImGui::TableSetupColumn(grid[0][1].c_str(), ImGuiTableColumnFlags_WidthStretch);
      ImGui::TableHeadersRow();
      for (size_t r = 1; r < grid.size(); r++) {
        ImGui::TableNextRow(0, kRowHeight);
        ImGui::TableNextColumn();
        // Rows may show equal names; the row number keeps their IDs distinct.
        ImGui::PushID(static_cast<int>(r));
        bool selected = static_cast<int>(r) == row;
        if (ImGui::Selectable(
                grid[r][0].c_str(), selected,
                ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
          // The new row is highlighted from the next frame on, since selected was worked out
          // before the click.
          row = static_cast<int>(r);
          if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) choice.gridDblClick = true;
        }
        ImGui::PopID();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(grid[r][1].c_str());
      }
      ImGui::EndTable();
    }
    StatusBar(ui_status, ui_statuswidth);
  });
  return choice;
}
