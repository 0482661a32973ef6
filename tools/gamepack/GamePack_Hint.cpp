#include "tools/gamepack/GamePack_Hint.h"

#include <vector>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Code_Main.h"
#include "code/Code_Phase1.h"
#include "code/Script_Context.h"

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

std::string Where(const TPlace& place) {
  return "line " + std::to_string(place.line) + ", position " + std::to_string(place.position);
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

// The index in code of the character at place, or code.size() when there is none.
size_t IndexOf(const std::vector<TPlace>& places, int32_t line, int32_t position) {
  for (size_t i = 0; i < places.size(); i++)
    if (places[i].line == line && places[i].position == position) return i;
  return places.size() - 1;
}

// The code's tokens as the compiler's lexer reads them, a character that starts none included,
// up to the end token.
struct TTokens {
  explicit TTokens(const std::u16string& code) : text(code + u"   ") {
    RToken1 token;
    for (int32_t p = 1; token.symbol != symEndOfCode;) {
      Code_Phase1_NextToken(text, p, token);
      list.push_back(token);
    }
  }
  // The index of the token that begins at code index at, else of the end token.
  size_t At(size_t at) const {
    for (size_t k = 0; k < list.size(); k++)
      if (size_t(list[k].position - 1) >= at) return k;
    return list.size() - 1;
  }
  bool Is(size_t k, int32_t symbol) const { return k < list.size() && list[k].symbol == symbol; }
  std::string Text(size_t k) const { return Code_Utf16ToUtf8(list[k].str); }
  size_t Index(size_t k) const { return size_t(list[k].position - 1); }
  // Whether token k stands right after token k - 1, with nothing between them.
  bool Touches(size_t k) const {
    return k > 0 && list[k - 1].position + int32_t(list[k - 1].str.size()) == list[k].position;
  }

  std::u16string text;
  std::vector<RToken1> list;
};

bool IsWordChar(char16_t c) {
  return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
         (c >= u'0' && c <= u'9');
}

// The word that ends before index (blanks between skipped), "" when a symbol stands there.
std::string WordBefore(const std::u16string& code, size_t index) {
  size_t end = std::min(index, code.size());
  while (end > 0 && (code[end - 1] == u' ' || code[end - 1] == u'\t')) end--;
  size_t start = end;
  while (start > 0 && IsWordChar(code[start - 1])) start--;
  return Code_Utf16ToUtf8(code.substr(start, end - start));
}

const char* const kKinds[rkCount] = {"an object",    "a sprite", "a sound",
                                     "a background", "a path",   "a font",
                                     "a time line",  "a script", "a room"};

// What name stands for when it is no variable: "a constant", "the name of a sprite"; "" for a
// variable.
std::string NotAVariable(const std::string& name) {
  for (int32_t kind = 0; kind < rkCount; kind++)
    if (Script().Code_Constant_Resources[kind].Find(name) >= 0)
      return std::string("the name of ") + kKinds[kind];
  RValue value;
  return Code_Constant_Find(name, value) ? "a constant" : "";
}

// The innermost { (or begin) that the code never closes.
std::string UnclosedBlock(const TTokens& t, const std::vector<TPlace>& places) {
  std::vector<size_t> open;
  for (size_t k = 0; k < t.list.size(); k++) {
    if (t.Is(k, symBegin)) open.push_back(k);
    if (t.Is(k, symEnd) && !open.empty()) open.pop_back();
  }
  if (open.empty()) return "";
  size_t k = open.back();
  bool brace = t.Text(k) == "{";
  return "hint: the " + t.Text(k) + " at " + Where(places[t.Index(k)]) + " is never closed (" +
         (brace ? "a }" : "an end") + " is missing)";
}

// A var (or globalvar) list that went on over a line break and took the name before the
// assignment at token k as one of its own.
std::string VarListRunOn(const TTokens& t, const std::vector<TPlace>& places, size_t k) {
  int32_t s = k < t.list.size() ? t.list[k].symbol : symEndOfCode;
  bool assigns = (s >= symAssign && s <= symDivAssign) || (s >= symOrAssign && s <= symXorAssign);
  if (!assigns || k < 2 || !t.Is(k - 1, symName)) return "";
  size_t start = k - 1;
  while (start > 0 && (t.Is(start - 1, symName) || t.Is(start - 1, symComma))) start--;
  if (start == 0 || !(t.Is(start - 1, symVar) || t.Is(start - 1, symGlobalVar))) return "";
  int32_t list_line = places[t.Index(start - 1)].line;
  int32_t name_line = places[t.Index(k - 1)].line;
  if (places[t.Index(k - 2)].line == name_line) return "";
  std::string keyword = t.Text(start - 1);
  return "hint: the " + keyword + " list of line " + std::to_string(list_line) +
         " goes on into line " + std::to_string(name_line) + " and takes " + t.Text(k - 1) +
         " as one of its names: end the " + keyword + " list with ;";
}

// ++ or -- written as one operator, at token k or just before it.
std::string Increment(const TTokens& t, size_t k) {
  for (size_t first = k >= 2 ? k - 2 : 0; first <= k && first + 1 < t.list.size(); first++) {
    int32_t s = t.list[first].symbol;
    if ((s != symPlus && s != symMinus) || !t.Is(first + 1, s) || !t.Touches(first + 1)) continue;
    std::string name = first > 0 && t.Is(first - 1, symName) ? t.Text(first - 1)
                       : t.Is(first + 2, symName)            ? t.Text(first + 2)
                                                             : "x";
    std::string op = s == symPlus ? "+" : "-";
    return "hint: the language has no " + op + op + ": write " + name + " " + op + "= 1";
  }
  return "";
}

// The count a function takes, for a call whose closing parenthesis is token k.
std::string ArgumentCount(const TTokens& t, size_t k) {
  if (!t.Is(k, symCloseParen)) return "";
  int32_t depth = 0, given = 0;
  bool empty = true;  // nothing yet since the last comma
  size_t open = k;
  while (open > 0) {
    int32_t s = t.list[--open].symbol;
    if (s == symCloseParen || s == symCloseBracket) depth++;
    if ((s == symOpenParen || s == symOpenBracket) && depth-- == 0) break;
    if (depth == 0 && s == symComma) {
      given += empty ? 0 : 1;
      empty = true;
    } else if (depth >= 0) {
      empty = false;
    }
  }
  given += empty ? 0 : 1;
  int32_t id = -1;
  if (open == 0 || !t.Is(open - 1, symName) || !Code_Function_Find(t.Text(open - 1), id)) return "";
  int32_t wanted = Code_Function_ArgCount(id);
  std::string counted = wanted >= 0 ? std::to_string(wanted) : "at most 16";
  return "hint: " + t.Text(open - 1) + " takes " + counted +
         (wanted == 1 ? " argument, not " : " arguments, not ") + std::to_string(given);
}

// A string and a number added, with the number at token k or two before it.
std::string StringPlusNumber(const TTokens& t, size_t k) {
  std::string number = t.Is(k, symNumber)                 ? t.Text(k)
                       : k >= 2 && t.Is(k - 2, symNumber) ? t.Text(k - 2)
                                                          : "x";
  return "hint: + does not join a string and a number: write string(" + number +
         ") to make text of the number";
}

}  // namespace

