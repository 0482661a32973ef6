/*
 * Checks the binary stream: typed values, nested streams stored plain, compressed or scrambled,
 * hex text, checksums, keyed substitution and the memory buffer underneath. Reading and writing
 * share one position, so the tests write, set the position back and read in the same order. Exact
 * bytes are compared where the layout is fixed; elsewhere a round trip has to do. Short or damaged
 * input to the typed readers must raise EStreamError.
 */
#include "runner/foundation/Support_Stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Copies the whole content, whatever the position is.
std::vector<uint8_t> Bytes(const TMemoryStream& s) { return {s.Memory(), s.Memory() + s.Size()}; }

CStream FromBytes(const std::vector<uint8_t>& bytes) {
  CStream s;
  s.Write(bytes.data(), bytes.size());
  // Writing leaves the position at the end, where a read would find nothing.
  s.SetPosition(0);
  return s;
}

// ConvertFromString leaves the position at 0, so the result can be read at once.
CStream FromHex(const std::string& hex) {
  CStream s;
  s.ConvertFromString(hex);
  return s;
}

// Bytes that compress somewhat, like resource data: runs, a gradient and some noise.
std::vector<uint8_t> Sample(size_t size, uint32_t seed = 1) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; i++) {
    // A fixed linear congruence, wrapping modulo 2^32, gives the same data on every run for the
    // same seed.
    seed = seed * 1103515245u + 12345u;
    // Of every three blocks of 64 bytes the first is a slow ramp that repeats each value seven
    // times, and the other two are noise. The noise uses the top byte because the low bits of such
    // a generator repeat after a short period.
    data[i] = (i / 64) % 3 == 0 ? uint8_t(i / 7) : uint8_t(seed >> 24);
  }
  return data;
}

}  // namespace

