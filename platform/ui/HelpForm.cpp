/*
 * Shows rich text by three routes that share Draw: ShowModal runs a modal loop, ShowModeless
 * leaves the frames to the h_paint timer, and an embedding host calls PaintEmbedded. Setting
 * h_closed ends the first two, and Apply clears it before each of these showings.
 */
#include "platform/ui/HelpForm.h"

#include <imgui.h>

#include <cstdio>

#include "platform/ui/RichView.h"
#include "platform/window/Window_Frame.h"

namespace {
constexpr int kEscape = 27;
}

TRichStyle THelpForm::DefaultStyle() { return TRichStyle{}; }

THelpForm::THelpForm() : h_paint(30, false, [this] { Frame([this] { Draw(); }); }) {
  SetCaption("Game Information");
  SetClientSize(600, 400);
  OnMessage = [this](TMessage& m) {
    if (m.kind == TMessageKind::KeyDown) FormKeyDown(m.key);
    if (m.kind == TMessageKind::Close) h_closed = true;
    // A running timer marks a modeless showing, which is stopped and hidden here. ShowModal hides
    // its window itself once its loop ends.
    if (h_closed && h_paint.Enabled()) {
      h_paint.SetEnabled(false);
      Hide();
    }
  };
}

void THelpForm::LoadText(const std::string& data) {
  Text = RichText_Read(data, DefaultStyle());
  h_scrollToTop = true;
}

void THelpForm::FormKeyDown(int key) {
  if (key == kEscape) h_closed = true;
}

void THelpForm::PrintHeadless() const {
  std::fprintf(stderr, "[%s] %s\n", Caption().c_str(), Text.PlainText().c_str());
}

void THelpForm::Apply() {
  // The style needs the native handle, so Apply comes after Open. A leftover h_closed would end
  // the modal loop at once.
  Window_SetStyle(NativeHandle(), Border, Sizeable, StayOnTop);
  h_closed = false;
  h_scrollToTop = true;
}

void THelpForm::ShowModal() {
  if (!Open()) return PrintHeadless();
  Apply();
  Show();
  UI_RunModal(
      *this, [this] { Draw(); }, [this] { return h_closed; });
  Hide();
}

void THelpForm::ShowModeless() {
  if (!Open()) return PrintHeadless();
  Apply();
  Show();
  h_paint.SetEnabled(true);
}

bool THelpForm::Embed(TWindow& host) {
  if (!OpenOn(host)) {
    PrintHeadless();
    return false;
  }
  h_scrollToTop = true;
  return true;
}

void THelpForm::Unembed() { Close(); }

void THelpForm::PaintEmbedded() {
  Frame([this] { Draw(); });
}

void THelpForm::Draw() {
  ImVec2 size = ImGui::GetWindowSize();
  UI_RichView("##editor", Text, EditorColor, 0, 0, size.x, size.y, h_scrollToTop);
  // The request lasts one frame; kept longer, it would undo the reader's own scrolling.
  h_scrollToTop = false;
}
