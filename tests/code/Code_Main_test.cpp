/*
 * Checks the life of a piece of code from construction through a single compilation to the release
 * of its tree, and the error text recorded when something fails. A CCode compiles once and ends as
 * a constant, an expression or a program; a failed attempt leaves no tree. Errors go to the shared
 * script context, where the first one stays until the pending flag is cleared, so tests that raise
 * several reset it in between. The conversions between UTF-8 and UTF-16 are tested on their own.
 */
#include "code/Code_Main.h"

#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "tests/code/Code_TestHelp.h"

namespace {

class Pipeline : public CodeTest {};

// An expression without variables is folded to a constant, so 2*3+1 is already 7 after compiling,
// and an empty one is the real 0. A program keeps its own kind even when it is empty.
TEST_F(Pipeline, KindsAfterCompile) {
  CCode empty("", true);
  ASSERT_TRUE(empty.Compile());
  EXPECT_EQ(empty.Kind(), ckConstant);
  EXPECT_EQ(empty.Value().kind, 0);
  EXPECT_EQ(empty.Value().val, 0);

  CCode folded("2*3+1", true);
  ASSERT_TRUE(folded.Compile());
  EXPECT_EQ(folded.Kind(), ckConstant);
  EXPECT_EQ(folded.Value().val, 7);

  CCode open("a + 1", true);
  ASSERT_TRUE(open.Compile());
  EXPECT_EQ(open.Kind(), ckExpression);

  CCode program("", false);
  EXPECT_FALSE(program.Compiled());
  ASSERT_TRUE(program.Compile());
  EXPECT_TRUE(program.Compiled());
  EXPECT_EQ(program.Kind(), ckProgram);
  EXPECT_EQ(program.Token().kind, nkEmpty);
}

// A second Compile is refused with an error, and the tree of the first stays usable; comparing the
// dumps shows that it was not altered.
TEST_F(Pipeline, RecompileFailsAndKeepsTheTree) {
  CCode code("a = 1", false);
  ASSERT_TRUE(code.Compile());
  std::string before = Dump(code.Token());
  EXPECT_FALSE(code.Compile());
  EXPECT_EQ(Script().Code_ErrorText,
            "Error in code at line 1:\r   a = 1\r  ^\rat position 1: Internal Error: Recompiling "
            "compiled code.");
  EXPECT_TRUE(code.Compiled());
  EXPECT_EQ(Dump(code.Token()), before);
}

// The first statement is valid and the second breaks off, so this shows that the part already
// parsed is dropped too.
TEST_F(Pipeline, FailedCompileLeavesNothing) {
  CCode code("a = 1 b = (", false);
  EXPECT_FALSE(code.Compile());
  EXPECT_FALSE(code.Compiled());
  EXPECT_EQ(code.Token().kind, nkNone);
  EXPECT_EQ(code.Token().itemnumb, 0);
}

TEST_F(Pipeline, FreeTokenResetsTheNode) {
  CCode code("a = 'x' + b", false);
  ASSERT_TRUE(code.Compile());
  // A copy of the root token, so the one held by code is not the one being reset.
  RToken tree = code.Token();
  Code_FreeToken(tree);
  EXPECT_EQ(tree.kind, nkNone);
  EXPECT_EQ(tree.itemnumb, 0);
  EXPECT_TRUE(tree.items.empty());
}

// The error text: line, displayed line and caret for programs, the whole text for expressions.
TEST_F(Pipeline, ErrorText) {
  struct Case {
    std::u16string text;
    bool isexp;
    int32_t position;
    const char* expected;
  } cases[] = {
      {u"ab", false, 1, "Error in code at line 1:\r   ab\r  ^\rat position 1: M"},
      {u"a\r\nb", false, 4, "Error in code at line 2:\r   \nb\r   ^\rat position 2: M"},
      {u"a\nbc", false, 4, "Error in code at line 2:\r   a\nbc\r   ^\rat position 2: M"},
      {u"a\rbc\rd", false, 4, "Error in code at line 2:\r   bc\r   ^\rat position 2: M"},
      {u"", false, 0, "Error in code at line 1:\r   \r ^\rat position 0: M"},
      {u"abc", false, 99, "Error in code at line 1:\r   abc\r    ^\rat position 3: M"},
      {u"x > \u00e9", true, 5, "Error in expression:x > \xC3\xA9\r position 5: M"},
      {u"\U0001F600 x", false, 4,
       "Error in code at line 1:\r   \xF0\x9F\x98\x80 x\r     ^\rat position 4: M"},
  };
  for (const Case& c : cases) {
    CCode code(c.text, c.isexp);
    // While an error is pending a new one is ignored, so without this reset each case would see
    // the text of the first.
    Script().Code_ErrorPending = false;
    Code_Error_Set(&code, c.position, "M");
    EXPECT_EQ(Script().Code_ErrorText, c.expected) << Code_Utf16ToUtf8(c.text);
    EXPECT_TRUE(Script().Code_ErrorPending);
  }
}

TEST_F(Pipeline, OnlyTheFirstErrorIsKept) {
  CCode code("a = 1", false);
  Script().Code_ErrorPending = false;
  Code_Error_Set(&code, 1, "first");
  Code_Error_Set(&code, 3, "second");
  EXPECT_NE(Script().Code_ErrorText.find("first"), std::string::npos);
  EXPECT_EQ(Script().Code_ErrorText.find("second"), std::string::npos);
  // a fresh compilation clears the latch
  CCode next("b = 2", false);
  EXPECT_TRUE(next.Compile());
  EXPECT_FALSE(Script().Code_ErrorPending);
}

// Each byte that cannot be decoded becomes one U+FFFD: the six bytes before x, which include an
// overlong form and an encoded surrogate, give six of them. In the other direction a lone
// surrogate becomes the three bytes of U+FFFD.
TEST(Utf, RoundTripsAndReplacesInvalidInput) {
  std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(Code_Utf8ToUtf16(text), u"a\u00e9\u20ac\U0001F600");
  EXPECT_EQ(Code_Utf16ToUtf8(Code_Utf8ToUtf16(text)), text);
  EXPECT_EQ(Code_Utf8ToUtf16("\xFF\xC0\x80\xED\xA0\x80x"),
            u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDx");
  EXPECT_EQ(Code_Utf16ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
}

}  // namespace
