/*
 * Turns values, sub-streams and pictures into bytes at the stream's position and back. Values are
 * read through ReadSpan, which checks what is left before it moves the position, and numbers are
 * built byte by byte, so the format is little-endian on every machine. Blocks carry a 32-bit
 * length in front, and reads must follow the order of the writes. Compressed blocks share one
 * inflater and one scratch buffer per thread. Scrambled blocks carry their own permutation, while
 * the keyed substitution derives its table from the key and changes the buffer in place.
 */
#include "runner/foundation/Support_Stream.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Random.h"

namespace {

// Largest content a sub-stream may have: its length must fit an Integer.
constexpr size_t Stream_MaxSize = INT32_MAX;

uint32_t LoadLE32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The inflater every compressed sub-stream is read with: set up once, reset for each one.
z_stream& Inflater() {
  struct TInflater {
    z_stream zs{};
    bool ready = false;
    ~TInflater() {
      if (ready) inflateEnd(&zs);
    }
  };
  thread_local TInflater inflater;
  if (inflater.ready) {
    // The reset keeps zlib's allocated memory and drops whatever state an earlier block left, even
    // one that failed halfway.
    inflateReset(&inflater.zs);
  } else {
    inflater.zs = z_stream{};
    if (inflateInit(&inflater.zs) != Z_OK)
      throw EStreamError("Stream read error: zlib could not start");
    inflater.ready = true;
  }
  return inflater.zs;
}

constexpr size_t kInflateScratchSize = 1 << 20;

// Where compressed sub-streams are first inflated to (not value-initialised).
uint8_t* InflateScratch() {
  // One buffer per thread, overwritten by the next Inflate on that thread, so results must be
  // copied out of it.
  thread_local std::unique_ptr<uint8_t[]> scratch(new uint8_t[kInflateScratchSize]);
  return scratch.get();
}

// An inflate call that neither finished nor filled its output: the data is bad or ends early.
void CheckInflate(int ret, const z_stream& zs) {
  // With Z_FINISH, zlib also gives these codes when it merely ran out of room. A full output
  // therefore means that the caller should grow it and go on.
  if ((ret == Z_BUF_ERROR || ret == Z_OK) && zs.avail_out == 0) return;
  const char* why = ret == Z_BUF_ERROR || ret == Z_OK ? "data ends early"
                    : zs.msg                          ? zs.msg
                                                      : zError(ret);
  throw EStreamError(std::string("Stream read error: compressed sub-stream: ") + why);
}

// The next output size: the bytes produced so far plus the rest of the input at the ratio seen,
// at least half as much again as now, never beyond the format's limit.
size_t GrownSize(size_t now, size_t produced, size_t input, size_t input_left) {
  size_t consumed = input - input_left;
  double ratio = double(produced) / double(std::max<size_t>(consumed, 1));
  // Capped while still a double, so that an extreme ratio cannot exceed what the cast to size_t
  // can hold.
  double rest = std::min(ratio * double(input_left), double(Stream_MaxSize));
  size_t estimate = produced + static_cast<size_t>(rest);
  // Example: 1,048,576 bytes from 100,000 of 400,000 input bytes foretell about 4,194,304 in all;
  // with an eighth to spare the new size is about 4,718,592.
  return std::min(std::max(now + now / 2, estimate + estimate / 8), Stream_MaxSize);
}

// Data is deflated in pieces; a whole piece whose head the fastest level cannot shrink by a
// sixteenth (a sound or picture compressed in its own format) is stored as it is: inflating it
// is then a copy, where coding it would have saved next to nothing.
constexpr size_t kDeflatePiece = 64 << 10;
constexpr size_t kDeflateProbe = 8 << 10;

// Tries at most the first 8192 bytes at level 1; a full probe must come out below 7680 bytes to
// count as shrinking.
bool Deflate_Shrinks(const uint8_t* data, size_t size) {
  size = std::min(size, kDeflateProbe);
  uint8_t out[kDeflateProbe + kDeflateProbe / 8 + 64];
  uLongf length = sizeof out;
  return compress2(out, &length, data, static_cast<uLong>(size), 1) == Z_OK &&
         length < size - size / 16;
}

int32_t CheckedLength(size_t size, const char* what) {
  if (size > Stream_MaxSize)
    throw EStreamError(std::string(what) + " too large for the stream format");
  return static_cast<int32_t>(size);
}

}  // namespace

