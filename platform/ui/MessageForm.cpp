/*
 * Shows a message form with up to three picture buttons and an optional edit line, and returns the
 * tag of the button chosen. ShowModal opens the window, makes the fonts ready, lays the form out
 * with CalculatePositions and then draws until m_closed is set. Clicks and keys end in Answer,
 * which stores Tag and sets that flag; the close icon sets the flag alone, leaving Tag at 0.
 * Without a window, HeadlessShow gets the result from the scripted answers instead.
 */
#include "platform/ui/MessageForm.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>

#include "platform/ui/MessageBox.h"
#include "platform/window/Window_Frame.h"

namespace {

constexpr int kEscape = 27, kEnter = 13, kSpace = 32;

// An opaque pixel with three equal channels: Grey(110) is 0xFF6E6E6E. v must lie in 0 to 255, or
// its bits spill into the next channel.
uint32_t Grey(int v) {
  return 0xFF000000u | (uint32_t(v) << 16) | (uint32_t(v) << 8) | uint32_t(v);
}

// The form's own background: dark, lighter towards the top.
std::shared_ptr<TPicture> DefaultBackground() {
  auto p = std::make_shared<TPicture>();
  p->width = 348;
  p->height = 129;
  p->pixels.resize(size_t(p->width) * p->height);
  for (int y = 0; y < p->height; y++)
    for (int x = 0; x < p->width; x++) {
      bool edge = x == 0 || y == 0 || x == p->width - 1 || y == p->height - 1;
      // Inside the border the shade falls from 78 in the upper rows to 49 in the lowest: at y =
      // 127, 127 * 30 / 129 is 29.
      p->pixels[size_t(y) * p->width + x] = edge ? Grey(110) : Grey(78 - y * 30 / p->height);
    }
  return p;
}

// The form's own button pictures: normal, mouse over, pressed.
std::shared_ptr<std::array<TUIImage, 3>> DefaultButtons() {
  auto list = std::make_shared<std::array<TUIImage, 3>>();
  const int shades[3] = {96, 124, 64};
  for (int i = 0; i < 3; i++) {
    auto p = std::make_shared<TPicture>();
    p->width = 80;
    p->height = 25;
    p->pixels.resize(size_t(p->width) * p->height);
    for (int y = 0; y < p->height; y++)
      for (int x = 0; x < p->width; x++) {
        bool edge = x == 0 || y == 0 || x == p->width - 1 || y == p->height - 1;
        // The first two pictures darken downwards and the pressed one lightens, which makes it
        // look sunk. At y = 20 the normal shade is 96 - 10 = 86 and the pressed one 64 + 10 = 74.
        int v = edge ? 160 : shades[i] + (i == 2 ? y : -y) / 2;
        p->pixels[size_t(y) * p->width + x] = Grey(std::clamp(v, 0, 255));
      }
    (*list)[i].Set(p);
  }
  return list;
}

// Only ASCII is folded; other characters are returned as they are, which also keeps toupper within
// the range it accepts.
char32_t Upper(char32_t c) { return c < 128 ? static_cast<char32_t>(std::toupper(int(c))) : c; }

// The caption as drawn: "&&" is an ampersand, a single "&" marks the next letter.
std::string Shown(const std::string& caption) {
  std::string s;
  for (size_t i = 0; i < caption.size(); i++) {
    if (caption[i] == '&') {
      // The second "&" is skipped along with the first, so "Salt && &Pepper" is shown as "Salt &
      // Pepper".
      if (i + 1 < caption.size() && caption[i + 1] == '&') s += '&', i++;
      continue;
    }
    s += caption[i];
  }
  return s;
}

// Line breaks of the text as ImGui draws them.
std::string Lines(const std::string& text) {
  std::string s;
  for (size_t i = 0; i < text.size(); i++) {
    // "\r\n" and a lone "\r" both become one "\n": "a\r\nb\rc" gives three lines.
    if (text[i] == '\r') {
      s += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') i++;
    } else {
      s += text[i];
    }
  }
  return s;
}

}  // namespace

// ---- TMyButton ----

TMyButton::TMyButton() {
  font.color = 0xFFFFFF;
  font.bold = true;
}

