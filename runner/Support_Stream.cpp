/*
 * Reads and writes the typed values of the game format in a memory buffer with a moving position:
 * little-endian numbers, text behind its length, and plain, compressed or scrambled sub-streams.
 * Reads go through ReadSpan, which compares the request with the bytes left before it moves the
 * position. Sub-streams come back as new streams owned by the caller, never as views into this
 * one. The keyed substitutions change the buffer in place and leave the position alone.
 */
#include "runner/Support_Stream.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "runner/GameData_Format.h"
#include "runner/Support_Random.h"

namespace {

std::array<uint32_t, 256> CRC_Table;

// Largest content a sub-stream may have: its length must fit an Integer.
constexpr size_t Stream_MaxSize = INT32_MAX;

// Built byte by byte, so neither the byte order nor the alignment rules of the machine matter: 78
// 56 34 12 gives 0x12345678.
uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// Lengths are stored as signed 32-bit values; a larger size would read back as a negative length.
int32_t CheckedLength(size_t size, const char* what) {
  if (size > Stream_MaxSize)
    throw EStreamError(std::string(what) + " too large for the stream format");
  return static_cast<int32_t>(size);
}

}  // namespace

// ---- Reading and writing values ----

const uint8_t* CStream::ReadSpan(size_t count) {
  // The count is compared with what is left, not added to the position, so a huge count cannot
  // wrap past the check. The pointer returned lies inside the buffer and holds only until the
  // buffer is resized.
  if (count > Remaining()) ReadError(count);
  const uint8_t* p = buffer_.data() + position_;
  position_ += count;
  return p;
}

// Checks a stored length at both ends before the caller allocates or reads anything. A negative
// length is an error here, while ReadString takes it as empty text.
size_t CStream::ReadLength(const char* what) {
  int32_t n = ReadInteger();
  if (n < 0) {
    throw EStreamError(std::string("Stream read error: negative ") + what + " length " +
                       std::to_string(n));
  }
  if (static_cast<size_t>(n) > Remaining()) {
    throw EStreamError(std::string("Stream read error: ") + what + " of " + std::to_string(n) +
                       " bytes at position " + std::to_string(position_) + " but " +
                       std::to_string(Remaining()) + " left");
  }
  return static_cast<size_t>(n);
}

int32_t CStream::ReadInteger() { return static_cast<int32_t>(LoadLE32(ReadSpan(4))); }

double CStream::ReadReal() {
  const uint8_t* p = ReadSpan(8);
  // The low half comes first: 1.0 is stored as 00 00 00 00 00 00 F0 3F.
  uint64_t bits = uint64_t(LoadLE32(p)) | uint64_t(LoadLE32(p + 4)) << 32;
  return std::bit_cast<double>(bits);
}

std::string CStream::ReadString() {
  int32_t n = ReadInteger();
  // A zero or negative length gives empty text and uses up just the four length bytes.
  if (n <= 0) return {};
  const char* p = reinterpret_cast<const char*>(ReadSpan(static_cast<size_t>(n)));
  return std::string(p, static_cast<size_t>(n));
}

// Only positive values count as true, so a stored -1 reads as false.
bool CStream::ReadBoolean() { return ReadInteger() > 0; }

void CStream::WriteInteger(int32_t val) {
  uint8_t b[4];
  StoreLE32(b, static_cast<uint32_t>(val));
  Write(b, 4);
}

void CStream::WriteReal(double val) {
  uint64_t bits = std::bit_cast<uint64_t>(val);
  uint8_t b[8];
  StoreLE32(b, uint32_t(bits));
  StoreLE32(b + 4, uint32_t(bits >> 32));
  Write(b, 8);
}

void CStream::WriteString(std::string_view val) {
  WriteInteger(CheckedLength(val.size(), "string"));
  Write(val.data(), val.size());
}

void CStream::WriteBoolean(bool val) { WriteInteger(val ? 1 : 0); }

// ---- Sub-streams ----

std::unique_ptr<CStream> CStream::ReadStream() {
  size_t n = ReadLength("sub-stream");
  auto result = std::make_unique<CStream>();
  result->Write(ReadSpan(n), n);
  // Writing left the position at the end; the caller expects to read from the start.
  result->position_ = 0;
  return result;
}

void CStream::WriteStream(const TMemoryStream& str) {
  size_t size = static_cast<size_t>(str.Size());  // before str may grow, when it is this stream
  WriteInteger(CheckedLength(size, "sub-stream"));
  // Memory is asked for only now, because writing the length may have moved the buffer when str is
  // this stream.
  Write(str.Memory(), size);
}

