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

}  // namespace

TBiquad::TBiquad(TShape shape, double rate, double frequency, double q, double gain_db) {
  const double w0 = 2 * kAudio_Pi * std::min(frequency, 0.45 * rate) / rate;
  const double cosw = std::cos(w0), sinw = std::sin(w0);
  double b0, b1, b2, a0, a1, a2;
  if (shape == Peak) {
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
  b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

void Audio_Stage_ParamEq(TAudioSamples& s, const TAudioParamEq& p) {
  for (auto& ch : s.channels) {
    TBiquad band(TBiquad::Peak, s.rate, p.center, p.bandwidth / 12.0, p.gain);
    for (float& v : ch) v = band.Step(v);
  }
}

void Audio_Stage_Distortion(TAudioSamples& s) {
  const double edge = std::sin(kDistortionEdge / 100 * kAudio_Pi / 2);
  const double k = 2 * edge / (1 - edge);
  const double gain = Audio_Decibels(kDistortionGain);
  for (auto& ch : s.channels) {
    TBiquad low(TBiquad::LowPass, s.rate, kDistortionLowPass, std::sqrt(0.5));
    TBiquad band(TBiquad::BandPass, s.rate, kDistortionCentre,
                 kDistortionCentre / kDistortionBandwidth);
    for (float& v : ch) {
      double x = kDistortionDrive * low.Step(v);
      double shaped = (1 + k) * x / (1 + k * std::fabs(x));
      v = static_cast<float>(gain * band.Step(static_cast<float>(shaped)));
    }
  }
}
