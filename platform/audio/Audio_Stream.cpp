/*
 * Sorts a sound's bytes by format, has the matching decoder probe them, and later opens plays of
 * the resulting source. Short sounds are served from shared decoded samples, the others by their
 * format's own stream. A range stream wraps plays made by a callback, skipping to its first frame
 * and reopening for each pass. All of them are pulled through Read, where a short count means the
 * end, and the skipping, looping and read-all code here relies on that.
 */
#include "platform/audio/Audio_Stream.h"

#include <algorithm>

#include "platform/audio/Audio_Stream_Internal.h"

namespace {

// A short sound's decoded samples, read from memory.
class TWholeStream final : public TAudioStream {
 public:
  TWholeStream(std::shared_ptr<const TAudioSamples> samples, bool loop)
      : samples_(std::move(samples)), loop_(loop) {
    // Reads samples_, as the parameter has been moved from by now.
    s_rate = samples_->rate;
    s_channels = static_cast<int>(samples_->channels.size());
  }
  size_t Read(float* const* out, size_t frames) override {
    const size_t length = samples_->Frames();
    size_t got = 0;
    // Without the length test, an empty looping sound would spin here forever. With 10 frames,
    // position 8 and 5 wanted, a loop copies 2, wraps and copies 3; a single play returns 2.
    while (got < frames && length > 0) {
      if (position_ == length) {
        if (!loop_) break;
        position_ = 0;
      }
      size_t n = std::min(frames - got, length - position_);
      for (int c = 0; c < s_channels; c++)
        std::copy_n(samples_->channels[c].begin() + static_cast<ptrdiff_t>(position_), n,
                    out[c] + got);
      position_ += n;
      got += n;
    }
    return got;
  }

 private:
  std::shared_ptr<const TAudioSamples> samples_;
  bool loop_;
  size_t position_ = 0;
};

// A range of the plays of a source, opened afresh for every pass.
class TRangeStream final : public TAudioStream {
 public:
  TRangeStream(std::function<std::unique_ptr<TAudioStream>()> open, int64_t from_ms, int64_t to_ms,
               bool loop)
      : open_(std::move(open)), loop_(loop) {
    inner_ = open_();
    if (!inner_) return;
    s_rate = inner_->Rate();
    s_channels = inner_->Channels();
    from_ = std::max<int64_t>(from_ms, 0) * s_rate / 1000;
    to_ = to_ms * s_rate / 1000;
    Skip();
  }
  bool Opened() const { return inner_ != nullptr; }
  size_t Read(float* const* out, size_t frames) override {
    size_t got = 0;
    bool restarted = false;  // a pass that gives nothing ends a loop too
    while (got < frames && inner_) {
      size_t want = frames - got;
      // Stops the pass at to_; when to_ <= from_ it runs to the inner play's end. At 44100 Hz, 500
      // to 1500 ms is frames 22050 to 66150, so at frame 66000 a request for 1024 gets 150 first.
      if (to_ > from_) want = static_cast<size_t>(std::min<int64_t>(int64_t(want), to_ - at_));
      float* planes[2] = {out[0] + got, s_channels > 1 ? out[1] + got : nullptr};
      const size_t n = want > 0 ? inner_->Read(planes, want) : 0;
      got += n;
      at_ += static_cast<int64_t>(n);
      if (n > 0) restarted = false;
      // A full read may have more behind it. A short one means the inner play ended, and a want of
      // 0 that the range did.
      if (n == want && n > 0) continue;
      if (!loop_ || restarted) break;
      // The new play is opened before the old one is destroyed, so both exist for a moment. If
      // opening fails, the null inner_ ends the loop.
      inner_ = open_();
      Skip();
      restarted = true;
    }
    return got;
  }

 private:
  void Skip() {
    at_ = 0;
    if (inner_ && from_ > 0) at_ = static_cast<int64_t>(inner_->Skip(static_cast<size_t>(from_)));
  }
  std::function<std::unique_ptr<TAudioStream>()> open_;
  std::unique_ptr<TAudioStream> inner_;
  int64_t from_ = 0, to_ = 0;  // frames
  bool loop_;
  int64_t at_ = 0;  // the frame of the inner play read next
};

}  // namespace