// Each kind is written between two sentinels and read back; the read must consume exactly what
// was written. Where the bytes are fixed by the format, they are checked too.
TEST(CStream, RoundTripsEveryKind) {
  const std::vector<uint8_t> bulk = Sample(100000);
  const std::vector<uint8_t> noise = Sample(5000, 7);
  // The read function holds its own check, since the kinds have no value type in common.
  struct Case {
    const char* name;
    std::function<void(CStream&)> write;
    std::function<void(CStream&)> read;
    std::string hex;  // expected encoding, empty when not fixed
  };
  auto integer = [](int32_t v, const char* hex) {
    return Case{"Integer", [v](CStream& s) { s.WriteInteger(v); },
                [v](CStream& s) { EXPECT_EQ(s.ReadInteger(), v); }, hex};
  };
  auto real = [](double v, const char* hex) {
    return Case{"Real", [v](CStream& s) { s.WriteReal(v); },
                [v](CStream& s) {
                  // Compared as bits: NaN is not equal to itself, and -0.0 equals 0.0, so a plain
                  // comparison would fail on the first and miss a lost sign on the second.
                  EXPECT_EQ(std::bit_cast<uint64_t>(s.ReadReal()), std::bit_cast<uint64_t>(v));
                },
                hex};
  };
  auto string = [](std::string v, const char* hex) {
    return Case{"String", [v](CStream& s) { s.WriteString(v); },
                [v](CStream& s) { EXPECT_EQ(s.ReadString(), v); }, hex};
  };
  auto boolean = [](bool v, const char* hex) {
    return Case{"Boolean", [v](CStream& s) { s.WriteBoolean(v); },
                [v](CStream& s) { EXPECT_EQ(s.ReadBoolean(), v); }, hex};
  };
  auto stream = [](std::vector<uint8_t> v, const char* hex) {
    return Case{"Stream", [v](CStream& s) { s.WriteStream(FromBytes(v)); },
                [v](CStream& s) {
                  auto sub = s.ReadStream();
                  EXPECT_EQ(sub->Position(), 0);
                  EXPECT_EQ(Bytes(*sub), v);
                },
                hex};
  };
  // The empty hex text skips the byte comparison, so only the round trip counts for this kind.
  auto streamC = [](std::vector<uint8_t> v) {
    return Case{"StreamC", [v](CStream& s) { s.WriteStreamC(FromBytes(v)); },
                [v](CStream& s) {
                  auto sub = s.ReadStreamC();
                  EXPECT_EQ(sub->Position(), 0);
                  EXPECT_EQ(Bytes(*sub), v);
                },
                ""};
  };
  auto streamE = [](std::vector<uint8_t> v) {
    return Case{"StreamE", [v](CStream& s) { s.WriteStreamE(FromBytes(v)); },
                [v](CStream& s) {
                  auto sub = s.ReadStreamE();
                  EXPECT_EQ(sub->Position(), 0);
                  EXPECT_EQ(Bytes(*sub), v);
                },
                ""};
  };
  // Integers and reals are little-endian, and a Boolean takes four bytes. A string is its length
  // in bytes and then the bytes without a terminator: the accented e takes two bytes in UTF-8, so
  // that word of five letters has length 6, and a zero inside a string is kept.
  const Case cases[] = {
      integer(0, "00000000"),
      integer(0x01020304, "04030201"),
      integer(-2, "FEFFFFFF"),
      integer(INT32_MIN, "00000080"),
      integer(INT32_MAX, "FFFFFF7F"),
      real(1.0, "000000000000F03F"),
      real(-0.0, "0000000000000080"),
      real(std::numeric_limits<double>::infinity(), "000000000000F07F"),
      real(std::numeric_limits<double>::quiet_NaN(), "000000000000F87F"),
      real(5e-324, "0100000000000000"),
      string("", "00000000"),
      string("h\xC3\xA9llo", "0600000068C3A96C6C6F"),
      string(std::string("a\0b", 3), "03000000610062"),
      string(std::string(70000, 'x'), ""),
      boolean(true, "01000000"),
      boolean(false, "00000000"),
      stream({}, "00000000"),
      stream({0x00, 0xFF, 0x10}, "0300000000FF10"),
      stream(bulk, ""),
      streamC({}),
      streamC({42}),
      streamC(bulk),
      streamC(noise),
      streamC(std::vector<uint8_t>(300000, 0)),  // expands far beyond the first guess
      streamE({}),
      streamE({9, 8, 7}),
      streamE(noise),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.hex);
    CStream s;
    s.WriteInteger(0x5EED);
    size_t start = size_t(s.Size());
    c.write(s);
    if (!c.hex.empty()) {
      // Two hex digits stand for each byte, so after the 4-byte sentinel the value's text begins
      // at character 8.
      EXPECT_EQ(s.ConvertToString().substr(start * 2), c.hex);
    }
    s.WriteInteger(0x7A11);
    s.SetPosition(0);
    ASSERT_EQ(s.ReadInteger(), 0x5EED);
    c.read(s);
    EXPECT_EQ(s.ReadInteger(), 0x7A11);
    EXPECT_EQ(s.Position(), s.Size());
  }
}

TEST(CStream, StreamCIsOneZlibStreamAtDefaultLevel) {
  std::vector<uint8_t> data = Sample(20000);
  CStream s;
  s.WriteStreamC(FromBytes(data));
  s.SetPosition(0);
  int32_t n = s.ReadInteger();
  // The block is a 4-byte length followed by that many bytes of zlib data, and nothing else.
  ASSERT_EQ(n + 4, s.Size());
  // 0x78 means deflate with a 32 KiB window. The two header bytes together must be a multiple of
  // 31: 0x789C is 30876, or 31 * 996.
  EXPECT_EQ(s.Memory()[4], 0x78);
  EXPECT_EQ(s.Memory()[5], 0x9C);  // default level
  std::vector<uint8_t> out(data.size());
  // uncompress takes the available room from this variable and puts the real length back into it.
  uLongf length = out.size();
  ASSERT_EQ(uncompress(out.data(), &length, s.Memory() + 4, uLong(n)), Z_OK);
  EXPECT_EQ(out, data);
}

