#pragma once
// The decoders behind Audio_Decode, one per library.
#include "platform/audio/Audio_Decode.h"

bool Audio_DecodeSampled(const uint8_t* data, size_t size, TAudioSamples& out);
bool Audio_DecodeMp3(const uint8_t* data, size_t size, TAudioSamples& out);
bool Audio_DecodeMidi(const uint8_t* data, size_t size, int32_t rate, double tempo,
                      TAudioSamples& out);

// Interleaved frames into planar channels; more than two channels are mixed down to two
// (even channels to the left, odd ones to the right).
void Audio_Deinterleave(const float* frames, size_t count, int channels, TAudioSamples& out);