std::unique_ptr<CStream> CStream::ReadStreamC() {
  size_t n = ReadLength("compressed sub-stream");
  const uint8_t* src = ReadSpan(n);
  auto result = std::make_unique<CStream>();
  // Zero bytes are no valid zlib data, so an empty block is answered before zlib sees it.
  if (n == 0) return result;

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw EStreamError("Stream read error: zlib could not start");
  // Ends the zlib state on every way out, the throws below included.
  struct Ender {
    z_stream* zs;
    ~Ender() { inflateEnd(zs); }
  } ender{&zs};

  // Inflate straight into the result's buffer, growing it from the ratio seen so far.
  std::vector<uint8_t>& out = result->buffer_;
  size_t produced = 0;
  zs.next_in = const_cast<Bytef*>(src);
  zs.avail_in = static_cast<uInt>(n);
  try {
    // The first guess is four times the packed size, but at least 1024 bytes: 100 packed bytes
    // start with 1024, 1000 with 4000.
    out.resize(std::min(Stream_MaxSize, std::max<size_t>(n * 4, 1024)));
    for (;;) {
      // The output place is worked out anew in each round, since the resize below may move the
      // buffer.
      zs.next_out = out.data() + produced;
      zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT_MAX));
      int ret = inflate(&zs, Z_FINISH);
      produced = static_cast<size_t>(zs.next_out - out.data());
      if (ret == Z_STREAM_END) break;
      // Running out of output room is the one reason to go round again. If room is left and the
      // end was not reached, the input has run out or is damaged.
      if ((ret != Z_BUF_ERROR && ret != Z_OK) || zs.avail_out != 0) {
        const char* why = ret == Z_BUF_ERROR || ret == Z_OK ? "data ends early"
                          : zs.msg                          ? zs.msg
                                                            : zError(ret);
        throw EStreamError(std::string("Stream read error: compressed sub-stream: ") + why);
      }
      if (out.size() >= Stream_MaxSize)
        throw EStreamError("Stream read error: compressed sub-stream expands beyond 2 GB");
      size_t consumed = n - zs.avail_in;
      double ratio = double(produced) / double(std::max<size_t>(consumed, 1));
      double rest = std::min(ratio * zs.avail_in, double(Stream_MaxSize));
      size_t estimate = produced + static_cast<size_t>(rest);
      // Grows by at least half, or to the estimate plus an eighth. If 500 of 1000 packed bytes
      // filled 4000, the ratio is 8, the estimate 8000 and the new size 9000.
      size_t grown = std::max(out.size() + out.size() / 2, estimate + estimate / 8);
      out.resize(std::min(grown, Stream_MaxSize));
    }
  } catch (const std::bad_alloc&) {
    // Turned into EStreamError, so that callers meet a block too big for memory as a stream error
    // like the others.
    throw EStreamError("Stream read error: out of memory inflating a compressed sub-stream");
  }
  // Cuts off the spare room; the buffer's size is the stream's size.
  out.resize(produced);
  return result;
}

void CStream::WriteCompressed(const uint8_t* data, size_t size) {
  if (size > Stream_MaxSize)
    throw EStreamError("compressed sub-stream too large for the stream format");
  // The bound covers the worst case, data that does not shrink at all. compress2 then sets length
  // to the size really used, and only that much is written.
  uLongf length = compressBound(static_cast<uLong>(size));
  std::vector<uint8_t> packed(length);
  int ret =
      compress2(packed.data(), &length, data, static_cast<uLong>(size), Z_DEFAULT_COMPRESSION);
  if (ret != Z_OK)
    throw EStreamError("Stream write error: zlib could not compress");
  WriteInteger(CheckedLength(length, "compressed sub-stream"));
  Write(packed.data(), length);
}

void CStream::WriteStreamC(const TMemoryStream& str) {
  WriteCompressed(str.Memory(), static_cast<size_t>(str.Size()));
}

// ---- Bitmaps ----

void CStream::WriteBitmap(const TPicture* bbb) {
  // The flag comes first, so a null picture takes four bytes and has no block behind it.
  WriteBoolean(bbb != nullptr);
  if (!bbb) return;
  std::vector<uint8_t> file = Picture_EncodeBMP(*bbb);
  WriteCompressed(file.data(), file.size());
}

std::unique_ptr<TPicture> CStream::ReadBitmap() {
  if (!ReadBoolean()) return nullptr;
  std::unique_ptr<CStream> file = ReadStreamC();
  auto picture = std::make_unique<TPicture>();
  // Null therefore means either that no picture was stored or that its data did not decode; in the
  // second case the stream already stands behind the block.
  if (!Picture_DecodeBMP(file->Memory(), file->buffer_.size(), *picture)) return nullptr;
  return picture;
}

// ---- Scrambled block ----

