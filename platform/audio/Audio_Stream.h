#pragma once
// Sounds decoded as they play. A source is a sound file's bytes, parsed and checked once (and
// decoded whole when it is short); a stream reads one play of it from the start, block by block,
// so that no play holds more than the blocks it is about to queue.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Audio_Decode.h"

class TAudioStream;

struct TAudioSource {
  // A sound that a layer above decodes (a video's): opens one play (looping or not); the bytes
  // and the format are then unused.
  std::function<std::unique_ptr<TAudioStream>(bool loop)> open;
  TAudioFormat format = TAudioFormat::Unknown;
  TAudioBytes bytes;
  std::shared_ptr<const TAudioSamples> whole;  // short sounds, decoded at once
  int32_t rate = 44100;
  int channels = 0;    // 1 or 2 (more are mixed down to two)
  double seconds = 0;  // the length of one play; MIDI: at tempo 1, without the last notes' ring
};

// Parses the bytes (which the source keeps) and checks that they can be played; false when they are
// no sound this layer can decode. Only sampled sounds shorter than a few seconds are decoded here.
bool Audio_Source_Create(TAudioBytes bytes, TAudioSource& out);

class TAudioStream {
 public:
  virtual ~TAudioStream() = default;
  int32_t Rate() const { return s_rate; }
  int Channels() const { return s_channels; }
  // Up to frames frames into the first Channels() planes of out; fewer only at the end (never
  // at the end of a looping stream).
  virtual size_t Read(float* const* out, size_t frames) = 0;
  // The speed of MIDI music (1 its own); sampled sounds keep theirs.
  virtual void SetTempo(double) {}
  // Passes over up to frames frames (fewer only at the end); reading goes on after them.
  virtual size_t Skip(size_t frames);

 protected:
  int32_t s_rate = 44100;
  int s_channels = 0;
};

// A play of the source from its start; null when it cannot be opened. A looping stream starts
// again at its end, without a gap. MIDI is synthesised at rate with its tempo multiplied by
// tempo.
std::unique_ptr<TAudioStream> Audio_Stream_Open(const TAudioSource& source, bool loop, int32_t rate,
                                                double tempo);

// A play of the part from_ms..to_ms (to its end when to_ms <= from_ms) of the plays that open()
// makes, each opened not looping: that part again and again when loop.
std::unique_ptr<TAudioStream> Audio_Stream_Range(
    std::function<std::unique_ptr<TAudioStream>()> open, int64_t from_ms, int64_t to_ms, bool loop);

// Makes a MIDI synthesiser for rate ready beforehand, so that the next MIDI stream opens at once
// (loading the sound font takes a while: call it away from the main thread).
void Audio_Midi_Prepare(int32_t rate);
