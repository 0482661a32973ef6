// The session service's wire form and compound addresses, without sockets.
#include <gtest/gtest.h>

#include <zlib.h>

#include "platform/dplay/DPlay_Internal.h"
#include "platform/dplay/DPlay_Wire.h"

namespace {

// One sample frame or more for the kinds these tests cover, shared by most of them. The order
// matters: the split test takes the sizes of entries 0 to 3 by index and puts its junk after the
// third frame, and two others use entry 0, so new samples belong at the end.
std::vector<TDPFrame> EveryKind() {
  std::vector<TDPFrame> frames;
  // Each sample starts from a default TDPFrame and sets only the fields its kind is to carry, so
  // nothing leaks from one sample into the next.
  auto add = [&](uint8_t kind, auto fill) {
    TDPFrame f;
    f.kind = kind;
    fill(f);
    frames.push_back(f);
  };
  TDPGuid app = DP_NamedGuid("game-one"), inst = DP_NamedGuid("session-7");
  add(kFrame_EnumRequest, [&](TDPFrame& f) {
    f.application = app;
    f.nonce = 0xA1B2C3D4;
  });
  add(kFrame_EnumReply, [&](TDPFrame& f) {
    f.nonce = 9;
    f.instance = inst;
    f.application = app;
    f.flags = 4;
    f.max_players = 8;
    f.current_players = 3;
    f.port = 24100;
    // The ä takes two bytes in UTF-8, so this name has 4 letters but 5 bytes; a text count taken
    // in letters would cut it short.
    f.name = "Säal";
  });
  add(kFrame_Join, [&](TDPFrame& f) {
    f.application = app;
    f.instance = inst;
    f.port = 5000;
  });
  add(kFrame_JoinReply, [](TDPFrame& f) { f.result = kDP_AccessDenied; });
  add(kFrame_CreatePlayer, [](TDPFrame& f) {
    f.nonce = 2;
    f.name = "Jöiner";
  });
  add(kFrame_PlayerCreated, [](TDPFrame& f) {
    f.nonce = 2;
    f.id = 0x7FFFFFFF;
  });
  add(kFrame_PlayerAdded, [](TDPFrame& f) {
    f.id = 12;
    f.name = "";
  });
  add(kFrame_DestroyPlayer, [](TDPFrame& f) { f.id = 12; });
  add(kFrame_PlayerRemoved, [](TDPFrame& f) { f.id = 13; });
  add(kFrame_Message, [](TDPFrame& f) {
    f.id = 1;
    f.to = 0;
    f.seq = 77;
    f.data = {1, 2, 3};
  });
  // The same kind again without data: the body then ends right after its fixed fields and must
  // still decode.
  add(kFrame_Message, [](TDPFrame& f) {
    f.id = 1;
    f.to = 2;
  });
  add(kFrame_EnumRequest, [&](TDPFrame& f) {
    f.application = app;
    f.data.resize(100);
  });
  add(kFrame_JoinReply, [](TDPFrame& f) { f.token = 0x0102030405060708u; });
  add(kFrame_Ack, [](TDPFrame& f) { f.data = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}; });
  add(kFrame_KeepAlive, [](TDPFrame&) {});
  add(kFrame_Successor, [](TDPFrame& f) {
    f.flags = 4;
    f.max_players = 3;
    f.id = 77;
    f.name = "Wändel";
    f.data = {1, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
  });
  add(kFrame_SuccessorReady, [](TDPFrame& f) { f.port = 2300; });
  add(kFrame_SuccessorIs, [](TDPFrame& f) {
    f.id = 5;
    f.address = 0x0100007F;
    f.port = 2300;
  });
  add(kFrame_HostLeaving, [](TDPFrame&) {});
  add(kFrame_Rejoin, [&](TDPFrame& f) {
    f.instance = inst;
    f.port = 6000;
    f.token = 42;
  });
  add(kFrame_RejoinReply, [](TDPFrame& f) { f.result = kDP_AccessDenied; });
  add(kFrame_Leave, [](TDPFrame&) {});
  return frames;
}

// The bare encoded frame, kind byte first, without length, preface or serial framing. This is what
// the splitters hand to their callbacks, so the tests compare against it.
std::vector<uint8_t> Body(const TDPFrame& f) {
  std::vector<uint8_t> body;
  DPWire_Encode(f, body);
  return body;
}

}  // namespace

