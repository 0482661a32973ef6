/*
 * Encodes, trims and decodes UTF-8 by its bit patterns: a byte of the form 10xxxxxx continues a
 * character, and other bytes begin one.
 */
#include "platform/ui/UI_Text.h"

void UI_AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // The bits are split 4, 6 and 6: U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void UI_PopUtf8(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    // Stops once a byte that is no continuation has gone: E2 82 AC takes three passes.
    if ((c & 0xC0) != 0x80) return;
  }
}

std::u32string UI_Utf8Chars(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A sequence cut short by the end or by a wrong byte yields its first byte alone.
    bool whole = i + extra < s.size();
    for (size_t k = 1; whole && k <= extra; k++)
      whole = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!whole) extra = 0;
    // Keeps the lead byte's own bits: E2 has extra 2, so the mask is 0x0F and 2 remains.
    char32_t cp = extra ? (c & (0x3F >> extra)) : c;
    for (size_t k = 1; k <= extra; k++)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out += cp;
    i += extra + 1;
  }
  return out;
}
