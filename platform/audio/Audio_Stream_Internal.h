#pragma once
// The streams behind Audio_Stream_Open, one per library. Each Probe checks a source's bytes and
// fills its rate, channels and length; false when they cannot be played.
#include <memory>

#include "platform/audio/Audio_Stream.h"

bool Audio_Sampled_Probe(TAudioSource& source);
std::unique_ptr<TAudioStream> Audio_Sampled_Open(const TAudioSource& source, bool loop);
bool Audio_Mp3_Probe(TAudioSource& source);
std::unique_ptr<TAudioStream> Audio_Mp3_Open(const TAudioSource& source, bool loop);
bool Audio_Midi_Probe(TAudioSource& source);
std::unique_ptr<TAudioStream> Audio_Midi_Open(const TAudioSource& source, bool loop, int32_t rate,
                                              double tempo);
// The whole stream into samples; false when it gave no frame.
bool Audio_ReadAll(TAudioStream& stream, TAudioSamples& out);

// Interleaved frames into planar outputs from frame `at` on; more than two channels are mixed
// down to two (even channels to the left, odd ones to the right).
void Audio_Deinterleave(const float* frames, size_t count, int channels, float* const* out,
                        size_t at);
// The channels a file's channel count plays as.
inline int Audio_PlayedChannels(int channels) { return channels > 2 ? 2 : channels; }