// Noise of 240 byte values would shrink by about 1 % under Huffman coding: it is stored instead (a
// copy to inflate), while the zeros beside it are still compressed, in one zlib stream that reads
// back whole.
TEST(CStream, StreamCStoresWhatDoesNotShrink) {
  std::vector<uint8_t> noise(1 << 20);
  uint32_t z = 1, w = 2;
  // 240 equally likely values carry about 7.91 bits each, against the 8 they occupy, which is
  // where the 1 % comes from.
  for (auto& b : noise) b = static_cast<uint8_t>(CStream::LocalRandom(z, w) % 240);
  std::vector<uint8_t> mixed = noise;
  mixed.insert(mixed.end(), 1 << 20, 0);
  for (const auto& data : {noise, mixed}) {
    CStream s;
    s.WriteStreamC(FromBytes(data));
    s.SetPosition(0);
    const int32_t n = s.ReadInteger();
    // 1 MiB makes about 16 stored blocks, or some 80 bytes of headers. The margin is 1048576 / 500
    // = 2097 bytes and must also hold the compressed zeros of the mixed data.
    EXPECT_LT(n, int32_t(noise.size() + noise.size() / 500));  // stored blocks: 5 bytes a 64 KiB
    // Stored data with its headers is larger than the noise itself, while Huffman coding would
    // have come out smaller.
    EXPECT_GT(n, int32_t(noise.size()));
    s.SetPosition(0);
    EXPECT_EQ(Bytes(*s.ReadStreamC()), data);
  }
}

TEST(CStream, LenientValues) {
  // In turn: Booleans of 2, -1 and 0, a string of length -5, a plain and a compressed stream of
  // length 0, and the integer 42. Only the 2 reads as true, so being non-zero is not enough.
  CStream s = FromHex(
      "02000000"
      "FFFFFFFF"
      "00000000"
      "FBFFFFFF"
      "00000000"
      "00000000"
      "2A000000");
  EXPECT_TRUE(s.ReadBoolean());
  EXPECT_FALSE(s.ReadBoolean());
  EXPECT_FALSE(s.ReadBoolean());
  EXPECT_EQ(s.ReadString(), "");  // n = -5: the length alone
  // The three Booleans and the string's length took 4 bytes each.
  EXPECT_EQ(s.Position(), 16);
  EXPECT_EQ(s.ReadStream()->Size(), 0);
  EXPECT_EQ(s.ReadStreamC()->Size(), 0);
  // Both empty streams are a length alone; the compressed one has no zlib data behind its zero.
  EXPECT_EQ(s.Position(), 24);
  EXPECT_EQ(s.ReadInteger(), 42);
}

TEST(CStream, SubStreamWritersTakeTheWholeContentAndKeepItsPosition) {
  CStream source = FromBytes({1, 2, 3, 4, 5});
  // From position 3, a writer that copied only the rest would lose the first three bytes.
  source.SetPosition(3);
  CStream s;
  s.WriteStream(source);
  s.WriteStreamC(source);
  s.WriteStreamE(source);
  EXPECT_EQ(source.Position(), 3);
  EXPECT_EQ(Bytes(source), (std::vector<uint8_t>{1, 2, 3, 4, 5}));  // not scrambled in place
  s.SetPosition(0);
  EXPECT_EQ(Bytes(*s.ReadStream()), Bytes(source));
  EXPECT_EQ(Bytes(*s.ReadStreamC()), Bytes(source));
  EXPECT_EQ(Bytes(*s.ReadStreamE()), Bytes(source));

  // A stream written into itself holds its earlier content.
  CStream self = FromBytes({7, 8});
  self.SetPosition(2);
  self.WriteStream(self);
  // The old content 0708, the length 2 and then the content as it was before the write. The new
  // length bytes must not slip into the copy.
  EXPECT_EQ(self.ConvertToString(), "0708020000000708");
}