std::string GamePack_CodeHint(const std::u16string& code, const std::string& message, int32_t line,
                              int32_t position) {
  std::vector<TPlace> places = Places(code);
  if (size_t open = UnclosedString(code); open != std::u16string::npos)
    return "hint: the string opened at " + Where(places[open]) + " is never closed (a " +
           Code_Utf16ToUtf8(code.substr(open, 1)) + " is missing)";
  size_t at = IndexOf(places, line, position);
  TTokens tokens(code);
  size_t k = tokens.At(at);
  if (message == "Variable name expected.") {
    std::string name = WordBefore(code, at);
    std::string what = name.empty() ? "" : NotAVariable(name);
    if (!what.empty())
      return "hint: " + name + " is " + what + ", not a variable: nothing can be assigned to it";
  }
  if (message == "Symbol } expected.") return UnclosedBlock(tokens, places);
  if (message == "Wrong number of arguments to function or script.")
    return ArgumentCount(tokens, k);
  if (message == "Wrong type of arguments to +.") return StringPlusNumber(tokens, k);
  if (message == "Unexpected symbol." && code.compare(at, 1, u"?") == 0)
    return "hint: the language has no a ? b : c: write if (a) x = b else x = c";
  if (WordBefore(code, at) == "function" && (message == "Assignment operator expected." ||
                                             message.rfind("Unknown function or script: ", 0) == 0))
    return "hint: the language has no function definitions: write the function as a script "
           "(scripts in game.json) and call it by its name";
  if (std::string increment = Increment(tokens, k); !increment.empty()) return increment;
  if (message == "Unexpected symbol in expression.") {
    if (tokens.Is(k, symElse))
      return "hint: an if takes one statement before its else: put { } around several";
    return VarListRunOn(tokens, places, k);
  }
  return "";
}