TEST(DPlayWire, MessageFrameBytes) {
  TDPFrame f;
  f.kind = kFrame_Message;
  f.id = 0x01020304;
  f.to = 7;
  f.seq = 0x0A0B0C0D;
  f.data = {0xAA, 0xBB};
  // The length comes first, little-endian, and does not count itself: 1 byte of kind, 4 each of
  // id, to and seq, and 2 of data make 15.
  EXPECT_EQ(DPWire_Stream(f), (std::vector<uint8_t>{15, 0, 0, 0, 10, 4, 3, 2, 1, 7, 0, 0, 0, 0x0D,
                                                    0x0C, 0x0B, 0x0A, 0xAA, 0xBB}));
  // A datagram keeps its own bounds, so it has no length: the 6-byte preface (four letters and the
  // version, low byte first) is followed directly by the same 15-byte body.
  EXPECT_EQ(DPWire_Datagram(f),
            (std::vector<uint8_t>{'D', 'P', 'L', 'W', 2,    0,    10,   4,    3,    2,   1,
                                  7,   0,   0,   0,   0x0D, 0x0C, 0x0B, 0x0A, 0xAA, 0xBB}));
  EXPECT_EQ(DPWire_PrefaceBytes(), (std::vector<uint8_t>{'D', 'P', 'L', 'W', 2, 0}));
}

TEST(DPlayWire, EveryKindRoundTripsAndEveryCutIsRefused) {
  for (const TDPFrame& f : EveryKind()) {
    SCOPED_TRACE(int(f.kind));
    std::vector<uint8_t> body = Body(f);
    TDPFrame back;
    ASSERT_TRUE(DPWire_Decode(body.data(), body.size(), back));
    // Encoding the decoded frame again compares all the fields on the wire at once, whichever the
    // kind uses; name and data are also compared directly below.
    EXPECT_EQ(Body(back), body);
    EXPECT_EQ(back.name, f.name);
    EXPECT_EQ(back.data, f.data);
    // Data is the rest of a body, so only the fields before it can be cut short.
    const bool rest = f.kind == kFrame_Message || f.kind == kFrame_EnumRequest ||
                      f.kind == kFrame_Successor || f.kind == kFrame_Ack;
    // For the message with 3 bytes of data the body is 16 bytes, so the lengths 0 to 12 must be
    // refused, while 13 would be a valid message without data. For kinds without data this is the
    // whole body.
    size_t shortest = body.size() - f.data.size();
    for (size_t n = 0; n < shortest; n++)
      EXPECT_FALSE(DPWire_Decode(body.data(), n, back)) << "cut at " << n;
    // A kind with open-ended data would take an extra byte as more data; for the others a body
    // must end exactly where its last field does.
    if (!rest) {
      body.push_back(0);
      EXPECT_FALSE(DPWire_Decode(body.data(), body.size(), back)) << "trailing byte";
    }
  }
}

