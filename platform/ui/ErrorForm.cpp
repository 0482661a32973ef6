#include "platform/ui/ErrorForm.h"

#include <SDL2/SDL_scancode.h>
#include <imgui/imgui.h>

#include <cstdio>

#include "platform/ui/MessageBox.h"
#include "platform/window/Clipboard.h"

namespace {

constexpr int kClientWidth = 499, kClientHeight = 361;

struct RButton {
  const char* caption;  // also the answer that scripts a headless run
  const char* hint;
  float x;
  int accelerator;  // with Alt
};
const RButton kAbortBtn{"Abort", "Abort the execution of the game", 8, SDL_SCANCODE_A};
const RButton kIgnoreBtn{"Ignore", "Ignore the error and continue the game", 96, SDL_SCANCODE_I};
const RButton kCopyBtn{"Copy", "Copy the error messages to the clipboard", 328, SDL_SCANCODE_C};
const RButton kClearBtn{"Clear", "Clear the list of error messages", 416, SDL_SCANCODE_L};

bool Button(const RButton& b) {
  ImGui::SetCursorPos(ImVec2(b.x, 328));
  bool pressed = ImGui::Button(b.caption, ImVec2(75, 25));
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", b.hint);
  return pressed || (ImGui::GetIO().KeyAlt && ImGui::IsKeyPressed(b.accelerator, false));
}

}  // namespace

TErrorForm::TErrorForm() {
  SetCaption("Error Messages");
  SetClientSize(kClientWidth, kClientHeight);
}

TErrorForm::TModalResult TErrorForm::ShowModal(const std::string& text) {
  e_scrollToEnd = true;
  if (!Open()) {
    std::vector<std::string> buttons{kAbortBtn.caption};
    if (IgnoreBtnVisible) buttons.push_back(kIgnoreBtn.caption);
    // Without a visible window the message box layer prints and answers in the common way.
    return UI_MessageBox(Caption(), text, buttons, 0) == 1 ? mrIgnore : mrAbort;
  }
  // The terminal shows the error too, for whoever started the game from one.
  std::fprintf(stderr, "[%s] %s\n", Caption().c_str(), text.c_str());
  SetClientSize(kClientWidth, kClientHeight);
  Centre();
  // A report made while the window is already up (from a handler the modal loop pumped) waits
  // in its own loop and then hands the window back to the report before it.
  auto outerHandler = OnMessage;
  bool wasVisible = Visible();
  int chosen = -1;
  bool closed = false;
  OnMessage = [&closed](TMessage& m) {
    if (m.kind == TMessageKind::Close) closed = true;
  };
  Show();
  UI_RunModal(
      *this, [&] { Draw(chosen); }, [&] { return chosen >= 0 || closed; });
  if (!wasVisible) Hide();
  OnMessage = outerHandler;
  return chosen == mrIgnore ? mrIgnore : mrAbort;
}

void TErrorForm::Draw(int& chosen) {
  ImGui::SetCursorPos(ImVec2(8, 8));
  ImGui::BeginChild("ErrorMemo", ImVec2(481, 305), true, ImGuiWindowFlags_AlwaysVerticalScrollbar);
  ImGui::PushFont(UI_GetFont(ErrorMemoFont));
  for (const std::string& line : ErrorMemo) ImGui::TextUnformatted(line.c_str());
  ImGui::PopFont();
  if (e_scrollToEnd) {
    ImGui::SetScrollHereY(1.0f);
    e_scrollToEnd = false;
  }
  ImGui::EndChild();
  if (Button(kAbortBtn)) chosen = mrAbort;
  if (IgnoreBtnVisible && Button(kIgnoreBtn)) chosen = mrIgnore;
  if (Button(kCopyBtn)) CopyBtnClick();
  if (Button(kClearBtn)) ClearBtnClick();
  // the memo takes no Return, so it presses the default button
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) chosen = mrAbort;
}

// The memo keeps its scroll position: copying selects nothing that is shown.
void TErrorForm::CopyBtnClick() {
  std::string all;
  for (size_t i = 0; i < ErrorMemo.size(); ++i) {
    if (i > 0) all += '\n';
    all += ErrorMemo[i];
  }
  Clipboard_SetText(all);
}

void TErrorForm::ClearBtnClick() { ErrorMemo.clear(); }
