// MP3 through libmpg123, read from the source's bytes (with gapless decoding where the file
// tells its encoder's padding).
#include <mpg123.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/Audio_Stream_Internal.h"

namespace {

constexpr size_t kChunk = 1152 * 2;  // frames decoded at a time
constexpr int kIdleReads = 8;        // reads that give nothing before a stream counts as ended

// MemRead and MemSeek keep position between 0 and bytes.size. MemRead subtracts it as an unsigned
// number, so a position past the end would wrap to a huge count.
struct TMemoryFile {
  TAudioBytes bytes;
  off_t position = 0;
};

mpg123_ssize_t MemRead(void* user, void* to, size_t count) {
  auto* f = static_cast<TMemoryFile*>(user);
  size_t left = f->bytes.size - static_cast<size_t>(f->position);
  size_t n = std::min(count, left);
  std::memcpy(to, f->bytes.data + f->position, n);
  f->position += static_cast<off_t>(n);
  return static_cast<mpg123_ssize_t>(n);
}

// A target outside the bytes is refused and position stays as it was: with 100 bytes, SEEK_END and
// an offset of -128 give -28, so -1 comes back.
off_t MemSeek(void* user, off_t offset, int whence) {
  auto* f = static_cast<TMemoryFile*>(user);
  const off_t size = static_cast<off_t>(f->bytes.size);
  off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->position : size;
  if (base + offset < 0 || base + offset > size) return -1;
  f->position = base + offset;
  return f->position;
}

bool Initialised() {
  // The static runs mpg123_init once and keeps its answer, so a failure there makes later streams
  // fail as well.
  static const bool ok = mpg123_init() == MPG123_OK;
  return ok;
}

// Check Opened before Read: after a failed construction channels_ may be 0, and Read divides by
// it.
class TMp3Stream final : public TAudioStream {
 public:
  TMp3Stream(TAudioBytes bytes, bool loop) : loop_(loop) {
    file_.bytes = std::move(bytes);
    if (!Initialised()) return;
    mh_ = mpg123_new(nullptr, nullptr);
    if (!mh_) return;
    mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
    long rate = 0;
    int encoding = 0;
    // The reader has to be replaced before the handle is opened. mpg123 keeps the address of
    // file_, so the stream must stay where it was built. mpg123_getformat already reads up to the
    // first MPEG frame, so bytes that hold none fail here.
    if (mpg123_replace_reader_handle(mh_, MemRead, MemSeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh_, &file_) != MPG123_OK ||
        mpg123_getformat(mh_, &rate, &channels_, &encoding) != MPG123_OK ||
        encoding != MPG123_ENC_FLOAT_32 || channels_ < 1 || rate <= 0) {
      Free();
      return;
    }
    s_rate = static_cast<int32_t>(rate);
    s_channels = Audio_PlayedChannels(channels_);
    chunk_.resize(kChunk * static_cast<size_t>(channels_));
  }
  // The handle goes before file_ does, since its callbacks point there.
  ~TMp3Stream() override { Free(); }
  bool Opened() const { return mh_ != nullptr; }
  // The length in seconds, every frame's header read.
  double Seconds() {
    if (mpg123_scan(mh_) != MPG123_OK) return 0;
    off_t frames = mpg123_length(mh_);
    // Puts a later Read at the first sample.
    mpg123_seek(mh_, 0, SEEK_SET);
    return frames > 0 ? static_cast<double>(frames) / s_rate : 0;
  }

  size_t Read(float* const* out, size_t frames) override {
    size_t got = 0;
    int idle = 0;  // reads in a row that gave nothing
    // The idle limit ends a looping stream that yields no samples, which would otherwise rewind
    // forever.
    while (got < frames && idle < kIdleReads) {
      const size_t want = std::min(frames - got, kChunk);
      size_t bytes = 0;
      // A result other than MPG123_OK can still come with bytes, so they are stored and counted
      // before r is looked at.
      int r = mpg123_read(mh_, chunk_.data(), want * static_cast<size_t>(channels_) * sizeof(float),
                          &bytes);
      const size_t n = bytes / sizeof(float) / static_cast<size_t>(channels_);
      Audio_Deinterleave(chunk_.data(), n, channels_, out, got);
      got += n;
      idle = n > 0 ? 0 : idle + 1;
      if (r == MPG123_OK || (r == MPG123_NEW_FORMAT && SameFormat())) continue;
      // A part in another format ends the sound.
      if (r != MPG123_DONE || !loop_ || mpg123_seek(mh_, 0, SEEK_SET) < 0) break;
    }
    return got;
  }

 private:
  // If mpg123_getformat fails without writing, rate stays 0, which cannot equal the positive
  // s_rate, so the sound ends.
  bool SameFormat() {
    long rate = 0;
    int channels = 0, encoding = 0;
    mpg123_getformat(mh_, &rate, &channels, &encoding);
    return rate == s_rate && channels == channels_ && encoding == MPG123_ENC_FLOAT_32;
  }
  void Free() {
    if (mh_) mpg123_delete(mh_);
    mh_ = nullptr;
  }
  TMemoryFile file_;
  mpg123_handle* mh_ = nullptr;
  int channels_ = 0;
  bool loop_;
  std::vector<float> chunk_;
};

}  // namespace

bool Audio_Mp3_Probe(TAudioSource& source) {
  TMp3Stream stream(source.bytes, false);
  if (!stream.Opened()) return false;
  source.rate = stream.Rate();
  source.channels = stream.Channels();
  source.seconds = stream.Seconds();
  // Rate and channels are already in source when a length of 0 makes the probe fail.
  return source.seconds > 0;
}

std::unique_ptr<TAudioStream> Audio_Mp3_Open(const TAudioSource& source, bool loop) {
  auto stream = std::make_unique<TMp3Stream>(source.bytes, loop);
  if (!stream->Opened()) return nullptr;
  return stream;
}
