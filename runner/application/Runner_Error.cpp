#include "runner/application/Runner_Error.h"

#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "platform/ui/ErrorForm.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UI_Context.h"
#include "platform/window/Window.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"

namespace {

// Shows the error window; true unless the player chose Ignore.
bool ShowWindow(const std::string& message, bool allowIgnore) {
  RUI& u = UI();
  if (!u.ErrorForm) u.ErrorForm = new TErrorForm;
  std::vector<std::string>& memo = u.ErrorForm->ErrorMemo;
  memo.emplace_back();
  memo.emplace_back(43, '_');
  std::string shown, line;  // shown: the new lines as a headless run prints them
  auto endLine = [&] {
    memo.push_back(line);
    shown += (shown.empty() ? "" : "\n") + line;
    line.clear();
  };
  for (char c : message) {
    if (c == '\r')
      endLine();
    else if (c != '\n')
      line += c;
  }
  endLine();
  bool outerIgnore = u.ErrorForm->IgnoreBtnVisible;  // of a report already showing, if any
  u.ErrorForm->IgnoreBtnVisible = allowIgnore;
  bool abort = u.ErrorForm->ShowModal(shown) != TErrorForm::mrIgnore;
  u.ErrorForm->IgnoreBtnVisible = outerIgnore;
  return abort;
}

bool Show(const std::string& message, bool fatal) {
  RFoundation& f = Foundation();
  if (f.ROptions.aborterrors) fatal = true;
  // Abort and the close icon make an error fatal; only Ignore lets the game go on.
  if (f.ROptions.showerrors && ShowWindow(message, !fatal)) fatal = true;
  return fatal;
}

}  // namespace

void Runner_InstallErrorHooks() {
  Code_Error_World.show = Show;
  Code_Error_World.end = Application_Terminate;
  Code_Error_World.message = UI_ShowMessage;
}
