/*
 * Implements the script's text functions: conversion between reals and text, character codes,
 * slicing, searching, case, filtering and replacing. Text is held as UTF-8 bytes but is measured
 * in two ways: some built-ins count bytes, while others count UTF-16 units and convert there and
 * back. Pure ASCII text skips that conversion, because both counts then agree. Script positions
 * start at 1 and the helpers' positions at 0, so handlers subtract one on the way in. Results and
 * errors go into r, and the comparison and real-to-text functions at the end are also open to
 * other units.
 */
#include "functions/Function_String.h"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <string_view>

#include "code/Code_Function.h"
#include "code/Code_Operator.h"
#include "code/Code_Text.h"
#include "functions/Function_Main.h"
#include "platform/signal/Signal.h"
#include "runner/foundation/Support_Number.h"
#include "runner/foundation/Support_Various.h"

namespace {

using Args = RValue*;

// --- reals and text ---

// A decimal number with '.' whatever the locale, between characters up to the space.
bool ParseReal(std::string_view text, double& out) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  // Set before the empty test, so text that is empty or blank reads as 0 and counts as success.
  out = 0;
  if (text.empty()) return true;
  bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  // The sign is taken off by hand because from_chars does not accept a plus. Requiring a digit or
  // a point next then refuses a second sign, as in "--5", and also the words "inf" and "nan",
  // which from_chars would accept.
  if (text.empty() || !(text.front() == '.' || (text.front() >= '0' && text.front() <= '9')))
    return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The number must use up the whole text: "1e3" gives 1000, but "12abc" fails because parsing
  // stops at the a. A value outside the range of a double, such as "1e999", fails through ec.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if (negative) out = -out;
  return true;
}

// Too long for a script string: the operators' limit.
bool TooLong(int64_t count, size_t size) {
  // Dividing the limit avoids the product count * size, which could overflow. With a limit of 100
  // and a size of 3, 33 copies pass and 34 do not. A count of zero or less is never too long, and
  // the size test prevents a division by zero.
  return count > 0 && size > 0 && static_cast<uint64_t>(count) > Code_Operator_MaxString / size;
}

void Str_Real(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (a[0].kind == vkReal) {
    Result_Real(r, a[0].val);
    return;
  }
  double x;
  if (ParseReal(a[0].str, x))
    Result_Real(r, x);
  else
    Function_Error(r, "Error in function real().");
}
void Str_String(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (a[0].kind == vkString) {
    Result_Text(r, a[0].str);
    return;
  }
  Result_Text(r, Function_String_Of_Real(a[0].val));
}
void Str_StringFormat(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (a[0].kind == vkString) {
    Result_Text(r, a[0].str);
    return;
  }
  // The number of decimals is held between 0 and 18, so the cast to int cannot lose anything.
  int64_t dec = Round_Int64(Arg_Real(a[2]));
  std::string text = Text_FormatFixed(a[0].val, 18,
                                      static_cast<int>(dec < 0    ? 0
                                                       : dec > 18 ? 18
                                                                  : dec));
  if (text.empty()) text = "ERROR";
  int64_t total = Round_Int64(Arg_Real(a[1]));
  // Tested before padding, so that a huge width is refused before any memory is taken for it.
  if (TooLong(total, 1)) {
    Function_Error(r, "String too long.");
    return;
  }
  // Pads on the left up to the width and never cuts: 3.14159 with width 8 and 2 decimals gets four
  // spaces before "3.14". The size is cast to a signed type so that a negative width compares as
  // smaller and leaves the text alone.
  if (total > static_cast<int64_t>(text.size()))
    text.insert(0, static_cast<size_t>(total) - text.size(), ' ');
  Result_Text(r, std::move(text));
}

// --- bytes and characters ---

// The byte of a rounded real, modulo 256.
unsigned char ByteOf(const RValue& v) {
  // Going through an unsigned type makes negative values wrap too: 321 gives 65, 256 gives 0 and
  // -1 gives 255.
  return static_cast<unsigned char>(static_cast<uint64_t>(Round_Int64(Arg_Real(v))) & 0xFF);
}

