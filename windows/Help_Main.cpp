/*
 * Loads, saves and shows the game information. The settings in RWindows are the master copy: the
 * form gets the text when it is loaded, and the look and place through Apply, after a stream load
 * and again before each showing. Help_Show then either loops inside the game window or opens the
 * form modally or modelessly.
 */
#include "windows/Help_Main.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_Window.h"
#include "platform/filename/FileRead.h"
#include "platform/ui/UI_Context.h"
#include "platform/window/Display.h"
#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Fields.h"
#include "runner/foundation/Support_Menu.h"
#include "windows/Windows_Context.h"

namespace {

// Created on first use and kept in UI(). Help_Unembed tests the pointer itself, so it does not
// create a form just to close it.
THelpForm& Form() {
  RUI& u = UI();
  if (!u.HelpForm) u.HelpForm = new THelpForm;
  return *u.HelpForm;
}

// The chunk: the list version, then the settings in a compressed sub-stream.
template <typename Settings, typename Io>
bool Fields(Settings& h, Io&& io) {
  if (!io.Version(GameData_ListVersion)) return false;
  return io.Compressed([&](auto&& sub) {
    // One list serves reading and writing, so its order is the stored layout. The colour passes
    // through a signed copy, which is copied back only when reading, as the writer's settings are
    // const.
    int32_t color = static_cast<int32_t>(h.color);
    sub(color);
    if constexpr (Fields_Reading<Settings>) h.color = static_cast<uint32_t>(color);
    sub(h.embedded);
    sub(h.caption);
    sub(h.left);
    sub(h.top);
    sub(h.width);
    sub(h.height);
    sub(h.border);
    sub(h.sizeable);
    sub(h.stayontop);
    sub(h.modal);
    sub.Text(h.text);
    return true;
  });
}

// The settings given to the window: editor colour, text, caption, frame, and its place (the size
// limited to the screen, a negative left or top centred over the game window).
void Apply() {
  THelpForm& f = Form();
  const RHelpSettings& h = Windows().Help_Settings;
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
  // Each axis is decided alone: left 50 with top -1 gives x 50 and a centred y.
  f.SetBounds(h.left >= 0 ? h.left : left, h.top >= 0 ? h.top : top, width, height);
}

}  // namespace

void Help_Clear() {
  Windows().Help_Settings.text.clear();
  Form().ClearText();
}

bool Help_LoadFromStream(CStream& stream) {
  RWindows& w = Windows();
  Help_Clear();
  RHelpSettings read;
  // Reading into a fresh object keeps a failed read from leaving half-read settings; by then only
  // the old text is gone.
  if (!Fields(read, RReadFields{stream})) return false;
  w.Help_Settings = std::move(read);
  Form().LoadText(w.Help_Settings.text);
  Apply();
  return true;
}

void Help_SaveToStream(CStream& stream) {
  Fields(std::as_const(Windows().Help_Settings), RWriteFields{stream});
}

bool Help_LoadFromFile(const std::string& file) {
  RWindows& w = Windows();
  std::string text;
  if (!File_ReadWhole(file, File_LargestText, text)) return false;
  w.Help_Settings.text = std::move(text);
  Form().LoadText(w.Help_Settings.text);
  return true;
}

void Help_Show() {
  RWindows& w = Windows();
  THelpForm& f = Form();
  Apply();
  TWindow* game = Device().GR_Window_Form;
  if (w.Help_Settings.embedded && game && game->Visible()) {
    if (!f.Embed(*game)) return;  // no one could see it: printed instead
    w.help_embedded_now = true;
    // Messages handled in the pump may clear the flag, hence the second test before painting. The
    // sleep keeps the wait from occupying a processor.
    while (w.help_embedded_now && !Application_Terminated()) {
      Support_PumpMessages();
      if (w.help_embedded_now) f.PaintEmbedded();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Reached on termination as well, so the flag and the form are reset either way.
    Help_Unembed();
    return;
  }
  if (w.Help_Settings.modal) {
    f.ShowModal();
  } else {
    f.ShowModeless();
  }
}

bool Help_IsEmbedded() { return Windows().help_embedded_now; }

void Help_Unembed() {
  RUI& u = UI();
  Windows().help_embedded_now = false;
  if (u.HelpForm) u.HelpForm->Unembed();
}
