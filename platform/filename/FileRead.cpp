/*
 * Wraps POSIX open, read and close for the File_Read template, which checks the size before
 * reading; a descriptor from File_OpenRegular belongs to the caller until File_CloseFd.
 */
#include "platform/filename/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int File_OpenRegular(const std::string& path, uint64_t& size) {
  // Without O_NONBLOCK, opening a pipe would wait for a writer before fstat could reject it.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    size = static_cast<uint64_t>(st.st_size);
    return fd;
  }
  close(fd);
  return -1;
}

int64_t File_ReadAll(int fd, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = read(fd, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    // A file shorter than count gives a short result, not an error.
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

void File_CloseFd(int fd) { close(fd); }
