#pragma once
// Our processing of the effect chain: every stage but the environmental reverb (see Audio.h),
// run on a voice's samples block by block as they are queued, each stage keeping its state
// (delay lines, filters, oscillators) from one block to the next.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"

struct TAudioEffectStage {
  TAudioEffect kind;
  TAudioEffectParams params;
};

// The parameters an effect starts with.
TAudioEffectParams Audio_Effect_Defaults(TAudioEffect kind);
// True when the record is the effect's own and every value lies in its range.
bool Audio_Effect_Valid(TAudioEffect kind, const TAudioEffectParams& params);
// True for the stages done here rather than by EFX.
bool Audio_Effect_Processed(TAudioEffect kind);

// One processed stage with its state.
class TAudioEffectUnit {
 public:
  virtual ~TAudioEffectUnit() = default;
  // New parameters (valid ones), from the next block on; the state carries over.
  virtual void Set(const TAudioEffectParams& params) = 0;
  // The first channels planes, frames long, in place.
  virtual void Process(float* const* planes, int channels, size_t frames) = 0;
  // Seconds it keeps sounding once its input is silent.
  virtual double Tail() const = 0;
};

// The processed stages of a chain, in order, for a voice of rate and channels.
class TAudioEffectChain {
 public:
  TAudioEffectChain(const std::vector<TAudioEffectStage>& stages, int32_t rate, int channels);
  bool Empty() const { return units_.empty(); }
  void Set(TAudioEffect kind, const TAudioEffectParams& params);
  void Process(float* const* planes, size_t frames);
  // Seconds the chain keeps sounding once its input is silent (a tail fed back for ever is cut
  // after a while).
  double Tail() const;

 private:
  int channels_;
  std::vector<std::pair<TAudioEffect, std::unique_ptr<TAudioEffectUnit>>> units_;
};
