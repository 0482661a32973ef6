/*
 * Implements the parametric equaliser and the distortion from second-order filters, and computes
 * those filters' coefficients. The equaliser runs one peak filter per channel, redesigned on each
 * Set. The distortion uses fixed settings: low-pass, waveshaper, band-pass, then output gain.
 * Every channel needs filters of its own, because a filter's output depends on the samples that
 * went through it before.
 */
#include <cmath>

#include "platform/audio/Audio_Effect_Internal.h"
#include "platform/audio/Audio_Effect_Stages.h"

namespace {

// The fixed settings of the distortion.
constexpr double kDistortionGain = -18;        // dB
constexpr double kDistortionEdge = 15;         // %
constexpr double kDistortionCentre = 2400;     // Hz, band-pass after the shaper
constexpr double kDistortionBandwidth = 2400;  // Hz
constexpr double kDistortionLowPass = 8000;    // Hz, before the shaper
constexpr double kDistortionDrive = 4;         // input gain into the shaper
constexpr double kFilterRinging = 0.05;        // seconds a filter rings on after its input

class TParamEq final : public TAudioEffectUnit {
 public:
  TParamEq(int32_t rate, int channels) : rate_(rate), bands_(static_cast<size_t>(channels)) {}
  void Set(const TAudioEffectParams& params) override {
    const auto& p = std::get<TAudioParamEq>(params);
    // Semitones become octaves here, the unit Design expects for a peak: 18 semitones are 1.5
    // octaves.
    for (TBiquad& band : bands_)
      band.Design(TBiquad::Peak, rate_, p.center, p.bandwidth / 12.0, p.gain);
  }
  void Process(float* const* planes, int channels, size_t frames) override {
    for (int c = 0; c < channels; c++) {
      TBiquad& band = bands_[static_cast<size_t>(c)];
      for (size_t i = 0; i < frames; i++) planes[c][i] = band.Step(planes[c][i]);
    }
  }
  double Tail() const override { return kFilterRinging; }

 private:
  int32_t rate_;
  std::vector<TBiquad> bands_;
};

class TDistortion final : public TAudioEffectUnit {
 public:
  TDistortion(int32_t rate, int channels)
      : low_(static_cast<size_t>(channels)), band_(static_cast<size_t>(channels)) {
    // A Q of sqrt(0.5) gives the flattest pass band, without a bump at the cutoff.
    for (TBiquad& f : low_) f.Design(TBiquad::LowPass, rate, kDistortionLowPass, std::sqrt(0.5));
    // Q is centre over bandwidth, here 2400 / 2400 = 1.
    for (TBiquad& f : band_)
      f.Design(TBiquad::BandPass, rate, kDistortionCentre,
               kDistortionCentre / kDistortionBandwidth);
  }
  // This effect has no parameters; its filters were designed in the constructor.
  void Set(const TAudioEffectParams&) override {}
  void Process(float* const* planes, int channels, size_t frames) override {
    const double edge = std::sin(kDistortionEdge / 100 * kAudio_Pi / 2);
    // An edge of 15 % gives a sine of about 0.233 and k of about 0.61. A larger edge bends the
    // curve more, and k would grow without limit as the sine nears 1.
    const double k = 2 * edge / (1 - edge);
    const double gain = Audio_Decibels(kDistortionGain);
    for (int c = 0; c < channels; c++) {
      TBiquad& low = low_[static_cast<size_t>(c)];
      TBiquad& band = band_[static_cast<size_t>(c)];
      for (size_t i = 0; i < frames; i++) {
        double x = kDistortionDrive * low.Step(planes[c][i]);
        // Soft clipping: small inputs are raised by 1 + k, about 1.61, an input of 1 stays 1, and
        // large ones level off near (1 + k) / k, about 2.64.
        double shaped = (1 + k) * x / (1 + k * std::fabs(x));
        planes[c][i] = static_cast<float>(gain * band.Step(static_cast<float>(shaped)));
      }
    }
  }
  double Tail() const override { return kFilterRinging; }

 private:
  std::vector<TBiquad> low_, band_;
};

}  // namespace

// The meaning of q depends on the shape: bandwidth in octaves for Peak, the usual Q for the
// others. Only Peak uses gain_db.
void TBiquad::Design(TShape shape, double rate, double frequency, double q, double gain_db) {
  // The cap holds the frequency below half the sample rate, where sinw, a divisor below, would
  // reach zero. At 22050 Hz a centre of 16000 Hz becomes 9922.5.
  const double w0 = 2 * kAudio_Pi * std::min(frequency, 0.45 * rate) / rate;
  const double cosw = std::cos(w0), sinw = std::sin(w0);
  double b0, b1, b2, a0, a1, a2;
  if (shape == Peak) {
    // The gain at the centre is a squared, hence 40 rather than 20: +6 dB gives a of 1.41 and a
    // gain of 2. At 0 dB numerator and denominator are equal and the signal passes unchanged.
    const double a = std::pow(10.0, gain_db / 40);
    const double alpha = sinw * std::sinh(std::log(2.0) / 2 * q * w0 / sinw);
    b0 = 1 + alpha * a, b1 = -2 * cosw, b2 = 1 - alpha * a;
    a0 = 1 + alpha / a, a1 = -2 * cosw, a2 = 1 - alpha / a;
  } else {
    const double alpha = sinw / (2 * q);
    if (shape == LowPass)
      b0 = (1 - cosw) / 2, b1 = 1 - cosw, b2 = (1 - cosw) / 2;
    else
      b0 = alpha, b1 = 0, b2 = -alpha;
    a0 = 1 + alpha, a1 = -2 * cosw, a2 = 1 - alpha;
  }
  // Dividing by a0 makes that coefficient 1, so five values describe the filter.
  b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

std::unique_ptr<TAudioEffectUnit> Audio_Unit_ParamEq(int32_t rate, int channels) {
  return std::make_unique<TParamEq>(rate, channels);
}

std::unique_ptr<TAudioEffectUnit> Audio_Unit_Distortion(int32_t rate, int channels) {
  return std::make_unique<TDistortion>(rate, channels);
}
