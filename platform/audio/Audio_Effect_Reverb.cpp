/*
 * Runs each channel through its own bank of parallel combs, whose sum goes through a series of
 * all-passes and is added, scaled, to the dry signal in place. Set turns the reverb time and the
 * high-frequency ratio into the loop gains of the combs. It has to come before the first Process,
 * since a comb's gain starts at 0 and until then gives no repeated echoes. The delay lines live as
 * long as the unit, so sound carries over from block to block and across a Set.
 */
#include <cmath>

#include "platform/audio/Audio_Effect_Internal.h"
#include "platform/audio/Audio_Effect_Stages.h"

namespace {

// Comb and all-pass lengths in frames at 44100 Hz; the right channel's are longer by kSpread.
constexpr int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllPasses[4] = {556, 441, 341, 225};
constexpr int kSpread = 23;
constexpr double kInput = 0.015;         // into the combs
constexpr double kHighFrequency = 5000;  // Hz, above it the high-frequency reverb time holds
constexpr double kAllPassFeedback = 0.5;

// A feedback comb whose loop keeps low frequencies for the reverb time and high ones for the
// shorter high-frequency time.
class TComb {
 public:
  // The pole belongs to the one-pole low-pass in the loop: at 44100 Hz it is exp(-0.712), about
  // 0.49, and it moves closer to 1 as the rate rises.
  TComb(size_t length, double rate)
      : buf_(length, 0.0f), rate_(rate), pole_(std::exp(-2 * kAudio_Pi * kHighFrequency / rate)) {}
  void Tune(double seconds, double ratio) {
    // A fall of 60 dB is a factor of 10^-3, spread over the rounds the loop makes in that time.
    // With 1116 frames, 44100 Hz and 1 second the exponent is -0.076, a gain of about 0.84 per
    // round.
    const double per_round = -3.0 * static_cast<double>(buf_.size()) / (rate_ * seconds);
    gain_ = std::pow(10.0, per_round);
    // Multiplied by gain_ this gives 10^(per_round / ratio), the loop gain for a time of seconds *
    // ratio. A ratio of 0.5 makes high_ equal to gain_, so highs lose twice the decibels per
    // round.
    high_ = std::pow(10.0, per_round * (1 / ratio - 1));
  }
  float Step(float x) {
    float y = buf_[pos_];
    low_ = (1 - pole_) * y + pole_ * low_;
    // The low-passed part passes whole and the remainder is scaled by high_, before gain_ damps
    // both.
    double loop = low_ + high_ * (y - low_);
    buf_[pos_] = static_cast<float>(x + gain_ * loop);
    if (++pos_ == buf_.size()) pos_ = 0;
    return y;
  }

 private:
  std::vector<float> buf_;
  size_t pos_ = 0;
  double rate_, pole_, gain_ = 0, high_ = 0, low_ = 0;
};

class TAllPass {
 public:
  explicit TAllPass(size_t length) : buf_(length, 0.0f) {}
  float Step(float x) {
    float b = buf_[pos_];
    buf_[pos_] = static_cast<float>(x + b * kAllPassFeedback);
    if (++pos_ == buf_.size()) pos_ = 0;
    return b - x;
  }

 private:
  std::vector<float> buf_;
  size_t pos_ = 0;
};

// At least one frame, because Step reads buf_[0] before it checks for the wrap. The second
// channel's first comb at 22050 Hz is (1116 + 23) / 2, cut to 569 frames.
size_t Scaled(int frames, int32_t rate, int channel) {
  return std::max<size_t>(1, static_cast<size_t>((frames + kSpread * channel) * rate / 44100.0));
}

class TReverb final : public TAudioEffectUnit {
 public:
  TReverb(int32_t rate, int channels) : sides_(static_cast<size_t>(channels)) {
    for (int c = 0; c < channels; c++) {
      TSide& side = sides_[static_cast<size_t>(c)];
      for (int length : kCombs) side.combs.emplace_back(Scaled(length, rate, c), rate);
      for (int length : kAllPasses) side.passes.emplace_back(Scaled(length, rate, c));
    }
  }
  void Set(const TAudioEffectParams& params) override {
    p_ = std::get<TAudioReverb>(params);
    for (TSide& side : sides_)
      for (TComb& comb : side.combs) comb.Tune(p_.reverbtime / 1000, p_.highfreqratio);
  }
  void Process(float* const* planes, int channels, size_t frames) override {
    // The input gain acts on dry and wet alike, the mix on the wet part alone.
    const double in_gain = Audio_Decibels(p_.ingain), mix = Audio_Decibels(p_.reverbmix);
    for (int c = 0; c < channels; c++) {
      TSide& side = sides_[static_cast<size_t>(c)];
      for (size_t i = 0; i < frames; i++) {
        double x = in_gain * planes[c][i], sum = 0;
        for (TComb& comb : side.combs) sum += comb.Step(static_cast<float>(x * kInput));
        float wet = static_cast<float>(sum);
        for (TAllPass& pass : side.passes) wet = pass.Step(wet);
        planes[c][i] = static_cast<float>(x + mix * wet);
      }
    }
  }
  // From -60 dB (the reverb time) down to silence, plus the longest comb.
  double Tail() const override { return p_.reverbtime / 1000 * 100.0 / 60.0 + 0.05; }

 private:
  struct TSide {
    std::vector<TComb> combs;
    std::vector<TAllPass> passes;
  };
  std::vector<TSide> sides_;
  TAudioReverb p_{};
};

}  // namespace

std::unique_ptr<TAudioEffectUnit> Audio_Unit_Reverb(int32_t rate, int channels) {
  return std::make_unique<TReverb>(rate, channels);
}