TEST(CStream, StreamEBlockLayoutAndRoundTrip) {
  // Besides the tiny sizes and one large one, these lie just around 256, the length of the
  // permutation table.
  for (size_t size : {0u, 1u, 2u, 255u, 256u, 257u, 100000u}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> data = Sample(size, uint32_t(size) + 3);
    CStream s;
    s.WriteStreamE(FromBytes(data));
    s.SetPosition(0);
    // The block holds two filler counts, the first filler as 4-byte integers, a 256-byte
    // permutation, the second filler, the content length and at last the scrambled content.
    int32_t before = s.ReadInteger(), after = s.ReadInteger();
    EXPECT_GE(before, 100);
    EXPECT_LT(before, 600);
    EXPECT_GE(after, 100);
    EXPECT_LT(after, 600);
    for (int i = 0; i < before; i++) EXPECT_LT(uint32_t(s.ReadInteger()), 0x0FFFFFFFu);
    // 256 distinct byte values make a permutation, which is what allows the scrambling to be
    // undone. The position stays in front of the table here.
    std::set<uint8_t> perm(s.Memory() + s.Position(), s.Memory() + s.Position() + 256);
    EXPECT_EQ(perm.size(), 256u);
    // Skips the table, which was only looked at, together with the second filler of 4 bytes an
    // entry.
    s.Seek(256 + 4 * int64_t(after), TSeekOrigin::Current);
    EXPECT_EQ(s.ReadInteger(), int32_t(size));
    EXPECT_EQ(s.Remaining(), size);
    // Very short content may come out unchanged by chance, and empty content has nothing to
    // change, so a difference is asked only of the longer sizes.
    if (size >= 255) {
      EXPECT_NE(std::vector<uint8_t>(s.Memory() + s.Position(), s.Memory() + s.Size()), data);
    }
    s.SetPosition(0);
    EXPECT_EQ(Bytes(*s.ReadStreamE()), data);
    EXPECT_EQ(s.Position(), s.Size());
    // Taken in place from a stream with bytes before and after the block.
    CStream framed;
    framed.WriteInteger(7);
    framed.WriteStreamE(FromBytes(data));
    framed.WriteInteger(9);
    // The block begins right behind the leading 4-byte integer.
    framed.SetPosition(4);
    std::unique_ptr<CStream> taken = framed.TakeStreamE();
    EXPECT_EQ(Bytes(*taken), data);
    EXPECT_EQ(taken->Position(), 0);
    // Taking the content uses up the source: it is left empty, and the trailing 9 is gone with it.
    EXPECT_EQ(framed.Size(), 0);
  }
}

TEST(CStream, HexText) {
  CStream s = FromBytes({0x00, 0xAB, 0x10});
  s.SetPosition(2);
  EXPECT_EQ(s.ConvertToString(), "00AB10");
  EXPECT_EQ(s.Position(), 2);

  // A single digit at the end is dropped: 00 and AB are converted and the last 1 is not. The old
  // content is replaced and the position goes back to 0.
  s.ConvertFromString("00AB1");
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x00, 0xAB}));
  EXPECT_EQ(s.Position(), 0);
  s.ConvertFromString("fe");
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0xFE}));
  s.ConvertFromString("");
  EXPECT_EQ(s.Size(), 0);

  // Text that is not hex raises invalid_argument rather than EStreamError. The pairs before the
  // fault stay converted, so 01 is left in the stream when G2 throws.
  EXPECT_THROW(s.ConvertFromString("01G2FF"), std::invalid_argument);
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x01}));
  EXPECT_THROW(s.ConvertFromString(" 1"), std::invalid_argument);
}

TEST(CStream, ShortOrBadDataRaisesStreamError) {
  using Reader = std::function<void(CStream&)>;
  Reader integer = [](CStream& s) { s.ReadInteger(); };
  Reader string = [](CStream& s) { s.ReadString(); };
  Reader stream = [](CStream& s) { s.ReadStream(); };
  Reader streamC = [](CStream& s) { s.ReadStreamC(); };
  Reader streamE = [](CStream& s) { s.ReadStreamE(); };
  // The lengths in the hex text are little-endian: 0A000000 is 10, and FFFFFF7F is 2147483647.
  const struct {
    const char* hex;
    Reader read;
  } cases[] = {
      {"", integer},
      {"010203", integer},
      {"0A00000041424344", string},  // 10 bytes announced, 4 there
      {"FFFFFF7F41", string},        // 2 GB announced: refused before allocating
      {"0A00000041424344", stream},
      {"FFFFFFFF", stream},                   // negative length
      {"0000008041", streamC},                // INT32_MIN
      {"0600000078", streamC},                // 6 announced, 1 there
      {"0400000001020304", streamC},          // not zlib
      {"64000000", streamE},                  // no second filler count
      {"FFFFFFFF64000000", streamE},          // negative filler count
      {"0100000001000000AABBCCDD", streamE},  // filler, then no permutation
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    CStream s = FromHex(c.hex);
    EXPECT_THROW(c.read(s), EStreamError);
  }

  // Seven bytes, one short of the eight that a real takes.
  CStream real = FromHex("00000000000000");
  EXPECT_THROW(real.ReadReal(), EStreamError);
  EXPECT_EQ(real.Position(), 0);  // nothing consumed by a failed read

  // A scrambled block whose content is cut short, and one with a negative content length.
  CStream block;
  block.WriteStreamE(FromBytes(Sample(50)));
  CStream cut = FromBytes(std::vector<uint8_t>(block.Memory(), block.Memory() + block.Size() - 1));
  EXPECT_THROW(cut.ReadStreamE(), EStreamError);
  // The block ends with the 4-byte content length and 50 bytes of content, so the length lies 54
  // bytes before the end.
  block.SetPosition(block.Size() - 54);
  block.WriteInteger(-1);
  block.SetPosition(0);
  EXPECT_THROW(block.ReadStreamE(), EStreamError);
}

