/*
 * Asks for a line of text in a small modal window, or takes it from the scripted answers when the
 * window can't be opened. The widgets and the close message only set answer, which ends the modal
 * loop; the caller's value is written after that.
 */
#include "platform/ui/InputQuery.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <cstdio>

#include "platform/ui/MessageBox.h"
#include "platform/ui/UI_Window.h"
#include "platform/window/Display.h"

namespace {

constexpr int kWidth = 360, kHeight = 112;

bool HeadlessAnswer(const std::string& caption, const std::string& prompt, std::string& value) {
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), prompt.c_str());
  if (auto scripted = UI_NextScriptedAnswer()) value = *scripted;
  std::fprintf(stderr, "[%s] -> %s\n", caption.c_str(), value.c_str());
  return true;
}

}  // namespace

bool UI_InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  TUIWindow window;
  window.SetCaption(caption);
  TDisplayMode screen;
  if (Window_DisplayCurrent(screen))
    window.SetBounds((screen.width - kWidth) / 2, (screen.height - kHeight) / 2, kWidth, kHeight);
  else
    window.SetClientSize(kWidth, kHeight);
  if (!window.Open()) return HeadlessAnswer(caption, prompt, value);
  // Editing works on a copy, so Cancel leaves the caller's text untouched.
  std::string edited = value;
  int answer = -1;  // 1 OK, 0 Cancel
  window.OnMessage = [&](TMessage& m) {
    if (m.kind == TMessageKind::Close) answer = 0;
  };
  window.Show();
  bool first = true;
  UI_RunModal(
      window,
      [&] {
        ImGui::TextUnformatted(prompt.c_str());
        ImGui::SetNextItemWidth(-1);
        // Focus is requested in the first frame only; repeated requests would keep pulling it away
        // from the buttons.
        if (first) ImGui::SetKeyboardFocusHere();
        first = false;
        if (ImGui::InputText("##value", &edited, ImGuiInputTextFlags_EnterReturnsTrue)) answer = 1;
        ImGui::Spacing();
        // Places the two 80-wide buttons at the right: 360 - 160 - 20 = 180.
        ImGui::SetCursorPosX(kWidth - 2 * 80 - 20);
        if (ImGui::Button("OK", ImVec2(80, 0))) answer = 1;
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(80, 0))) answer = 0;
        // Tested last, so Escape wins over an OK given in the same frame.
        if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) answer = 0;
      },
      [&] { return answer >= 0; });
  window.Hide();
  if (answer != 1) return false;
  value = edited;
  return true;
}
