#pragma once
// The OpenAL Soft device behind Audio_Device().
//
// A voice on a stereo path is two mono sources placed hard left and hard right, one per channel
// of the sound (the same buffer for a mono sound), so that volume and pan set each channel's
// gain exactly. A voice on a 3D path is one source playing the sound mixed to mono.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Audio_Decode.h"
#include "platform/audio/Audio_Effects.h"

class TTimer;

// Samples uploaded for playing.
struct TALBuffers {
  TAudioSamples samples;
  ALuint channel[2] = {0, 0};  // one mono buffer per channel
  ALuint mono = 0;             // the channels mixed to one, for 3D voices
  void Upload();
  ALuint Channel(int side) const { return channel[samples.channels.size() > 1 ? side : 0]; }
  ALuint Mono();
  void Free();
};

struct TALSegment {
  std::vector<uint8_t> midi;  // kept to render again at another tempo
  float tempo = 1;            // the master tempo the samples were rendered at
  uint64_t version = 0;       // a new one with every rendering
  TALBuffers data;
};

// A path's processed copy of a segment.
struct TALRender {
  TAudioSegment segment;
  uint64_t version;
  bool loop;
  TALBuffers data;
};

struct TALPath {
  TAudioPathKind kind = TAudioPathKind::Stereo;
  double volume = 0;  // hundredths of a decibel, now
  double fade_from = 0, fade_to = 0;
  std::chrono::steady_clock::time_point fade_start, fade_end;
  bool fading = false;
  int32_t pan = 0;
  std::vector<TAudioEffectStage> chain;
  std::vector<TALRender> renders;
  float position[3] = {0, 0, 0}, velocity[3] = {0, 0, 0};
  float min_distance = 1, max_distance = 1e9f;
  float orientation[3] = {0, 0, 1};
  int32_t inside = 360, outside = 360, outside_volume = 0;
  bool Processed() const;    // some stage of the chain is ours
  bool Environment() const;  // the chain ends in the environmental reverb
};

struct TALVoice {
  TAudioSegment segment;
  TAudioPath path;
  bool loop, primary;
  ALuint sources[2] = {0, 0};
  int count = 0;
};

class TAudioOpenAL final : public TAudioDevice {
 public:
  TAudioOpenAL();
  ~TAudioOpenAL() override;

  bool Open() override;
  // An offline device of 2 or 4 channels whose output is rendered on request.
  bool OpenLoopback(int32_t rate, int32_t channels);
  void Render(float* interleaved, int32_t frames);
  void Close() override;

  void SetMasterVolume(int32_t hundredths) override;
  void SetMasterTempo(float factor) override;

  TAudioSegment Segment_Create(const uint8_t* data, size_t size) override;
  void Segment_Free(TAudioSegment segment) override;
  void Segment_Play(TAudioSegment segment, TAudioPath path, bool loop, bool primary) override;
  void Segment_Stop(TAudioSegment segment) override;
  bool Segment_IsPlaying(TAudioSegment segment) override;

  TAudioPath Path_Create(TAudioPathKind kind) override;
  void Path_Free(TAudioPath path) override;
  void Path_SetVolume(TAudioPath path, int32_t hundredths, int32_t fade_ms) override;
  void Path_SetPan(TAudioPath path, int32_t hundredths) override;
  void Path_SetEffects(TAudioPath path, const std::vector<TAudioEffect>& chain) override;
  bool Path_SetEffectParams(TAudioPath path, TAudioEffect effect,
                            const TAudioEffectParams& params) override;
  void Path_Set3DPosition(TAudioPath path, float x, float y, float z) override;
  void Path_Set3DVelocity(TAudioPath path, float x, float y, float z) override;
  void Path_Set3DDistance(TAudioPath path, float minimum, float maximum) override;
  void Path_Set3DCone(TAudioPath path, float x, float y, float z, int32_t inside, int32_t outside,
                      int32_t outside_volume) override;

  bool Player_Open(const std::string& fname) override;
  void Player_Close() override;
  void Player_Play() override;
  void Player_Stop() override;
  void Player_Rewind() override;
  bool Player_Playing() override;
  int64_t Player_LengthMs() override;

 private:
  bool StartContext(ALCdevice* device, const ALCint* attributes);
  TALPath* FindPath(TAudioPath path);
  TALSegment* FindSegment(TAudioSegment segment);
  TALPath* Find3D(TAudioPath path);  // a 3D path, else null
  void ApplyGainsToVoices(TAudioPath path);
  void Apply3DToVoices(TAudioPath path);
  // The buffers a voice of the segment plays on the path (rendered when needed).
  TALBuffers* VoiceData(TALPath& path, TAudioSegment segment, bool loop);
  void StartVoice(TALVoice voice, int64_t offset);
  void StopVoice(TALVoice& voice);
  void ApplyGains(const TALVoice& voice);
  void Apply3D(const TALVoice& voice);
  void StopVoices(const std::function<bool(const TALVoice&)>& pick);
  // Stops the voices for which pick is true, makes the change to what they play, and starts them
  // again at the same place; scale converts an old offset in frames into a new one.
  void RestartVoices(const std::function<bool(const TALVoice&)>& pick,
                     const std::function<void()>& change, double scale = 1);
  void FreeRenders(TALPath& path);
  void RemoveFinishedVoices();
  void StepFades();
  void UpdateEnvironment();  // the environmental reverb attached while some path ends in it
  void FreeEnvironment();

  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  bool loopback_ = false;
  int32_t rate_ = 44100;
  double master_gain_ = 1;
  float tempo_ = 1;
  int32_t next_handle_ = 1;
  std::map<TAudioSegment, TALSegment> segments_;
  std::map<TAudioPath, TALPath> paths_;
  std::vector<TALVoice> voices_;
  std::unique_ptr<TTimer> fade_timer_;
  // EFX: the shared environmental reverb and the send filter of stereo voices.
  ALuint env_slot_ = 0, env_effect_ = 0, half_filter_ = 0;
  bool env_attached_ = false;
  // The media player.
  TALBuffers player_data_;
  ALuint player_sources_[2] = {0, 0};
};
