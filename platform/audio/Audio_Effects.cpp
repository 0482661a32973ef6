/*
 * Checks effect parameters against their ranges, builds one unit for each processed stage and runs
 * the units in order over the same sample planes, so that each stage hears the output of the one
 * before. A stage without a unit is left out, and a chain can therefore be empty although its
 * stage list is not. The chain passes parameters on unchecked: they have to satisfy
 * Audio_Effect_Valid first, as a unit may fetch its record with std::get, which throws on the
 * wrong kind.
 */
#include "platform/audio/Audio_Effects.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio_Effect_Stages.h"

namespace {

constexpr double kMaxTailSeconds = 20;  // an echo fed back fully is cut here
constexpr float kSilence = 1e-5f;       // below this the tail is over (-100 dB)

// Both comparisons are false for NaN, so a value that is not a number is refused as well.
bool In(double v, double lo, double hi) { return v >= lo && v <= hi; }

// Chorus and flanger share this record and differ here only in the longest delay allowed.
bool ValidModDelay(const TAudioModDelay& p, double max_delay) {
  return In(p.wetdrymix, 0, 100) && In(p.depth, 0, 100) && In(p.feedback, -99, 99) &&
         In(p.frequency, 0, 10) && In(p.waveform, 0, 1) && In(p.delay, 0, max_delay) &&
         In(p.phase, 0, 4);
}

// Null means that the stage is not processed here; the chain constructor relies on this to skip
// it.
std::unique_ptr<TAudioEffectUnit> Unit(TAudioEffect kind, int32_t rate, int channels) {
  switch (kind) {
    case TAudioEffect::Chorus:
    case TAudioEffect::Flanger: return Audio_Unit_ModDelay(rate, channels);
    case TAudioEffect::Echo: return Audio_Unit_Echo(rate, channels);
    case TAudioEffect::Gargle: return Audio_Unit_Gargle(rate);
    case TAudioEffect::ParamEq: return Audio_Unit_ParamEq(rate, channels);
    case TAudioEffect::Reverb: return Audio_Unit_Reverb(rate, channels);
    case TAudioEffect::Compressor: return Audio_Unit_Compressor(rate, channels);
    case TAudioEffect::Distortion: return Audio_Unit_Distortion(rate, channels);
    case TAudioEffect::EnvironmentalReverb: break;
  }
  return nullptr;
}

}  // namespace

// The record type returned here is also what Audio_Effect_Valid compares against, so a new kind
// needs its own record in this switch. Kinds without parameters give std::monostate.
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
  // This has to come first: the std::get calls below throw when the variant holds another record.
  // Chorus and flanger pass it with each other's parameters, and then the range decides: a delay
  // of 16 is valid for chorus but not for flanger.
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
  // Covers a gain of 0 too, whose logarithm would be minus infinity.
  if (gain <= kSilence) return 1;
  // A loop that does not decay has no finite count, and log(1) = 0 would be the divisor below. The
  // huge number leaves the cut to the limit in Tail.
  if (gain >= 1) return 1e9;
  // Solves gain^n = 1e-5 for n and adds one round. A gain of 0.5 gives 11.51 / 0.69 + 1, about
  // 17.6 rounds.
  return std::log(kSilence) / std::log(gain) + 1;
}

TAudioEffectChain::TAudioEffectChain(const std::vector<TAudioEffectStage>& stages, int32_t rate,
                                     int channels)
    : channels_(channels) {
  for (const TAudioEffectStage& stage : stages)
    if (auto unit = Unit(stage.kind, rate, channels)) {
      // Parameters are set before the unit joins the chain, so Process does not meet an untuned
      // unit.
      unit->Set(stage.params);
      units_.emplace_back(stage.kind, std::move(unit));
    }
}

void TAudioEffectChain::Set(TAudioEffect kind, const TAudioEffectParams& params) {
  // There is no early exit: a kind that occurs twice in the chain has both units changed, and a
  // kind that is absent is ignored.
  for (auto& [k, unit] : units_)
    if (k == kind) unit->Set(params);
}

void TAudioEffectChain::Process(float* const* planes, size_t frames) {
  for (auto& entry : units_) entry.second->Process(planes, channels_, frames);
}

double TAudioEffectChain::Tail() const {
  double tail = 0;
  // The tails add up because a later stage may start its own only when the earlier one has faded.
  // A reverb time of 3000 ms, for example, contributes 5.05 seconds.
  for (const auto& entry : units_) tail += entry.second->Tail();
  return std::min(tail, kMaxTailSeconds);
}
