#include "tools/gamepack/GamePack_Hint.h"

#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Main.h"

namespace {

// A place in the code: its line and its position in the line, both from 1.
struct TPlace {
  int32_t line = 1, position = 1;
};

// The place of every character of code, lines ended by a carriage return, a line feed or both.
std::vector<TPlace> Places(const std::u16string& code) {
  std::vector<TPlace> places(code.size() + 1);
  TPlace at;
  for (size_t i = 0; i < code.size(); i++) {
    places[i] = at;
    bool ends =
        code[i] == u'\n' || (code[i] == u'\r' && (i + 1 >= code.size() || code[i + 1] != u'\n'));
    at = ends ? TPlace{at.line + 1, 1} : TPlace{at.line, at.position + 1};
  }
  places[code.size()] = at;
  return places;
}

// The index of the quote that opens a string the code never closes, or npos. Comments are
// skipped as the compiler skips them.
size_t UnclosedString(const std::u16string& code) {
  for (size_t i = 0; i < code.size(); i++) {
    char16_t c = code[i];
    if (c == u'/' && i + 1 < code.size() && code[i + 1] == u'/') {
      while (i < code.size() && code[i] != u'\r' && code[i] != u'\n') i++;
    } else if (c == u'/' && i + 1 < code.size() && code[i + 1] == u'*') {
      size_t close = code.find(u"*/", i + 2);
      if (close == std::u16string::npos) return std::u16string::npos;
      i = close + 1;
    } else if (c == u'"' || c == u'\'') {
      size_t close = code.find(c, i + 1);
      if (close == std::u16string::npos) return i;
      i = close;
    }
  }
  return std::u16string::npos;
}

bool IsWordChar(char16_t c) {
  return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
         (c >= u'0' && c <= u'9');
}

// The index in code of the character at place, or code.size() when there is none.
size_t IndexOf(const std::vector<TPlace>& places, int32_t line, int32_t position) {
  for (size_t i = 0; i < places.size(); i++)
    if (places[i].line == line && places[i].position == position) return i;
  return places.size() - 1;
}

// The word that ends before index (blanks between skipped), "" when a symbol stands there.
std::string WordBefore(const std::u16string& code, size_t index) {
  size_t end = std::min(index, code.size());
  while (end > 0 && (code[end - 1] == u' ' || code[end - 1] == u'\t')) end--;
  size_t start = end;
  while (start > 0 && IsWordChar(code[start - 1])) start--;
  return Code_Utf16ToUtf8(code.substr(start, end - start));
}

// The word that begins at index, "" when none does.
std::string WordAt(const std::u16string& code, size_t index) {
  size_t end = index;
  while (end < code.size() && IsWordChar(code[end])) end++;
  return Code_Utf16ToUtf8(code.substr(index, end - index));
}

const char* const kKinds[rkCount] = {"an object",    "a sprite", "a sound",
                                     "a background", "a path",   "a font",
                                     "a time line",  "a script", "a room"};

// What name stands for when it is no variable: "a constant", "the name of a sprite"; "" for a
// variable.
std::string NotAVariable(const std::string& name) {
  for (int32_t kind = 0; kind < rkCount; kind++)
    if (Code_Constant_Resources[kind].Find(name) >= 0)
      return std::string("the name of ") + kKinds[kind];
  RValue value;
  return Code_Constant_Find(name, value) ? "a constant" : "";
}

}  // namespace

std::string GamePack_CodeHint(const std::u16string& code, const std::string& message, int32_t line,
                              int32_t position) {
  std::vector<TPlace> places = Places(code);
  if (size_t open = UnclosedString(code); open != std::u16string::npos)
    return "hint: the string opened at line " + std::to_string(places[open].line) + ", position " +
           std::to_string(places[open].position) + " is never closed (a " +
           Code_Utf16ToUtf8(code.substr(open, 1)) + " is missing)";
  size_t at = IndexOf(places, line, position);
  if (message == "Variable name expected.") {
    std::string name = WordBefore(code, at);
    std::string what = name.empty() ? "" : NotAVariable(name);
    if (!what.empty())
      return "hint: " + name + " is " + what + ", not a variable: nothing can be assigned to it";
  }
  if (message == "Unexpected symbol in expression." && WordAt(code, at) == "else")
    return "hint: an if takes one statement before its else: put { } around several";
  return "";
}
