/*
 * Implements the two effects that change loudness over time: the gargle multiplies the signal by a
 * repeating wave, and the compressor lowers it when its measured level passes a threshold. Each
 * applies one gain to all channels of a frame, which keeps the stereo balance. Phase, envelope and
 * gain live in the unit and continue across Process calls.
 */
#include <cmath>

#include "platform/audio/Audio_Effect_Internal.h"
#include "platform/audio/Audio_Effect_Stages.h"

namespace {

constexpr double kLongestPredelay = 4;  // ms

class TGargle final : public TAudioEffectUnit {
 public:
  explicit TGargle(int32_t rate) : rate_(rate) {}
  void Set(const TAudioEffectParams& params) override { p_ = std::get<TAudioGargle>(params); }
  void Process(float* const* planes, int channels, size_t frames) override {
    const double step = static_cast<double>(p_.rate) / rate_;
    for (size_t i = 0; i < frames; i++, phase_ += step) {
      if (phase_ >= 1) phase_ -= std::floor(phase_);
      // The triangle rises from 0 at phase 0 through 0.5 at 0.25 to 1 at 0.5, then falls back; the
      // square is 1 for the first half and 0 for the second.
      double m = p_.waveshape == 0 ? 1 - std::fabs(2 * phase_ - 1) : (phase_ < 0.5 ? 1 : 0);
      for (int c = 0; c < channels; c++) planes[c][i] = static_cast<float>(planes[c][i] * m);
    }
  }
  double Tail() const override { return 0; }

 private:
  int32_t rate_;
  TAudioGargle p_{};
  double phase_ = 0;  // 0..1 through the wave
};

class TCompressor final : public TAudioEffectUnit {
 public:
  // At 44100 Hz, 4 ms is 176 whole frames. Process reads at most one further back, 177, which the
  // 178 requested here cover.
  TCompressor(int32_t rate, int channels)
      : rate_(rate),
        delayed_(static_cast<size_t>(channels),
                 TDelayLine(static_cast<size_t>(kLongestPredelay / 1000 * rate) + 2)) {}
  void Set(const TAudioEffectParams& params) override { p_ = std::get<TAudioCompressor>(params); }
  void Process(float* const* planes, int channels, size_t frames) override {
    // Share of the old envelope kept per frame. An attack of 10 ms at 44100 Hz spans 441 frames
    // and gives about 0.9977.
    const double attack = std::exp(-1 / (p_.attack / 1000 * rate_));
    const double release = std::exp(-1 / (p_.release / 1000 * rate_));
    const size_t ahead = static_cast<size_t>(std::lround(p_.predelay / 1000 * rate_));
    for (size_t i = 0; i < frames; i++) {
      double level = 0;
      for (int c = 0; c < channels; c++)
        level = std::max(level, static_cast<double>(std::fabs(planes[c][i])));
      double k = level > envelope_ ? attack : release;
      envelope_ = k * envelope_ + (1 - k) * level;
      // The gain is refreshed only once per control period; the clock starts at 0, so the first
      // frame already sets it.
      if (clock_++ % kAudio_ControlFrames == 0) {
        // The floor of 1e-9 keeps silence from reaching the logarithm as zero.
        double over = 20 * std::log10(std::max(envelope_, 1e-9)) - p_.threshold;
        // With threshold -20 dB, ratio 3 and an envelope at -8 dB, the level is 12 dB over and is
        // cut by 8 dB, leaving 4.
        gain_ = Audio_Decibels(p_.gain - (over > 0 ? over * (1 - 1 / p_.ratio) : 0));
      }
      for (int c = 0; c < channels; c++) {
        TDelayLine& line = delayed_[static_cast<size_t>(c)];
        float x = planes[c][i];
        line.Write(x);
        // The extra 1 accounts for x having just been written. The gain follows the undelayed
        // input, so it can react before a peak is heard.
        float y = ahead == 0 ? x : line.Read(static_cast<double>(ahead) + 1);
        planes[c][i] = static_cast<float>(y * gain_);
      }
    }
  }
  double Tail() const override { return p_.predelay / 1000; }

 private:
  int32_t rate_;
  std::vector<TDelayLine> delayed_;
  TAudioCompressor p_{};
  double envelope_ = 0, gain_ = 1;
  uint64_t clock_ = 0;
};

}  // namespace

std::unique_ptr<TAudioEffectUnit> Audio_Unit_Gargle(int32_t rate) {
  return std::make_unique<TGargle>(rate);
}

std::unique_ptr<TAudioEffectUnit> Audio_Unit_Compressor(int32_t rate, int channels) {
  return std::make_unique<TCompressor>(rate, channels);
}
