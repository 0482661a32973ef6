#pragma once
// The desktop's clipboard, holding UTF-8 text.
#include <string>

// False when there is no video to own a clipboard.
bool Clipboard_SetText(const std::string& text);
