/*
 * Reads and writes bytes at a movable position in one contiguous, growing buffer, and moves file
 * contents into and out of it. Reading, writing and seeking share buffer_ and position_; the
 * position may lie past the end, so Read checks Remaining() first and Write fills the gap. Both
 * loaders go through Load, which replaces the content only once File_Read has succeeded.
 */
#include "platform/stream/MemoryStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/filename/FileRead.h"

void TMemoryStream::SetPosition(int64_t position) {
  if (position < 0)
    throw EStreamError("Stream seek error: negative position " + std::to_string(position));
  position_ = static_cast<size_t>(position);
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::Current)
    base = Position();
  else if (origin == TSeekOrigin::End)
    base = Size();
  SetPosition(base + offset);
  return Position();
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Stream size error: negative size " + std::to_string(size));
  buffer_.resize(static_cast<size_t>(size));
  if (position_ > buffer_.size()) position_ = buffer_.size();
}

void TMemoryStream::Clear() {
  // Swapping with an empty temporary gives the memory back; resizing to 0 would keep the capacity.
  TStreamBuffer().swap(buffer_);
  position_ = 0;
}

void TMemoryStream::ReadError(size_t count) const {
  throw EStreamError("Stream read error: " + std::to_string(count) + " bytes wanted at position " +
                     std::to_string(position_) + " of " + std::to_string(buffer_.size()));
}

void TMemoryStream::Read(void* buffer, size_t count) {
  if (count > Remaining()) ReadError(count);
  // A count of 0 passes even past the end and skips memcpy, as an empty buffer's data() may be
  // null.
  if (count) std::memcpy(buffer, buffer_.data() + position_, count);
  position_ += count;
}

void TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return;
  const auto* src = static_cast<const uint8_t*>(buffer);
  const uint8_t* begin = buffer_.data();
  std::less<const uint8_t*> before;
  if (!buffer_.empty() && !before(src, begin) && before(src, begin + buffer_.size())) {
    // The source is our own buffer, which growing would move.
    std::vector<uint8_t> copy(src, src + count);
    Write(copy.data(), count);
    return;
  }
  // Closing the gap first also keeps the subtraction below from wrapping. With 10 bytes, position
  // 8 and count 5, 2 bytes are overwritten, 3 are appended and the position becomes 13.
  if (position_ > buffer_.size()) buffer_.resize(position_);
  size_t overwrite = std::min(count, buffer_.size() - position_);
  if (overwrite) std::memcpy(buffer_.data() + position_, src, overwrite);
  buffer_.insert(buffer_.end(), src + overwrite, src + count);
  position_ += count;
}

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

bool TMemoryStream::LoadFromFile(const std::string& filename, size_t most) {
  return Load(filename, most, SIZE_MAX);
}

bool TMemoryStream::LoadHeadFromFile(const std::string& filename, size_t count) {
  return Load(filename, SIZE_MAX, count);
}

bool TMemoryStream::Load(const std::string& filename, size_t most, size_t count) {
  TStreamBuffer data;
  if (!File_Read(filename, most, count, data)) return false;
  buffer_ = std::move(data);
  position_ = 0;
  return true;
}

bool TMemoryStream::SaveToFile(const std::string& filename) const {
  FilePtr file(std::fopen(filename.c_str(), "wb"));
  if (!file) return false;
  size_t size = buffer_.size();
  if (size && std::fwrite(buffer_.data(), 1, size, file.get()) != size) return false;
  // Closing can still fail while flushing buffered data, so its result counts; release() keeps the
  // deleter from closing the file again.
  return std::fclose(file.release()) == 0;
}
