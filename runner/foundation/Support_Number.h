#pragma once
// Reals as text.
#include <string>

// x in fixed notation with '.': rounded to prec significant digits, then to dec decimals; with
// more than prec integer digits the exponent form. Empty when x is not finite.
std::string Text_FormatFixed(double x, int prec, int dec);
