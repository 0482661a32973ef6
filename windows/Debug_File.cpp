/*
 * Cancelling the dialog returns false without a word, so the message box is kept for files that
 * fail.
 */
#include "windows/Debug_File.h"

#include <fstream>
#include <sstream>

#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

bool Debug_SaveText(TUIFileDialog& dialog, const std::string& text) {
  if (!dialog.Execute()) return false;
  std::ofstream out(dialog.FileName, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The flush brings out a write error still held in the buffer; a stream that never opened fails
  // here too.
  if (out.flush()) return true;
  UI_ShowMessage("Cannot create file \"" + dialog.FileName + "\".");
  return false;
}

bool Debug_LoadText(TUIFileDialog& dialog, std::string& text) {
  if (!dialog.Execute()) return false;
  std::ifstream in(dialog.FileName, std::ios::binary);
  std::ostringstream all;
  if (in) all << in.rdbuf();
  // An empty file sets the fail bit of all, not of in, so it loads as an empty text.
  if (!in || in.bad()) {
    UI_ShowMessage("Cannot open file \"" + dialog.FileName + "\".");
    return false;
  }
  text = all.str();
  return true;
}