TEST(DPlayWire, ForgedFieldsAreRefused) {
  TDPFrame back;
  const std::vector<std::vector<uint8_t>> forged = {
      {0},                                               // no kind
      {200, 1, 2, 3, 4},                                 // unknown kind
      {kFrame_PlayerAdded, 1, 0, 0, 0, 5, 0, 'a', 'b'},  // text count past the end
      {kFrame_PlayerAdded, 1, 0, 0, 0, 0x01, 0x10},      // text over the longest name
  };
  for (const auto& body : forged) EXPECT_FALSE(DPWire_Decode(body.data(), body.size(), back));
  // A message's 13 fixed bytes: kind, id 1, to 2 and seq 0. With kDP_MaxMessage + 1 bytes of data
  // it is refused; one byte less is exactly the limit and is taken.
  std::vector<uint8_t> oversized = {kFrame_Message, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
  oversized.resize(oversized.size() + kDP_MaxMessage + 1);
  EXPECT_FALSE(DPWire_Decode(oversized.data(), oversized.size(), back));
  oversized.pop_back();
  EXPECT_TRUE(DPWire_Decode(oversized.data(), oversized.size(), back));
}

// Decoding and reading the version are separate: a datagram that cannot be decoded can still say
// which version sent it, which lets the receiver tell a foreign version from noise.
TEST(DPlayWire, ADatagramOfAnotherVersionIsRefusedAndKnownForIt) {
  TDPFrame back;
  std::vector<uint8_t> datagram = DPWire_Datagram(EveryKind()[0]);
  EXPECT_TRUE(DPWire_DecodeDatagram(datagram.data(), datagram.size(), back));
  EXPECT_EQ(DPWire_Version(datagram.data(), datagram.size()), kDPWire_Version);
  std::vector<uint8_t> later = datagram;
  // Byte 4 is the low byte of the version, after the four letters, so 2 becomes 3 and the rest
  // stays as it was.
  later[4] = 3;
  EXPECT_FALSE(DPWire_DecodeDatagram(later.data(), later.size(), back));
  EXPECT_EQ(DPWire_Version(later.data(), later.size()), 3);
  // The first version's datagrams began "DPL1"; anything else is no version at all.
  std::vector<uint8_t> first = {'D', 'P', 'L', '1', kFrame_EnumRequest};
  EXPECT_EQ(DPWire_Version(first.data(), first.size()), 1);
  std::vector<uint8_t> foreign = datagram;
  foreign[0] = 'X';
  EXPECT_EQ(DPWire_Version(foreign.data(), foreign.size()), kDPWire_NoVersion);
  // Five bytes hold the letters but only half of the version, so there is no version to read.
  EXPECT_EQ(DPWire_Version(datagram.data(), 5), kDPWire_NoVersion);
  EXPECT_FALSE(DPWire_DecodeDatagram(datagram.data(), 3, back));
  // A notice is the preface alone: no frame.
  std::vector<uint8_t> notice = DPWire_DatagramNotice();
  EXPECT_EQ(notice, DPWire_PrefaceBytes());
  EXPECT_FALSE(DPWire_DecodeDatagram(notice.data(), notice.size(), back));
}

// Feeds one stream in pieces of several sizes, as a socket may deliver it, and expects the same
// bodies each time. DPWire_Split reports how many bytes it used; the caller removes those and
// keeps the rest in front of the next piece.
TEST(DPlayWire, StreamSplitsAcrossChunksAndDropsOversizedFrames) {
  std::vector<uint8_t> stream;
  std::vector<std::vector<uint8_t>> bodies;
  for (const TDPFrame& f : EveryKind()) {
    std::vector<uint8_t> framed = DPWire_Stream(f);
    stream.insert(stream.end(), framed.begin(), framed.end());
    bodies.push_back(Body(f));
    if (bodies.size() == 3) {
      // An oversized frame and an empty one in the middle are dropped unread.
      uint32_t big = kDPWire_MaxBody + 1;
      // The length is written by hand, low byte first, because the frame is one byte over the
      // limit; as many filler bytes follow, so the next frame starts where the length says.
      for (int i = 0; i < 4; i++) stream.push_back(uint8_t(big >> (8 * i)));
      stream.insert(stream.end(), big, 0xEE);
      stream.insert(stream.end(), {0, 0, 0, 0});
    }
  }
  for (size_t chunk : {size_t(1), size_t(7), size_t(4096), stream.size()}) {
    SCOPED_TRACE(chunk);
    std::vector<std::vector<uint8_t>> seen;
    std::vector<uint8_t> in;
    // Bytes of an oversized frame still to be dropped. It must outlive the loop: with small chunks
    // the frame spans many calls, and a count started anew would read its filler as lengths.
    uint64_t skip = 0;
    for (size_t at = 0; at < stream.size(); at += chunk) {
      in.insert(in.end(), stream.begin() + std::ptrdiff_t(at),
                stream.begin() + std::ptrdiff_t(std::min(stream.size(), at + chunk)));
      size_t used = DPWire_Split(in.data(), in.size(), skip, [&](const uint8_t* p, size_t n) {
        seen.emplace_back(p, p + n);
        return true;
      });
      in.erase(in.begin(), in.begin() + std::ptrdiff_t(used));
    }
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(skip, 0u);
    EXPECT_EQ(seen, bodies);
  }
  // A frame that is not taken stays, with the rest, for the next time.
  std::vector<std::vector<uint8_t>> taken;
  uint64_t skip = 0;
  auto two = [&](const uint8_t* p, size_t n) {
    // Refuses the third frame before storing it, so the splitter must stop there and not count
    // that frame as used.
    if (taken.size() == 2) return false;
    taken.emplace_back(p, p + n);
    return true;
  };
  size_t used = DPWire_Split(stream.data(), stream.size(), skip, two);
  EXPECT_EQ(used, DPWire_Stream(EveryKind()[0]).size() + DPWire_Stream(EveryKind()[1]).size());
  taken.clear();
  // Goes on where the first call stopped. The used bytes include what was dropped between frames 2
  // and 3: the oversized frame (4 + kDPWire_MaxBody + 1) and the empty one (4).
  EXPECT_EQ(DPWire_Split(stream.data() + used, stream.size() - used, skip, two),
            DPWire_Stream(EveryKind()[2]).size() + DPWire_Stream(EveryKind()[3]).size() + 4 +
                kDPWire_MaxBody + 1 + 4);
  EXPECT_EQ(taken, (std::vector<std::vector<uint8_t>>{bodies[2], bodies[3]}));
}

TEST(DPlayWire, SerialFramesHoldNoLineBytesAndDamageIsDropped) {
  std::vector<uint8_t> line;
  std::vector<std::vector<uint8_t>> bodies;
  TDPFrame awkward;  // every byte value, the line's own among them
  awkward.kind = kFrame_Message;
  for (int i = 0; i < 256; i++) awkward.data.push_back(uint8_t(i));
  std::vector<TDPFrame> frames = EveryKind();
  frames.push_back(awkward);
  for (const TDPFrame& f : frames) {
    std::vector<uint8_t> framed = DPWire_Serial(f);
    ASSERT_EQ(framed.front(), 0xC0);
    ASSERT_EQ(framed.back(), 0xC0);
    // Only the two ends may be 0xC0, the frame delimiter. XON and XOFF must not appear either,
    // since a line with software flow control would act on them and swallow them.
    for (size_t i = 1; i + 1 < framed.size(); i++) {
      EXPECT_NE(framed[i], 0xC0);
      EXPECT_NE(framed[i], 0x11);  // XON
      EXPECT_NE(framed[i], 0x13);  // XOFF
    }
    line.insert(line.end(), framed.begin(), framed.end());
    bodies.push_back(Body(f));
    if (bodies.size() == 2) {
      // Noise and a frame with a damaged byte in between are dropped.
      line.insert(line.end(), {0x55, 0xC0, 0xC0});
      std::vector<uint8_t> damaged = DPWire_Serial(f);
      // Index 5 lies past the delimiter, the two version bytes and the kind, so the frame still
      // claims our version and only its checksum can give the flipped bit away. Its body is not
      // added to bodies, so seen must lack it.
      damaged[5] ^= 0x01;
      line.insert(line.end(), damaged.begin(), damaged.end());
    }
  }
  for (size_t chunk : {size_t(1), size_t(13), line.size()}) {
    SCOPED_TRACE(chunk);
    std::vector<std::vector<uint8_t>> seen;
    std::vector<uint8_t> in;
    for (size_t at = 0; at < line.size(); at += chunk) {
      in.insert(in.end(), line.begin() + std::ptrdiff_t(at),
                line.begin() + std::ptrdiff_t(std::min(line.size(), at + chunk)));
      // The reader is made anew for every chunk, so an unfinished frame survives only as the
      // unused bytes left in the buffer.
      TDPSerialReader reader{[&](const uint8_t* p, size_t n) {
                               seen.emplace_back(p, p + n);
                               return true;
                             },
                             {}};
      size_t used = DPWire_SerialSplit(in.data(), in.size(), reader);
      in.erase(in.begin(), in.begin() + std::ptrdiff_t(used));
    }
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(seen, bodies);
  }
}

TEST(DPlayWire, SerialFramesOfAnotherVersionAreToldApart) {
  TDPFrame f = EveryKind()[0];
  std::vector<uint8_t> line = DPWire_Serial(f);
  // The same frame as a later version would write it: its version byte and its CRC-32 changed.
  std::vector<uint8_t> body = {3, 0};
  // Appends after the two version bytes, so the checksum below covers the version as well as the
  // frame.
  DPWire_Encode(f, body);
  uLong crc = crc32(0L, body.data(), uInt(body.size()));
  for (int i = 0; i < 4; i++) body.push_back(uint8_t(crc >> (8 * i)));
  line.push_back(0xC0);
  for (uint8_t b : body) {
    // Escaping comes after the checksum, whose own bytes may need it too. A reserved byte becomes
    // 0xDB and the byte with bit 0x20 flipped: 0x11 goes out as 0xDB 0x31, 0xC0 as 0xDB 0xE0.
    if (b == 0xC0 || b == 0xDB || b == 0x11 || b == 0x13) {
      line.push_back(0xDB);
      b ^= 0x20;
    }
    line.push_back(b);
  }
  line.push_back(0xC0);
  std::vector<uint8_t> notice = DPWire_SerialNotice();
  line.insert(line.end(), notice.begin(), notice.end());
  std::vector<std::pair<uint16_t, bool>> others;
  int bodies = 0;
  TDPSerialReader reader{[&](const uint8_t*, size_t) { return ++bodies, true; },
                         [&](uint16_t version, bool is_notice) {
                           others.push_back({version, is_notice});
                         }};
  // The line holds our frame, the later version's and our own notice. All of it is used up, but
  // just the first reaches the body callback and just the second the version callback.
  EXPECT_EQ(DPWire_SerialSplit(line.data(), line.size(), reader), line.size());
  EXPECT_EQ(bodies, 1);
  EXPECT_EQ(others, (std::vector<std::pair<uint16_t, bool>>{{3, false}}));  // our notice: no frame
}

TEST(DPlayAddress, LobbyAnswersTheSizeThenBuildsTheAddress) {
  const char host[] = "example";
  uint8_t port[2] = {0xFC, 0x08};
  TDPAddressElement e[3] = {{kDPAID_ServiceProvider, 16, kDPSP_TCPIP.data()},
                            {kDPAID_INet, sizeof host, host},
                            {kDPAID_INetPort, 2, port}};
  uint32_t size = 0;
  EXPECT_EQ(DPLobby_CreateCompoundAddress(e, 3, nullptr, &size), kDP_BufferTooSmall);
  // Four bytes once, 20 for each of the three elements, then their data: 16 + 8 + 2, the text
  // counting its closing zero. That makes 90.
  EXPECT_EQ(size, 4u + 3 * 20 + 16 + sizeof host + 2);
  std::vector<uint8_t> buffer(size);
  // One byte too few, 89, fails like the null buffer does and sets the size back to the 90 needed,
  // so a caller can allocate and try again.
  uint32_t small = size - 1;
  EXPECT_EQ(DPLobby_CreateCompoundAddress(e, 3, buffer.data(), &small), kDP_BufferTooSmall);
  EXPECT_EQ(small, size);
  ASSERT_EQ(DPLobby_CreateCompoundAddress(e, 3, buffer.data(), &size), kDP_Ok);

  std::vector<TDPAddressPart> parts;
  ASSERT_TRUE(DPAddress_Parse(buffer.data(), size, parts));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].type, kDPAID_ServiceProvider);
  // The part was stored with its closing zero, 8 bytes; the text comes back without it.
  EXPECT_EQ(DPAddress_Text(*DPAddress_Find(parts, kDPAID_INet)), "example");
  EXPECT_EQ(DPAddress_Text(TDPAddressPart{}), "");  // an empty text part, as a peer may send
  EXPECT_EQ(DPAddress_Find(parts, kDPAID_INetPort)->data, (std::vector<uint8_t>{0xFC, 0x08}));
  // Any shorter length is refused, and so is one byte more below: the address must fill the given
  // size exactly.
  for (uint32_t n = 0; n < size; n++) EXPECT_FALSE(DPAddress_Parse(buffer.data(), n, parts));
  buffer.push_back(0);
  EXPECT_FALSE(DPAddress_Parse(buffer.data(), size + 1, parts));
}
