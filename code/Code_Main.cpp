/*
 * Supports the parser's token tree, lists of names looked up by index or by name, and conversion
 * between UTF-8 and UTF-16. The token routines keep itemnumb equal to the number of children. A
 * name list pairs its names with a map to the lowest index of each, which adding and renaming both
 * maintain. The conversions replace malformed input with U+FFFD instead of failing.
 */
#include "code/Code_Main.h"

#include <utility>

void Code_InitToken(RToken& node, int32_t position) {
  node.kind = nkNone;
  node.itemnumb = 0;
  node.items.clear();
  node.position = position;
}

void Code_FreeToken(RToken& node) {
  node.items.clear();  // children free their own children
  node.itemnumb = 0;
  node.kind = nkNone;
  node.value.kind = vkReal;
  node.value.str.clear();
}

// The child is stored inside parent.items, so it goes when the parent is initialised again or
// freed.
RToken& Code_AddToken(RToken& parent, int32_t position) {
  RToken& child = parent.items.emplace_back();
  parent.itemnumb = static_cast<int32_t>(parent.items.size());
  child.position = position;
  return child;
}

// A repeated name gets its own index, but Find keeps giving the first.
int32_t RNameList::Add(const std::string& name) {
  int32_t index = Count();
  names.push_back(name);
  first.try_emplace(name, index);
  return index;
}

void RNameList::Set(int32_t index, const std::string& name) {
  // A negative index is ignored; one past the end first fills the gap with empty names.
  if (index < 0) return;
  while (Count() <= index) Add("");
  std::string old = std::exchange(names[static_cast<size_t>(index)], name);
  if (old == name) return;
  if (auto it = first.find(old); it != first.end() && it->second == index) {
    first.erase(it);
    // Earlier entries cannot hold the old name, since the map gave index as its lowest. With a, b,
    // a, setting 0 to c moves a to 2.
    for (int32_t i = index + 1; i < Count(); i++)
      if (names[static_cast<size_t>(i)] == old) {
        first.emplace(old, i);
        break;
      }
  }
  auto [it, added] = first.try_emplace(name, index);
  // A name known at 4 and now set at 1 is found at 1.
  if (!added && it->second > index) it->second = index;
}

int32_t RNameList::Find(const std::string& name) const {
  auto it = first.find(name);
  return it == first.end() ? -1 : it->second;
}

void RNameList::Clear() {
  names.clear();
  first.clear();
}

std::u16string Code_Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if (c >= 0xC2 && c < 0xE0) {
      cp = c & 0x1F;
      len = 2;
    } else if (c >= 0xE0 && c < 0xF0) {
      cp = c & 0x0F;
      len = 3;
    } else if (c >= 0xF0 && c < 0xF5) {
      cp = c & 0x07;
      len = 4;
    } else {
      // Lands here for a stray continuation byte, for C0 and C1, which start only overlong forms,
      // and for F5 and above.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text fails here, before any byte past it is read.
    bool ok = i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (d & 0x3F);
    }
    // overlong forms, surrogates and values beyond U+10FFFF are invalid
    if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so E2 41 gives U+FFFD and then the letter A.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves F600 here, which splits into D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string Code_Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      // The low surrogate is already used up: D83D DE00 became the single value 1F600.
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // lone surrogate
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}