// Reads and discards, so skipping costs as much as decoding: 10000 frames take reads of 4096, 4096
// and 1808. Two scratch planes suffice because streams have at most two channels.
size_t TAudioStream::Skip(size_t frames) {
  constexpr size_t kBlock = 4096;
  std::vector<float> scratch(2 * kBlock);
  float* planes[2] = {scratch.data(), scratch.data() + kBlock};
  size_t skipped = 0;
  while (skipped < frames) {
    const size_t want = std::min(kBlock, frames - skipped);
    const size_t n = Read(planes, want);
    skipped += n;
    if (n < want) break;
  }
  return skipped;
}

std::unique_ptr<TAudioStream> Audio_Stream_Range(
    std::function<std::unique_ptr<TAudioStream>()> open, int64_t from_ms, int64_t to_ms,
    bool loop) {
  // The stream keeps open and calls it again for each looped pass, so whatever it refers to must
  // outlive the stream.
  auto stream = std::make_unique<TRangeStream>(std::move(open), from_ms, to_ms, loop);
  if (!stream->Opened()) return nullptr;
  return stream;
}

void Audio_Deinterleave(const float* frames, size_t count, int channels, float* const* out,
                        size_t at) {
  for (size_t i = 0; i < count; i++) {
    const float* frame = frames + i * static_cast<size_t>(channels);
    if (channels <= 2) {
      for (int c = 0; c < channels; c++) out[c][at + i] = frame[c];
      continue;
    }
    // Each side is averaged, not just summed, so the mix gets no louder than its inputs: with 5
    // channels, left is the sum of three over 3, right of two over 2.
    float sum[2] = {0, 0};
    for (int c = 0; c < channels; c++) sum[c % 2] += frame[c];
    out[0][at + i] = sum[0] / static_cast<float>((channels + 1) / 2);
    out[1][at + i] = sum[1] / static_cast<float>(channels / 2);
  }
}

TAudioBytes Audio_CopyBytes(const uint8_t* data, size_t size) {
  auto copy = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  // The shared vector travels with the pointer into it, keeping the data alive for as long as a
  // holder remains.
  return {copy, copy->data(), copy->size()};
}

bool Audio_Source_Create(TAudioBytes bytes, TAudioSource& out) {
  TAudioSource source;
  source.format = Audio_Format(bytes.data, bytes.size);
  // The probes read source.bytes, so it must be filled before the switch. Working on a local
  // source leaves out untouched on failure.
  source.bytes = std::move(bytes);
  bool ok = false;
  switch (source.format) {
    case TAudioFormat::Unknown: break;
    case TAudioFormat::Sampled: ok = Audio_Sampled_Probe(source); break;
    case TAudioFormat::Mp3: ok = Audio_Mp3_Probe(source); break;
    case TAudioFormat::Midi: ok = Audio_Midi_Probe(source); break;
  }
  if (!ok) return false;
  out = std::move(source);
  return true;
}

std::unique_ptr<TAudioStream> Audio_Stream_Open(const TAudioSource& source, bool loop, int32_t rate,
                                                double tempo) {
  // Tested first, since such a source leaves its format unused. The rate and tempo reach only
  // MIDI.
  if (source.open) return source.open(loop);
  if (source.whole) return std::make_unique<TWholeStream>(source.whole, loop);
  switch (source.format) {
    case TAudioFormat::Unknown: break;
    case TAudioFormat::Sampled: return Audio_Sampled_Open(source, loop);
    case TAudioFormat::Mp3: return Audio_Mp3_Open(source, loop);
    case TAudioFormat::Midi: return Audio_Midi_Open(source, loop, rate, tempo);
  }
  return nullptr;
}

// Ends at the first short block, so the stream must not be looping. A failed read leaves out as it
// was.
bool Audio_ReadAll(TAudioStream& stream, TAudioSamples& out) {
  TAudioSamples decoded;
  decoded.rate = stream.Rate();
  decoded.channels.assign(static_cast<size_t>(stream.Channels()), {});
  constexpr size_t kBlock = 4096;
  for (size_t n = kBlock; n == kBlock;) {
    float* planes[2] = {nullptr, nullptr};
    for (size_t c = 0; c < decoded.channels.size(); c++) {
      // Growing may move the samples, so the plane pointers are taken again for each block; the
      // unused part is trimmed after the read.
      decoded.channels[c].resize(decoded.channels[c].size() + kBlock);
      planes[c] = decoded.channels[c].data() + decoded.channels[c].size() - kBlock;
    }
    n = stream.Read(planes, kBlock);
    for (auto& ch : decoded.channels) ch.resize(ch.size() - (kBlock - n));
  }
  if (decoded.Frames() == 0) return false;
  out = std::move(decoded);
  return true;
}
