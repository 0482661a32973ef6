#include <cmath>

#include "platform/audio/Audio_Effect_Internal.h"
#include "platform/audio/Audio_Effect_Stages.h"

void Audio_Stage_Gargle(TAudioSamples& s, const TAudioGargle& p) {
  const double step = static_cast<double>(p.rate) / s.rate;
  double phase = 0;  // 0..1 through the wave
  for (size_t i = 0; i < s.Frames(); i++, phase += step) {
    if (phase >= 1) phase -= 1;
    double m = p.waveshape == 0 ? 1 - std::fabs(2 * phase - 1) : (phase < 0.5 ? 1 : 0);
    for (auto& ch : s.channels) ch[i] = static_cast<float>(ch[i] * m);
  }
}

void Audio_Stage_Compressor(TAudioSamples& s, const TAudioCompressor& p) {
  const double attack = std::exp(-1 / (p.attack / 1000 * s.rate));
  const double release = std::exp(-1 / (p.release / 1000 * s.rate));
  const size_t ahead = static_cast<size_t>(std::lround(p.predelay / 1000 * s.rate));
  std::vector<TDelayLine> delayed(s.channels.size(), TDelayLine(ahead + 1));
  double envelope = 0, gain = 1;
  for (size_t i = 0; i < s.Frames(); i++) {
    double level = 0;
    for (const auto& ch : s.channels)
      level = std::max(level, static_cast<double>(std::fabs(ch[i])));
    double k = level > envelope ? attack : release;
    envelope = k * envelope + (1 - k) * level;
    if (i % kAudio_ControlFrames == 0) {
      double over = 20 * std::log10(std::max(envelope, 1e-9)) - p.threshold;
      gain = Audio_Decibels(p.gain - (over > 0 ? over * (1 - 1 / p.ratio) : 0));
    }
    for (size_t c = 0; c < s.channels.size(); c++) {
      float x = s.channels[c][i];
      float y = ahead == 0 ? x : delayed[c].Read(static_cast<double>(ahead));
      delayed[c].Write(x);
      s.channels[c][i] = static_cast<float>(y * gain);
    }
  }
}

double Audio_Tail_Compressor(const TAudioCompressor& p) { return p.predelay / 1000; }
