/*
 * Runs the message and input boxes on one form, created once and reused. The setters write
 * straight into it, so fonts, colours, images and place stay in force for later boxes. The two
 * show functions set the text and the visibility of the edit field and of the buttons anew, since
 * either may have run before, then block in ShowModal.
 */
#include "windows/Support_Message.h"

#include <algorithm>
#include <memory>

#include "platform/picture/Picture.h"
#include "platform/ui/UI_Context.h"
#include "runner/foundation/Support_Round.h"

namespace {

// A copy of picture, opaque, or with its corner pixel's colour see-through when masked.
std::shared_ptr<TPicture> ButtonPicture(const TPicture& picture, bool masked) {
  auto copy = std::make_shared<TPicture>(picture);
  if (copy->width <= 0 || copy->height <= 0) return copy;
  // The first pixel of the last row gives the colour, compared without alpha. An empty picture has
  // no such pixel and has already been returned.
  const uint32_t mask = copy->pixels[size_t(copy->height - 1) * copy->width] & 0xFFFFFF;
  for (uint32_t& p : copy->pixels) {
    const bool clear = masked && (p & 0xFFFFFF) == mask;
    // Partial transparency is lost: a pixel ends with alpha 0 or 255.
    p = clear ? (p & 0xFFFFFF) : (p | 0xFF000000u);
  }
  return copy;
}

}  // namespace

TMessageForm& Message_Form() {
  RUI& u = UI();
  if (!u.MessageForm) u.MessageForm = new TMessageForm;
  return *u.MessageForm;
}

int Message_Show(const std::string& text, const std::string& caption1, const std::string& caption2,
                 const std::string& caption3) {
  TMessageForm& f = Message_Form();
  f.TextLabel.text = text;
  f.TextEdit.visible = false;
  const std::string* captions[] = {&caption1, &caption2, &caption3};
  for (int i = 0; i < 3; i++) {
    f.Message_Buttons[i].SetText(*captions[i]);
    // An empty caption hides its button, so one to three buttons can be shown.
    f.Message_Buttons[i].visible = !captions[i]->empty();
  }
  return f.ShowModal();
}

std::string Message_Input(const std::string& text, const std::string& def) {
  TMessageForm& f = Message_Form();
  f.TextLabel.text = text;
  f.TextEdit.visible = true;
  f.TextEdit.text = def;
  f.TextEdit.selectAll = true;
  // Only the middle button is used; the others keep their captions until Message_Show sets them
  // again.
  for (int i = 0; i < 3; i++) f.Message_Buttons[i].visible = i == 1;
  f.Message_Buttons[1].SetText("OK");
  f.ShowModal();
  // The result of ShowModal is not used: the caller gets what the field holds, however the form
  // was closed.
  return f.TextEdit.text;
}

void Message_SetCaption(const std::string& text) { Message_Form().SetCaption(text); }
void Message_SetBorder(bool on) { Message_Form().Border = on; }

void Message_SetAlpha(double value) {
  // Clamped as a 64-bit number before narrowing, so a large value cannot wrap: 2.0 gives 510, then
  // 255, and -0.2 gives 0.
  Message_Form().SetAlpha(
      static_cast<int>(std::clamp<int64_t>(Round_Int64(value * 255.0), 0, 255)));
}

void Message_SetBackground(const TPicture* picture) {
  // A null picture keeps the present background.
  if (picture) Message_Form().SetBackground(*picture);
}

void Message_SetButtonImages(const TPicture* normal, const TPicture* over,
                             const TPicture* pressed) {
  // The images change as a set of three or not at all.
  if (!normal || !over || !pressed) return;
  TMessageForm& f = Message_Form();
  f.ImageWidth = normal->width;
  f.ImageHeight = normal->height;
  // The normal image alone decides: if its corner pixel has alpha 0, all three are masked, each by
  // its own corner colour.
  f.ImagesMasked = normal->width > 0 && normal->height > 0 &&
                   (normal->pixels[size_t(normal->height - 1) * normal->width] >> 24) == 0;
  // A new list is built rather than the old one changed, as the form and its buttons share it.
  auto list = std::make_shared<std::array<TUIImage, 3>>();
  const TPicture* pictures[] = {normal, over, pressed};
  for (int i = 0; i < 3; i++) (*list)[i].Set(ButtonPicture(*pictures[i], f.ImagesMasked));
  f.TheImages = list;
  for (TMyButton& b : f.Message_Buttons) b.SetButtonImages(list, f.ImageWidth, f.ImageHeight);
}

void Message_SetTextFont(const TUIFont& font) { Message_Form().TextLabel.font = font; }
void Message_SetButtonFont(const TUIFont& font) {
  for (TMyButton& b : Message_Form().Message_Buttons) b.font = font;
}
void Message_SetInputFont(const TUIFont& font) { Message_Form().TextEdit.font = font; }
TUIFont& Message_GetTextFont() { return Message_Form().TextLabel.font; }
// Button 0 speaks for all three, which Message_SetButtonFont gives the same font; a change through
// this reference reaches only that button.
TUIFont& Message_GetButtonFont() { return Message_Form().Message_Buttons[0].font; }
TUIFont& Message_GetInputFont() { return Message_Form().TextEdit.font; }
void Message_SetInputColor(uint32_t colour) { Message_Form().TextEdit.color = colour; }
void Message_SetMouseColor(uint32_t colour) {
  for (TMyButton& b : Message_Form().Message_Buttons) b.col = colour;
}
void Message_SetPosition(int left, int top) {
  Message_Form().fixedleft = left;
  Message_Form().fixedtop = top;
}
void Message_SetSize(int width, int height) {
  Message_Form().fixedwidth = width;
  Message_Form().fixedheight = height;
}
