/*
 * Turns a list of captions into one modal choice, reported by index through a callback. The window
 * is tried first; if it cannot open, the captions are printed to stderr and matched against a
 * scripted answer instead. Closing, losing focus or Escape ends the menu without a callback.
 */
#include "platform/ui/PopupMenu.h"

#include <imgui.h>

#include <cstdio>

#include "platform/ui/MessageBox.h"
#include "platform/ui/UI_Window.h"

namespace {

void HeadlessChoice(const std::vector<std::string>& captions, void (*on_choose)(int)) {
  std::string listing;
  for (const auto& c : captions) listing += (listing.empty() ? "" : "|") + c;
  std::fprintf(stderr, "[menu] %s\n", listing.c_str());
  auto answer = UI_NextScriptedAnswer();
  if (!answer) return;
  for (size_t i = 0; i < captions.size(); i++) {
    // The test for "-" keeps a scripted answer from picking a separator, and the first of equal
    // captions wins.
    if (captions[i] != "-" && captions[i] == *answer) {
      std::fprintf(stderr, "[menu] -> %s\n", answer->c_str());
      on_choose(static_cast<int>(i));
      return;
    }
  }
  UI_ReportUnknownAnswer("menu", *answer, captions);
}

}  // namespace

void UI_PopupMenu(int x, int y, const std::vector<std::string>& captions,
                  void (*on_choose)(int index)) {
  TUIWindow window;
  window.SetPopup(true);
  window.SetBorderless(true);
  // Three captions give 3 * 22 + 12 = 78 pixels of height.
  window.SetBounds(x, y, 180, static_cast<int>(captions.size()) * 22 + 12);
  if (!window.Open()) return HeadlessChoice(captions, on_choose);
  bool closed = false;
  window.OnMessage = [&](TMessage& m) {
    if (m.kind == TMessageKind::Deactivate || m.kind == TMessageKind::Close ||
        (m.kind == TMessageKind::KeyDown && m.key == 0x1B))
      closed = true;
  };
  window.Show();
  UI_RunModal(
      window,
      [&] {
        for (size_t i = 0; i < captions.size(); i++) {
          // The index as id keeps items with equal captions apart for ImGui.
          ImGui::PushID(static_cast<int>(i));
          if (captions[i] == "-") {
            ImGui::Separator();
          } else if (ImGui::Selectable(captions[i].c_str())) {
            on_choose(static_cast<int>(i));
            closed = true;
          }
          ImGui::PopID();
        }
      },
      [&] { return closed; });
  window.Hide();
}
