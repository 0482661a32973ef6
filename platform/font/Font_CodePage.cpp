// The window system's code pages through iconv. Conversion descriptors are opened once per code
// page and direction and kept for the run (main thread only).
#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <optional>

#include "platform/font/Font.h"
#include "platform/signal/Signal.h"

namespace {

const char* IconvName(int32_t codepage) {
  static const std::map<int32_t, const char*> names = {
      {874, "CP874"},   {932, "CP932"},   {936, "CP936"},   {949, "CP949"},   {950, "CP950"},
      {1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"},
      {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"}, {1361, "JOHAB"},
  };
  auto found = names.find(codepage);
  return found == names.end() ? nullptr : found->second;
}

class TConverter {
 public:
  TConverter(const char* to, const char* from) : c_cd(iconv_open(to, from)) {}
  ~TConverter() {
    if (Ok()) iconv_close(c_cd);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  bool Ok() const { return c_cd != reinterpret_cast<iconv_t>(-1); }
  void Reset() { iconv(c_cd, nullptr, nullptr, nullptr, nullptr); }

  // Converts as much of [in, in + size) as it can into out; advances in and size. The errno of a
  // stop (0 when everything went, or when a signal stops the game past the first buffer).
  int Convert(const char*& in, size_t& size, std::string& out) {
    char buffer[256];
    while (true) {
      char* to = buffer;
      size_t room = sizeof buffer;
      char* from = const_cast<char*>(in);
      size_t done = iconv(c_cd, size > 0 ? &from : nullptr, &size, &to, &room);
      int error = done == static_cast<size_t>(-1) ? errno : 0;
      in = from;
      out.append(buffer, sizeof buffer - room);
      if (error != E2BIG) return error;
      if (Signal_Stopping()) return 0;  // a long text: a signal that stops the game ends the work
    }
  }

 private:
  iconv_t c_cd;
};

// The converter of a code page in one direction, opened on first use; nullptr when iconv lacks it.
TConverter* Converter(int32_t codepage, bool to_utf8) {
  static std::map<std::pair<int32_t, bool>, std::optional<TConverter>> converters;
  auto key = std::make_pair(codepage, to_utf8);
  auto found = converters.find(key);
  if (found == converters.end()) {
    const char* name = IconvName(codepage);
    found = converters.emplace(key, std::nullopt).first;
    if (name) found->second.emplace(to_utf8 ? "UTF-32LE" : name, to_utf8 ? name : "UTF-8");
  }
  std::optional<TConverter>& c = found->second;
  return c && c->Ok() ? &*c : nullptr;
}

// Length of the UTF-8 character at in, or 1 when the bytes there start none: what one default
// character stands for.
size_t UnmappedLength(const char* in, size_t size) {
  const auto lead = static_cast<uint8_t>(in[0]);
  const size_t n = lead >= 0xF0 && lead <= 0xF4   ? 4
                   : lead >= 0xE0 && lead <= 0xEF ? 3
                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                                  : 1;
  if (n > size) return 1;
  for (size_t i = 1; i < n; i++)
    if ((static_cast<uint8_t>(in[i]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

char32_t Font_DecodeByte(int32_t codepage, uint8_t byte) {
  // Each code page's 256 bytes are decoded once.
  static std::map<int32_t, std::array<char32_t, 256>> tables;
  auto found = tables.find(codepage);
  if (found == tables.end()) {
    std::array<char32_t, 256> table{};
    if (TConverter* c = Converter(codepage, true)) {
      for (int b = 1; b < 256; b++) {
        c->Reset();
        const char in_byte = static_cast<char>(b);
        const char* in = &in_byte;
        size_t size = 1;
        std::string out;
        // A stateful code page (1258) holds a base letter back until the input ends.
        if (c->Convert(in, size, out) == 0 && c->Convert(in, size, out) == 0 && out.size() == 4) {
          const auto* u = reinterpret_cast<const uint8_t*>(out.data());
          table[b] =
              char32_t(u[0]) | char32_t(u[1]) << 8 | char32_t(u[2]) << 16 | char32_t(u[3]) << 24;
        }
      }
    }
    found = tables.emplace(codepage, table).first;
  }
  return found->second[byte];
}

std::string Font_EncodeText(int32_t codepage, std::string_view utf8) {
  TConverter* c = Converter(codepage, false);
  if (!c) c = Converter(Font_AnsiCodePage, false);
  std::string out;
  if (!c) return out;
  c->Reset();
  const char* in = utf8.data();
  size_t size = utf8.size();
  while (size > 0) {
    if (c->Convert(in, size, out) == 0) break;
    // A character the code page lacks, a byte that starts no character or a sequence cut short.
    out += '?';
    size_t skip = UnmappedLength(in, size);
    in += skip;
    size -= skip;
  }
  c->Convert(in, size, out);  // what a stateful code page still holds
  return out;
}
