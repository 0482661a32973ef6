#pragma once
// The in-memory byte stream: a size, a position and one contiguous buffer.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/stream/StreamAllocator.h"

// Raised by a read beyond the end of the data, a bad position or malformed stream data.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { Begin, Current, End };

using TStreamBuffer = std::vector<uint8_t, TStreamAllocator<uint8_t>>;

class TMemoryStream {
 public:
  TMemoryStream() = default;
  TMemoryStream(const TMemoryStream&) = default;
  TMemoryStream(TMemoryStream&&) noexcept = default;
  TMemoryStream& operator=(const TMemoryStream&) = default;
  TMemoryStream& operator=(TMemoryStream&&) noexcept = default;
  virtual ~TMemoryStream() = default;

  int64_t Size() const { return static_cast<int64_t>(buffer_.size()); }
  int64_t Position() const { return static_cast<int64_t>(position_); }
  // Bytes between the position and the end (0 when the position is past the end).
  size_t Remaining() const { return position_ < buffer_.size() ? buffer_.size() - position_ : 0; }

  // A position past the end is allowed (a later write fills the gap with zeros); a negative one
  // raises EStreamError.
  void SetPosition(int64_t position);
  int64_t Seek(int64_t offset, TSeekOrigin origin);

  // New bytes are zero; the position is clamped to the new size.
  void SetSize(int64_t size);
  void Clear();

  uint8_t* Memory() { return buffer_.data(); }
  const uint8_t* Memory() const { return buffer_.data(); }

  // Reads exactly count bytes or raises EStreamError (nothing is read then).
  void Read(void* buffer, size_t count);
  // Writes at the position, overwriting and growing as needed. The source may lie in this stream.
  void Write(const void* buffer, size_t count);

  // The whole file replaces the content, position 0; false (stream unchanged) when it is no
  // regular file, cannot be read, or is longer than most bytes (judged before anything is read).
  bool LoadFromFile(const std::string& filename, size_t most = SIZE_MAX);
  // The same with the file's first count bytes (all of it when shorter).
  bool LoadHeadFromFile(const std::string& filename, size_t count);
  bool SaveToFile(const std::string& filename) const;

 protected:
  bool Load(const std::string& filename, size_t most, size_t count);
  [[noreturn]] void ReadError(size_t count) const;  // count bytes wanted at the position

  TStreamBuffer buffer_;
  size_t position_ = 0;
};