void TMyButton::SetText(const std::string& str) {
  caption = str;
  // Zero means no shortcut, and the key handlers test for it. It stays so when the caption has no
  // "&" or ends with its last one.
  shortkey = 0;
  size_t amp = str.rfind('&');
  if (amp != std::string::npos && amp + 1 < str.size())
    shortkey = static_cast<unsigned char>(str[amp + 1]);
}

// The list is shared, not copied: the constructor gives all three buttons the same pictures.
void TMyButton::SetButtonImages(std::shared_ptr<std::array<TUIImage, 3>> list, int w, int h) {
  images = std::move(list);
  width = w;
  height = h;
}

// ---- TMessageForm ----

TMessageForm::TMessageForm() {
  BackgroundImage.Set(DefaultBackground());
  TheImages = DefaultButtons();
  TextLabel.font.color = 0xFFFFFF;
  TextEdit.font.color = 0xFFFFFF;
  for (int i = 0; i < 3; i++) {
    // Tags run from 1 to 3, which leaves 0 for Escape, the close icon and the edit line's headless
    // answer.
    Message_Buttons[i].tag = i + 1;
    Message_Buttons[i].SetButtonImages(TheImages, ImageWidth, ImageHeight);
  }
  OnMessage = [this](TMessage& m) {
    if (m.kind == TMessageKind::Close) m_closed = true;
    if (m.kind == TMessageKind::KeyDown) FormKeyDown(m.key, (SDL_GetModState() & KMOD_CTRL) != 0);
    // While the edit line is visible, typed characters belong to it and must not fire a shortcut.
    if (m.kind == TMessageKind::Char && !TextEdit.visible) {
      // one character of the UTF-8 text typed
      const unsigned char* t = reinterpret_cast<const unsigned char*>(m.text.c_str());
      // A first byte of 0x80 or more begins a longer UTF-8 sequence, which no shortcut is matched
      // against.
      if (t[0] && t[0] < 0x80) FormKeyPress(t[0]);
    }
  };
}

void TMessageForm::SetAlpha(int value) {
  AlphaBlendValue = std::clamp(value, 0, 255);
  AlphaBlend = AlphaBlendValue < 255;
}

void TMessageForm::SetBackground(const TPicture& picture) {
  BackgroundImage.Set(std::make_shared<TPicture>(picture));
  // An empty picture has no corner pixel to read, so the transparent colour keeps its earlier
  // setting.
  if (picture.width <= 0 || picture.height <= 0) return;
  // The bottom-left pixel, with rows stored from the top: in a 348 by 129 picture it is index 128
  // * 348 = 44544. An alpha of zero there turns transparency on.
  uint32_t corner = picture.pixels[size_t(picture.height - 1) * picture.width];
  TransparentColor = (corner >> 24) == 0;
  if (TransparentColor) TransparentColorValue = corner;
}

// The order matters: the label's width gives its wrapped height, that gives the client height, the
// buttons hang from the bottom edge, and the edit line sits above them.
void TMessageForm::CalculatePositions(
    const std::function<int(const std::string&, int width)>& textHeight) {
  int background_width = BackgroundImage.Empty() ? 348 : BackgroundImage.picture->width;
  ClientWidth = fixedwidth >= 1 ? fixedwidth : background_width;
  TextLabel.left = 24;
  TextLabel.top = 16;
  TextLabel.width = ClientWidth - 48;
  TextLabel.text += ' ';
  TextLabel.height = textHeight(TextLabel.text, TextLabel.width);
  TMyButton& b1 = Message_Buttons[0];
  if (fixedheight >= 1) {
    ClientHeight = fixedheight;
  } else {
    // The 48 is three gaps of 16: above the label, between label and buttons, and below them. A
    // label 13 high with buttons 25 high gives 86, and the buttons start at 86 - 25 - 16 = 45.
    ClientHeight = TextLabel.height + b1.height + 48;
    if (TextEdit.visible) ClientHeight += TextEdit.height + 16;
  }
  b1.left = 24;
  // In a client width of 348, buttons 80 wide start at 24, 134 and 244.
  Message_Buttons[1].left = (ClientWidth - Message_Buttons[1].width) / 2;
  Message_Buttons[2].left = ClientWidth - Message_Buttons[2].width - 24;
  for (TMyButton& b : Message_Buttons) b.top = ClientHeight - b.height - 16;
  TextEdit.left = 24;
  TextEdit.width = ClientWidth - 48;
  TextEdit.top = b1.top - TextEdit.height - 16;
  int left = 0, top = 0;
  UI_CentredPosition(ClientWidth, ClientHeight, left, top);
  // A negative fixed coordinate means centred, for each axis on its own.
  SetBounds(fixedleft >= 0 ? fixedleft : left, fixedtop >= 0 ? fixedtop : top, ClientWidth,
            ClientHeight);
}

