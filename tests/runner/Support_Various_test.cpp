/*
 * Exercises the clock, text and display functions through their return values. The clock tests
 * call Timing_Init before they set or read the time, and the first calls it again at the end
 * because it has moved the clock. The display test likewise puts back the mode it changed.
 */
#include "runner/foundation/Support_Various.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/window/Window.h"

TEST(Clock, WrapsAt32BitsAndWaitEndsWhenClockJumpsBack) {
  Timing_Init();
  Timing_SetNow(2147483647LL - 1000);  // 1 ms before the wrap
  int64_t before = Timing_GetMicroseconds();
  EXPECT_GT(before, 2147480000LL);
  Timing_WaitMicroseconds(3000);  // crosses the wrap: ends when the clock reads earlier than start
  int64_t after = Timing_GetMicroseconds();
  // A 32-bit count that passes 2147483647 goes on from -2147483648. The wait starts about 1000
  // before the top, so the reading ends up negative, and here more than 500 past the lowest value.
  EXPECT_LT(after, 0);
  EXPECT_GT(after, -2147483648LL + 500);
  Timing_Init();
}

TEST(Clock, WaitsAboutTheAskedTimeAndPumpsMessages) {
  Timing_Init();
  for (int64_t n : {1999, 2000, 10000}) {
    int pumped = 0;
    // Counts the timer callbacks that run during the wait, which shows whether messages were
    // pumped.
    TTimer counter(0, true, [&] { pumped++; });
    int64_t start = Timing_GetMicroseconds();
    Timing_WaitMicroseconds(n);
    int64_t took = Timing_GetMicroseconds() - start;
    EXPECT_GE(took, n);
    EXPECT_LT(took, n + 200000);  // generous: the machine may be busy
    // Longer waits sleep first; on a busy machine the sleep may use up the whole wait.
    if (n < 2000) {
      EXPECT_GT(pumped, 0) << n;
    }
  }
  // Nothing is compared here: a zero or negative wait has to return at all.
  Timing_WaitMicroseconds(0);
  Timing_WaitMicroseconds(-5);
}

TEST(Text, ExpandHashes) {
  EXPECT_EQ(Text_ExpandHashes("a#b\\#c"), "a\rb#c");
  EXPECT_EQ(Text_ExpandHashes("#"), "\r");
  // Two backslashes and a hash: the second backslash escapes the hash and is dropped, the first
  // stays.
  EXPECT_EQ(Text_ExpandHashes("\\\\#"), "\\#");
}

TEST(Text, UTF8Length) {
  // A sequence cut short counts as one character, as \xE2\x82 does, while \xFE\xFF counts one for
  // each byte.
  struct Case {
    std::string bytes;
    int length;
  } cases[] = {{"\x41\xC3\xA9\x42", 3}, {"\xC3", 1},     {"\x80", 1},    {"", 0},
               {"\xF0\x9F\x98\x80", 1}, {"\xFE\xFF", 2}, {"\xE2\x82", 1}};
  for (const auto& c : cases) EXPECT_EQ(Text_UTF8Length(c.bytes), c.length) << c.bytes;
}

TEST(Text, FontFromCommaText) {
  TFontDesc f = Text_FontFromCommaText("\"Times New Roman\",12,255,1,0,1,0");
  EXPECT_EQ(f.name, "Times New Roman");
  EXPECT_EQ(f.size, 12);
  EXPECT_EQ(f.color, 255);
  EXPECT_TRUE(f.bold);
  EXPECT_FALSE(f.italic);
  EXPECT_TRUE(f.underline);
  EXPECT_FALSE(f.strikeout);
  EXPECT_EQ(Text_FontFromCommaText("\"a \"\"b\"\"\",1,2,0,1,0,1").name, "a \"b\"");
  // Six fields instead of seven.
  EXPECT_THROW(Text_FontFromCommaText("Arial,12,0,1,0,1"), std::invalid_argument);
  EXPECT_THROW(Text_FontFromCommaText("Arial,big,0,1,0,1,0"), std::invalid_argument);
  // The colour does not fit in 32 bits, and this too must surface as invalid_argument.
  EXPECT_THROW(Text_FontFromCommaText("Arial,12,99999999999,1,0,1,0"), std::invalid_argument);
}

TEST(Display, SetModeChangesOnlyTheGivenFields) {
  int w = Display_GetWidth(), h = Display_GetHeight();
  ASSERT_GT(w, 0);
  EXPECT_TRUE(Display_TestMode(w, h, 0, 32));
  EXPECT_FALSE(Display_TestMode(w + 7, h + 3, 0, 0));
  EXPECT_FALSE(Display_TestMode(0, 0, 0, 12));
  EXPECT_TRUE(Display_SetColorDepth(16));
  EXPECT_EQ(Display_GetColorDepth(), 16);
  EXPECT_EQ(Display_GetWidth(), w);
  EXPECT_EQ(Display_GetHeight(), h);
  Display_RestoreMode();
  EXPECT_NE(Display_GetColorDepth(), 16);
}
