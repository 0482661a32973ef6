/*
 * Implements the two effects built on delay lines: a delay swept by an oscillator, and an echo
 * with separate left and right times. Both read the delayed sample, write the input plus feedback
 * into the line, and mix wet and dry in place. Lines are allocated once for the longest delay the
 * parameters allow, so Set only stores values. Delay lines carry over between Process calls, so a
 * sound may arrive in blocks of any size.
 */
#include <cmath>

#include "platform/audio/Audio_Effect_Internal.h"
#include "platform/audio/Audio_Effect_Stages.h"

namespace {

// The right channel's oscillator against the left one, by phase index.
constexpr double kPhaseDegrees[5] = {-180, -90, 0, 90, 180};
// The longest delays the parameters allow, in milliseconds: a chorus's delay and its full swing,
// an echo's delay.
constexpr double kLongestModDelay = 2 * 20;
constexpr double kLongestEcho = 2000;

// Both shapes swing between -1 and 1. The arcsine of a sine is a triangle of height pi/2, hence
// the scaling: at phase pi/4 the triangle gives 0.5 and the sine 0.71.
double Lfo(int32_t waveform, double phase) {
  return waveform == 0 ? 2 / kAudio_Pi * std::asin(std::sin(phase)) : std::sin(phase);
}

double Frames(double ms, int32_t rate) { return ms / 1000.0 * rate; }

// One line per channel, with a frame to spare: 40 ms at 44100 Hz is 1764 frames, so 1765 are
// requested.
std::vector<TDelayLine> Lines(int channels, double ms, int32_t rate) {
  return std::vector<TDelayLine>(static_cast<size_t>(channels),
                                 TDelayLine(static_cast<size_t>(Frames(ms, rate)) + 1));
}

class TModDelay final : public TAudioEffectUnit {
 public:
  TModDelay(int32_t rate, int channels)
      : rate_(rate), lines_(Lines(channels, kLongestModDelay, rate)) {}
  void Set(const TAudioEffectParams& params) override { p_ = std::get<TAudioModDelay>(params); }
  void Process(float* const* planes, int channels, size_t frames) override {
    const double wet = p_.wetdrymix / 100.0, feedback = p_.feedback / 100.0;
    // The swing is a share of the base delay, so the delay never drops below zero. At 44100 Hz, 10
    // ms and depth 50 % give 441 frames swinging by 220.5 either way.
    const double base = Frames(p_.delay, rate_), swing = base * p_.depth / 100.0;
    const double step = 2 * kAudio_Pi * p_.frequency / rate_;
    for (int c = 0; c < channels; c++) {
      const double offset = c == 0 ? 0 : kPhaseDegrees[p_.phase] * kAudio_Pi / 180;
      TDelayLine& line = lines_[static_cast<size_t>(c)];
      float* ch = planes[c];
      double delay = 0;
      for (size_t i = 0; i < frames; i++) {
        const uint64_t at = clock_ + i;
        if (at % kAudio_ControlFrames == 0 || i == 0) {
          // The oscillator is evaluated at the start of the control period, even when a block
          // begins inside one, so block boundaries do not alter the sweep.
          const uint64_t control = at - at % kAudio_ControlFrames;
          delay = base + swing * Lfo(p_.waveform, step * static_cast<double>(control) + offset);
        }
        float x = ch[i];
        float y = line.Read(delay);
        line.Write(static_cast<float>(x + feedback * y));
        ch[i] = static_cast<float>((1 - wet) * x + wet * y);
      }
    }
    // Advanced after the channel loop, because each channel must start from the same clock.
    clock_ += frames;
  }
  // In seconds: the longest swept delay times the number of feedback rounds.
  double Tail() const override {
    double longest = p_.delay / 1000.0 * (1 + p_.depth / 100.0);
    return longest * Audio_Tail_Rounds(p_.feedback / 100.0);
  }

 private:
  int32_t rate_;
  std::vector<TDelayLine> lines_;
  TAudioModDelay p_{};
  uint64_t clock_ = 0;  // frames processed, for the oscillator
};

class TEcho final : public TAudioEffectUnit {
 public:
  TEcho(int32_t rate, int channels) : rate_(rate), lines_(Lines(channels, kLongestEcho, rate)) {}
  void Set(const TAudioEffectParams& params) override { p_ = std::get<TAudioEcho>(params); }
  void Process(float* const* planes, int channels, size_t frames) override {
    const double wet = p_.wetdrymix / 100.0, feedback = p_.feedback / 100.0;
    const double delay[2] = {Frames(p_.leftdelay, rate_), Frames(p_.rightdelay, rate_)};
    // Swapping sides needs two channels; otherwise each channel feeds itself.
    const bool cross = p_.pandelay != 0 && channels == 2;
    for (size_t i = 0; i < frames; i++) {
      float echo[2];
      // Both echoes are read before either line is written, so crossed feedback takes both sides
      // from the same moment. The array of two limits this unit to stereo.
      for (int c = 0; c < channels; c++) echo[c] = lines_[static_cast<size_t>(c)].Read(delay[c]);
      for (int c = 0; c < channels; c++) {
        float x = planes[c][i];
        lines_[static_cast<size_t>(c)].Write(
            static_cast<float>(x + feedback * echo[cross ? 1 - c : c]));
        planes[c][i] = static_cast<float>((1 - wet) * x + wet * echo[c]);
      }
    }
  }
  double Tail() const override {
    // The slower side decides: delays of 300 and 500 ms count as 0.5 s per round.
    return std::max(p_.leftdelay, p_.rightdelay) / 1000.0 * Audio_Tail_Rounds(p_.feedback / 100.0);
  }

 private:
  int32_t rate_;
  std::vector<TDelayLine> lines_;
  TAudioEcho p_{};
};

}  // namespace

std::unique_ptr<TAudioEffectUnit> Audio_Unit_ModDelay(int32_t rate, int channels) {
  return std::make_unique<TModDelay>(rate, channels);
}

std::unique_ptr<TAudioEffectUnit> Audio_Unit_Echo(int32_t rate, int channels) {
  return std::make_unique<TEcho>(rate, channels);
}
