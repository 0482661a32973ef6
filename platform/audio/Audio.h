#pragma once
// Sound output: decoded sounds ("segments") played on audio paths, one media player for whole
// files, a master volume and a master tempo. The device is OpenAL Soft (with EFX) unless a test
// installed another one (Audio_Testing.h).
//
// Conventions kept from the sound system the engine was written for:
// - Volumes are hundredths of a decibel: 0 is full scale, -10000 and below is silence; nothing
//   above 0 dB is ever played louder (the master volume's top, +1000, is full scale).
// - A pan is hundredths of a decibel taken off one channel: negative values attenuate the right
//   channel, positive ones the left; -10000 and 10000 silence that channel.
// - 3D positions, velocities and cone orientations are in left-handed coordinates (x right,
//   y up, z into the screen, listener at the origin facing +z); distances fall off as the
//   inverse distance clamped to the path's minimum and maximum distance.
// - A secondary play adds a voice on the path, so plays of one segment overlap; a primary play
//   (music) replaces whatever primary segment is playing.
// - The master tempo scales the speed of MIDI segments (synthesised as they play, at the new
//   tempo from the next queued block on); sampled sounds keep their speed.
// - Segments are decoded as they play (see Audio_OpenAL.h): creating one only checks the file.
//
// The effect chain of a path runs in the order of TAudioEffect, each stage mixing its wet and
// dry signal before the next one. An EFX effect runs on a send beside the dry path and returns
// only its wet signal, so EFX reproduces such a chain only in its last stage. Per effect:
// - chorus, echo, flanger: ours (EFX has them, but only as parallel sends);
// - gargle: ours (EFX offers a ring modulator, not an amplitude swing between 0 and 1);
// - parametric equaliser: ours (EFX's equaliser is a send of four fixed band shapes);
// - reverb: ours (a send, and the chain goes on after it);
// - compressor: ours (EFX's compressor is only on or off);
// - distortion: ours (a send, while its output replaces the signal);
// - environmental reverb: EFX, one shared EAX reverb slot with the environmental defaults: it is
//   always the last stage, so the voices' processed signal sent to it is what it should hear.
// Our stages (Audio_Effects.h) run on each voice's samples as they are queued; a change of the
// chain or of a parameter starts the chain afresh and is heard within a few blocks, and a single
// play goes on for its effects' tail.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct TAudioSource;

using TAudioSegment = int32_t;  // 0: none
using TAudioPath = int32_t;     // 0: none

// A sound file's bytes and what keeps them alive, shared by a segment and its plays: the owner
// is never changed while it is shared.
struct TAudioBytes {
  std::shared_ptr<const void> owner;
  const uint8_t* data = nullptr;
  size_t size = 0;
};
// The bytes in memory of their own.
TAudioBytes Audio_CopyBytes(const uint8_t* data, size_t size);

enum class TAudioPathKind { Stereo, Sound3D };

// In chain order.
enum class TAudioEffect {
  Chorus,
  Echo,
  Flanger,
  Gargle,
  ParamEq,
  Reverb,
  Compressor,
  Distortion,
  EnvironmentalReverb
};

// Chorus and flanger. Ranges: wet/dry 0..100 %, depth 0..100 %, feedback -99..99 %,
// frequency 0..10 Hz, waveform 0 triangle / 1 sine, delay 0..20 ms (flanger 0..4),
// phase 0..4 (right against left: -180, -90, 0, 90, 180 degrees).
struct TAudioModDelay {
  float wetdrymix, depth, feedback, frequency;
  int32_t waveform;
  float delay;
  int32_t phase;
};
// Ranges: gain -60..60 dB, attack 0.01..500 ms, release 50..3000 ms, threshold -60..0 dB,
// ratio 1..100, pre-delay 0..4 ms.
struct TAudioCompressor {
  float gain, attack, release, threshold, ratio, predelay;
};
// Ranges: wet/dry 0..100 %, feedback 0..100 %, delays 1..2000 ms, pan delay 0/1 (the echoes
// swap sides).
struct TAudioEcho {
  float wetdrymix, feedback, leftdelay, rightdelay;
  int32_t pandelay;
};
// Ranges: rate 1..1000 Hz, wave shape 0 triangle / 1 square.
struct TAudioGargle {
  int32_t rate, waveshape;
};
// Ranges: centre 80..16000 Hz, bandwidth 1..36 semitones, gain -15..15 dB.
struct TAudioParamEq {
  float center, bandwidth, gain;
};
// Ranges: input gain -96..0 dB, reverb mix -96..0 dB, reverb time 0.001..3000 ms,
// high-frequency ratio of the reverb time 0.001..0.999.
struct TAudioReverb {
  float ingain, reverbmix, reverbtime, highfreqratio;
};
// Distortion and environmental reverb keep their defaults (std::monostate).
using TAudioEffectParams = std::variant<std::monostate, TAudioModDelay, TAudioCompressor,
                                        TAudioEcho, TAudioGargle, TAudioParamEq, TAudioReverb>;