// Characters of the bytes 0x80..0x9F in the ANSI code page; the others are the Latin-1 ones.
constexpr char16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void Str_Chr(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  unsigned char b = ByteOf(a[0]);
  // Byte 128 takes entry 0 of the table, 0x20AC, the euro sign, which becomes three bytes of
  // UTF-8. Byte 65 is outside the table's range and stays "A".
  char16_t ch = b >= 0x80 && b < 0xA0 ? kAnsiHigh[b - 0x80] : b;
  Result_Text(r, Code_Utf16ToUtf8(std::u16string_view(&ch, 1)));
}
// Gives the raw byte without conversion, where chr gives a whole character. From 128 up, such a
// byte is not valid UTF-8 by itself.
void Str_AnsiChar(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, std::string(1, static_cast<char>(ByteOf(a[0]))));
}
void Str_Ord(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& s = Arg_Text(a[0]);
  // This is the first byte, not the first character: "é" is stored as 0xC3 0xA9 and gives 195.
  // Empty text gives 0.
  Result_Real(r, s.empty() ? 0 : static_cast<unsigned char>(s[0]));
}
void Str_Length(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, a[0].kind == vkString ? static_cast<double>(Code_Text_Info(a, 0).chars) : 0);
}
void Str_ByteLength(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, static_cast<double>(Arg_Text(a[0]).size()));
}
void Str_ByteAt(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& s = Arg_Text(a[0]);
  int64_t pos = Round_Int64(Arg_Real(a[1]));
  // Positions run from 1 to the byte length; outside that range r keeps what it held on entry. The
  // cast to unsigned keeps bytes from 0x80 up from turning negative.
  if (pos >= 1 && pos <= static_cast<int64_t>(s.size()))
    Result_Real(r, static_cast<unsigned char>(s[static_cast<size_t>(pos - 1)]));
}

// --- UTF-16 units: positions and lengths of string_pos, _copy, _char_at, _delete ---

bool IsAscii(const std::string& s) {
  // Bytes are read as unsigned because a plain char may be signed and would then never reach 0x80.
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}
// "aé" has three bytes but two units. A character outside the BMP counts as two.
int64_t UnitLength(const std::string& s) {
  return static_cast<int64_t>(IsAscii(s) ? s.size() : Code_Utf8ToUtf16(s).size());
}
// Serves both bytes and UTF-16 units. The start is clamped first so that n - first cannot be
// negative, and the count is compared with that remainder because first + count could overflow.
// With five elements, start 3 and count 10 give the last two, and start 9 gives an empty result.
template <typename S>
S Clip(const S& s, int64_t first, int64_t count) {
  const int64_t n = static_cast<int64_t>(s.size());
  first = first < 0 ? 0 : first > n ? n : first;
  count = count < 0 ? 0 : count > n - first ? n - first : count;
  return s.substr(static_cast<size_t>(first), static_cast<size_t>(count));
}
// Units first .. first + count - 1 (from 0) of s, clipped to the text.
std::string UnitSpan(const std::string& s, int64_t first, int64_t count) {
  if (IsAscii(s)) return Clip(s, first, count);
  return Code_Utf16ToUtf8(Clip(Code_Utf8ToUtf16(s), first, count));
}

