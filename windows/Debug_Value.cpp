/*
 * Turns script values into the text shown in the debugger's lists and parses whole numbers from
 * text. The line builders append to a string owned by the caller: the built-in line fetches its
 * value and passes it to the value line, which formats it.
 */
#include "windows/Debug_Value.h"

#include <charconv>
#include <cmath>

#include "code/Variable_Main.h"
#include "runner/foundation/Support_Number.h"
#include "runner/foundation/Support_Round.h"

namespace {

constexpr double kTolerance = 1e-12;
constexpr int kDigits = 10;
constexpr size_t kNameWidth = 20;

bool Whole(double r) { return std::fabs(r - std::nearbyint(r)) < kTolerance; }

// Whole numbers beyond the 64-bit integers take the exponent form of the fixed notation.
std::string WholeText(double r) {
  // The bound is 2^63, so Round_Int64 gets only values that fit. Printing through an integer also
  // drops the sign of -0.0.
  if (std::fabs(r) < 9.2233720368547758e18) return std::to_string(Round_Int64(r));
  return Text_FormatFixed(r, kDigits, 0);
}

std::string NonFiniteText(double r) {
  if (std::isnan(r)) return "NAN";
  return r < 0 ? "-INF" : "INF";
}

}  // namespace

std::string Debug_ValueToText(const RValue& v) {
  if (v.kind != vkReal) return v.str;
  const double r = v.val;
  if (!std::isfinite(r)) return NonFiniteText(r);
  if (Whole(r)) return WholeText(r);
  // 0.25 times 100 is whole, so it gets two decimals; 0.125 gives 12.5, then 1250, so it gets
  // four.
  for (int k = 2; k <= 8; k += 2)
    if (Whole(r * std::pow(10.0, k))) return Text_FormatFixed(r, kDigits, k);
  return Text_FormatFixed(r, kDigits, 10);
}

bool Debug_TextToInteger(const std::string& text, int32_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars accepts a minus but no plus; the digit check keeps "+-5" from passing.
  if (first != last && *first == '+') {
    ++first;
    if (first == last || *first < '0' || *first > '9') return false;
  }
  int32_t parsed = 0;
  auto [end, error] = std::from_chars(first, last, parsed);
  // Trailing characters such as in "12a" fail too, and value stays untouched.
  if (error != std::errc() || end != last) return false;
  value = parsed;
  return true;
}

void Debug_AddValueLine(std::string& text, const std::string& name, const RValue& value) {
  std::string head = name + ":";
  if (head.size() < kNameWidth) head.resize(kNameWidth, ' ');
  text += head;
  for (char c : Debug_ValueToText(value))
    if (c != '\0') text += c;
  text += "\r\n";
}

void Debug_AddBuiltInLine(std::string& text, const std::string& name, CInstance* inst) {
  RValue value;
  Variable_GetBuiltIn(inst, Variable_FindBuiltIn(name), 0, value);
  Debug_AddValueLine(text, name, value);
}

void Debug_AddSeparator(std::string& text) { text += std::string(32, '_') + "\r\n"; }
