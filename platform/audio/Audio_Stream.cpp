#include "platform/audio/Audio_Stream.h"

#include <algorithm>

#include "platform/audio/Audio_Stream_Internal.h"

namespace {

// A short sound's decoded samples, read from memory.
class TWholeStream final : public TAudioStream {
 public:
  TWholeStream(std::shared_ptr<const TAudioSamples> samples, bool loop)
      : samples_(std::move(samples)), loop_(loop) {
    s_rate = samples_->rate;
    s_channels = static_cast<int>(samples_->channels.size());
  }
  size_t Read(float* const* out, size_t frames) override {
    const size_t length = samples_->Frames();
    size_t got = 0;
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

}  // namespace

void Audio_Deinterleave(const float* frames, size_t count, int channels, float* const* out,
                        size_t at) {
  for (size_t i = 0; i < count; i++) {
    const float* frame = frames + i * static_cast<size_t>(channels);
    if (channels <= 2) {
      for (int c = 0; c < channels; c++) out[c][at + i] = frame[c];
      continue;
    }
    float sum[2] = {0, 0};
    for (int c = 0; c < channels; c++) sum[c % 2] += frame[c];
    out[0][at + i] = sum[0] / static_cast<float>((channels + 1) / 2);
    out[1][at + i] = sum[1] / static_cast<float>(channels / 2);
  }
}

TAudioBytes Audio_CopyBytes(const uint8_t* data, size_t size) {
  auto copy = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  return {copy, copy->data(), copy->size()};
}

bool Audio_Source_Create(TAudioBytes bytes, TAudioSource& out) {
  TAudioSource source;
  source.format = Audio_Format(bytes.data, bytes.size);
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
  if (source.whole) return std::make_unique<TWholeStream>(source.whole, loop);
  switch (source.format) {
    case TAudioFormat::Unknown: break;
    case TAudioFormat::Sampled: return Audio_Sampled_Open(source, loop);
    case TAudioFormat::Mp3: return Audio_Mp3_Open(source, loop);
    case TAudioFormat::Midi: return Audio_Midi_Open(source, loop, rate, tempo);
  }
  return nullptr;
}

bool Audio_ReadAll(TAudioStream& stream, TAudioSamples& out) {
  TAudioSamples decoded;
  decoded.rate = stream.Rate();
  decoded.channels.assign(static_cast<size_t>(stream.Channels()), {});
  constexpr size_t kBlock = 4096;
  for (size_t n = kBlock; n == kBlock;) {
    float* planes[2] = {nullptr, nullptr};
    for (size_t c = 0; c < decoded.channels.size(); c++) {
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
