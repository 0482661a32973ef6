/*
 * Checks how source text is cut into tokens: their codes, their text and their positions, which
 * count UTF-16 units from 1. Tokens turns a whole list into one string, so that a table row can
 * state the complete outcome. The other tests cover symbols that stop the scan and the growth of
 * the list on long input.
 */
#include "code/Code_Phase1.h"

#include "code/Script_Context.h"
#include "tests/code/Code_TestHelp.h"

namespace {

// Tokens as "code:text@position" joined by blanks.
std::string Tokens(const std::u16string& text) {
  CCode code(text, false);
  RTokenList1 list;
  // No token list prints as this word, so a failed scan cannot pass for a successful one.
  if (!Code_Phase1_Tokenize(&code, list)) return "error";
  std::string out;
  // Only the first n entries are tokens; the vector may be larger, since it grows ahead of need.
  for (int i = 0; i < list.n; ++i) {
    const RToken1& t = list.items[static_cast<size_t>(i)];
    if (!out.empty()) out += ' ';
    out +=
        std::to_string(t.symbol) + ":" + Code_Utf16ToUtf8(t.str) + "@" + std::to_string(t.position);
  }
  return out;
}

// The closing token -2 stands four past the text length, behind three added blanks: a<>b has 4
// characters and ends at 8. Keywords are case-sensitive, so Begin is a plain name and begin is
// not. Word and sign forms share a code, as and and && do with 201. A doubled quote does not stand
// for a quote character but ends one string and starts another.
TEST(Lexer, TokenTable) {
  struct Case {
    const char16_t* text;
    const char* tokens;
  } cases[] = {
      {u"a<>b", "0:a@1 207:<>@2 0:b@4 -2:@8"},
      {u"a<-b", "0:a@1 204:<@2 211:-@3 0:b@4 -2:@8"},
      {u"x=$FF", "0:x@1 101:=@2 1:$FF@3 -2:@9"},
      {u"$ .5 1.2.3", "1:$@1 1:.5@3 1:1.2.3@6 -2:@14"},
      {u"Begin IF begin if", "0:Begin@1 0:IF@7 11:begin@10 13:if@16 -2:@21"},
      {u"/*/ x", "0:x@5 -2:@9"},
      {u"'it''s'", "2:it@1 2:s@5 -2:@11"},
      {u"\"a'b\" 'c\"d'", "2:a'b@1 2:c\"d@7 -2:@15"},
      {u"", "-2:@4"},
      {u" \t\r\n", "-2:@8"},
      {u"x // note", "0:x@1 -2:@14"},
      {u"a//c\r\nb /* c\nd */ e", "0:a@1 0:b@7 0:e@19 -2:@23"},
      {u"a:=b+=c-=d*=e/=f|=g&=h^=i",
       "0:a@1 101::=@2 0:b@4 102:+=@5 0:c@7 103:-=@8 0:d@10 104:*=@11 "
       "0:e@13 105:/=@14 0:f@16 114:|=@17 0:g@19 115:&=@20 0:h@22 116:^=@23 "
       "0:i@25 -2:@29"},
      {u"&&||!=<=>===<<>>^^",
       "201:&&@1 202:||@3 207:!=@5 205:<=@7 208:>=@9 206:==@11 221:<<@13 "
       "222:>>@15 216:^^@17 -2:@22"},
      {u"!&()*+,-./:;<[=]>^{|}~",
       "203:!@1 218:&@2 106:(@3 107:)@4 212:*@5 210:+@6 109:,@7 211:-@8 "
       "112:.@9 213:/@10 113::@11 108:;@12 204:<@13 110:[@14 101:=@15 "
       "111:]@16 209:>@17 219:^@18 11:{@19 217:|@20 12:}@21 220:~@22 -2:@26"},
      {u"and or not div mod xor var globalvar until",
       "201:and@1 202:or@5 203:not@8 214:div@12 215:mod@16 216:xor@20 29:var@24 30:globalvar@28 "
       "19:until@38 -2:@46"},
      // a supplementary-plane character is two UTF-16 units
      {u"s = '\U0001F600' + t", "0:s@1 101:=@3 2:\xF0\x9F\x98\x80@5 210:+@10 0:t@12 -2:@16"},
      // an unclosed string runs to the end of the scanned text, the three blanks included
      {u"'ab", "2:ab   @1 -2:@8"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << Code_Utf16ToUtf8(c.text);
}

// A character such as é is accepted inside a string but not in a name. In the last case the first
// emoji takes units 2 and 3, which puts the second one at 6.
TEST(Lexer, UnexpectedSymbolStopsAtItsPosition) {
  struct Case {
    const char16_t* text;
    int position;
  } cases[] = {{u"a = #", 5}, {u"a?b", 2},           {u"x % 2", 3},
               {u"\\", 1},    {u"caf\u00e9 = 1", 4}, {u"'\U0001F600' \U0001F600", 6}};
  for (const Case& c : cases) {
    CCode code(c.text, false);
    RTokenList1 list;
    EXPECT_FALSE(Code_Phase1_Tokenize(&code, list));
    EXPECT_TRUE(Script().Code_ErrorPending);
    EXPECT_NE(Script().Code_ErrorText.find("at position " + std::to_string(c.position) +
                                           ": Unexpected symbol."),
              std::string::npos)
        << Script().Code_ErrorText;
  }
}

// The 5000 names and the closing token make 5001 entries. The upper bound limits the spare room to
// less than the used size.
TEST(Lexer, ListGrowsGeometricallyAndKeepsEveryToken) {
  std::u16string text;
  for (int i = 0; i < 5000; ++i) text += u"a ";
  CCode code(text, false);
  RTokenList1 list;
  ASSERT_TRUE(Code_Phase1_Tokenize(&code, list));
  EXPECT_EQ(list.n, 5001);
  EXPECT_GE(list.items.size(), 5001u);
  EXPECT_LT(list.items.size(), 2 * 5001u);
  // Name number k, counted from 0, starts at 2k + 1, so 4999 gives 9999.
  EXPECT_EQ(list.items[4999].position, 9999);
}

}  // namespace