void Str_Pos(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string &sub = Arg_Text(a[0]), &s = Arg_Text(a[1]);
  // The search runs on bytes, and the text before the match is then measured in units: "b" in "éb"
  // is found at byte 2, after one unit, so the answer is 2. An empty or absent sub leaves r as it
  // came.
  size_t at = sub.empty() ? std::string::npos : s.find(sub);
  if (at != std::string::npos) Result_Real(r, static_cast<double>(UnitLength(s.substr(0, at)) + 1));
}
void Str_Copy(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  int64_t index = Round_Int64(Arg_Real(a[1]));
  // An index below 1 is treated as 1 and the count is not shortened for it, so index 0 with count
  // 3 gives the first three units.
  Result_Text(r, UnitSpan(Arg_Text(a[0]), index < 1 ? 0 : index - 1, Round_Int64(Arg_Real(a[2]))));
}
void Str_CharAt(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  int64_t index = Round_Int64(Arg_Real(a[1]));
  // Unlike string_copy, an index below 1 gives empty text instead of the first character. An index
  // past the end also ends up empty, through Clip.
  if (index < 1 || a[0].kind != vkString) {
    Result_Text(r, std::string());
    return;
  }
  const RTextInfo& info = Code_Text_Info(a, 0);  // the text's units, remembered while it is lent
  Result_Text(r, info.ascii ? Clip(a[0].str, index - 1, 1)
                            : Code_Utf16ToUtf8(Clip(info.units, index - 1, 1)));
}
void Str_Delete(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& s = Arg_Text(a[0]);
  int64_t index = Round_Int64(Arg_Real(a[1])), count = Round_Int64(Arg_Real(a[2]));
  int64_t length = UnitLength(s);
  if (index < 1 || index > length || count <= 0) {
    Result_Text(r, s);
    return;
  }
  // The cap keeps index - 1 + count from overflowing and changes nothing in the result, as no more
  // than the whole text can go. Deleting 2 from index 3 of "abcdef" joins units 0 to 1 with those
  // from 4 on, giving "abef".
  if (count > length) count = length;
  Result_Text(r, UnitSpan(s, 0, index - 1) + UnitSpan(s, index - 1 + count, length));
}
void Str_Insert(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  std::string s = Arg_Text(a[1]);
  int64_t index = Round_Int64(Arg_Real(a[2]));
  // Positions count bytes here, not UTF-16 units. Index 2 puts "X" into "abc" as "aXbc"; an index
  // below 1 inserts at the front and one past the end appends.
  size_t at = index < 1                                ? 0
              : index > static_cast<int64_t>(s.size()) ? s.size()
                                                       : static_cast<size_t>(index - 1);
  s.insert(at, Arg_Text(a[0]));
  Result_Text(r, std::move(s));
}

// --- case, repetition, filters ---

// Upper or lower case of every alphabet by the C library's Unicode tables; ASCII alone when the
// UTF-8 locale is missing. Surrogates and characters the tables map outside the BMP stay.
std::string MapCase(const std::string& s, bool upper) {
  // Created on the first call and kept for the life of the process. Passing it to each mapping
  // call makes the result independent of the program's current locale.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (IsAscii(s) || !utf8) {
    std::string out = s;
    // Upper and lower case ASCII letters differ only in bit 0x20, as 'a' 0x61 and 'A' 0x41 do.
    // Bytes of longer UTF-8 characters are outside both ranges and stay.
    for (char& c : out)
      if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z')) c = static_cast<char>(c ^ 0x20);
    return out;
  }
  std::u16string u = Code_Utf8ToUtf16(s);
  for (char16_t& c : u) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    wint_t m = upper ? towupper_l(c, utf8) : towlower_l(c, utf8);
    // A mapping is taken only when it fits one ordinary unit, so the text keeps its length in
    // UTF-16 units.
    if (m < 0xD800 || (m > 0xDFFF && m <= 0xFFFF)) c = static_cast<char16_t>(m);
  }
  return Code_Utf16ToUtf8(u);
}
void Str_Lower(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, MapCase(Arg_Text(a[0]), false));
}
void Str_Upper(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, MapCase(Arg_Text(a[0]), true));
}

