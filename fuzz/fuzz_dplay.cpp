// Feeds arbitrary bytes to every multiplayer decoder: the game's message form, a frame body of
// the session service, a datagram, a TCP byte stream split into frames, a serial line split into
// frames and a compound address.
// A decoder must refuse what is not exactly its form, never read past the input, and give back
// what re-encodes to the very same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/DPlay_Low.h"
#include "platform/dplay/DPlay_Internal.h"
#include "platform/dplay/DPlay_Wire.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Message(const uint8_t* data, size_t size) {
  TMess m;
  if (size > kMP_BufferSize || !MP_Mess_Decode(data, uint32_t(size), m)) return;
  static TMessBuffer buffer;
  uint32_t n = 0;
  MP_Mess_Encode(m, n, buffer);
  std::vector<uint8_t> expected(data, data + size);
  expected[0] = expected[0] != 0;  // the two flags: any byte but 0 reads as 1
  expected[5] = expected[5] != 0;
  Check(n == size && std::memcmp(buffer.data(), expected.data(), n) == 0);
}

void Frame(const uint8_t* data, size_t size) {
  TDPFrame f;
  if (!DPWire_Decode(data, size, f)) return;
  std::vector<uint8_t> body;
  DPWire_Encode(f, body);
  Check(body.size() == size && std::memcmp(body.data(), data, size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each decoder gets its own copy, sized exactly, so a read past the end is caught.
  std::vector<uint8_t> input(data, data + size);
  Message(input.data(), input.size());
  Frame(input.data(), input.size());
  TDPFrame f;
  DPWire_DecodeDatagram(input.data(), input.size(), f);

  // The stream in two pieces, split where the first byte says.
  uint64_t skip = 0;
  size_t cut = size ? data[0] % (size + 1) : 0, used = 0;
  std::vector<uint8_t> in(input.begin(), input.begin() + std::ptrdiff_t(cut));
  auto on_body = [](const uint8_t* body, size_t n) {
    Check(n > 0 && n <= kDPWire_MaxBody);
    Frame(body, n);
    return true;
  };
  used = DPWire_Split(in.data(), in.size(), skip, on_body);
  Check(used <= in.size());
  in.erase(in.begin(), in.begin() + std::ptrdiff_t(used));
  in.insert(in.end(), input.begin() + std::ptrdiff_t(cut), input.end());
  used = DPWire_Split(in.data(), in.size(), skip, on_body);
  Check(used <= in.size());

  DPWire_Version(input.data(), input.size());
  used = DPWire_SerialSplit(input.data(), input.size(), {on_body, [](uint16_t, bool) {}});
  Check(used <= input.size());

  std::vector<TDPAddressPart> parts;
  if (DPAddress_Parse(input.data(), uint32_t(input.size()), parts))
    for (const TDPAddressPart& part : parts) DPAddress_Text(part);
  return 0;
}
