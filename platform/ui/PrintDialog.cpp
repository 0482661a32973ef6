/*
 * Lets the user pick one of the installed printers and keeps its name only when the choice is
 * confirmed. The list is fetched once, and an index into it holds the choice until Execute
 * returns. That index is set by the draw callback, or by a scripted answer when the window cannot
 * open.
 */
#include "platform/ui/PrintDialog.h"

#include <imgui.h>

#include <vector>

#include "platform/print/Print.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UI_Window.h"

namespace {

constexpr int kWidth = 360, kHeight = 220;
const char* const kCaption = "Print";

}  // namespace

bool TUIPrintDialog::Execute() {
  const std::vector<RPrinter> printers = Print_Printers();
  if (printers.empty()) {
    UI_MessageBox(kCaption, "No printers are installed.", {"OK"}, 0);
    return false;
  }
  int chosen = 0;
  // With no printer marked default the first one stays chosen; with several marked, the last wins.
  for (size_t i = 0; i < printers.size(); i++)
    if (printers[i].is_default) chosen = static_cast<int>(i);
  TUIWindow window;
  window.SetCaption(kCaption);
  window.SetClientSize(kWidth, kHeight);
  window.Centre();
  if (!window.Open()) {
    std::vector<std::string> answers;
    for (const RPrinter& p : printers) answers.push_back(p.name);
    // Cancel goes in last, so its index equals the number of printers: with three printers, 3
    // means cancelled.
    answers.push_back("Cancel");
    chosen =
        UI_HeadlessAnswer(kCaption, "printer: " + printers[size_t(chosen)].name, answers, chosen);
    if (chosen == static_cast<int>(printers.size())) return false;
    PrinterName = printers[size_t(chosen)].name;
    return true;
  }
  // -1 keeps the modal loop running.
  int answer = -1;  // 1 Print, 0 Cancel
  window.OnMessage = [&](TMessage& m) {
    if (m.kind == TMessageKind::Close) answer = 0;
  };
  window.Show();
  UI_RunModal(
      window,
      [&] {
        ImGui::TextUnformatted("Printer:");
        ImGui::BeginChild("Printers", ImVec2(0, kHeight - 70), true);
        for (size_t i = 0; i < printers.size(); i++) {
          std::string label = printers[i].name + (printers[i].is_default ? " (default)" : "");
          if (ImGui::Selectable(label.c_str(), static_cast<int>(i) == chosen,
                                ImGuiSelectableFlags_AllowDoubleClick)) {
            chosen = static_cast<int>(i);
            if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) answer = 1;
          }
        }
        ImGui::EndChild();
        ImGui::SetCursorPosX(kWidth - 2 * 80 - 20);
        if (ImGui::Button("Print", ImVec2(80, 0))) answer = 1;
        ImGui::SameLine();
        // Tested last, so Cancel or Escape overrides a Print click or double-click in the same
        // frame.
        if (ImGui::Button("Cancel", ImVec2(80, 0)) ||
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
          answer = 0;
      },
      [&] { return answer >= 0; });
  window.Hide();
  if (answer != 1) return false;
  PrinterName = printers[size_t(chosen)].name;
  return true;
}
