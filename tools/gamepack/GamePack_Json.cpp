/*
 * Parses the text of game.json and, when the library's parser refuses it, scans the text a second
 * time to say in plain words what is wrong and where. That scan is one forward walk over a shared
 * cursor, which its reading routines leave just behind what they read. Open objects and lists wait
 * on a stack, so a wrong or absent bracket can be traced back to the place that opened it. The
 * first mistake found ends the walk with an exception; if the walk finds none, the error carries
 * just the parser's own position.
 */
#include "tools/gamepack/GamePack_Json.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace {

// "line L, column C" of byte at; columns count characters, not bytes.
std::string Where(const std::string& s, size_t at) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < at && i < s.size(); i++) {
    if (s[i] == '\n') {
      line++;
      column = 1;
    } else if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      column++;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Finds the first mistake of a text that is not valid JSON and refuses it there. The parser
// has already found that there is one; this says what it is.
class TDiagnosis {
 public:
  explicit TDiagnosis(const std::string& text) : s(text) {}

  // Returns only when the walk finds no mistake. Each pass of the loop starts right behind a
  // finished value, or behind an object or list just opened and given its first entry.
  void Run() {
    Value();
    while (true) {
      Blank();
      if (stack.empty()) {
        if (i < s.size()) Fail(i, "more text after the end of the game description");
        return;
      }
      // Not to be used after Key() or Value(): both may push a frame, which can move the stack's
      // storage and leave f dangling.
      Frame& f = stack.back();
      char close = f.kind == '{' ? '}' : ']';
      if (i >= s.size())
        Fail(i, std::string("the text ends before the closing ") + close + " of the " + Kind(f) +
                    " that opens at " + Where(s, f.open));
      char c = s[i];
      if (c == ',') {
        i++;
        if (f.kind == '{')
          Key();
        else
          Value();
      } else if (c == close) {
        // The closed object or list now counts as a finished value of the frame below it, so the
        // next pass looks for a comma or that frame's close.
        stack.pop_back();
        i++;
      } else if (c == '}' || c == ']') {
        Fail(i, std::string("this ") + c + " does not close the " + Kind(f) + " that opens at " +
                    Where(s, f.open) + " (expected " + close + ")");
      } else if (f.kind == '{' && c == '"') {
        // After a finished value a quote can only begin the next field, as in {"a":1 "b":2}.
        Fail(i, "a comma is missing before this field");
      } else if (f.kind == '[' && std::strchr("\"{[-0123456789tfn", c)) {
        Fail(i, "a comma is missing before this value");
      } else {
        RefuseComment();
        Fail(i, std::string("expected , or ") + close + " after the value, found " + Shown(c));
      }
    }
  }

 private:
  struct Frame {
    char kind;
    size_t open;
  };

  // Callers rely on this not returning: many read s[i] right after a check that fails at the end
  // of the text.
  [[noreturn]] void Fail(size_t at, const std::string& what) {
    throw EDescription("", Where(s, at) + ": not valid JSON: " + what);
  }

  static const char* Kind(const Frame& f) { return f.kind == '{' ? "object" : "list"; }

  static std::string Shown(char c) {
    if (static_cast<unsigned char>(c) < 0x20) return "a control character";
    return std::string("'") + c + "'";
  }

  void Blank() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) i++;
  }

  // Returns when no slash stands at i, so that the caller can go on to its more general message.
  void RefuseComment() {
    if (s[i] == '/') Fail(i, "a comment (JSON has no comments)");
  }

  // Looks back over blanks from at, which spares the walk from remembering whether a comma came
  // last.
  bool AfterComma(size_t at) {
    while (at > 0 && std::strchr(" \t\r\n", s[at - 1])) at--;
    return at > 0 && s[at - 1] == ',';
  }

  // A field name and its colon, or the close of an empty object.
  void Key() {
    Blank();
    if (i >= s.size()) Fail(i, "the text ends where a field name should follow");
    char c = s[i];
    // Reached both after { and after a comma. In {} the look back finds the brace, and the frame
    // that Value() pushed is popped here; in {"a":1,} it finds the comma and refuses.
    if (c == '}') {
      if (AfterComma(i)) Fail(i, "a comma before this } (JSON allows none after the last field)");
      stack.pop_back();
      i++;
      return;
    }
    if (c == '\'') Fail(i, "a field name in single quotes (JSON takes double quotes)");
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      // Word() moves i to the end of the name, so its start is kept for the position in the
      // message.
      size_t at = i;
      Fail(at, "the field name " + Word() + " needs double quotes");
    }
    RefuseComment();
    if (c != '"') Fail(i, "expected a field name in double quotes, found " + Shown(c));
    String();
    Blank();
    if (i >= s.size() || s[i] != ':') Fail(i, "expected : after the field name");
    i++;
    Value();
  }

  // One value; an object or a list is left open on the stack.
  void Value() {
    Blank();
    if (i >= s.size())
      Fail(i, stack.empty() ? "there is no game description: expected { … }"
                            : "the text ends where a value should follow");
    char c = s[i];
    if (c == '{') {
      // Pushed before Key() runs, because Key() pops this frame again for an empty object.
      stack.push_back({'{', i++});
      Key();
    } else if (c == '[') {
      stack.push_back({'[', i++});
      Blank();
      // An empty list has to be closed here, since Value() refuses any ] it meets.
      if (i < s.size() && s[i] == ']') {
        stack.pop_back();
        i++;
      } else {
        Value();
      }
    } else if (c == '"') {
      String();
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      Number();
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t at = i;
      std::string word = Word();
      if (word != "true" && word != "false" && word != "null")
        Fail(at, "the word " + word +
                     " is not a value (text takes double quotes; the others are "
                     "numbers, true, false, null, objects and lists)");
    } else if (c == '\'') {
      Fail(i, "text in single quotes (JSON takes double quotes)");
    } else if (c == '}' || c == ']') {
      // Tells [1,] from {"a":}: the first has a comma before the bracket, the second lacks its
      // value.
      Fail(i, AfterComma(i) ? std::string("a comma before this ") + c +
                                  " (JSON allows none after the last entry)"
                            : std::string("expected a value before this ") + c);
    } else if (c == '+' || c == '.') {
      Fail(i, "a number begins with a digit or - (write 0.5, not .5 or +0.5)");
    } else {
      RefuseComment();
      Fail(i, "expected a value, found " + Shown(c));
    }
  }

  std::string Word() {
    size_t at = i;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) i++;
    return s.substr(at, i - at);
  }

  void Digits(const char* what) {
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) Fail(i, what);
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) i++;
  }

  void Number() {
    if (s[i] == '-') i++;
    // Checked after the minus sign, so -01 is refused at its 0, while 0 and 0.5 pass because no
    // digit follows the 0.
    if (i + 1 < s.size() && s[i] == '0' && std::isdigit(static_cast<unsigned char>(s[i + 1])))
      Fail(i, "a number with a leading 0");
    Digits("expected a digit after -");
    if (i < s.size() && s[i] == '.') {
      i++;
      Digits("expected a digit after the decimal point");
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      i++;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) i++;
      Digits("expected a digit in the exponent");
    }
  }

  // The length of the UTF-8 sequence at j, 0 when it is not one.
  size_t Utf8(size_t j) const {
    unsigned char c = static_cast<unsigned char>(s[j]);
    size_t len = c >= 0xC2 && c < 0xE0   ? 2
                 : c >= 0xE0 && c < 0xF0 ? 3
                 : c >= 0xF0 && c < 0xF5 ? 4
                                         : 0;
    for (size_t k = 1; k < len; k++)
      if (j + k >= s.size() || (static_cast<unsigned char>(s[j + k]) & 0xC0) != 0x80) return 0;
    return len;
  }

  static constexpr const char* kHalf =
      "\\u escapes half a character (a surrogate) without its other half";

  // The code unit of the escape \\uXXXX at j.
  unsigned Unit(size_t j) {
    // The digits stand at j + 2 to j + 5, behind the backslash and the u. Checking all four first
    // means stoul below cannot throw.
    for (size_t k = 2; k < 6; k++)
      if (j + k >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[j + k])))
        Fail(j, "\\u takes four hexadecimal digits");
    return static_cast<unsigned>(std::stoul(s.substr(j + 2, 4), nullptr, 16));
  }

  void String() {
    // The opening quote is kept because a text that is never closed is reported there, not at the
    // end of the file.
    size_t open = i++;
    while (true) {
      if (i >= s.size())
        Fail(open, "the text in double quotes that begins here has no closing quote");
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c == '"') {
        i++;
        return;
      }
      if (c == '\\') {
        // A backslash that ends the text gives '\0'. The test below excludes it by name, since
        // strchr would match its own terminator.
        char e = i + 1 < s.size() ? s[i + 1] : '\0';
        if (e == 'u') {
          unsigned unit = Unit(i);
          if (unit >= 0xDC00 && unit <= 0xDFFF) Fail(i, kHalf);
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            bool second = i + 7 < s.size() && s[i + 6] == '\\' && s[i + 7] == 'u';
            unsigned low = second ? Unit(i + 6) : 0;
            if (low < 0xDC00 || low > 0xDFFF) Fail(i, kHalf);
            i += 6;
          }
          i += 6;
        } else if (e != '\0' && std::strchr("\"\\/bfnrt", e)) {
          i += 2;
        } else {
          Fail(i, "not an escape of JSON (those are \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\uXXXX)");
        }
      } else if (c < 0x20) {
        Fail(i, c == '\n' ? "a line break inside text in double quotes (write \\n)"
                          : "a control character inside text in double quotes");
      } else if (c >= 0x80) {
        size_t len = Utf8(i);
        if (len == 0) Fail(i, "bytes that are not UTF-8 text");
        i += len;
      } else {
        i++;
      }
    }
  }

  // A reference, not a copy: the text has to outlive the diagnosis.
  const std::string& s;
  size_t i = 0;
  std::vector<Frame> stack;
};

}  // namespace

TJson GamePack_ParseJson(const std::string& text) {
  try {
    return TJson::parse(text);
  } catch (const TJson::parse_error& e) {
    TDiagnosis(text).Run();
    // The parser saw a mistake that the diagnosis does not know: its position only.
    throw EDescription("", Where(text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON");
  }
}
