// The rich-text reader of the runner's text views.
#include "platform/ui/RichText.h"

#include <gtest/gtest.h>

namespace {

// Text without an RTF header is split at either kind of line break. The blank line stays as an
// empty paragraph, the closing break adds none, and the runs take the default style passed in.
TEST(RichText, PlainTextIsOneParagraphPerLine) {
  TRichText t = RichText_Read("first\r\nsecond\n\nfourth\n", TRichStyle{});
  ASSERT_EQ(t.paragraphs.size(), 4u);
  EXPECT_EQ(t.PlainText(), "first\nsecond\n\nfourth");
  EXPECT_EQ(t.paragraphs[0].runs[0].style.font, "Arial");
  EXPECT_EQ(t.paragraphs[0].runs[0].style.size, 12);
}

TEST(RichText, FontsSizesColoursAndStyles) {
  // The colour table opens with an empty entry, so \cf1 is the red one. Sizes are in half points:
  // \fs36 gives 18 and \fs20 gives 10. The font table, generator and info groups must add no text.
  const char* rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"
      "{\\*\\generator Writer;}{\\info{\\title Secret}}"
      "\\pard\\qc\\f1\\fs36\\cf1\\b Title\\b0\\par\n"
      "\\pard\\f0\\fs20\\cf2 Plain \\i slanted\\i0  and \\ul under\\ulnone\\line next\\par "
      "caf\\'e9 \\u8364?\\tab end}";
  TRichText t = RichText_Read(rtf, TRichStyle{});
  ASSERT_EQ(t.paragraphs.size(), 3u);
  EXPECT_EQ(t.PlainText(), "Title\nPlain slanted and under\nnext\ncafé €\tend");
  const TRichParagraph& title = t.paragraphs[0];
  EXPECT_EQ(title.align, TRichAlign::Centre);
  ASSERT_EQ(title.runs.size(), 1u);
  EXPECT_EQ(title.runs[0].style.font, "Times New Roman");
  EXPECT_EQ(title.runs[0].style.size, 18);
  // Colours are stored with red in the low byte: red 255 is 0x0000FF, and the blue 128 of the body
  // is 0x800000.
  EXPECT_EQ(title.runs[0].style.color, 0x0000FFu);
  EXPECT_TRUE(title.runs[0].style.bold);
  const TRichParagraph& body = t.paragraphs[1];
  EXPECT_EQ(body.align, TRichAlign::Left);
  // The runs are "Plain ", "slanted", " and " and "under", which is why the underline is checked
  // at index 3.
  ASSERT_GE(body.runs.size(), 4u);
  EXPECT_EQ(body.runs[0].text, "Plain ");
  EXPECT_EQ(body.runs[0].style.color, 0x800000u);
  EXPECT_EQ(body.runs[0].style.size, 10);
  EXPECT_FALSE(body.runs[0].style.bold);
  EXPECT_TRUE(body.runs[1].style.italic);
  EXPECT_TRUE(body.runs[3].style.underline);
}

TEST(RichText, GroupsRestoreTheStyleAndBracesCanBeEscaped) {
  TRichText t = RichText_Read("{\\rtf1 a{\\b b}c \\{x\\}\\\\}", TRichStyle{});
  ASSERT_EQ(t.paragraphs.size(), 1u);
  const auto& runs = t.paragraphs[0].runs;
  // The closing brace ends the bold and starts a third run. Escaped braces and the backslash are
  // ordinary text and stay in that run.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_FALSE(runs[0].style.bold);
  EXPECT_TRUE(runs[1].style.bold);
  EXPECT_EQ(runs[2].text, "c {x}\\");
  EXPECT_FALSE(runs[2].style.bold);
}

TEST(RichText, BrokenInputEndsWithoutHarm) {
  for (const char* broken : {"{\\rtf1 unclosed {\\b group", "{\\rtf1 }}}} extra", "{\\rtf1 \\'",
                             "{\\rtf1 \\u", "{\\rtf1 \\fs-99999999999999 x}"}) {
    TRichText t = RichText_Read(broken, TRichStyle{});
    (void)t.PlainText();
  }
}

}  // namespace