// ---- Reading and writing values ----

const uint8_t* CStream::ReadSpan(size_t count) {
  // Compared with what is left rather than by adding to the position, so a huge count cannot wrap
  // around. The pointer returned leads into buffer_ and is good only until the buffer changes.
  if (count > Remaining()) ReadError(count);
  const uint8_t* p = buffer_.data() + position_;
  position_ += count;
  return p;
}

// Checks the length against the bytes left before a caller allocates or reads, so a garbage length
// fails here with a message that names the block.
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
  uint64_t bits = uint64_t(LoadLE32(p)) | uint64_t(LoadLE32(p + 4)) << 32;
  return std::bit_cast<double>(bits);
}

std::string CStream::ReadString() {
  int32_t n = ReadInteger();
  // Unlike ReadLength, this takes a negative length as an empty text, not as an error.
  if (n <= 0) return {};
  const char* p = reinterpret_cast<const char*>(ReadSpan(static_cast<size_t>(n)));
  return std::string(p, static_cast<size_t>(n));
}

bool CStream::ReadBoolean() { return ReadInteger() > 0; }

void CStream::WriteInteger(int32_t val) {
  uint8_t b[4];
  StoreLE32(b, static_cast<uint32_t>(val));
  Write(b, 4);
}

void CStream::WriteReal(double val) {
  // The bit pattern is stored, so negative zero and NaN come back unchanged.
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
  // Writing left the position at the end; the reader of the sub-stream starts at its first byte.
  result->position_ = 0;
  return result;
}

void CStream::WriteStream(const TMemoryStream& str) {
  size_t size = static_cast<size_t>(str.Size());  // before str may grow, when it is this stream
  WriteInteger(CheckedLength(size, "sub-stream"));
  Write(str.Memory(), size);
}

std::unique_ptr<CStream> CStream::ReadStreamC() { return Inflate(SkipStreamC()); }

// Steps over a compressed block and returns a view of its packed bytes, which can be handed to
// Inflate later. The view points into this stream's buffer, so the stream must outlive it and stay
// unchanged until then.
std::span<const uint8_t> CStream::SkipStreamC() {
  size_t n = ReadLength("compressed sub-stream");
  return {ReadSpan(n), n};
}

std::unique_ptr<CStream> CStream::Inflate(std::span<const uint8_t> packed) {
  const uint8_t* src = packed.data();
  const size_t n = packed.size();
  auto result = std::make_unique<CStream>();
  // A length of 0 stands for empty content; zlib would reject it, as even empty data has a header
  // when packed.
  if (n == 0) return result;

  z_stream& zs = Inflater();
  zs.next_in = const_cast<Bytef*>(src);
  zs.avail_in = static_cast<uInt>(n);
  // Most sub-streams fit the scratch buffer whole: one inflate call, no window set-up, and one
  // copy into a result of the exact size. Larger ones go on in the result's own buffer, grown
  // from the ratio seen so far.
  TStreamBuffer& out = result->buffer_;
  uint8_t* scratch = InflateScratch();
  zs.next_out = scratch;
  zs.avail_out = static_cast<uInt>(kInflateScratchSize);
  try {
    int ret = inflate(&zs, Z_FINISH);
    size_t produced = kInflateScratchSize - zs.avail_out;
    if (ret == Z_STREAM_END) {
      out.assign(scratch, scratch + produced);
      return result;
    }
    CheckInflate(ret, zs);
    // The first round below computes the same size from the same numbers, so its resize needs no
    // second allocation and the scratch bytes are copied once.
    out.reserve(GrownSize(produced, produced, n, zs.avail_in));
    out.assign(scratch, scratch + produced);
    for (;;) {
      // Each round starts with all output so far used up, so at the limit there is no room left to
      // offer.
      if (out.size() >= Stream_MaxSize)
        throw EStreamError("Stream read error: compressed sub-stream expands beyond 2 GB");
      out.resize(GrownSize(out.size(), produced, n, zs.avail_in));
      // Set anew in each round, because the resize may have moved the buffer.
      zs.next_out = out.data() + produced;
      zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT_MAX));
      ret = inflate(&zs, Z_FINISH);
      produced = static_cast<size_t>(zs.next_out - out.data());
      if (ret == Z_STREAM_END) break;
      CheckInflate(ret, zs);
    }
    out.resize(produced);
  } catch (const std::bad_alloc&) {
    throw EStreamError("Stream read error: out of memory inflating a compressed sub-stream");
  }
  return result;
}