// Doesn't close the window itself: the modal loop ends when it next tests m_closed. The true it
// returns lets the key handlers report the key as used.
bool TMessageForm::Answer(int tag) {
  Tag = tag;
  m_closed = true;
  return true;
}

bool TMessageForm::FormKeyDown(int key, bool ctrl) {
  if (key == kEscape) return Answer(0);
  // Enter takes the first visible button. Space does the same, except while an edit line needs it
  // for typing.
  if (key == kEnter || (key == kSpace && !TextEdit.visible)) {
    for (TMyButton& b : Message_Buttons)
      if (b.visible) return Answer(b.tag);
  }
  // With Ctrl held, shortcuts work beside an edit line too. Only the shortcut is folded to a
  // capital here, so a letter key has to arrive as its capital code.
  if (ctrl) {
    for (TMyButton& b : Message_Buttons)
      if (b.visible && b.shortkey && static_cast<char32_t>(key) == Upper(b.shortkey))
        return Answer(b.tag);
  }
  return false;
}

// Shortcuts without Ctrl, in either letter case.
bool TMessageForm::FormKeyPress(char32_t ch) {
  if (TextEdit.visible) return false;
  for (TMyButton& b : Message_Buttons)
    if (b.visible && b.shortkey && Upper(ch) == Upper(b.shortkey)) return Answer(b.tag);
  return false;
}

int TMessageForm::HeadlessShow() {
  std::string caption = Caption().empty() ? Application_Title() : Caption();
  std::string text = Lines(TextLabel.text);
  if (TextEdit.visible) {
    TextEdit.text = UI_HeadlessText(caption, text, TextEdit.text);
    // An edit form returns 0 here; the result is in TextEdit.text.
    Tag = 0;
    return Tag;
  }
  std::vector<std::string> shown;
  int first = -1;
  for (int i = 0; i < 3; i++) {
    const TMyButton& b = Message_Buttons[i];
    // A hidden button keeps its place as an empty string, so an index in this list is still an
    // index into Message_Buttons.
    shown.push_back(b.visible ? Shown(b.caption) : std::string());
    if (b.visible && first < 0) first = i;
  }
  int chosen = UI_HeadlessAnswer(caption, text, shown, first);
  // Index 1 becomes tag 2. The test for -1 comes first, so a form without visible buttons gives 0
  // and never indexes the array.
  Tag = chosen >= 0 && Message_Buttons[chosen].visible ? chosen + 1 : 0;
  return Tag;
}

int TMessageForm::ShowModal() {
  // Both are left over from an earlier showing: a set m_closed would end the loop at once, and an
  // old Tag would be returned for the close icon.
  Tag = 0;
  m_closed = false;
  if (!Open()) return HeadlessShow();
  Window_SetStyle(NativeHandle(), Border, false, false);
  auto measure = [this](const std::string& text, int width) {
    ImFont* font = UI_GetFont(TextLabel.font);
    if (!font) return 13;
    std::string lines = Lines(text);
    return static_cast<int>(
        font->CalcTextSizeA(font->FontSize, FLT_MAX, static_cast<float>(width), lines.c_str()).y);
  };
  std::string text = TextLabel.text;
  // The first frame asks for the fonts; the layout measures with them from the second on.
  Frame([this] {
    UI_GetFont(TextLabel.font);
    UI_GetFont(TextEdit.font);
    for (const TMyButton& b : Message_Buttons) UI_GetFont(b.font);
  });
  // Both frames come before Show, so the window appears already at its final size and place.
  Frame([&] {
    TextLabel.text = text;
    CalculatePositions(measure);
  });
  SDL_SetWindowOpacity(static_cast<SDL_Window*>(NativeHandle()), AlphaBlendValue / 255.0f);
  m_focusEdit = TextEdit.visible;
  Show();
  UI_RunModal(
      *this, [this] { Draw(); }, [this] { return m_closed; });
  Hide();
  return Tag;
}

