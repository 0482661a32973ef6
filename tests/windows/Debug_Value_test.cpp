// How the debugger writes values and the lines of its variable lists.
#include "windows/Debug_Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct RValueCase {
  double value;
  const char* text;
};

TEST(DebugValue, RealsAsTheDebuggerShowsThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const RValueCase cases[] = {
      {7, "7"},
      {-12, "-12"},
      {1.0 / 3, "0.3333333333"},
      {2.5, "2.50"},
      {-2.5, "-2.50"},
      {0.1 + 0.2, "0.30"},  // within 1e-12 of two decimals
      {0.125, "0.1250"},    // the first of 2, 4, 6, 8 decimals that shows it
      {1e-5, "0.000010"},
      {3.14159, "3.141590"},
      {1.0 / 7, "0.1428571429"},
      {123456789.25, "123456789.20"},     // 10 significant digits at most
      {123456789012.5, "1.23456789E11"},  // more integer digits: the exponent form
      {-0.0, "0"},
      {-1e-13, "0"},  // a whole number within 1e-12 is never "-0"
      {9007199254740993.0, "9007199254740992"},
      {9223372036854774784.0, "9223372036854774784"},  // the last whole number below 2^63
      {9223372036854775808.0, "9.223372037E18"},       // 2^63: beyond the 64-bit integers
      {-9223372036854775808.0, "-9.223372037E18"},
      {18446744073709551616.0, "1.844674407E19"},  // 2^64
      {1e20, "1E20"},
      {1e300, "1E300"},
      {inf, "INF"},
      {-inf, "-INF"},
      {std::nan(""), "NAN"},
  };
  for (const RValueCase& c : cases)
    EXPECT_EQ(Debug_ValueToText(Code_Real(c.value)), c.text) << c.value;
}

TEST(DebugValue, StringsAreShownWhole) {
  const std::string long_text = std::string(100000, 'x') + "end";
  EXPECT_EQ(Debug_ValueToText(Code_String(long_text)), long_text);
  EXPECT_EQ(Debug_ValueToText(Code_String("")), "");
  EXPECT_EQ(Debug_ValueToText(Code_String("2.5")), "2.5");  // a string is never reformatted
}

TEST(DebugValue, ValueLinesPadTheNameAndDropZeroCharacters) {
  std::string text;
  Debug_AddValueLine(text, "x", Code_Real(2.5));
  Debug_AddValueLine(text, "a_name_of_twenty_two_", Code_String(std::string("a\0b", 3)));
  Debug_AddSeparator(text);
  EXPECT_EQ(text,
            "x:                  2.50\r\n"
            "a_name_of_twenty_two_:ab\r\n" +
                std::string(32, '_') + "\r\n");
}

TEST(DebugValue, DecimalIntegers) {
  struct RCase {
    const char* text;
    bool ok;
    int32_t value = 0;
  };
  const RCase cases[] = {{"12", true, 12},
                         {"-7", true, -7},
                         {"+30", true, 30},
                         {"0", true, 0},
                         {"2147483647", true, 2147483647},
                         {"2147483648", false},
                         {"", false},
                         {"12a", false},
                         {" 12", false},
                         {"1.5", false},
                         {"+-3", false},
                         {"obj_ball", false},
                         {"-", false}};
  for (const RCase& c : cases) {
    int32_t value = -99;
    EXPECT_EQ(Debug_TextToInteger(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -99) << c.text;
  }
}

}  // namespace
