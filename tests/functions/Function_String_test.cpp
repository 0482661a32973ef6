/*
 * Runs small script programs through the text built-ins and compares each outcome with a literal.
 * Each test walks a table of Case pairs, and RunReport turns a run into one string: the value, in
 * quotes if it is text, then " !" and the message when an error was reported. One comparison thus
 * covers value, kind and error. Bytes beyond ASCII are written as UTF-8 escapes.
 */
#include <gtest/gtest.h>

#include "tests/functions/Function_Test.h"

namespace {

using StringFunctions = FunctionTest;

TEST_F(StringFunctions, RealsAndText) {
  // Whole numbers print without decimals, others with two, rounded: 2.999 gives 3.00, and -0.001
  // gives 0.00 without a minus sign. Only ten significant digits survive, so 123456789.123 ends in
  // .10. The width in string_format pads on the left and never cuts, and a text argument ignores
  // both numbers. For real(), surrounding blanks are allowed and blanks alone give 0; unreadable
  // text also gives 0, but with an error.
  const Case cases[] = {
      {"return string(3)", "'3'"},
      {"return string(-2)", "'-2'"},
      {"return string(1.5)", "'1.50'"},
      {"return string(2.999)", "'3.00'"},
      {"return string(-0.001)", "'0.00'"},
      {"return string(0.125)", "'0.13'"},
      {"return string(99.999)", "'100.00'"},
      {"return string(-0.5)", "'-0.50'"},
      {"return string(123456789.123)", "'123456789.10'"},
      {"return string(power(10, 18))", "'1000000000000000000'"},
      {"return string(power(10, 20))", "'ERROR'"},
      {"return string('abc')", "'abc'"},
      {"return string_format(3.14159, 8, 3)", "'   3.142'"},
      {"return string_format(-2, 0, 2)", "'-2.00'"},
      {"return string_format(0.5, 1, 0)", "'1'"},
      {"return string_format(1/3, 0, 18)", "'0.333333333333333315'"},
      {"return string_format('ab', 8, 3)", "'ab'"},
      {"return real(7)", "7"},
      {"return real('1.5e3')", "1500"},
      {"return real(' -2.5 ')", "-2.5"},
      {"return real('.5')", "0.5"},
      {"return real('   ')", "0"},
      {"return real('abc')", "0 !Error in function real()."},
      {"return real('1,5')", "0 !Error in function real()."},
      {"return real('inf')", "0 !Error in function real()."},
      {"return real('1e')", "0 !Error in function real()."},
  };
  // EXPECT lets the remaining rows run after a failure, and the streamed program text tells which
  // row failed.
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(StringFunctions, BytesAndCharacters) {
  // The two bytes of \xC3\xA9 are 195 and 169; ord takes the first, and byte positions start at 1.
  // The 1233 packs two checks: 1 byte * 1000 + code 233, so ansi_char gives one raw byte where chr
  // gives UTF-8. In the last row v holds a real, so both lengths must be 0 despite the earlier
  // text.
  const Case cases[] = {
      {"return string_length('\xC3\xA9')", "1"},
      {"return string_byte_length('\xC3\xA9')", "2"},
      {"return ord('\xC3\xA9')", "195"},
      {"return ord('')", "0"},
      {"return string_byte_at('\xC3\xA9', 2)", "169"},
      {"return string_byte_at('ab', 3)", "0"},
      {"return chr(65)", "'A'"},
      {"return chr(321)", "'A'"},  // modulo 256
      {"return chr(128)", "'\xE2\x82\xAC'"},
      {"return chr(233)", "'\xC3\xA9'"},
      {"return string_byte_length(ansi_char(233)) * 1000 + ord(ansi_char(233))", "1233"},
      {"v = 'old text' v = 3 return string_length(v) + string_byte_length(v)", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(StringFunctions, EditingAndSearching) {
  // Positions start at 1, and ranges reaching past the end are cut short. Matches do not overlap,
  // so 'aa' occurs once in 'aaa'. Replacing goes on behind the inserted text, which is why 'b' to
  // 'bb' ends and 'aaaa' gives 'aa', not 'a'. An empty search text matches nothing. Letter filters
  // keep ASCII only, while the case functions also convert accented, Greek and Cyrillic letters.
  const Case cases[] = {
      {"return string_pos('b', 'abc')", "2"},
      {"return string_pos('x', 'abc')", "0"},
      {"return string_pos('', 'abc')", "0"},
      {"return string_copy('hello', 0, 2)", "'he'"},
      {"return string_copy('hello', 4, 10)", "'lo'"},
      {"return string_copy('hello', 6, 1)", "''"},
      {"return string_copy('hello', 2, -1)", "''"},
      {"return string_char_at('hello', 5)", "'o'"},
      {"return string_char_at('hello', 0)", "''"},
      {"return string_char_at(5, 1)", "''"},
      {"return string_delete('hello', 2, 2)", "'hlo'"},
      {"return string_delete('hello', 4, 10)", "'hel'"},
      {"return string_delete('hello', 6, 1)", "'hello'"},
      {"return string_delete('hello', 1, 0)", "'hello'"},
      {"return string_insert('X', 'abc', 2)", "'aXbc'"},
      {"return string_insert('X', 'abc', 10)", "'abcX'"},
      {"return string_insert('X', 'abc', -1)", "'Xabc'"},
      {"return string_count('aa', 'aaaa')", "2"},
      {"return string_count('aa', 'aaa')", "1"},
      {"return string_count('', 'aaa')", "0"},
      {"return string_replace('abab', 'b', 'xy')", "'axyab'"},
      {"return string_replace_all('aaaa', 'aa', 'a')", "'aa'"},
      {"return string_replace_all('abc', 'b', 'bb')", "'abbc'"},
      {"return string_replace_all('abc', '', 'x')", "'abc'"},
      {"return string_repeat('ab', 2.5)", "'abab'"},
      {"return string_repeat('ab', -1)", "''"},
      {"return string_repeat('ab', power(10, 12))", "0 !String too long."},
      {"return string_letters('a1-B2\xC3\xA9')", "'aB'"},
      {"return string_digits('a1-B2')", "'12'"},
      {"return string_lettersdigits('a1-B2 ')", "'a1B2'"},
      {"return string_upper('abc\xC3\xA9\xCE\xB1')", "'ABC\xC3\x89\xCE\x91'"},
      {"return string_lower('ABC\xC3\x89\xD0\x96')", "'abc\xC3\xA9\xD0\xB6'"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

// string_length counts characters; positions count UTF-16 units, two for a character beyond the
// Basic Multilingual Plane (here U+1F600 between a and b).
// Repeating the empty text any number of times gives it at once; too long a result is refused.
TEST_F(StringFunctions, RepeatingWithoutEnd) {
  // A loop counting to 1e308 would never finish, so these rows need an answer found without
  // counting. The last row shows that an ordinary count still repeats.
  const Case cases[] = {
      {"return string_repeat(0, power(10, 308))", "''"},
      {"return string_repeat('', power(10, 308))", "''"},
      {"return power(10, 308) * ''", "''"},
      {"return string_repeat('ab', power(10, 308))", "0 !String too long."},
      {"return string_repeat('ab', 3)", "'ababab'"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(StringFunctions, CharactersBeyondTheBasicPlane) {
  // The literal is split because a hex escape takes every hex digit that follows: \x80b would read
  // as one escape. The script's own quotes are included, so the value can stand wherever a program
  // has S.
  const std::string s =
      "'a\xF0\x9F\x98\x80"
      "b'";
  // In UTF-16 units S is a, two surrogates, b: b has position 4 although the length is 3.
  const Case cases[] = {
      {"return string_length(S)", "3"},
      {"return string_byte_length(S)", "6"},
      {"return string_pos('b', S)", "4"},
      {"return string_char_at(S, 4)", "'b'"},
      {"return string_copy(S, 2, 2)", "'\xF0\x9F\x98\x80'"},
      {"return string_copy(S, 1, 2)", "'a\xEF\xBF\xBD'"},  // half a pair cannot stand alone
      {"return string_char_at(S, 3)", "'\xEF\xBF\xBD'"},
      {"return string_delete(S, 2, 2)", "'ab'"},
      {"return string_count('\xF0\x9F\x98\x80', S + S)", "2"},
      {"return string_insert('x', S, 6)", "'a\xF0\x9F\x98\x80xb'"},  // before byte 6
      {"return string_upper(S)",
       "'A\xF0\x9F\x98\x80"
       "B'"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Each search restarts at the beginning, so this ends only because s itself contains no
    // capital S.
    for (size_t at; (at = text.find('S')) != std::string::npos;) text.replace(at, 1, s);
    EXPECT_EQ(RunReport(text), c.result) << text;
  }
}

// Character routines remember what they worked out about a variable's text only while the
// variable holds that text, and give the text back unchanged.
TEST_F(StringFunctions, TextsOfVariablesReadAgainAfterEveryWrite) {
  // Most rows read a character, change the variable by assignment, += or an index write, then read
  // again; offsets kept from the old text would pick wrong bytes. The sums are 3 + 2 + 97 = 102,
  // 97 + 195 + 98 = 390 and 98 + 2 = 100.
  const Case cases[] = {
      {"var s, a; s = 'h\xC3\xA9llo'; a = string_char_at(s, 2); s = 'hello'; "
       "return a + string_char_at(s, 2) + string(string_length(s))",
       "'\xC3\xA9"
       "e5'"},
      {"var s, a; s = '\xC3\xA9"
       "a'; a = string_char_at(s, 1); s = 'a\xC3\xA9'; return a + string_char_at(s, 1)",
       "'\xC3\xA9"
       "a'"},
      {"var s, n; s = '\xC3\xA9'; n = string_length(s); s += '\xC3\xA9"
       "b'; "
       "return string(n) + string(string_length(s)) + string_char_at(s, 3)",
       "'13b'"},
      {"var s, t; s = 'x\xC3\xA9'; t = s; string_length(t); s = 'xy\xC3\xA9'; "
       "return string_char_at(t, 2) + string_char_at(s, 2)",
       "'\xC3\xA9y'"},
      {"var s, a; s = '\xC3\xA9x'; a = string_char_at(s, 2); s[0] = 'x\xC3\xA9'; return a + "
       "string_char_at(s, 2)",
       "'x\xC3\xA9'"},
      {"t = 'abc'; global.g = 'x\xC3\xA9'; n = string_length(t) + string_length(global.g) + "
       "ord(t); "
       "return t + global.g + string(n)",
       "'abcx\xC3\xA9"
       "102'"},
      {"var s, i, c; s = 'a\xC3\xA9' + 'b'; c = 0; "
       "for (i = 1; i <= string_length(s); i += 1) c += ord(string_char_at(s, i)); return c",
       "390"},
      {"var s; s = 'ab'; return string_byte_at(s, string_length(s)) + string_length(s)", "100"},
      {"return string_length(nosuch)", "error@22: Unknown variable nosuch"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

}  // namespace
