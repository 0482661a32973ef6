#include "platform/audio/Audio_Effects.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio_Effect_Stages.h"

namespace {

constexpr double kMaxTailSeconds = 20;  // an echo fed back fully is cut here
constexpr float kSilence = 1e-5f;       // below this the tail is over (-100 dB)

bool In(double v, double lo, double hi) { return v >= lo && v <= hi; }

bool ValidModDelay(const TAudioModDelay& p, double max_delay) {
  return In(p.wetdrymix, 0, 100) && In(p.depth, 0, 100) && In(p.feedback, -99, 99) &&
         In(p.frequency, 0, 10) && In(p.waveform, 0, 1) && In(p.delay, 0, max_delay) &&
         In(p.phase, 0, 4);
}

// Seconds the stage keeps sounding once its input is silent.
double Tail(const TAudioEffectStage& stage) {
  switch (stage.kind) {
    case TAudioEffect::Chorus:
    case TAudioEffect::Flanger: return Audio_Tail_ModDelay(std::get<TAudioModDelay>(stage.params));
    case TAudioEffect::Echo: return Audio_Tail_Echo(std::get<TAudioEcho>(stage.params));
    case TAudioEffect::Reverb: return Audio_Tail_Reverb(std::get<TAudioReverb>(stage.params));
    case TAudioEffect::Compressor:
      return Audio_Tail_Compressor(std::get<TAudioCompressor>(stage.params));
    case TAudioEffect::ParamEq:
    case TAudioEffect::Distortion: return 0.05;  // the filters' ringing
    case TAudioEffect::Gargle:
    case TAudioEffect::EnvironmentalReverb: return 0;
  }
  return 0;
}

void Process(TAudioSamples& s, const TAudioEffectStage& stage) {
  switch (stage.kind) {
    case TAudioEffect::Chorus:
    case TAudioEffect::Flanger:
      Audio_Stage_ModDelay(s, std::get<TAudioModDelay>(stage.params));
      break;
    case TAudioEffect::Echo: Audio_Stage_Echo(s, std::get<TAudioEcho>(stage.params)); break;
    case TAudioEffect::Gargle: Audio_Stage_Gargle(s, std::get<TAudioGargle>(stage.params)); break;
    case TAudioEffect::ParamEq:
      Audio_Stage_ParamEq(s, std::get<TAudioParamEq>(stage.params));
      break;
    case TAudioEffect::Reverb: Audio_Stage_Reverb(s, std::get<TAudioReverb>(stage.params)); break;
    case TAudioEffect::Compressor:
      Audio_Stage_Compressor(s, std::get<TAudioCompressor>(stage.params));
      break;
    case TAudioEffect::Distortion: Audio_Stage_Distortion(s); break;
    case TAudioEffect::EnvironmentalReverb: break;
  }
}

}  // namespace

TAudioEffectParams Audio_Effect_Defaults(TAudioEffect kind) {
  switch (kind) {
    case TAudioEffect::Chorus: return TAudioModDelay{50, 10, 25, 1.1f, 1, 16, 3};
    case TAudioEffect::Flanger: return TAudioModDelay{50, 100, -50, 0.25f, 1, 2, 2};
    case TAudioEffect::Echo: return TAudioEcho{50, 50, 500, 500, 0};
    case TAudioEffect::Gargle: return TAudioGargle{20, 0};
    case TAudioEffect::ParamEq: return TAudioParamEq{8000, 12, 0};
    case TAudioEffect::Reverb: return TAudioReverb{0, 0, 1000, 0.001f};
    case TAudioEffect::Compressor: return TAudioCompressor{0, 10, 200, -20, 3, 4};
    case TAudioEffect::Distortion:
    case TAudioEffect::EnvironmentalReverb: return std::monostate{};
  }
  return std::monostate{};
}

bool Audio_Effect_Valid(TAudioEffect kind, const TAudioEffectParams& params) {
  if (params.index() != Audio_Effect_Defaults(kind).index()) return false;
  switch (kind) {
    case TAudioEffect::Chorus: return ValidModDelay(std::get<TAudioModDelay>(params), 20);
    case TAudioEffect::Flanger: return ValidModDelay(std::get<TAudioModDelay>(params), 4);
    case TAudioEffect::Echo: {
      const auto& p = std::get<TAudioEcho>(params);
      return In(p.wetdrymix, 0, 100) && In(p.feedback, 0, 100) && In(p.leftdelay, 1, 2000) &&
             In(p.rightdelay, 1, 2000) && In(p.pandelay, 0, 1);
    }
    case TAudioEffect::Gargle: {
      const auto& p = std::get<TAudioGargle>(params);
      return In(p.rate, 1, 1000) && In(p.waveshape, 0, 1);
    }
    case TAudioEffect::ParamEq: {
      const auto& p = std::get<TAudioParamEq>(params);
      return In(p.center, 80, 16000) && In(p.bandwidth, 1, 36) && In(p.gain, -15, 15);
    }
    case TAudioEffect::Reverb: {
      const auto& p = std::get<TAudioReverb>(params);
      return In(p.ingain, -96, 0) && In(p.reverbmix, -96, 0) && In(p.reverbtime, 0.001, 3000) &&
             In(p.highfreqratio, 0.001, 0.999);
    }
    case TAudioEffect::Compressor: {
      const auto& p = std::get<TAudioCompressor>(params);
      return In(p.gain, -60, 60) && In(p.attack, 0.01, 500) && In(p.release, 50, 3000) &&
             In(p.threshold, -60, 0) && In(p.ratio, 1, 100) && In(p.predelay, 0, 4);
    }
    case TAudioEffect::Distortion:
    case TAudioEffect::EnvironmentalReverb: return true;
  }
  return false;
}

bool Audio_Effect_Processed(TAudioEffect kind) { return kind != TAudioEffect::EnvironmentalReverb; }

double Audio_Tail_Rounds(double gain) {
  gain = std::fabs(gain);
  if (gain <= kSilence) return 1;
  if (gain >= 1) return 1e9;
  return std::log(kSilence) / std::log(gain) + 1;
}

TAudioSamples Audio_Effects_Render(const TAudioSamples& in,
                                   const std::vector<TAudioEffectStage>& chain, bool loop) {
  double tail = 0;
  for (const auto& stage : chain) tail += Tail(stage);
  const size_t length = in.Frames();
  const size_t tail_frames = static_cast<size_t>(std::min(tail, kMaxTailSeconds) * in.rate);
  TAudioSamples out;
  out.rate = in.rate;
  // A loop plays its sound again and again: run enough periods for the tail of the earlier
  // ones to settle, then keep the last.
  size_t periods = loop && length > 0 ? 2 + tail_frames / length : 1;
  size_t total = loop ? periods * length : length + tail_frames;
  out.channels.assign(in.channels.size(), std::vector<float>(total, 0.0f));
  for (size_t c = 0; c < in.channels.size(); c++)
    for (size_t p = 0; p < periods; p++)
      std::copy(in.channels[c].begin(), in.channels[c].end(), out.channels[c].begin() + p * length);
  for (const auto& stage : chain)
    if (Audio_Effect_Processed(stage.kind)) Process(out, stage);
  if (loop) {
    for (auto& ch : out.channels) ch.erase(ch.begin(), ch.end() - static_cast<ptrdiff_t>(length));
    return out;
  }
  size_t keep = length;
  for (const auto& ch : out.channels)
    for (size_t i = ch.size(); i > keep; i--)
      if (std::fabs(ch[i - 1]) >= kSilence) {
        keep = i;
        break;
      }
  for (auto& ch : out.channels) ch.resize(keep);
  return out;
}
