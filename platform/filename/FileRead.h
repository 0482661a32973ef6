#pragma once
// Reading files within a bound: a file is judged by its size before its bytes are read, so one
// far too large for what it is meant to hold is refused at no cost. Only regular files are read:
// a folder, a device or a pipe is not (and a pipe is never waited for).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

// The largest text file read whole for the game (code, INI, text and rich-text files): what is
// made of one takes up to a few hundred times its size, so a larger one is refused unread.
inline constexpr size_t File_LargestText = size_t{4} << 20;

// The regular file at path opened for reading, its size in size; -1 when it is none or cannot be
// opened.
int File_OpenRegular(const std::string& path, uint64_t& size);
// Reads into buffer until count bytes or the end of the file: the number read, or -1 on an error.
int64_t File_ReadAll(int fd, void* buffer, size_t count);
void File_CloseFd(int fd);

// The first count bytes of the regular file at path (all of it when shorter) into bytes, a
// container of bytes (std::string, std::vector); false, bytes empty, when it is no regular file,
// cannot be read, or is larger than most bytes.
template <typename Bytes>
bool File_Read(const std::string& path, size_t most, size_t count, Bytes& bytes) {
  bytes.clear();
  uint64_t size = 0;
  const int fd = File_OpenRegular(path, size);
  if (fd < 0) return false;
  bool ok = size <= most;
  if (ok) {
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(size, count)));
    const int64_t got = File_ReadAll(fd, bytes.data(), bytes.size());
    ok = got >= 0;
    bytes.resize(ok ? static_cast<size_t>(got) : 0);
  }
  File_CloseFd(fd);
  return ok;
}

// The whole of path, at most most bytes.
inline bool File_ReadWhole(const std::string& path, size_t most, std::string& bytes) {
  return File_Read(path, most, SIZE_MAX, bytes);
}
