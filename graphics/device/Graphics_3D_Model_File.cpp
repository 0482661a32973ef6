// The text form of a model. Numbers go through to_chars and from_chars, which know no locale.
// The reader takes the text a block at a time and holds counts, numbers and the runs between
// them to what the text can hold, so that no file (a device without end, a huge file of junk)
// takes more memory than its entries or keeps the reader going.
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <string_view>

#include "graphics/device/Graphics_3D_Model.h"
#include "platform/filename/FileWrite.h"

namespace {

constexpr int32_t kFormat = 100;
// The fewest bytes an entry takes: eleven numbers of one character, each with its separator
// (the last line may end without one).
constexpr uint64_t kLeastEntryBytes = 22;
// The longest number: a written one takes at most 17 characters.
constexpr size_t kLongestNumber = 256;
// The longest run of blanks between numbers, and of the rest of a line after an entry.
constexpr uint64_t kLongestRun = uint64_t{64} << 20;
// The largest model file read: its entries take up to four times its size.
constexpr off_t kLargestFile = off_t{64} << 20;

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

// Numbers separated by blanks or line ends, read from a stream.
class RNumberReader {
 public:
  explicit RNumberReader(std::istream& in) : r_in(in) {}

  // An integer or a real; false when the next number is missing, too long or does not parse.
  template <typename T>
  bool Number(T& out) {
    if (!Next()) return false;
    std::string_view token = r_token;
    if (token[0] == '+') token.remove_prefix(1);
    T value{};
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (token.empty() || error != std::errc() || end != token.data() + token.size()) return false;
    out = value;
    return true;
  }

  // False when the rest of the line runs on past the bound.
  bool SkipLine() {
    for (uint64_t run = 0; run <= kLongestRun; run++) {
      const int c = Get();
      if (c < 0 || c == '\n') return true;
    }
    return false;
  }

  uint64_t Consumed() const { return r_consumed; }

 private:
  static bool Blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  int Peek() {
    if (r_at == r_end) {
      r_in.read(r_buffer, sizeof r_buffer);
      r_end = static_cast<size_t>(r_in.gcount());
      r_at = 0;
      if (r_end == 0) return -1;
    }
    return static_cast<unsigned char>(r_buffer[r_at]);
  }
  int Get() {
    const int c = Peek();
    if (c >= 0) {
      r_at++;
      r_consumed++;
    }
    return c;
  }

  bool Next() {
    r_token.clear();
    int c;
    for (uint64_t run = 0; (c = Peek()) >= 0 && Blank(c); run++) {
      if (run == kLongestRun) return false;
      Get();
    }
    while ((c = Peek()) >= 0 && !Blank(c)) {
      if (r_token.size() == kLongestNumber) return false;
      r_token += static_cast<char>(Get());
    }
    return !r_token.empty();
  }

  std::istream& r_in;
  char r_buffer[65536];
  size_t r_at = 0, r_end = 0;
  uint64_t r_consumed = 0;
  std::string r_token;
};

// The kind and the ten arguments of one entry, then the rest of its line.
bool ReadEntry(RNumberReader& reader, REntry& e) {
  if (!reader.Number(e.kind)) return false;
  for (double& a : e.arg)
    if (!reader.Number(a)) return false;
  return reader.SkipLine();
}

}  // namespace

bool C3D_Model::SaveToFile(const std::string& fname) const {
  std::string text = std::to_string(kFormat) + "\r\n" + std::to_string(i_numb) + "\r\n";
  for (int32_t i = 0; i < i_numb; i++) {
    const REntry& e = i_val[static_cast<size_t>(i)];
    text += std::to_string(e.kind);
    for (double a : e.arg) text += " " + FormatNumber(a);
    text += "\r\n";
  }
  return File_WriteWhole(fname, text);
}

bool C3D_Model::LoadFromFile(const std::string& fname) {
  Clear();
  std::ifstream in(fname, std::ios::binary);
  if (!in) return false;
  struct stat st;
  const bool sized = stat(fname.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (sized && st.st_size > kLargestFile) return false;
  return LoadFromText(in, sized ? st.st_size : -1);
}

bool C3D_Model::LoadFromText(std::istream& in, int64_t size) {
  Clear();
  RNumberReader reader(in);
  int32_t format = 0, n = 0;
  if (!reader.Number(format) || format != kFormat || !reader.Number(n)) return false;
  // A count the text cannot hold is refused as one that cannot be allocated. A text of unknown
  // size is measured by what it turns out to hold; until then the entries grow as they are read.
  auto holds = [n](uint64_t bytes) {
    return n >= 0 && static_cast<uint64_t>(n) <= (bytes + 1) / kLeastEntryBytes;
  };
  const bool sized = size >= 0;
  if (n < 0 || (sized && !holds(static_cast<uint64_t>(size) - reader.Consumed()))) return false;
  if (sized) i_val.assign(static_cast<size_t>(n), REntry{});
  for (int32_t i = 0; i < n; i++) {
    if (!sized) i_val.emplace_back();
    if (ReadEntry(reader, i_val[static_cast<size_t>(i)])) continue;
    if (sized || holds(reader.Consumed())) {
      i_val.resize(static_cast<size_t>(n));
      i_numb = n;
    } else {
      Clear();
    }
    return false;
  }
  i_numb = n;
  return true;
}
