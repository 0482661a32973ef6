/*
 * Cuts script text into tokens, each holding a symbol code, a view of its source text and a
 * 1-based position. Code_Phase1_Tokenize copies the source into the list and calls
 * Code_Phase1_NextToken until the end token or an unexpected character, which it records as an
 * error. Code_Phase1_NextToken skips blanks and comments, then lets the first character choose the
 * reader for a word, number, string or symbol. Those readers share one convention: they start with
 * the position on the token's first character and leave it just behind the token. Since tokens
 * only view the text, it must outlive them unchanged.
 */
#include "code/Code_Phase1.h"

#include <string_view>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Script_Context.h"

namespace {

// Positions are 1-based: the character at p is text[p - 1].
inline char16_t At(const std::u16string& text, int32_t p) {
  return text[static_cast<size_t>(p - 1)];
}

// The characters from start up to but not including end, both 1-based: Slice(text, 2, 4) is
// characters 2 and 3.
inline std::u16string_view Slice(const std::u16string& text, int32_t start, int32_t end) {
  return std::u16string_view(text).substr(static_cast<size_t>(start - 1),
                                          static_cast<size_t>(end - start));
}

// ASCII only: an accented letter outside a string or comment ends up as an unexpected symbol.
inline bool IsLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

void Code_Phase1_MakeToken(RToken1& token, int32_t symbol, std::u16string_view str,
                           int32_t position) {
  token.symbol = symbol;
  token.str = str;
  token.position = position;
}

void Code_Phase1_ClearToken(RToken1& token) { Code_Phase1_MakeToken(token, symUnexpected, {}, 0); }

// Matching is case-sensitive, so Begin is an ordinary name. Word operators share their codes with
// the symbols: and gives the same code as &&, begin the same as {.
int32_t KeywordCode(std::u16string_view w) {
  struct Keyword {
    std::u16string_view word;
    int32_t code;
  };
  static constexpr Keyword keywords[] = {{u"begin", symBegin},
                                         {u"end", symEnd},
                                         {u"if", symIf},
                                         {u"then", symThen},
                                         {u"else", symElse},
                                         {u"while", symWhile},
                                         {u"do", symDo},
                                         {u"for", symFor},
                                         {u"with", symWith},
                                         {u"until", symUntil},
                                         {u"repeat", symRepeat},
                                         {u"exit", symExit},
                                         {u"return", symReturn},
                                         {u"break", symBreak},
                                         {u"continue", symContinue},
                                         {u"switch", symSwitch},
                                         {u"case", symCase},
                                         {u"default", symDefault},
                                         {u"and", symAnd},
                                         {u"or", symOr},
                                         {u"not", symNot},
                                         {u"div", symDiv},
                                         {u"mod", symMod},
                                         {u"xor", symXor},
                                         {u"var", symVar},
                                         {u"globalvar", symGlobalVar}};
  // The longest keyword, globalvar, has 9 letters; a longer one added to the table needs this
  // limit raised or it will be read as a name.
  if (w.size() > 9) return symName;
  for (const Keyword& k : keywords)
    if (k.word == w) return k.code;
  return symName;
}

// The caller has checked that a letter stands at p; otherwise nothing would be consumed and the
// token would be empty.
void Code_Phase1_ReadWord(const std::u16string& text, int32_t& p, RToken1& token) {
  const int32_t len = static_cast<int32_t>(text.size());
  int32_t start = p;
  while (p <= len && (IsLetter(At(text, p)) || IsDigit(At(text, p)))) ++p;
  std::u16string_view word = Slice(text, start, p);
  Code_Phase1_MakeToken(token, KeywordCode(word), word, start);
}

// Only finds where the number ends and converts nothing: 1.2.3 becomes a single token, and the $
// of a hexadecimal number stays in its text.
void Code_Phase1_ReadNumber(const std::u16string& text, int32_t& p, RToken1& token) {
  const int32_t len = static_cast<int32_t>(text.size());
  int32_t start = p;
  if (At(text, p) == u'$') {
    ++p;
    while (p <= len && IsHexDigit(At(text, p))) ++p;
  } else {
    while (p <= len && (IsDigit(At(text, p)) || At(text, p) == u'.')) ++p;
  }
  Code_Phase1_MakeToken(token, symNumber, Slice(text, start, p), start);
}

// There are no escapes: the string runs to the next quote of the same sort, across line ends, so
// the other sort may appear inside. The token's text leaves out the quotes, while its position is
// that of the opening one.
void Code_Phase1_ReadString(const std::u16string& text, int32_t& p, RToken1& token) {
  const int32_t len = static_cast<int32_t>(text.size());
  int32_t start = p;
  char16_t quote = At(text, p);
  size_t close =
      text.find(quote, static_cast<size_t>(p));  // index p is the character after the quote
  // In x='ab' the quote is at p = 3 and the closing one at index 5, so the slice covers characters
  // 4 and 5 and p becomes 7. Without a closing quote the rest of the text is taken and p ends at
  // len + 2, which the p > len test of Code_Phase1_NextToken accepts.
  size_t end = close == std::u16string::npos ? static_cast<size_t>(len) : close;
  Code_Phase1_MakeToken(token, symString, Slice(text, p + 1, static_cast<int32_t>(end) + 1), start);
  p = static_cast<int32_t>(end) + 2;  // behind the closing quote (or the end)
}

bool Code_Phase1_ReadDoubleSymbol(const std::u16string& text, int32_t& p, RToken1& token) {
  struct Pair {
    char16_t a, b;
    int32_t code;
  };
  // Different spellings may share a code, as != and <> do, and then only the token's text tells
  // them apart. Pairs are the longest symbols: <<= reads as << followed by =.
  static constexpr Pair pairs[] = {
      {u':', u'=', symAssign},    {u'+', u'=', symAddAssign},  {u'-', u'=', symSubAssign},
      {u'*', u'=', symMulAssign}, {u'/', u'=', symDivAssign},  {u'&', u'&', symAnd},
      {u'|', u'|', symOr},        {u'<', u'=', symLessEqual},  {u'=', u'=', symEqual},
      {u'!', u'=', symNotEqual},  {u'<', u'>', symNotEqual},   {u'>', u'=', symGreaterEqual},
      {u'|', u'=', symOrAssign},  {u'&', u'=', symAndAssign},  {u'^', u'=', symXorAssign},
      {u'<', u'<', symShiftLeft}, {u'>', u'>', symShiftRight}, {u'^', u'^', symXor}};
  // Reads the character after p, so the caller must make sure that one exists.
  char16_t a = At(text, p), b = At(text, p + 1);
  for (const Pair& pr : pairs) {
    if (pr.a == a && pr.b == b) {
      Code_Phase1_MakeToken(token, pr.code, Slice(text, p, p + 2), p);
      p += 2;
      return true;
    }
  }
  return false;
}

// A lone = gets the same code as :=, so whether it assigns or compares is left to the code that
// uses the token; == has its own code.
void Code_Phase1_ReadSingleSymbol(const std::u16string& text, int32_t& p, RToken1& token) {
  int32_t code;
  switch (At(text, p)) {
    case u'!': code = symNot; break;
    case u'&': code = symBitAnd; break;
    case u'(': code = symOpenParen; break;
    case u')': code = symCloseParen; break;
    case u'*': code = symMultiply; break;
    case u'+': code = symPlus; break;
    case u',': code = symComma; break;
    case u'-': code = symMinus; break;
    case u'.': code = symDot; break;
    case u'/': code = symDivide; break;
    case u':': code = symColon; break;
    case u';': code = symSemicolon; break;
    case u'<': code = symLess; break;
    case u'=': code = symAssign; break;
    case u'>': code = symGreater; break;
    case u'[': code = symOpenBracket; break;
    case u']': code = symCloseBracket; break;
    case u'^': code = symBitXor; break;
    case u'{': code = symBegin; break;
    case u'|': code = symBitOr; break;
    case u'}': code = symEnd; break;
    case u'~': code = symBitNot; break;
    default: code = symUnexpected; break;
  }
  // The empty text goes with a valid position, which Code_Phase1_Tokenize needs for its error
  // message.
  if (code == symUnexpected)
    Code_Phase1_MakeToken(token, code, {}, p);
  else
    Code_Phase1_MakeToken(token, code, Slice(text, p, p + 1), p);
  // Moves on even for an unexpected character, so a caller that keeps reading cannot get stuck on
  // it.
  ++p;
}

void Code_Phase1_ReadSymbol(const std::u16string& text, int32_t& p, RToken1& token) {
  char16_t c = At(text, p);
  if (c == u'\'' || c == u'"') {
    Code_Phase1_ReadString(text, p, token);
    return;
  }
  // Pairs are tried first; otherwise <= would come out as < and =.
  if (p < static_cast<int32_t>(text.size()) && Code_Phase1_ReadDoubleSymbol(text, p, token)) return;
  Code_Phase1_ReadSingleSymbol(text, p, token);
}

}  // namespace

