/*
 * Opens a file, judges its size against the bound for its kind and, if it fits, reads it whole
 * into a shared buffer. Both public functions go through Fits, which leaves the file at its start
 * for the read that follows.
 */
#include "platform/audio/Audio_File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/audio/Audio_Decode.h"
#include "platform/audio/Audio_Midi_File.h"

namespace {

// Owns the descriptor and closes it once, which is why it cannot be copied. A failed open leaves
// -1, which Fits refuses.
class TFile {
 public:
  explicit TFile(const std::string& fname) : fd_(open(fname.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TFile() {
    if (fd_ >= 0) close(fd_);
  }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // Up to size bytes from where the file is; the count read, or -1.
  ssize_t ReadSome(uint8_t* data, size_t size) {
    size_t got = 0;
    while (got < size) {
      // read may return fewer bytes than asked for, so it is repeated until the buffer is full or
      // the file ends.
      ssize_t n = read(fd_, data + got, size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
  }

  // The size of a regular file within the bound of the kind its first bytes show; false else.
  bool Fits(size_t& size) {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    uint8_t head[4] = {};
    const ssize_t n = ReadSome(head, sizeof head);
    // Back to the start, or the whole read would miss the first bytes.
    if (n < 0 || lseek(fd_, 0, SEEK_SET) != 0) return false;
    const size_t most = Audio_Format(head, static_cast<size_t>(n)) == TAudioFormat::Midi
                            ? kMidiMaxBytes
                            : kAudioMaxFileBytes;
    if (static_cast<uint64_t>(st.st_size) > most) return false;
    size = static_cast<size_t>(st.st_size);
    return true;
  }

 private:
  int fd_;
};

}  // namespace

bool Audio_FileFits(const std::string& fname) {
  size_t size = 0;
  return TFile(fname).Fits(size);
}

bool Audio_ReadFile(const std::string& fname, TAudioBytes& out) {
  TFile file(fname);
  size_t size = 0;
  if (!file.Fits(size)) return false;
  auto bytes = std::make_shared<std::vector<uint8_t>>(size);
  // A file that shrank after its size was taken gives a short count and is refused, with out
  // unchanged.
  if (file.ReadSome(bytes->data(), size) != static_cast<ssize_t>(size)) return false;
  out = {bytes, bytes->data(), bytes->size()};
  return true;
}
