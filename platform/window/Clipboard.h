#pragma once
// The desktop's clipboard, holding UTF-8 text.
#include <string>

// False when there is no video to own a clipboard.
bool Clipboard_SetText(const std::string& text);
// False without video, and when the clipboard holds no text (or only empty text).
bool Clipboard_HasText();
// The clipboard's text; empty without video or text.
std::string Clipboard_GetText();
