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
  TComb(size_t length, double rate, double seconds, double ratio)
      : buf_(length, 0.0f),
        gain_(std::pow(10.0, -3.0 * length / (rate * seconds))),
        high_(std::pow(10.0, -3.0 * length / (rate * seconds) * (1 / ratio - 1))),
        pole_(std::exp(-2 * kAudio_Pi * kHighFrequency / rate)) {}
  float Step(float x) {
    float y = buf_[pos_];
    low_ = (1 - pole_) * y + pole_ * low_;
    double loop = low_ + high_ * (y - low_);
    buf_[pos_] = static_cast<float>(x + gain_ * loop);
    if (++pos_ == buf_.size()) pos_ = 0;
    return y;
  }

 private:
  std::vector<float> buf_;
  size_t pos_ = 0;
  double gain_, high_, pole_, low_ = 0;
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

size_t Scaled(int frames, int32_t rate, size_t channel) {
  return std::max<size_t>(1, static_cast<size_t>((frames + kSpread * channel) * rate / 44100.0));
}

}  // namespace

void Audio_Stage_Reverb(TAudioSamples& s, const TAudioReverb& p) {
  const double in_gain = Audio_Decibels(p.ingain), mix = Audio_Decibels(p.reverbmix);
  const double seconds = p.reverbtime / 1000;
  for (size_t c = 0; c < s.channels.size(); c++) {
    std::vector<TComb> combs;
    for (int length : kCombs)
      combs.emplace_back(Scaled(length, s.rate, c), s.rate, seconds, p.highfreqratio);
    std::vector<TAllPass> passes;
    for (int length : kAllPasses) passes.emplace_back(Scaled(length, s.rate, c));
    for (float& v : s.channels[c]) {
      double x = in_gain * v, sum = 0;
      for (auto& comb : combs) sum += comb.Step(static_cast<float>(x * kInput));
      float wet = static_cast<float>(sum);
      for (auto& pass : passes) wet = pass.Step(wet);
      v = static_cast<float>(x + mix * wet);
    }
  }
}

double Audio_Tail_Reverb(const TAudioReverb& p) {
  // From -60 dB (the reverb time) down to the render's silence, plus the longest comb.
  return p.reverbtime / 1000 * 100.0 / 60.0 + 0.05;
}