// Writes one zlib stream whose blocks may be stored or deflated; Inflate reads both alike. The
// packed bytes are collected first because their length goes in front of them.
void CStream::WriteCompressed(const uint8_t* data, size_t size) {
  if (size > Stream_MaxSize)
    throw EStreamError("compressed sub-stream too large for the stream format");
  z_stream zs{};
  if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EStreamError("Stream write error: zlib could not compress");
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(size)));
  size_t produced = 0;
  // Every call is given room for a piece and the blocks that end before it.
  auto room = [&] {
    if (packed.size() - produced < kDeflatePiece + 1024)
      packed.resize(produced + 2 * kDeflatePiece);
    // Growing packed may move it, so the output pointer is rebuilt from the count produced, which
    // took keeps up to date after each zlib call.
    zs.next_out = packed.data() + produced;
    zs.avail_out = static_cast<uInt>(packed.size() - produced);
  };
  auto took = [&] { produced = static_cast<size_t>(zs.next_out - packed.data()); };
  int level = Z_DEFAULT_COMPRESSION, ret = Z_OK;
  // 150,000 bytes go in as pieces of 65,536, 65,536 and 18,928. Empty data still makes one pass
  // with n = 0, which finishes a valid empty stream. The last piece ends the loop by turning ret
  // into Z_STREAM_END.
  for (size_t at = 0; ret == Z_OK; at += kDeflatePiece) {
    const size_t n = std::min(kDeflatePiece, size - at);
    const bool store = n == kDeflatePiece && !Deflate_Shrinks(data + at, n);
    const int wanted = store ? Z_NO_COMPRESSION : Z_DEFAULT_COMPRESSION;
    if (wanted != level) {
      room();
      // Changing the level can first put out data still pending at the old one, so this call needs
      // output room too.
      ret = deflateParams(&zs, wanted, Z_DEFAULT_STRATEGY);
      took();
      level = wanted;
      if (ret != Z_OK) break;
    }
    zs.next_in = const_cast<Bytef*>(data + at);
    zs.avail_in = static_cast<uInt>(n);
    const int flush = at + n == size ? Z_FINISH : Z_NO_FLUSH;
    do {
      room();
      ret = deflate(&zs, flush);
      took();
    } while (ret == Z_OK && (zs.avail_in > 0 || (flush == Z_FINISH && zs.avail_out == 0)));
    if (flush == Z_FINISH && ret == Z_OK) ret = Z_BUF_ERROR;  // not finished: cannot happen
  }
  // Freed before the check, so the zlib state is released on failure as well.
  deflateEnd(&zs);
  if (ret != Z_STREAM_END) throw EStreamError("Stream write error: zlib could not compress");
  WriteInteger(CheckedLength(produced, "compressed sub-stream"));
  Write(packed.data(), produced);
}

void CStream::WriteStreamC(const TMemoryStream& str) {
  WriteCompressed(str.Memory(), static_cast<size_t>(str.Size()));
}

// ---- Bitmaps ----

void CStream::WriteBitmap(const TPicture* bbb) {
  // The flag is all that a null picture leaves in the stream; ReadBitmap reads it first and stops
  // there when it is false.
  WriteBoolean(bbb != nullptr);
  if (!bbb) return;
  std::vector<uint8_t> file = Picture_EncodeBMP(*bbb);
  WriteCompressed(file.data(), file.size());
}

