#pragma once
// Sound files: WAV, OGG, FLAC and the other formats of libsndfile, MP3 through libmpg123, and
// MIDI synthesised by FluidSynth with the General MIDI sound font. Playing streams them
// (Audio_Stream.h); these decode a whole file at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Planar samples, one or two channels, -1..1.
struct TAudioSamples {
  int32_t rate = 44100;
  std::vector<std::vector<float>> channels;
  size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

enum class TAudioFormat { Unknown, Sampled, Mp3, Midi };

// The format the bytes begin with (Sampled: whatever libsndfile may read).
TAudioFormat Audio_Format(const uint8_t* data, size_t size);

// False when the bytes are no sound this layer can decode. More than two channels are mixed
// down to two. MIDI is synthesised at rate, its tempo multiplied by tempo.
bool Audio_Decode(const uint8_t* data, size_t size, TAudioSamples& out, int32_t rate = 44100,
                  double tempo = 1.0);
bool Audio_DecodeFile(const std::string& fname, TAudioSamples& out, int32_t rate = 44100);

// The General MIDI sound font the synthesiser uses; empty when none is installed.
std::string Audio_SoundFont();
