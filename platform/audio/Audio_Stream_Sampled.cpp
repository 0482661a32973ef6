// WAV, OGG, FLAC and the other formats of libsndfile, read from the source's bytes.
#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/Audio_Stream_Internal.h"

namespace {

// Sounds whose decoded samples take at most this many bytes are decoded when loaded.
constexpr double kWholeBytes = 1 << 20;
constexpr size_t kChunk = 1024;  // frames read from libsndfile at a time

struct TMemoryFile {
  TAudioBytes bytes;
  sf_count_t position = 0;
  sf_count_t Size() const { return static_cast<sf_count_t>(bytes.size); }
};

sf_count_t MemLength(void* user) { return static_cast<TMemoryFile*>(user)->Size(); }
// A target outside the bytes is moved to the nearer end, not refused: at 90 of 100 bytes, SEEK_CUR
// with +20 lands on 100. MemRead relies on this, as its upper bound must not fall below 0.
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<TMemoryFile*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->position : f->Size();
  f->position = std::clamp<sf_count_t>(base + offset, 0, f->Size());
  return f->position;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<TMemoryFile*>(user);
  sf_count_t n = std::clamp<sf_count_t>(count, 0, f->Size() - f->position);
  std::memcpy(ptr, f->bytes.data + f->position, static_cast<size_t>(n));
  f->position += n;
  return n;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<TMemoryFile*>(user)->position; }

class TSampledStream final : public TAudioStream {
 public:
  TSampledStream(TAudioBytes bytes, bool loop) : loop_(loop) {
    file_.bytes = std::move(bytes);
    // libsndfile copies the callback table, so io may be a local, but it keeps the address of
    // file_: the stream must not move while sf_ is open.
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    sf_ = sf_open_virtual(&io, SFM_READ, &info_, &file_);
    if (!sf_) return;
    // Opened goes by sf_ alone, so a refused file is closed and cleared here. Probe can then
    // divide by the rate.
    if (info_.channels <= 0 || info_.samplerate <= 0 || info_.frames <= 0) {
      sf_close(sf_);
      sf_ = nullptr;
      return;
    }
    s_rate = info_.samplerate;
    s_channels = Audio_PlayedChannels(info_.channels);
    chunk_.resize(kChunk * static_cast<size_t>(info_.channels));
  }
  ~TSampledStream() override {
    if (sf_) sf_close(sf_);
  }
  bool Opened() const { return sf_ != nullptr; }
  const SF_INFO& Info() const { return info_; }

  size_t Read(float* const* out, size_t frames) override {
    size_t got = 0;
    bool rewound = false;  // a loop that reads nothing after a rewind has nothing to give
    // A looping sound of 300 frames asked for 1000 gives 300, 300, 300 and 100, with a rewind
    // after each of the first three. Without looping, a result below frames means that the sound
    // ended or could not be read further.
    while (got < frames) {
      sf_count_t want = static_cast<sf_count_t>(std::min(frames - got, kChunk));
      sf_count_t n = sf_readf_float(sf_, chunk_.data(), want);
      if (n > 0) {
        Audio_Deinterleave(chunk_.data(), static_cast<size_t>(n), info_.channels, out, got);
        got += static_cast<size_t>(n);
        // Frames arrived, so the next end of the sound may rewind again.
        rewound = false;
        continue;
      }
      if (!loop_ || rewound || sf_seek(sf_, 0, SEEK_SET) != 0) break;
      rewound = true;
    }
    return got;
  }

 private:
  TMemoryFile file_;
  SF_INFO info_{};
  SNDFILE* sf_ = nullptr;
  bool loop_;
  std::vector<float> chunk_;
};

}  // namespace

bool Audio_Sampled_Probe(TAudioSource& source) {
  TSampledStream stream(source.bytes, false);
  if (!stream.Opened()) return false;
  source.rate = stream.Rate();
  source.channels = stream.Channels();
  source.seconds = static_cast<double>(stream.Info().frames) / stream.Rate();
  // Worked out in double, so a long sound cannot overflow it. Stereo takes 8 bytes a frame, so
  // 131072 frames, about 2.97 seconds at 44100 Hz, are still decoded whole; one frame more leaves
  // source.whole untouched.
  if (static_cast<double>(stream.Info().frames) * stream.Channels() * sizeof(float) > kWholeBytes)
    return true;
  // The stream has not been read yet and does not loop, so this takes the sound from its first
  // frame to its end. source.whole is set only after that succeeds.
  auto whole = std::make_shared<TAudioSamples>();
  if (!Audio_ReadAll(stream, *whole)) return false;
  source.whole = std::move(whole);
  return true;
}

std::unique_ptr<TAudioStream> Audio_Sampled_Open(const TAudioSource& source, bool loop) {
  auto stream = std::make_unique<TSampledStream>(source.bytes, loop);
  if (!stream->Opened()) return nullptr;
  return stream;
}
