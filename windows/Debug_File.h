#pragma once
// The debugger's text files: watch lists and saved information, chosen with a dialog.
// A file that cannot be read or written is said so in a message box.
#include <string>

class TUIFileDialog;

// Asks for a file with the dialog and writes text into it; false when cancelled or failed.
bool Debug_SaveText(TUIFileDialog& dialog, const std::string& text);
// Asks for a file with the dialog and reads it whole into text; false when cancelled or failed.
bool Debug_LoadText(TUIFileDialog& dialog, std::string& text);
