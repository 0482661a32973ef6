#pragma once
// The typed binary stream: every chunk, record and file of the game is read and written with it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/picture/Picture.h"
#include "platform/stream/MemoryStream.h"

// All values little-endian, no padding. Reads raise EStreamError at the end of the data; every
// length is checked against what is left before anything is allocated.
class CStream : public TMemoryStream {
 public:
  int32_t ReadInteger();
  double ReadReal();
  std::string ReadString();  // UTF-8 bytes; a length of 0 or less gives "" and reads nothing more
  bool ReadBoolean();        // true when the Integer is above 0

  void WriteInteger(int32_t val);
  void WriteReal(double val);
  void WriteString(std::string_view val);
  void WriteBoolean(bool val);

  // Sub-streams, positioned at 0; the caller owns them. A negative length raises EStreamError.
  std::unique_ptr<CStream> ReadStream();
  std::unique_ptr<CStream> ReadStreamC();  // a bad zlib stream raises EStreamError
  // The bytes of the next compressed sub-stream, passed over (a bad length raises as ReadStreamC
  // does), and the sub-stream such bytes hold: Inflate reads no stream and runs on any thread.
  std::span<const uint8_t> SkipStreamC();
  static std::unique_ptr<CStream> Inflate(std::span<const uint8_t> packed);
  // Write the whole content of str, whatever its position (which is left alone).
  void WriteStream(const TMemoryStream& str);
  void WriteStreamC(const TMemoryStream& str);

  // nullptr writes the absent flag alone.
  void WriteBitmap(const TPicture* bbb);
  // nullptr when absent or undecodable; the sub-stream is consumed either way.
  std::unique_ptr<TPicture> ReadBitmap();

  // The self-keyed scrambled block. str itself is not changed.
  void WriteStreamE(const TMemoryStream& str);
  std::unique_ptr<CStream> ReadStreamE();
  // The same block unscrambled where it lies and handed over with this stream's buffer, without a
  // copy: this stream is left empty.
  std::unique_ptr<CStream> TakeStreamE();

  // Two upper-case hex digits per byte of the whole stream; the position is unchanged.
  std::string ConvertToString() const;
  // Replaces the content by the bytes of the hex pairs of str (a trailing odd digit is ignored),
  // position 0. A pair that is not hexadecimal raises std::invalid_argument; the bytes before it
  // stay written.
  void ConvertFromString(std::string_view str);

  // CRC-32 (reflected 0xEDB88320) without the final complement; 0xFFFFFFFF for size <= 0.
  static void InitFastCRC();
  static uint32_t CalcCRC(const void* buffer, int64_t size);
  // Multiply-with-carry generator; both states are updated.
  static uint32_t LocalRandom(uint32_t& z, uint32_t& w);

  // In-place keyed substitution of the bytes [pos, pos + count) of the buffer (count < 1: to the
  // end); the position is not used. A range outside the buffer raises EStreamError.
  void Encrypt(int32_t key, int32_t pos, int32_t count);
  void Decrypt(int32_t key, int32_t pos, int32_t count);
  void Encrypt2(int32_t key, int32_t pos, int32_t count);
  void Decrypt2(int32_t key, int32_t pos, int32_t count);

  // Sum of all bytes modulo 1,000,000.
  int32_t CheckSum() const;

 private:
  const uint8_t* ReadSpan(size_t count);  // checks, advances, points at the bytes
  size_t ReadLength(const char* what);    // a non-negative Integer length that fits what is left
  void WriteCompressed(const uint8_t* data, size_t size);
  size_t ReadStreamEHeader(uint8_t perm[256]);  // the block's length, its bytes next
  static void Unscramble(uint8_t* m, size_t n, const uint8_t perm[256]);
  enum class Substitution { Forward, Inverse, ForwardByOffset, InverseByOffset };
  void Substitute(int32_t key, int32_t pos, int32_t count, Substitution mode);
};