TEST(CStream, DamagedZlibDataRaisesStreamError) {
  CStream good;
  good.WriteStreamC(FromBytes(Sample(10000)));
  // The length of the zlib data, without the 4-byte count in front of it.
  const int64_t n = good.Size() - 4;

  CStream checksum = good;
  checksum.Memory()[good.Size() - 1] ^= 1;  // Adler-32 trailer
  CStream header = good;
  // The low half of this byte is the method, which is 8 for deflate; 0x77 makes it 7 and also
  // breaks the check over the two header bytes.
  header.Memory()[4] = 0x77;
  CStream shortened = good;  // a valid prefix, as if the writer stopped
  shortened.SetPosition(0);
  // Only the count in front is halved. The other bytes are still there, but the reader has to stop
  // at the count and find the zlib stream unfinished.
  shortened.WriteInteger(int32_t(n / 2));
  for (CStream* s : {&checksum, &header, &shortened}) {
    s->SetPosition(0);
    EXPECT_THROW(s->ReadStreamC(), EStreamError);
  }
}

// Contents around and beyond the size inflated in one go, each also cut short; a failed read
// leaves the next one unharmed.
TEST(CStream, LargeStreamCReadsWholeOrRaises) {
  for (size_t size : {size_t(1) << 20, (size_t(1) << 20) + 1, size_t(5) << 20}) {
    std::vector<uint8_t> data(size);
    // Each period of 251 bytes has 200 zeros and then 51 changing bytes, so the data shrinks well
    // without being trivial.
    for (size_t i = 0; i < size; i++) data[i] = uint8_t(i % 251 < 200 ? 0 : i * 31);
    CStream good;
    good.WriteStreamC(FromBytes(data));
    CStream cut = good;
    cut.SetPosition(0);
    // The count now covers three quarters of the zlib bytes, so inflating runs out of input before
    // the stream's end.
    cut.WriteInteger(int32_t((good.Size() - 4) * 3 / 4));
    cut.SetPosition(0);
    EXPECT_THROW(cut.ReadStreamC(), EStreamError) << size;
    good.SetPosition(0);
    EXPECT_EQ(Bytes(*good.ReadStreamC()), data) << size;
  }
}

TEST(CStream, CalcCRC) {
  // The usual CRC-32 of this text is 0xCBF43926. CalcCRC leaves out the final inversion, so its
  // result is the complement, as the comparison with zlib below shows too.
  EXPECT_EQ(CStream::CalcCRC("123456789", 9), 0x340BC6D9u);
  // With no bytes to add the start value remains, and a negative length counts as none.
  EXPECT_EQ(CStream::CalcCRC("x", 0), 0xFFFFFFFFu);
  EXPECT_EQ(CStream::CalcCRC("x", -3), 0xFFFFFFFFu);
  CStream::InitFastCRC();  // filling again changes nothing
  std::vector<uint8_t> data = Sample(4096);
  uint32_t standard = uint32_t(crc32(0, data.data(), uInt(data.size())));
  EXPECT_EQ(CStream::CalcCRC(data.data(), int64_t(data.size())), ~standard);
}

TEST(CStream, LocalRandomFollowsMultiplyWithCarry) {
  uint32_t z = 362436069, w = 521288629;
  uint64_t zz = z, ww = w;
  for (int i = 0; i < 5; i++) {
    // The low half times a constant plus the high half as carry. The arithmetic is done in 64 bits
    // with explicit remainders, so the expected value does not rest on 32-bit wrapping.
    zz = (36969 * (zz % 65536) + zz / 65536) % 4294967296u;
    ww = (18000 * (ww % 65536) + ww / 65536) % 4294967296u;
    // The low half of z becomes the upper 16 bits of the result, and the low half of w the lower
    // 16.
    uint32_t expected = uint32_t((zz * 65536 + ww % 65536) % 4294967296u);
    uint32_t got = CStream::LocalRandom(z, w);
    EXPECT_EQ(got, expected) << i;
    EXPECT_EQ(z, zz);
    EXPECT_EQ(w, ww);
    if (i == 0) {
      EXPECT_EQ(got, 0x208745A2u);
    }
  }
}