std::unique_ptr<TPicture> CStream::ReadBitmap() {
  if (!ReadBoolean()) return nullptr;
  std::unique_ptr<CStream> file = ReadStreamC();
  auto picture = std::make_unique<TPicture>();
  // The whole block has been read by now, so a picture that cannot be decoded gives null and the
  // position still stands behind it.
  if (!Picture_DecodeBMP(file->Memory(), file->buffer_.size(), *picture)) return nullptr;
  return picture;
}

// ---- Scrambled block ----

void CStream::WriteStreamE(const TMemoryStream& str) {
  size_t size = static_cast<size_t>(str.Size());
  Random_Randomize();
  uint8_t perm[256];
  for (int i = 0; i < 256; i++) perm[i] = static_cast<uint8_t>(i);
  // Swapping keeps every byte value in the table exactly once, which Unscramble needs to build its
  // inverse.
  for (int i = 0; i < 256; i++) std::swap(perm[i], perm[Random_Below(255)]);

  // Both counts lie between 100 and 599 and come first, so the reader can skip the fillers, four
  // bytes each, on either side of the table.
  int32_t before = static_cast<int32_t>(Random_Below(500)) + 100;
  int32_t after = static_cast<int32_t>(Random_Below(500)) + 100;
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
  for (size_t i = 0; i < size; i++) {
    size_t back = perm[i & 0xFF];
    // With perm[44] = 10, byte 300 changes places with byte 290; when the step back would pass the
    // start, byte 0 is the partner.
    std::swap(m[i], m[i >= back ? i - back : 0]);
  }
  // Runs upwards, so m[i - 1] is already scrambled and each byte depends on the one before it.
  // Byte 0 is moved by the swaps but not substituted.
  for (size_t i = 1; i < size; i++) m[i] = perm[uint8_t(m[i] + m[i - 1] + i)];
}

// Reads the fields in the order WriteStreamE wrote them and leaves the position on the first
// scrambled byte.
size_t CStream::ReadStreamEHeader(uint8_t perm[256]) {
  int32_t before = ReadInteger();
  int32_t after = ReadInteger();
  if (before < 0 || after < 0)
    throw EStreamError("Stream read error: negative filler count in a scrambled block");
  ReadSpan(static_cast<size_t>(before) * 4);
  std::memcpy(perm, ReadSpan(256), 256);
  ReadSpan(static_cast<size_t>(after) * 4);
  return ReadLength("scrambled block");
}

void CStream::Unscramble(uint8_t* m, size_t n, const uint8_t perm[256]) {
  if (n == 0) return;
  uint8_t inverse[256] = {};
  for (int i = 0; i < 256; i++) inverse[perm[i]] = static_cast<uint8_t>(i);
  // The substitution undone: each byte needs only its own and the previous scrambled byte.
  uint8_t previous = m[0];
  for (size_t i = 1; i < n; i++) {
    const uint8_t scrambled = m[i];
    // Example: plain 100 at i = 1 after scrambled 200 was looked up at 301 mod 256 = 45; the
    // inverse gives 45, and 45 - 1 - 200 is 100 again mod 256.
    m[i] = uint8_t(inverse[scrambled] - i - previous);
    previous = scrambled;
  }
  // The swaps undone in reverse; from byte 255 on, the partner is never before the start.
  for (size_t i = n; i-- > 255;) std::swap(m[i], m[i - perm[i & 0xFF]]);
  // The first 255 bytes need the same clamp to byte 0 as in writing, and still run from high to
  // low, since the last swap must be undone first.
  for (size_t i = std::min<size_t>(n, 255); i-- > 0;) {
    size_t back = perm[i];
    std::swap(m[i], m[i >= back ? i - back : 0]);
  }
}

// Unscrambles a copy, so this stream keeps its bytes and can be read on behind the block.
std::unique_ptr<CStream> CStream::ReadStreamE() {
  uint8_t perm[256];
  const size_t n = ReadStreamEHeader(perm);
  auto result = std::make_unique<CStream>();
  result->Write(ReadSpan(n), n);
  result->position_ = 0;
  Unscramble(result->buffer_.data(), n, perm);
  return result;
}