// What a device does. Handles are the device's own; a bad handle makes a call do nothing.
class TAudioDevice {
 public:
  virtual ~TAudioDevice() = default;

  // Opens the output; false when no device can be opened (then every call does nothing).
  virtual bool Open() = 0;
  virtual void Close() = 0;

  virtual void SetMasterVolume(int32_t hundredths) = 0;
  virtual void SetMasterTempo(float factor) = 0;

  // A segment from a file's bytes (WAV, OGG, FLAC, MP3 or MIDI); 0 when they are no sound.
  virtual TAudioSegment Segment_Create(TAudioBytes bytes) = 0;
  // A segment of a sound that a layer above decodes (TAudioSource::open); 0 when none is made.
  virtual TAudioSegment Segment_CreateSource(const TAudioSource& source) = 0;
  virtual void Segment_Free(TAudioSegment segment) = 0;
  virtual void Segment_Play(TAudioSegment segment, TAudioPath path, bool loop, bool primary) = 0;
  // A secondary play of the part from_ms..to_ms of the segment (to its end when to_ms <= from_ms),
  // that part again and again when looping.
  virtual void Segment_PlayRange(TAudioSegment segment, TAudioPath path, bool loop, int64_t from_ms,
                                 int64_t to_ms) = 0;
  virtual void Segment_Stop(TAudioSegment segment) = 0;
  // Holds the segment's plays where they are, or lets them go on.
  virtual void Segment_Pause(TAudioSegment segment, bool pause) = 0;
  // Playing or held.
  virtual bool Segment_IsPlaying(TAudioSegment segment) = 0;
  // Where in the segment (milliseconds from its start) its first play is heard; -1 when none.
  virtual int64_t Segment_PositionMs(TAudioSegment segment) = 0;

  virtual TAudioPath Path_Create(TAudioPathKind kind) = 0;  // 0 when none can be made
  virtual void Path_Free(TAudioPath path) = 0;
  // Reached over fade_ms milliseconds (at once for 0 or less).
  virtual void Path_SetVolume(TAudioPath path, int32_t hundredths, int32_t fade_ms) = 0;
  virtual void Path_SetPan(TAudioPath path, int32_t hundredths) = 0;  // stereo paths
  // Replaces the chain (at most one effect of each kind; empty removes all); the effects start
  // with their defaults.
  virtual void Path_SetEffects(TAudioPath path, const std::vector<TAudioEffect>& chain) = 0;
  // False when the path's chain has no such effect or a value is out of its range (nothing
  // changes then).
  virtual bool Path_SetEffectParams(TAudioPath path, TAudioEffect effect,
                                    const TAudioEffectParams& params) = 0;
  // 3D paths. Angles are whole degrees 0..360 (inside at most outside; otherwise the angles
  // stay as they were); the outside volume is hundredths of a decibel.
  virtual void Path_Set3DPosition(TAudioPath path, float x, float y, float z) = 0;
  virtual void Path_Set3DVelocity(TAudioPath path, float x, float y, float z) = 0;
  virtual void Path_Set3DDistance(TAudioPath path, float minimum, float maximum) = 0;
  virtual void Path_Set3DCone(TAudioPath path, float x, float y, float z, int32_t inside,
                              int32_t outside, int32_t outside_volume) = 0;

  // The media player's one file, played at full volume beside the paths.
  virtual bool Player_Open(const std::string& fname) = 0;  // false when it cannot be played
  virtual void Player_Close() = 0;
  virtual void Player_Play() = 0;    // from the current position
  virtual void Player_Stop() = 0;    // keeps the position
  virtual void Player_Rewind() = 0;  // back to the start, stopped
  virtual bool Player_Playing() = 0;
  virtual int64_t Player_LengthMs() = 0;
};

// The device in use.
TAudioDevice& Audio_Device();

// Hundredths of a decibel as a gain: at most 1 (never louder), 0 from -10000 down.
float Audio_Gain(double hundredths);
