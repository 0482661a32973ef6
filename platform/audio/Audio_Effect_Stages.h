#pragma once
// The processed stages of the effect chain, each run in place over whole planar samples, and
// how long each keeps sounding after its input ends.
#include "platform/audio/Audio.h"
#include "platform/audio/Audio_Decode.h"

// Chorus and flanger: a delay swept by a low-frequency oscillator, fed back, mixed with the dry.
void Audio_Stage_ModDelay(TAudioSamples& s, const TAudioModDelay& p);
double Audio_Tail_ModDelay(const TAudioModDelay& p);
// Echo: a delay per side, fed back (across the sides when the pan delay is on).
void Audio_Stage_Echo(TAudioSamples& s, const TAudioEcho& p);
double Audio_Tail_Echo(const TAudioEcho& p);
// Gargle: the amplitude multiplied by a triangle or square wave between 0 and 1.
void Audio_Stage_Gargle(TAudioSamples& s, const TAudioGargle& p);
// Parametric equaliser: one peaking band.
void Audio_Stage_ParamEq(TAudioSamples& s, const TAudioParamEq& p);
// Reverb: comb and all-pass filters tuned to the reverb time, added to the dry signal.
void Audio_Stage_Reverb(TAudioSamples& s, const TAudioReverb& p);
double Audio_Tail_Reverb(const TAudioReverb& p);
// Compressor: gain computed from the level of all channels, ahead of the delayed signal.
void Audio_Stage_Compressor(TAudioSamples& s, const TAudioCompressor& p);
double Audio_Tail_Compressor(const TAudioCompressor& p);
// Distortion with its fixed defaults: low-pass, wave shaper, band-pass, gain.
void Audio_Stage_Distortion(TAudioSamples& s);

// How many times a loop of gain |g| goes round before it falls below the render's silence.
double Audio_Tail_Rounds(double gain);
