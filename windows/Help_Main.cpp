#include "windows/Help_Main.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "graphics/device/Graphics_Window.h"
#include "platform/window/Display.h"
#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Menu.h"
#include "runner/foundation/Support_Stream.h"

RHelpSettings Help_Settings;

namespace {

bool help_embedded_now = false;

THelpForm& Form() {
  if (!HelpForm) HelpForm = new THelpForm;
  return *HelpForm;
}

// The fields of the chunk's compressed stream, in their order, for reading and for writing.
template <typename Io>
void Fields(Io& io, RHelpSettings& h) {
  io.Integer(h.color);
  io.Boolean(h.embedded);
  io.String(h.caption);
  io.Integer(h.left);
  io.Integer(h.top);
  io.Integer(h.width);
  io.Integer(h.height);
  io.Boolean(h.border);
  io.Boolean(h.sizeable);
  io.Boolean(h.stayontop);
  io.Boolean(h.modal);
  io.Text(h.text);
}

struct TReading {
  CStream& s;
  template <typename T>
  void Integer(T& v) { v = static_cast<T>(s.ReadInteger()); }
  void Boolean(bool& v) { v = s.ReadBoolean(); }
  void String(std::string& v) { v = s.ReadString(); }
  void Text(std::string& v) {
    std::unique_ptr<CStream> text = s.ReadStream();
    v.assign(reinterpret_cast<const char*>(text->Memory()), text->Size());
  }
};

struct TWriting {
  CStream& s;
  template <typename T>
  void Integer(T& v) { s.WriteInteger(static_cast<int32_t>(v)); }
  void Boolean(bool& v) { s.WriteBoolean(v); }
  void String(std::string& v) { s.WriteString(v); }
  void Text(std::string& v) {
    CStream text;
    text.Write(v.data(), v.size());
    s.WriteStream(text);
  }
};

// The settings given to the window: editor colour, text, caption, frame, and its place (the size
// limited to the screen, a negative left or top centred over the game window).
void Apply() {
  THelpForm& f = Form();
  const RHelpSettings& h = Help_Settings;
  f.EditorColor = h.color;
  f.SetCaption(h.caption);
  f.Border = h.border;
  f.Sizeable = h.sizeable;
  f.StayOnTop = h.stayontop;
  TDisplayMode screen;
  int width = h.width, height = h.height;
  if (Window_DisplayCurrent(screen)) {
    width = std::min(width, screen.width);
    height = std::min(height, screen.height);
  }
  int left = 0, top = 0;
  UI_CentredPosition(width, height, left, top);
  f.SetBounds(h.left >= 0 ? h.left : left, h.top >= 0 ? h.top : top, width, height);
}

}  // namespace

void Help_Clear() {
  Help_Settings.text.clear();
  Form().ClearText();
}

bool Help_LoadFromStream(CStream& stream) {
  Help_Clear();
  if (stream.ReadInteger() != GameData_ListVersion) return false;
  std::unique_ptr<CStream> s = stream.ReadStreamC();
  RHelpSettings read;
  TReading reading{*s};
  Fields(reading, read);
  Help_Settings = std::move(read);
  Form().LoadText(Help_Settings.text);
  Apply();
  return true;
}

void Help_SaveToStream(CStream& stream) {
  CStream s;
  TWriting writing{s};
  Fields(writing, Help_Settings);
  stream.WriteInteger(GameData_ListVersion);
  stream.WriteStreamC(s);
}

bool Help_LoadFromFile(const std::string& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return false;  // a folder reads as nothing
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  Help_Settings.text = text.str();
  Form().LoadText(Help_Settings.text);
  return true;
}

void Help_Show() {
  THelpForm& f = Form();
  Apply();
  TWindow* game = GR_Window_Form;
  if (Help_Settings.embedded && game && game->Visible()) {
    if (!f.Embed(*game)) return;  // no one could see it: printed instead
    help_embedded_now = true;
    while (help_embedded_now && !Application_Terminated()) {
      Support_PumpMessages();
      if (help_embedded_now) f.PaintEmbedded();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Help_Unembed();
    return;
  }
  if (Help_Settings.modal) {
    f.ShowModal();
  } else {
    f.ShowModeless();
  }
}

bool Help_IsEmbedded() { return help_embedded_now; }

void Help_Unembed() {
  help_embedded_now = false;
  if (HelpForm) HelpForm->Unembed();
}
