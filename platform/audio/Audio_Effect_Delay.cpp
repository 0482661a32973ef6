#include <cmath>

#include "platform/audio/Audio_Effect_Internal.h"
#include "platform/audio/Audio_Effect_Stages.h"

namespace {

// The right channel's oscillator against the left one, by phase index.
constexpr double kPhaseDegrees[5] = {-180, -90, 0, 90, 180};

double Lfo(int32_t waveform, double phase) {
  return waveform == 0 ? 2 / kAudio_Pi * std::asin(std::sin(phase)) : std::sin(phase);
}

double Frames(double ms, int32_t rate) { return ms / 1000.0 * rate; }

}  // namespace

void Audio_Stage_ModDelay(TAudioSamples& s, const TAudioModDelay& p) {
  const double wet = p.wetdrymix / 100.0, feedback = p.feedback / 100.0;
  const double base = Frames(p.delay, s.rate), swing = base * p.depth / 100.0;
  const double step = 2 * kAudio_Pi * p.frequency / s.rate;
  for (size_t c = 0; c < s.channels.size(); c++) {
    const double offset = c == 0 ? 0 : kPhaseDegrees[p.phase] * kAudio_Pi / 180;
    TDelayLine line(static_cast<size_t>(base + swing) + 1);
    auto& ch = s.channels[c];
    double delay = base;
    for (size_t i = 0; i < ch.size(); i++) {
      if (i % kAudio_ControlFrames == 0)
        delay = base + swing * Lfo(p.waveform, step * static_cast<double>(i) + offset);
      float x = ch[i];
      float y = line.Read(delay);
      line.Write(static_cast<float>(x + feedback * y));
      ch[i] = static_cast<float>((1 - wet) * x + wet * y);
    }
  }
}

double Audio_Tail_ModDelay(const TAudioModDelay& p) {
  double longest = p.delay / 1000.0 * (1 + p.depth / 100.0);
  return longest * Audio_Tail_Rounds(p.feedback / 100.0);
}

void Audio_Stage_Echo(TAudioSamples& s, const TAudioEcho& p) {
  const double wet = p.wetdrymix / 100.0, feedback = p.feedback / 100.0;
  const double delay[2] = {Frames(p.leftdelay, s.rate), Frames(p.rightdelay, s.rate)};
  const size_t n = s.channels.size();
  std::vector<TDelayLine> lines;
  for (size_t c = 0; c < n; c++) lines.emplace_back(static_cast<size_t>(delay[c]) + 1);
  const bool cross = p.pandelay != 0 && n == 2;
  for (size_t i = 0; i < s.Frames(); i++) {
    float echo[2];
    for (size_t c = 0; c < n; c++) echo[c] = lines[c].Read(delay[c]);
    for (size_t c = 0; c < n; c++) {
      float x = s.channels[c][i];
      lines[c].Write(static_cast<float>(x + feedback * echo[cross ? 1 - c : c]));
      s.channels[c][i] = static_cast<float>((1 - wet) * x + wet * echo[c]);
    }
  }
}

double Audio_Tail_Echo(const TAudioEcho& p) {
  return std::max(p.leftdelay, p.rightdelay) / 1000.0 * Audio_Tail_Rounds(p.feedback / 100.0);
}
