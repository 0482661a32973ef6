#pragma once
// Our processing of the effect chain: every stage but the environmental reverb (see Audio.h),
// run over a path's decoded samples.
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Audio_Decode.h"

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

// The samples through the chain's processed stages, in order. Once: followed by the effects'
// tail (trailing silence cut). Loop: the steady state of the sound played over and over, one
// period long, so that it loops seamlessly.
TAudioSamples Audio_Effects_Render(const TAudioSamples& in,
                                   const std::vector<TAudioEffectStage>& chain, bool loop);