// Unscrambles in place and hands over the buffer itself, which spares a second copy of a large
// block. Everything before and after the block is dropped, so it must be the last thing wanted
// from this stream.
std::unique_ptr<CStream> CStream::TakeStreamE() {
  uint8_t perm[256];
  const size_t n = ReadStreamEHeader(perm);
  const size_t start = position_;
  ReadSpan(n);
  Unscramble(buffer_.data() + start, n, perm);
  auto result = std::make_unique<CStream>();
  // The tail goes first; erasing the head first would shift the block and make start + n wrong.
  buffer_.erase(buffer_.begin() + static_cast<ptrdiff_t>(start + n), buffer_.end());
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(start));
  result->buffer_ = std::move(buffer_);
  Clear();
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
  // Two characters make a byte, and an odd last one is ignored: "ABC" gives the single byte 0xAB.
  buffer_.assign(str.size() / 2, 0);
  for (size_t i = 0; i < buffer_.size(); i++) {
    int high = digit(str[2 * i]), low = digit(str[2 * i + 1]);
    if (high < 0 || low < 0) {
      // The bytes before the bad pair stay, with the position at their end: "12G4" leaves 0x12 and
      // position 1.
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

// zlib's CRC-32 is the same reflected polynomial, with the register starting at 0xFFFFFFFF and
// complemented at the end; complementing its result gives the register itself.
void CStream::InitFastCRC() { get_crc_table(); }

uint32_t CStream::CalcCRC(const void* buffer, int64_t size) {
  // The register's starting value, which is also what complementing zlib's CRC of no data gives.
  if (size <= 0) return 0xFFFFFFFFu;
  return ~static_cast<uint32_t>(
      crc32_z(0, static_cast<const Bytef*>(buffer), static_cast<z_size_t>(size)));
}

// Two multiply-with-carry generators, each with its value in the low 16 bits and its carry in the
// high 16. The caller owns z and w, so the same starting pair repeats the same sequence.
uint32_t CStream::LocalRandom(uint32_t& z, uint32_t& w) {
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
  // A count below 1 means up to the end: position 10 in 50 bytes covers 10 to 49. The sum is made
  // in 64 bits so that it cannot overflow.
  int64_t end = count < 1 ? size : int64_t(pos) + count;
  if (end > size) throw EStreamError("Stream error: substitution range ends past the buffer");

  uint8_t forward[256], reverse[256];
  for (int i = 0; i < 256; i++) forward[i] = static_cast<uint8_t>(i);
  // Taken as unsigned, so a negative key also gives a remainder and quotient that are not
  // negative.
  uint32_t k = static_cast<uint32_t>(key);
  uint64_t factor = k % GameData_SubstitutionDivisor + GameData_SubstitutionAddend;
  uint64_t offset = k / GameData_SubstitutionDivisor;
  for (int32_t r = 0; r < GameData_SubstitutionRounds; r++) {
    // Swapping neighbours keeps the table a permutation, so it can be inverted. The index starts
    // at 1, so entry 0 never moves; the modulus must not exceed 254, or at + 1 would leave the
    // table.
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
      // The offset p counts from the buffer's start, not from pos: byte 250 at p = 10 looks up
      // entry 260 mod 256 = 4.
      for (int64_t p = pos; p < end; p++) m[p] = forward[uint8_t(m[p] + p)];
      break;
    case Substitution::InverseByOffset:
      // The lookup gives 4 back, and 4 - 10 wraps to 250.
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

// Undoes Encrypt2 only with the same key and with the bytes at the same place in the buffer, as
// their positions enter the substitution.
void CStream::Decrypt2(int32_t key, int32_t pos, int32_t count) {
  Substitute(key, pos, count, Substitution::InverseByOffset);
}

// Adds up the whole buffer wherever the position stands; the order of the bytes makes no
// difference, and the result lies between 0 and 999999.
int32_t CStream::CheckSum() const {
  uint64_t sum = 0;
  for (uint8_t b : buffer_) sum += b;
  return static_cast<int32_t>(sum % 1000000);
}