void CStream::WriteStreamE(const TMemoryStream& str) {
  size_t size = static_cast<size_t>(str.Size());
  Random_Randomize();
  uint8_t perm[256];
  for (int i = 0; i < 256; i++) perm[i] = static_cast<uint8_t>(i);
  // The table is changed by swaps alone, so each byte value stays in it exactly once. ReadStreamE
  // depends on that to invert it.
  for (int i = 0; i < 256; i++) std::swap(perm[i], perm[Random_Below(255)]);

  int32_t before = static_cast<int32_t>(Random_Below(500)) + 100;
  int32_t after = static_cast<int32_t>(Random_Below(500)) + 100;
  // Both filler counts go ahead of the filler, so the reader can find the table and the data.
  WriteInteger(before);
  WriteInteger(after);
  auto filler = [this] { WriteInteger(static_cast<int32_t>(Random_Below(0x0FFFFFFF))); };
  for (int32_t i = 0; i < before; i++) filler();
  Write(perm, 256);
  for (int32_t i = 0; i < after; i++) filler();

  // Scramble a copy in our own buffer: the caller's stream stays as it was.
  WriteInteger(CheckedLength(size, "scrambled block"));
  size_t start = position_;
  Write(str.Memory(), size);
  // Taken after the write, which may have moved the buffer.
  uint8_t* m = buffer_.data() + start;
  // Swaps each byte with the one perm[i & 0xFF] places before it, or with byte 0 when that lies
  // before the start. At i = 5, a distance of 3 swaps with byte 2 and a distance of 9 with byte 0.
  for (size_t i = 0; i < size; i++) {
    size_t back = perm[i & 0xFF];
    std::swap(m[i], m[i >= back ? i - back : 0]);
  }
  // Each byte is mixed with its already scrambled neighbour and its index. With m[i] = 10, m[i -
  // 1] = 20 and i = 3 the result is perm[33]. Byte 0 is only moved by the swaps.
  for (size_t i = 1; i < size; i++) m[i] = perm[uint8_t(m[i] + m[i - 1] + i)];
}

std::unique_ptr<CStream> CStream::ReadStreamE() {
  int32_t before = ReadInteger();
  int32_t after = ReadInteger();
  if (before < 0 || after < 0)
    throw EStreamError("Stream read error: negative filler count in a scrambled block");
  // The filler is skipped through ReadSpan, so a count beyond the data is caught there.
  ReadSpan(static_cast<size_t>(before) * 4);
  uint8_t perm[256];
  std::memcpy(perm, ReadSpan(256), 256);
  ReadSpan(static_cast<size_t>(after) * 4);
  uint8_t inverse[256] = {};
  for (int i = 0; i < 256; i++) inverse[perm[i]] = static_cast<uint8_t>(i);

  size_t n = ReadLength("scrambled block");
  auto result = std::make_unique<CStream>();
  result->Write(ReadSpan(n), n);
  result->position_ = 0;
  uint8_t* m = result->buffer_.data();
  // Undoes the mixing from the end down, because m[i - 1] must still hold its scrambled value:
  // inverse gives 33, and 33 - 3 - 20 is 10 again.
  for (size_t i = n; i-- > 1;) m[i] = uint8_t(inverse[m[i]] - i - m[i - 1]);
  // The swaps are undone last, in the reverse of the order they were made in; going upwards would
  // not restore the bytes.
  for (size_t i = n; i-- > 0;) {
    size_t back = perm[i & 0xFF];
    std::swap(m[i], m[i >= back ? i - back : 0]);
  }
  return result;
}

// ---- Hex text ----

std::string CStream::ConvertToString() const {
  static const char digits[] = "0123456789ABCDEF";
  std::string text(buffer_.size() * 2, '\0');
  for (size_t i = 0; i < buffer_.size(); i++) {
    text[2 * i] = digits[buffer_[i] >> 4];
    text[2 * i + 1] = digits[buffer_[i] & 0xF];
  }
  return text;
}

void CStream::ConvertFromString(std::string_view str) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // Two digits make a byte, so an odd last character is ignored: "ABC" gives the single byte AB.
  buffer_.assign(str.size() / 2, 0);
  for (size_t i = 0; i < buffer_.size(); i++) {
    int high = digit(str[2 * i]), low = digit(str[2 * i + 1]);
    if (high < 0 || low < 0) {
      // The bytes before the bad pair are kept, with the position at their end: "12G4" leaves 12
      // and position 1.
      buffer_.resize(i);
      position_ = i;
      throw std::invalid_argument("'" + std::string(str.substr(2 * i, 2)) +
                                  "' is not a hexadecimal byte");
    }
    buffer_[i] = static_cast<uint8_t>(high << 4 | low);
  }
  position_ = 0;
}

