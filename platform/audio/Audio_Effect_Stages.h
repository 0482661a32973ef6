#pragma once
// The processed stages of the effect chain.
#include <memory>

#include "platform/audio/Audio_Effects.h"

// Chorus and flanger: a delay swept by a low-frequency oscillator, fed back, mixed with the dry.
std::unique_ptr<TAudioEffectUnit> Audio_Unit_ModDelay(int32_t rate, int channels);
// Echo: a delay per side, fed back (across the sides when the pan delay is on).
std::unique_ptr<TAudioEffectUnit> Audio_Unit_Echo(int32_t rate, int channels);
// Gargle: the amplitude multiplied by a triangle or square wave between 0 and 1.
std::unique_ptr<TAudioEffectUnit> Audio_Unit_Gargle(int32_t rate);
// Parametric equaliser: one peaking band.
std::unique_ptr<TAudioEffectUnit> Audio_Unit_ParamEq(int32_t rate, int channels);
// Reverb: comb and all-pass filters tuned to the reverb time, added to the dry signal.
std::unique_ptr<TAudioEffectUnit> Audio_Unit_Reverb(int32_t rate, int channels);
// Compressor: gain computed from the level of all channels, ahead of the delayed signal.
std::unique_ptr<TAudioEffectUnit> Audio_Unit_Compressor(int32_t rate, int channels);
// Distortion with its fixed defaults: low-pass, wave shaper, band-pass, gain.
std::unique_ptr<TAudioEffectUnit> Audio_Unit_Distortion(int32_t rate, int channels);

// How many times a loop of gain |g| goes round before it falls below silence.
double Audio_Tail_Rounds(double gain);
