#pragma once
// Building blocks of the processed effect stages.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <vector>

inline constexpr double kAudio_Pi = 3.14159265358979323846;

inline double Audio_Decibels(double db) { return std::pow(10.0, db / 20.0); }

// A circular delay line, read a whole or fractional number of frames back (at least one).
class TDelayLine {
 public:
  explicit TDelayLine(size_t longest)
      : buf_(std::bit_ceil(longest + 3), 0.0f), mask_(buf_.size() - 1) {}
  void Write(float v) {
    buf_[pos_] = v;
    pos_ = (pos_ + 1) & mask_;
  }
  float Read(double delay) const {
    double d = std::clamp(delay, 1.0, static_cast<double>(buf_.size() - 2));
    size_t whole = static_cast<size_t>(d);
    float a = At(whole), b = At(whole + 1);
    return a + (b - a) * static_cast<float>(d - static_cast<double>(whole));
  }

 private:
  float At(size_t back) const { return buf_[(pos_ - back) & mask_]; }
  std::vector<float> buf_;
  size_t mask_, pos_ = 0;
};

// Control values (oscillators, gains) are worked out once per this many frames.
inline constexpr size_t kAudio_ControlFrames = 16;

// A second-order filter section (direct form I), coefficients normalised by a0.
class TBiquad {
 public:
  enum TShape { LowPass, BandPass, Peak };
  // New coefficients, the state kept. Frequency in Hz (kept below the Nyquist frequency), q the
  // quality or, for Peak, the bandwidth in octaves, gain in dB for Peak.
  void Design(TShape shape, double rate, double frequency, double q, double gain_db = 0);
  float Step(float x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};