void TMessageForm::DrawButton(TMyButton& b) {
  if (!b.visible) return;
  ImGui::SetCursorPos(ImVec2(float(b.left), float(b.top)));
  // The three buttons share one label, so the tag is what keeps their ImGui identities apart.
  ImGui::PushID(b.tag);
  if (ImGui::InvisibleButton("button", ImVec2(float(b.width), float(b.height)))) Answer(b.tag);
  b.inside = ImGui::IsItemHovered();
  b.down = ImGui::IsItemActive();
  ImGui::PopID();
  if (b.images) {
    // The pressed picture needs the mouse held and still over the button; dragging off it brings
    // back the normal one.
    TUIImage& image = (*b.images)[b.down && b.inside ? 2 : (b.inside ? 1 : 0)];
    UI_DrawImage(image, float(b.left), float(b.top), float(b.width), float(b.height));
  }
  ImFont* font = UI_GetFont(b.font);
  std::string shown = Shown(b.caption);
  ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, shown.c_str());
  ImVec2 origin = ImGui::GetWindowPos();
  // Centres the caption: text 30 wide in a button of 80 starts 25 in. The vertical offset is in
  // whole pixels.
  ImVec2 at(origin.x + b.left + (b.width - size.x) / 2,
            origin.y + b.top + float((b.height - int(size.y)) / 2));
  ImU32 colour = UI_Colour(b.inside ? b.col : b.font.color);
  ImGui::GetWindowDrawList()->AddText(font, font->FontSize, at, colour, shown.c_str());
  // the shortcut letter is underlined
  size_t amp = b.caption.rfind('&');
  // The line starts after the width of the text before the last "&", taken as drawn. In "E&xit" it
  // skips "E" and spans "x".
  if (b.shortkey && amp != std::string::npos) {
    std::string before = Shown(b.caption.substr(0, amp));
    std::string letter(1, static_cast<char>(b.shortkey));
    float x0 = at.x + font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, before.c_str()).x;
    float x1 = x0 + font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, letter.c_str()).x;
    ImGui::GetWindowDrawList()->AddLine(ImVec2(x0, at.y + size.y), ImVec2(x1, at.y + size.y),
                                        colour);
  }
}

// Later items cover earlier ones, so the fill and the background picture come first and the
// buttons last.
void TMessageForm::Draw() {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImVec2 origin = ImGui::GetWindowPos();
  list->AddRectFilled(origin, ImVec2(origin.x + ClientWidth, origin.y + ClientHeight),
                      UI_Colour(Color));
  UI_DrawImage(BackgroundImage, 0, 0, float(ClientWidth), float(ClientHeight));
  ImFont* font = UI_GetFont(TextLabel.font);
  std::string text = Lines(TextLabel.text);
  // Wraps at the width the layout measured with, so the text fills the height reserved for it.
  list->AddText(font, font->FontSize, ImVec2(origin.x + TextLabel.left, origin.y + TextLabel.top),
                UI_Colour(TextLabel.font.color), text.c_str(), nullptr, float(TextLabel.width));
  if (TextEdit.visible) {
    ImGui::SetCursorPos(ImVec2(float(TextEdit.left), float(TextEdit.top)));
    ImGui::PushFont(UI_GetFont(TextEdit.font));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, UI_Colour(TextEdit.color));
    ImGui::PushStyleColor(ImGuiCol_Text, UI_Colour(TextEdit.font.color));
    ImGui::SetNextItemWidth(float(TextEdit.width));
    if (m_focusEdit) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##input", &TextEdit.text, ImGuiInputTextFlags_AutoSelectAll);
    // Focus is requested once per showing, which leaves the user free to move it afterwards.
    m_focusEdit = false;
    ImGui::PopStyleColor(2);
    ImGui::PopFont();
  }
  for (TMyButton& b : Message_Buttons) DrawButton(b);
}
