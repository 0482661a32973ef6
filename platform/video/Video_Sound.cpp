/*
 * Decodes a file's sound into planar floats and offers it as a source that can be opened many
 * times. Each play has its own demuxer, decoder and resampler; Decode fills pending_ with one
 * frame's samples, and Read hands them out from offset_ on, asking for more when they run out.
 * Skip moves the same state forward, so the next Read carries on from the new place.
 */
#include "platform/video/Video_Sound.h"

#include <algorithm>
#include <vector>

#include "platform/video/Video_Library.h"

namespace {

// One play of the sound, in planar floats at the file's own rate, mixed down to two channels.
class TVideoSound final : public TAudioStream {
 public:
  // The frame is allocated last, so a non-null frame_ stands for a setup that went through; each
  // earlier return leaves it null and Opened false.
  TVideoSound(const std::string& file, bool loop) : loop_(loop) {
    if (!in_.Open(file, AVMEDIA_TYPE_AUDIO)) return;
    const RAv& av = *in_.av;
    AVCodecContext* c = in_.codec;
    if (c->sample_rate <= 0 || c->ch_layout.nb_channels <= 0) return;
    s_rate = c->sample_rate;
    // Mono stays mono; any higher channel count is mixed to stereo by the resampler.
    s_channels = c->ch_layout.nb_channels == 1 ? 1 : 2;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO, stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (av.resample->swr_alloc_set_opts2(&swr_, s_channels == 1 ? &mono : &stereo,
                                         AV_SAMPLE_FMT_FLTP, s_rate, &c->ch_layout, c->sample_fmt,
                                         c->sample_rate, 0, nullptr) < 0 ||
        av.resample->swr_init(swr_) < 0)
      return;
    frame_ = av.util->av_frame_alloc();
  }
  ~TVideoSound() override {
    if (!in_.av) return;
    in_.av->util->av_frame_free(&frame_);
    in_.av->resample->swr_free(&swr_);
  }
  bool Opened() const { return frame_ != nullptr; }
  int64_t LengthMs() const { return in_.LengthMs(); }

  size_t Read(float* const* out, size_t frames) override {
    size_t got = 0;
    bool rewound = false;  // a loop that decodes nothing after a rewind has nothing to give
    while (got < frames) {
      if (offset_ < pending_[0].size()) {
        const size_t n = std::min(frames - got, pending_[0].size() - offset_);
        for (int c = 0; c < s_channels; c++)
          std::copy_n(pending_[c].begin() + static_cast<ptrdiff_t>(offset_), n, out[c] + got);
        offset_ += n;
        got += n;
        // Samples were given since the last rewind, so the loop may rewind again at the next end.
        rewound = false;
        continue;
      }
      if (Decode()) continue;
      if (!loop_ || rewound) break;
      in_.Seek(0);
      rewound = true;
    }
    read_ += static_cast<int64_t>(got);
    return got;
  }

  // Far ahead: by the demuxer, then decoded up to the frame wanted.
  size_t Skip(size_t frames) override {
    // Under a second of sound is left to the base class, sparing a seek.
    if (frames < static_cast<size_t>(s_rate)) return TAudioStream::Skip(frames);
    const int64_t target = read_ + static_cast<int64_t>(frames);
    // With 48000 frames given at 48000 Hz, skipping 96000 makes the target 144000 and seeks to
    // 3000 ms.
    in_.Seek(target * 1000 / s_rate);
    pending_[0].clear();
    pending_[1].clear();
    offset_ = 0;
    while (Decode()) {
      const int64_t start = start_ms_ * s_rate / 1000;
      const int64_t end = start + static_cast<int64_t>(pending_[0].size());
      if (end <= target) continue;
      // The seek lands at or before the target: a frame starting at 2990 ms is sample 143520, so
      // 480 of its samples are passed over for target 144000. A frame that starts after the target
      // is used from its beginning.
      offset_ = static_cast<size_t>(std::clamp<int64_t>(target - start, 0, end - start));
      break;
    }
    read_ = target;
    return frames;
  }

 private:
  // The next frame's samples into pending_; false at the end.
  bool Decode() {
    const RAv& av = *in_.av;
    if (!in_.Next(frame_)) return false;
    start_ms_ = in_.FrameMs(frame_);
    const int room = frame_->nb_samples + 64;
    for (int c = 0; c < s_channels; c++) pending_[c].resize(static_cast<size_t>(room));
    uint8_t* planes[2] = {
        reinterpret_cast<uint8_t*>(pending_[0].data()),
        s_channels > 1 ? reinterpret_cast<uint8_t*>(pending_[1].data()) : nullptr};
    const int n = av.resample->swr_convert(
        swr_, planes, room, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    // Cut to what the resampler gave; an error leaves pending_ empty, and Read goes on to the next
    // frame.
    for (int c = 0; c < s_channels; c++) pending_[c].resize(static_cast<size_t>(std::max(n, 0)));
    offset_ = 0;
    return true;
  }

  TAvInput in_;
  SwrContext* swr_ = nullptr;
  AVFrame* frame_ = nullptr;
  bool loop_;
  std::vector<float> pending_[2];
  size_t offset_ = 0;
  int64_t read_ = 0;      // frames given so far (since the start of a play)
  int64_t start_ms_ = 0;  // of the frame in pending_
};

}  // namespace

bool Video_Sound_Source(const std::string& file, TAudioSource& source) {
  TVideoSound probe(file, false);
  if (!probe.Opened()) return false;
  source = TAudioSource{};
  source.rate = probe.Rate();
  source.channels = probe.Channels();
  source.seconds = static_cast<double>(probe.LengthMs()) / 1000;
  // The name is captured by copy, since the opener outlives this call; the probe is closed on
  // return.
  source.open = [file](bool loop) -> std::unique_ptr<TAudioStream> {
    auto stream = std::make_unique<TVideoSound>(file, loop);
    if (!stream->Opened()) return nullptr;
    return stream;
  };
  return true;
}