void Code_Phase1_NextToken(const std::u16string& text, int32_t& p, RToken1& token) {
  const int32_t len = static_cast<int32_t>(text.size());
  Code_Phase1_ClearToken(token);
  // Repeats because blanks and comments can follow each other in any order; it leaves only at the
  // start of a token or at the end of the text. Any character up to code 32 counts as blank.
  for (;;) {
    while (p <= len && At(text, p) <= 32) ++p;
    if (p > len) {
      Code_Phase1_MakeToken(token, symEndOfCode, {}, p);
      return;
    }
    if (p < len && At(text, p) == u'/' && At(text, p + 1) == u'/') {
      while (p <= len && At(text, p) != u'\r' && At(text, p) != u'\n') ++p;
      // Steps over the line end. After a carriage return, the line feed is skipped as a blank in
      // the next round; at the end of the text p becomes len + 2, still caught by p > len.
      ++p;
      continue;
    }
    if (p < len && At(text, p) == u'/' && At(text, p + 1) == u'*') {
      size_t close = text.find(u"*/", static_cast<size_t>(p));  // starts at character p + 1
      p = close == std::u16string::npos ? len + 1 : static_cast<int32_t>(close) + 3;
      continue;
    }
    break;
  }
  // A dot begins a number only when a digit follows: .5 is one number, while in a.b the dot is a
  // symbol of its own.
  char16_t c = At(text, p);
  if (IsLetter(c))
    Code_Phase1_ReadWord(text, p, token);
  else if (IsDigit(c) || c == u'$' || (c == u'.' && p < len && IsDigit(At(text, p + 1))))
    Code_Phase1_ReadNumber(text, p, token);
  else
    Code_Phase1_ReadSymbol(text, p, token);
}

// On success the list ends with the end token, which n counts; on failure its last token is the
// unexpected one. The script's pending error flag is cleared first, so an earlier error does not
// linger into this run.
bool Code_Phase1_Tokenize(CCode* code, RTokenList1& list) {
  Script().Code_ErrorPending = false;
  list.n = 0;
  // Replacing the text invalidates views from an earlier use of the list, so n is reset first. The
  // blanks move the end token past the source: 5 plain characters put it at position 5 + 3 + 1 =
  // 9.
  list.text = code->GetText() + u"   ";
  const std::u16string& text = list.text;
  int32_t p = 1;
  for (;;) {
    // Grow before taking the reference below, because resizing can move the tokens. Their views
    // stay valid, as they point into the text and not into this array. Entries from an earlier use
    // are kept and overwritten.
    if (list.n == static_cast<int32_t>(list.items.size()))
      list.items.resize(list.items.empty() ? 16 : list.items.size() * 2);
    RToken1& token = list.items[static_cast<size_t>(list.n++)];
    Code_Phase1_NextToken(text, p, token);
    if (token.symbol == symUnexpected) {
      Code_Error_Set(code, token.position, "Unexpected symbol.");
      return false;
    }
    if (token.symbol == symEndOfCode) return true;
  }
}
