// The colour arithmetic of the drawing built-ins and the text the draw_text built-ins draw for
// a value.
#include <cmath>
#include <limits>

#include "functions/Function_Drawing.h"
#include "tests/functions/Function_Test.h"

namespace {

using DrawingFunctions = FunctionTest;

TEST_F(DrawingFunctions, ColoursAreComputedUnclampedWithSignedComponents) {
  const Case cases[] = {
      {"return make_color(255, 0, 0)", "255"},
      {"return make_color_rgb(0, 0, 255)", "16711680"},
      {"return make_color(300, 0, 0)", "300"},    // not clamped
      {"return make_color(0.5, 1.5, 0)", "512"},  // each part rounded, halves to even
      {"return make_color(-1, 0, 0)", "-1"},
      {"return color_get_red(65535)", "255"},
      {"return color_get_green(65280)", "255"},
      {"return color_get_blue(16711680)", "255"},
      {"return color_get_red(-1)", "-1"},  // the remainder keeps the sign
      {"return color_get_green(-256)", "-1"},
      {"return color_get_red(254.6)", "255"},
      {"return merge_color(0, 16777215, 0.5)", "8421504"},
      {"return merge_color(255, 16711680, 0)", "255"},
      {"return make_color_hsv(0, 255, 255)", "255"},
      {"return make_color_hsv(0, 0, 300)", "16777215"},  // parts held to 0..255
      {"return color_get_hue(65280)", "85"},
      {"return color_get_saturation(8421504)", "0"},
      {"return color_get_value(16711680)", "255"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(DrawingFunctions, ARealIsDrawnAsAWholeNumberOrWithTwoDecimals) {
  struct Text {
    RValue value;
    const char* drawn;
  };
  const Text cases[] = {
      {Code_Real(3), "3"},
      {Code_Real(-12), "-12"},
      {Code_Real(2.5), "2.50"},  // the test runs with '.' as the decimal separator
      {Code_Real(1.0 / 3), "0.33"},
      {Code_Real(1e300), "ERROR"},  // beyond a 64-bit whole number: what string() gives
      {Code_Real(std::numeric_limits<double>::quiet_NaN()), "ERROR"},
      {Code_String("a#b 2.5"), "a#b 2.5"},  // a string as it is
  };
  for (const Text& c : cases) EXPECT_EQ(Function_Drawing_Text(c.value), c.drawn) << c.drawn;
  EXPECT_EQ(RunReport("return string(power(10, 300))"), "'ERROR'");
}

}  // namespace
