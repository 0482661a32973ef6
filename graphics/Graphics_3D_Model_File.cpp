// The text form of a model. Numbers go through to_chars and from_chars, which know no locale.
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "graphics/Graphics_3D_Model.h"

namespace {

constexpr int32_t kFormat = 100;
// The fewest bytes an entry takes: eleven numbers of one character, each with its separator
// (the last line may end without one).
constexpr size_t kLeastEntryBytes = 22;

// Fixed point with 4 decimals; past 10 digits before the point, 10 significant digits with an
// exponent.
std::string FormatNumber(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char text[400];
  auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 4).ptr;
  std::string_view fixed(text, static_cast<size_t>(end - text));
  size_t digits = fixed.find('.') - (v < 0 ? 1 : 0);
  if (digits <= 10) return std::string(fixed);
  end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 9).ptr;
  std::string exponent(text, static_cast<size_t>(end - text));
  exponent[exponent.find('e')] = 'E';
  return exponent;
}

// Numbers separated by blanks or line ends.
class RNumberReader {
 public:
  explicit RNumberReader(std::string_view text) : r_text(text) {}

  // An integer or a real; false when the next number does not parse as one.
  template <typename T>
  bool Number(T& out) {
    std::string_view token = Next();
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    T value{};
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || error != std::errc() || end != token.data() + token.size()) return false;
    out = value;
    return true;
  }

  void SkipLine() {
    size_t line_end = r_text.find('\n', r_at);
    r_at = line_end == std::string_view::npos ? r_text.size() : line_end + 1;
  }

  size_t Left() const { return r_text.size() - r_at; }

 private:
  static bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  std::string_view Next() {
    while (r_at < r_text.size() && Blank(r_text[r_at])) r_at++;
    size_t start = r_at;
    while (r_at < r_text.size() && !Blank(r_text[r_at])) r_at++;
    return r_text.substr(start, r_at - start);
  }

  std::string_view r_text;
  size_t r_at = 0;
};

}  // namespace

bool C3D_Model::SaveToFile(const std::string& fname) const {
  std::string text = std::to_string(kFormat) + "\r\n" + std::to_string(i_numb) + "\r\n";
  for (int32_t i = 0; i < i_numb; i++) {
    const REntry& e = i_val[static_cast<size_t>(i)];
    text += std::to_string(e.kind);
    for (double a : e.arg) text += " " + FormatNumber(a);
    text += "\r\n";
  }
  std::ofstream out(fname, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return out.good();
}

bool C3D_Model::LoadFromFile(const std::string& fname) {
  Clear();
  std::ifstream in(fname, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  RNumberReader reader(text);
  int32_t format = 0, n = 0;
  if (!reader.Number(format) || format != kFormat || !reader.Number(n)) return false;
  // A count the file cannot hold is refused as one that cannot be allocated.
  if (n < 0 || size_t(n) > (reader.Left() + 1) / kLeastEntryBytes) return false;
  i_val.assign(static_cast<size_t>(n), REntry{});
  i_numb = n;
  for (REntry& e : i_val) {
    if (!reader.Number(e.kind)) return false;
    for (double& a : e.arg)
      if (!reader.Number(a)) return false;
    reader.SkipLine();
  }
  return true;
}