TEST(CStream, KeyedSubstitutionInverts) {
  // The values 0 to 255 twice over, so each half holds every byte value once.
  std::vector<uint8_t> all(512);
  for (size_t i = 0; i < all.size(); i++) all[i] = uint8_t(i);
  for (int32_t key : {0, 1, 12345, -987654, INT32_MAX}) {
    SCOPED_TRACE(key);
    CStream s = FromBytes(all);
    s.Encrypt(key, 0, 256);
    std::set<uint8_t> image(s.Memory(), s.Memory() + 256);
    // 256 different inputs gave 256 different outputs, so no two values share a substitute and
    // Decrypt can go back.
    EXPECT_EQ(image.size(), 256u);
    EXPECT_EQ(s.Memory()[0], 0);  // entry 0 is never moved
    EXPECT_TRUE(std::equal(all.begin() + 256, all.end(), s.Memory() + 256));  // outside the range
    s.Decrypt(key, 0, 256);
    EXPECT_EQ(Bytes(s), all);
    s.Encrypt(key, 256, -1);  // count below 1: to the end
    EXPECT_TRUE(std::equal(all.begin(), all.begin() + 256, s.Memory()));
    EXPECT_NE(Bytes(s), all);
    s.Decrypt(key, 256, 0);
    EXPECT_EQ(Bytes(s), all);

    s.Encrypt2(key, 100, 300);
    EXPECT_NE(Bytes(s), all);
    s.Decrypt2(key, 100, 300);
    EXPECT_EQ(Bytes(s), all);
  }
  // Encrypt2 substitutes the byte plus its offset.
  CStream zeros = FromBytes(std::vector<uint8_t>(256, 0)), ramp = FromBytes(all);
  // The byte at offset i is 0 and is treated as 0 + i, so zeros under Encrypt2 must match the ramp
  // under Encrypt with the same key.
  zeros.Encrypt2(777, 0, 256);
  ramp.Encrypt(777, 0, 256);
  EXPECT_TRUE(std::equal(zeros.Memory(), zeros.Memory() + 256, ramp.Memory()));

  CStream a = FromBytes(all), b = FromBytes(all);
  a.Encrypt(1000, 0, 0);
  b.Encrypt(2001, 0, 0);
  EXPECT_NE(Bytes(a), Bytes(b));

  CStream s = FromBytes({1, 2, 3});
  s.SetPosition(1);
  // The range counts from the start of the stream; the position plays no part in it and is left
  // alone.
  s.Encrypt2(5, 1, 2);
  EXPECT_EQ(s.Position(), 1);
  // The range is checked against the size of 3: 2 + 2 runs past the end, -1 lies before the start,
  // and 4 is already beyond the end although the count of 0 means up to the end.
  EXPECT_THROW(s.Encrypt(5, 2, 2), EStreamError);
  EXPECT_THROW(s.Decrypt(5, -1, 1), EStreamError);
  EXPECT_THROW(s.Decrypt2(5, 4, 0), EStreamError);
}

TEST(CStream, CheckSum) {
  EXPECT_EQ(CStream().CheckSum(), 0);
  EXPECT_EQ(FromBytes({1, 2, 250}).CheckSum(), 253);
  // 4000 bytes of 255 add up to 1,020,000, and the result is that sum less 1,000,000.
  EXPECT_EQ(FromBytes(std::vector<uint8_t>(4000, 0xFF)).CheckSum(), 20000);  // 1,020,000
}

TEST(MemoryStream, WritesSeeksAndSizes) {
  TMemoryStream s;
  s.Write("abcdef", 6);
  // Four before the end of six bytes is offset 2, so XY replaces cd.
  s.Seek(-4, TSeekOrigin::End);
  s.Write("XY", 2);
  s.Seek(2, TSeekOrigin::End);  // past the end: the gap becomes zeros
  s.Write("Z", 1);
  // The length 9 is given because the text has zeros inside, where a plain literal would end.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size())),
            std::string("abXYef\0\0Z", 9));
  s.SetSize(3);
  // The position stood at 9 and is pulled back to the new end.
  EXPECT_EQ(s.Position(), 3);
  EXPECT_THROW(s.SetPosition(-1), EStreamError);
  char c;
  // At the end even one byte is too many: Read raises and does not report a short count.
  EXPECT_THROW(s.Read(&c, 1), EStreamError);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

