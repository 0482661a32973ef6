/*
 * Lets snprintf round to prec digits in exponent form, then places the decimal point and rounds to
 * dec places by hand on the digit string, so no binary arithmetic blurs the second rounding.
 */
#include "runner/foundation/Support_Number.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string Text_FormatFixed(double x, int prec, int dec) {
  if (!std::isfinite(x)) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", prec - 1, std::fabs(x));
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int point = std::atoi(p + 1) + 1;  // integer digits
  if (point > prec) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string mantissa = digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "");
    return (x < 0 ? "-" : "") + mantissa + "E" + std::to_string(point - 1);
  }
  if (point < 1) {
    // Values below 1 get leading zeros: 0.05 has point -1, so two zeros go in front and the point
    // moves to 1.
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  const size_t keep = static_cast<size_t>(point + dec);
  if (digits.size() < keep + 1) digits.resize(keep + 1, '0');
  bool up = digits[keep] >= '5';
  digits.resize(keep);
  for (size_t i = keep; up && i-- > 0;) {
    up = digits[i] == '9';
    digits[i] = up ? '0' : static_cast<char>(digits[i] + 1);
  }
  if (up) {
    // A carry out of the top digit adds one: 9.996 at two decimals turns 999 into 000, then 1000,
    // read as 10.00.
    digits.insert(0, 1, '1');
    ++point;
  }
  size_t lead = 0;
  while (lead + 1 < static_cast<size_t>(point) && digits[lead] == '0') ++lead;
  std::string text = digits.substr(lead, static_cast<size_t>(point) - lead);
  if (dec > 0) text += "." + digits.substr(static_cast<size_t>(point));
  bool zero = digits.find_first_not_of('0') == std::string::npos;
  return (x < 0 && !zero ? "-" : "") + text;
}
