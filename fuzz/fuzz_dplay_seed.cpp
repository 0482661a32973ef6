// Writes seed inputs for fuzz_dplay: game messages, session-service frames (bodies, datagrams
// and a stream of several) and a compound address. Usage: fuzz_dplay_seed OUT_DIR.
#include <cstdio>
#include <string>
#include <vector>

#include "media/DPlay_Low.h"
#include "platform/dplay/DPlay_Wire.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Message(bool ismessage, int32_t id, RValue value) {
  TMess m;
  m.ismessage = ismessage;
  m.messid = id;
  m.val = std::move(value);
  TMessBuffer buffer;
  uint32_t size = 0;
  // The encoder reports the encoded length in size, and the buffer can be larger than that, so
  // only the first size bytes become the seed.
  MP_Mess_Encode(m, size, buffer);
  return Bytes(buffer.begin(), buffer.begin() + size);
}

std::vector<TDPFrame> Frames() {
  // The last kind serves as the count, which covers the kinds exactly as long as they run without
  // gaps from kFrame_EnumRequest at 1 up to kFrame_Leave. A kind added after kFrame_Leave gets no
  // seed until this bound changes.
  std::vector<TDPFrame> frames(kFrame_Leave);  // one of every kind
  for (size_t i = 0; i < frames.size(); i++) {
    TDPFrame& f = frames[i];
    f.kind = uint8_t(kFrame_EnumRequest + i);
    f.nonce = 0x01020304;
    f.application = DP_NamedGuid("seed-game");
    f.instance = DP_NamedGuid("seed-session");
    f.max_players = 8;
    f.current_players = 2;
    f.port = 24100;
    // Stored low byte first, this value is the bytes 7F 00 00 01, which is 127.0.0.1.
    f.address = 0x0100007F;
    f.token = 0x0102030405060708u;
    f.id = 17;
    f.to = 18;
    f.name = "Säal";
    // Laid out like the game message with id 7 and value 2.5: flag 1, the id in four bytes low
    // byte first, flag 0, then the eight bytes of the double 0x4004000000000000, which is 2.5.
    f.data = {1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40};
  }
  return frames;
}

bool Write(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // The && keeps fwrite from running on a null file, and a short write counts as a failure too.
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f) std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_dplay_seed OUT_DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<std::pair<std::string, Bytes>> seeds = {
      {"message_real", Message(true, 7, Code_Real(2.5))},
      {"message_text", Message(true, -3, Code_String("abc"))},
      {"shared_write", Message(false, 1000000, Code_String(std::string(300, 'v')))},
  };
  Bytes stream, line;
  for (const TDPFrame& f : Frames()) {
    Bytes body;
    DPWire_Encode(f, body);
    seeds.push_back({"frame_" + std::to_string(f.kind), body});
    seeds.push_back({"datagram_" + std::to_string(f.kind), DPWire_Datagram(f)});
    // Framed copies are joined end to end, so the stream and serial seeds make the splitters find
    // the border between frames of different kinds.
    Bytes framed = DPWire_Stream(f);
    stream.insert(stream.end(), framed.begin(), framed.end());
    Bytes serial = DPWire_Serial(f);
    line.insert(line.end(), serial.begin(), serial.end());
  }
  seeds.push_back({"stream", stream});
  seeds.push_back({"serial_line", line});
  const char host[] = "127.0.0.1";
  // The port is low byte first: 0x5E24 is 24100, the same port as in the frames.
  uint8_t port[2] = {0x24, 0x5E};
  // The host's size is taken with sizeof, so its closing zero is part of the element: 10 bytes for
  // nine characters.
  TDPAddressElement e[3] = {{kDPAID_ServiceProvider, 16, kDPSP_TCPIP.data()},
                            {kDPAID_INet, sizeof host, host},
                            {kDPAID_INetPort, 2, port}};
  uint32_t size = 0;
  // The first call has no buffer and only learns the size needed; the second fills a buffer of
  // exactly that size.
  DPLobby_CreateCompoundAddress(e, 3, nullptr, &size);
  Bytes address(size);
  DPLobby_CreateCompoundAddress(e, 3, address.data(), &size);
  seeds.push_back({"address", address});
  for (const auto& [name, bytes] : seeds)
    if (!Write(dir + "/" + name, bytes)) {
      std::fprintf(stderr, "fuzz_dplay_seed: cannot write %s\n", name.c_str());
      return 1;
    }
  return 0;
}