// Buffers from 2 MiB on are mappings of their own: growing across the limit, in both
// directions, and copying keep every byte, and new bytes are still zeros.
TEST(MemoryStream, LargeBuffersKeepTheirBytes) {
  TMemoryStream s;
  std::vector<uint8_t> pattern(5 << 20);
  // Without the i / 4099 term the pattern would repeat every 256 bytes, and a page copied to the
  // wrong place would go unnoticed.
  for (size_t i = 0; i < pattern.size(); i++) pattern[i] = static_cast<uint8_t>(i * 7 + i / 4099);
  s.Write(pattern.data(), 1 << 20);
  s.Write(pattern.data() + (1 << 20), pattern.size() - (1 << 20));  // grows past 2 MiB
  ASSERT_EQ(s.Size(), int64_t(pattern.size()));
  EXPECT_EQ(std::memcmp(s.Memory(), pattern.data(), pattern.size()), 0);
  TMemoryStream copy = s;
  EXPECT_EQ(std::memcmp(copy.Memory(), pattern.data(), pattern.size()), 0);
  s.SetSize(int64_t(pattern.size()) + (3 << 20));
  EXPECT_EQ(std::memcmp(s.Memory(), pattern.data(), pattern.size()), 0);
  EXPECT_EQ(std::count(s.Memory() + pattern.size(), s.Memory() + s.Size(), 0), 3 << 20);
  // Down from 8 MiB to 100 bytes, back across the limit; the copy below shows that these bytes
  // survived.
  s.SetSize(100);
  TMemoryStream small;
  small.Write(s.Memory(), 100);
  small.SetSize(3 << 20);  // from the heap to a mapping
  EXPECT_EQ(std::memcmp(small.Memory(), pattern.data(), 100), 0);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
}

TEST(MemoryStream, Files) {
  std::string name = testing::TempDir() + "memorystream_test.bin";
  TMemoryStream s;
  s.Write("\x01\x00\x02", 3);
  ASSERT_TRUE(s.SaveToFile(name));
  TMemoryStream t;
  // Loading must replace this content and not append to it.
  t.Write("old", 3);
  ASSERT_TRUE(t.LoadFromFile(name));
  EXPECT_EQ(Bytes(t), Bytes(s));
  EXPECT_EQ(t.Position(), 0);
  std::remove(name.c_str());
  EXPECT_FALSE(t.LoadFromFile(name));
  // A failed load leaves the stream as it was, here with the three bytes of the load before.
  EXPECT_EQ(t.Size(), 3);
  EXPECT_FALSE(s.SaveToFile(testing::TempDir() + "no/such/dir/x.bin"));
}

TEST(CStream, Bitmap) {
  TPicture picture;
  picture.width = 3;
  picture.height = 2;
  picture.pixels = {0xFF0000FF, 0x80112233, 0x00FFFFFF, 0xFF000000, 0x01020304, 0xFFFFFFFF};
  CStream s;
  s.WriteBitmap(&picture);
  s.WriteBitmap(nullptr);
  // Written by hand in the layout of a bitmap, a flag and then a compressed stream. The content
  // begins with BM but is too short to be a picture.
  s.WriteBoolean(true);  // present, but not a picture
  s.WriteStreamC(FromBytes({'B', 'M', 1, 2, 3}));
  s.WriteInteger(99);

  s.SetPosition(0);
  auto back = s.ReadBitmap();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  // The pixels must come back bit for bit, even where the top byte is 0.
  EXPECT_EQ(back->pixels, picture.pixels);
  int64_t at = s.Position();
  EXPECT_EQ(s.ReadBitmap(), nullptr);
  EXPECT_EQ(s.Position(), at + 4);  // the absent flag alone
  EXPECT_EQ(s.ReadBitmap(), nullptr);
  EXPECT_EQ(s.ReadInteger(), 99);  // the undecodable sub-stream was consumed
}
