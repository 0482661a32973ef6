#pragma once
// UTF-8 text in the runner's windows.
#include <string>

void UI_AppendUtf8(std::string& out, char32_t c);
// Removes the last character.
void UI_PopUtf8(std::string& s);
// The code points of UTF-8 text; a byte that begins no sequence stands for itself.
std::u32string UI_Utf8Chars(const std::string& s);
