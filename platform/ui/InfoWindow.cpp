/*
 * Draws the tool bar and the text in one frame and returns the buttons pressed in it. Text and
 * scroll request are read at each Draw, which also records whether the end is in view.
 */
#include "platform/ui/InfoWindow.h"

#include <imgui.h>

namespace {

bool ToolButton(const char* caption, const char* hint) {
  bool pressed = ImGui::Button(caption);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", hint);
  return pressed;
}

}  // namespace

RUIInfoChoice TUIInfoWindow::Draw() {
  RUIInfoChoice choice;
  Frame([&] {
    choice.save = ToolButton("Save", "Save the information");
    ImGui::SameLine();
    choice.print = ToolButton("Print", "Print the information");
    ImGui::BeginChild(
        "InfoMemo", ImVec2(0, 0), true,
        ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::PushFont(UI_GetFont(ui_font));
    ImGui::TextUnformatted(ui_text.data(), ui_text.data() + ui_text.size());
    ImGui::PopFont();
    if (ui_scrollToEnd) {
      // This scrolls to the current cursor position, so it must follow the text.
      ImGui::SetScrollHereY(1.0f);
      ui_scrollToEnd = false;
    }
    // One pixel of tolerance: with a maximum of 200, 199 counts as the end.
    ui_atEnd = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1;
    ImGui::EndChild();
  });
  return choice;
}