void Str_Repeat(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& s = Arg_Text(a[0]);
  int64_t count = Round_Int64(Arg_Real(a[1]));
  // Must come before the multiplication below, which relies on the product staying within the
  // limit.
  if (TooLong(count, s.size())) {
    Function_Error(r, "String too long.");
    return;
  }
  std::string out;
  if (count > 0 && !s.empty()) {  // the empty text repeated any number of times stays empty
    // Doubled, then topped up: a few copies of large pieces, however many times it repeats.
    const size_t size = s.size() * static_cast<size_t>(count);
    out.reserve(size);
    out = s;
    while (out.size() <= size / 2) out.append(out);
    // The loop stops once another doubling would pass size. For "ab" five times, size is 10 and
    // out grows to 2, 4 and 8; the last 2 bytes are copied from its start. As out holds whole
    // copies, so does the added piece.
    out.append(out, 0, size - out.size());
  }
  Result_Text(r, std::move(out));
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetterDigit(char c) { return IsLetter(c) || IsDigit(c); }
// The test is a template argument, so each instance is a plain function that fits the table. All
// bytes of characters beyond ASCII fail the three tests, so such characters vanish whole.
template <bool (*Keep)(char)>
void Str_Filter(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  std::string out;
  for (char c : Arg_Text(a[0]))
    if (Keep(c)) out += c;
  Result_Text(r, std::move(out));
}

// --- searching and replacing, on bytes: for UTF-8 text the same matches as on characters ---

// str with the first (all false) or every occurrence of sub replaced, left to right.
std::string Replace(const std::string& s, const std::string& sub, const std::string& with,
                    bool all) {
  // An empty sub would match at the same place again and again, and replacing all would never end.
  if (sub.empty()) return s;
  std::string out;
  size_t from = 0;
  for (size_t at; (at = s.find(sub, from)) != std::string::npos;) {
    if (Signal_Stopping()) break;  // a long text: a signal that stops the game ends the work
    out.append(s, from, at - from).append(with);
    // The search goes on in the source after the match, so inserted text is not searched again:
    // "a" replaced by "aa" in "aba" gives "aabaa".
    from = at + sub.size();
    if (!all) break;
  }
  return out.append(s, from, std::string::npos);
}
void Str_Replace(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, Replace(Arg_Text(a[0]), Arg_Text(a[1]), Arg_Text(a[2]), false));
}
void Str_ReplaceAll(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, Replace(Arg_Text(a[0]), Arg_Text(a[1]), Arg_Text(a[2]), true));
}
void Str_Count(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string &sub = Arg_Text(a[0]), &s = Arg_Text(a[1]);
  int64_t count = 0;
  // Matches do not overlap: "aa" occurs twice in "aaaa" and once in "aaa".
  if (!sub.empty())
    for (size_t at = s.find(sub); at != std::string::npos; at = s.find(sub, at + sub.size()))
      ++count;
  Result_Real(r, static_cast<double>(count));
}

}  // namespace

// Orders by UTF-16 units, which differs from byte order when a character outside the BMP meets one
// from U+E000 to U+FFFF: its surrogates sort lower. Only the sign of the result has a meaning.
int Function_String_Compare(const std::string& a, const std::string& b) {
  if (IsAscii(a) && IsAscii(b)) return a.compare(b);
  return Code_Utf8ToUtf16(a).compare(Code_Utf8ToUtf16(b));
}

std::string Function_String_Of_Real(double x) {
  // Written as a negated comparison so that NaN, which fails every comparison, is caught as well.
  if (!(std::fabs(x) < 9.2233720368547758e18)) return "ERROR";  // no 64-bit rounding
  // Whole values are written without decimals, so 5 gives "5"; the others get two, so 2.5 gives
  // "2.50".
  if (x == std::nearbyint(x)) return std::to_string(Round_Int64(x));
  return Text_FormatFixed(x, 10, 2);
}

void Function_String_Register() {
  Code_Function_Add("real", Str_Real, 1);
  Code_Function_Add("string", Str_String, 1);
  Code_Function_Add("string_format", Str_StringFormat, 3);
  Code_Function_Add("chr", Str_Chr, 1);
  Code_Function_Add("ansi_char", Str_AnsiChar, 1);
  // The handlers added as reading only look at their arguments; both users of Code_Text_Info are
  // among them.
  Code_Function_AddReading("ord", Str_Ord, 1);
  Code_Function_AddReading("string_length", Str_Length, 1);
  Code_Function_AddReading("string_byte_length", Str_ByteLength, 1);
  Code_Function_AddReading("string_byte_at", Str_ByteAt, 2);
  Code_Function_Add("string_pos", Str_Pos, 2);
  Code_Function_Add("string_copy", Str_Copy, 3);
  Code_Function_AddReading("string_char_at", Str_CharAt, 2);
  Code_Function_Add("string_delete", Str_Delete, 3);
  Code_Function_Add("string_insert", Str_Insert, 3);
  Code_Function_Add("string_lower", Str_Lower, 1);
  Code_Function_Add("string_upper", Str_Upper, 1);
  Code_Function_Add("string_repeat", Str_Repeat, 2);
  Code_Function_Add("string_letters", Str_Filter<IsLetter>, 1);
  Code_Function_Add("string_digits", Str_Filter<IsDigit>, 1);
  Code_Function_Add("string_lettersdigits", Str_Filter<IsLetterDigit>, 1);
  Code_Function_Add("string_replace", Str_Replace, 3);
  Code_Function_Add("string_replace_all", Str_ReplaceAll, 3);
  Code_Function_Add("string_count", Str_Count, 2);
}