// ---- CRC-32 and the generator ----

void CStream::InitFastCRC() {
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t r = i;
    // Eight steps, one for each bit, lowest first, to match the right shift in CalcCRC.
    for (int k = 0; k < 8; k++) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    CRC_Table[i] = r;
  }
}

uint32_t CStream::CalcCRC(const void* buffer, int64_t size) {
  // A static initialiser runs once, on the first call, so the table is filled before it is first
  // used.
  static const bool filled = (InitFastCRC(), true);
  (void)filled;
  uint32_t crc = 0xFFFFFFFFu;
  const auto* p = static_cast<const uint8_t*>(buffer);
  for (int64_t i = 0; i < size; i++) crc = (crc >> 8) ^ CRC_Table[(crc ^ p[i]) & 0xFF];
  // Returned without the usual final inversion, so it is the complement of zlib's crc32; empty
  // input gives 0xFFFFFFFF.
  return crc;
}

uint32_t CStream::LocalRandom(uint32_t& z, uint32_t& w) {
  // Two multiply-with-carry generators, with the value in the low 16 bits and the carry above. The
  // caller keeps both states, and the same pair repeats the same sequence: 1 and 1 become 36969
  // and 18000.
  z = 36969u * (z & 0xFFFF) + (z >> 16);
  w = 18000u * (w & 0xFFFF) + (w >> 16);
  return (z << 16) + (w & 0xFFFF);
}

// ---- Keyed substitution ----

void CStream::Substitute(int32_t key, int32_t pos, int32_t count, Substitution mode) {
  int64_t size = Size();
  if (pos < 0 || pos > size) {
    throw EStreamError("Stream error: substitution position " + std::to_string(pos) +
                       " outside the buffer");
  }
  // A count below 1 means up to the end of the buffer. The sum is taken in 64 bits, so it cannot
  // wrap before the check.
  int64_t end = count < 1 ? size : int64_t(pos) + count;
  if (end > size) throw EStreamError("Stream error: substitution range ends past the buffer");

  uint8_t forward[256], reverse[256];
  for (int i = 0; i < 256; i++) forward[i] = static_cast<uint8_t>(i);
  // Taken as unsigned, so a negative key gives no negative remainder or table index.
  uint32_t k = static_cast<uint32_t>(key);
  uint64_t factor = k % GameData_SubstitutionDivisor + GameData_SubstitutionAddend;
  uint64_t offset = k / GameData_SubstitutionDivisor;
  for (int32_t r = 0; r < GameData_SubstitutionRounds; r++) {
    // Each round swaps two neighbours. The index starts at 1, so entry 0 never moves, and the
    // modulus must not exceed 254 or the second neighbour would lie outside the table.
    size_t at = 1 + (r * factor + offset) % GameData_SubstitutionModulus;
    std::swap(forward[at], forward[at + 1]);
  }
  for (int i = 0; i < 256; i++) reverse[forward[i]] = static_cast<uint8_t>(i);

  uint8_t* m = buffer_.data();
  switch (mode) {
    case Substitution::Forward:
      for (int64_t p = pos; p < end; p++) m[p] = forward[m[p]];
      break;
    case Substitution::Inverse:
      for (int64_t p = pos; p < end; p++) m[p] = reverse[m[p]];
      break;
    case Substitution::ForwardByOffset:
      // The offset counts from the start of the buffer, not from pos. Byte 5 at offset 300 looks
      // up entry 49, the low byte of 305; the inverse takes 300 from 49 and gets 5 back in the low
      // byte.
      for (int64_t p = pos; p < end; p++) m[p] = forward[uint8_t(m[p] + p)];
      break;
    case Substitution::InverseByOffset:
      for (int64_t p = pos; p < end; p++) m[p] = uint8_t(reverse[m[p]] - p);
      break;
  }
}

void CStream::Encrypt(int32_t key, int32_t pos, int32_t count) {
  Substitute(key, pos, count, Substitution::Forward);
}

void CStream::Decrypt(int32_t key, int32_t pos, int32_t count) {
  Substitute(key, pos, count, Substitution::Inverse);
}

void CStream::Encrypt2(int32_t key, int32_t pos, int32_t count) {
  Substitute(key, pos, count, Substitution::ForwardByOffset);
}

void CStream::Decrypt2(int32_t key, int32_t pos, int32_t count) {
  Substitute(key, pos, count, Substitution::InverseByOffset);
}

int32_t CStream::CheckSum() const {
  uint64_t sum = 0;
  for (uint8_t b : buffer_) sum += b;
  // The remainder keeps the result between 0 and 999999; a sum of 1000005 gives 5.
  return static_cast<int32_t>(sum % 1000000);
}
