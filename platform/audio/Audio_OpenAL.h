#pragma once
// The OpenAL Soft device behind Audio_Device().
//
// Every play is a voice that streams: its samples are decoded (or synthesised) and taken through
// the path's effect chain a block at a time, and queued on its sources a few blocks ahead of
// what is heard, so that a sound of any length starts at once and holds only those blocks. The
// layer's own thread tops the queues up; where no thread can be started, the message pump does,
// with more queued ahead.
//
// Opening makes the context on a thread of its own (it fills the memory of every voice the
// mixer may need): segments and paths are made meanwhile, and the first play waits for it.
//
// A voice on a stereo path is two mono sources placed hard left and hard right, one per channel
// of the sound (the same samples for a mono sound), so that volume and pan set each channel's
// gain exactly. A voice on a 3D path is one source playing the sound mixed to mono.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Audio_Effects.h"
#include "platform/audio/Audio_Lock.h"
#include "platform/audio/Audio_Stream.h"

class TTimer;

struct TALPath {
  TAudioPathKind kind = TAudioPathKind::Stereo;
  double volume = 0;  // hundredths of a decibel, now
  double fade_from = 0, fade_to = 0;
  std::chrono::steady_clock::time_point fade_start, fade_end;
  bool fading = false;
  int32_t pan = 0;
  std::vector<TAudioEffectStage> chain;
  float position[3] = {0, 0, 0}, velocity[3] = {0, 0, 0};
  float min_distance = 1, max_distance = 1e9f;
  float orientation[3] = {0, 0, 1};
  int32_t inside = 360, outside = 360, outside_volume = 0;
  bool Environment() const;  // the chain ends in the environmental reverb
};

// Sources and the blocks queued on them.
struct TALOutput {
  ALuint sources[2] = {0, 0};
  int count = 0;                       // sources
  std::deque<ALuint> queued[2];        // buffers on each source, oldest first
  std::deque<size_t> lengths;          // frames of each queued block
  std::deque<std::vector<float>> dry;  // each queued block as the stream gave it (planar)
  std::vector<ALuint> spare;           // played buffers for the next blocks
  int64_t played = 0;                  // frames of the blocks played and taken off
  int64_t origin = 0;                  // the stream's frame at the first frame queued
  bool muted = false;
  int64_t Queued() const;  // frames queued and not taken off
};

// A change of effects on a playing voice. Its blocks are queued well ahead, so new sources take
// the sound over: they play silence, muted, until they run in step with the old ones; then they
// get the rest of the queue again from the stream's own samples through the new chain, and at
// the next block the old sources fall silent while the new ones are heard; the old ones are let
// go once the mixer has taken that change.
enum class TALTakeover { None, Aligning, Live, Ending };

struct TALVoice {
  TAudioSegment segment;  // 0: the media player's
  TAudioPath path;
  bool loop = false, primary = false;
  int64_t from_ms = 0, to_ms = 0;  // a play of part of the sound (to_ms <= from_ms: to its end)
  std::unique_ptr<TAudioStream> stream;
  std::unique_ptr<TAudioEffectChain> chain;  // null while the path has no processed stage
  TALOutput out;
  bool stream_ended = false;  // the stream gave its last frame
  int64_t tail_left = 0;      // frames of the effects' tail still to queue
  bool ended = false;         // everything is queued
  bool paused = false;
  TALTakeover takeover = TALTakeover::None;
  std::unique_ptr<TALOutput> other;  // aligning: the new sources; live: the old ones
  std::unique_ptr<TAudioEffectChain> next_chain;
  int64_t switch_at = 0;       // live: the stream's frame from which the new sources are heard;
                               // ending: the frame heard when the old ones were silenced
  bool changed_again = false;  // the effects changed while a takeover was live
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

  TAudioSegment Segment_Create(TAudioBytes bytes) override;
  TAudioSegment Segment_CreateSource(const TAudioSource& source) override;
  void Segment_Free(TAudioSegment segment) override;
  void Segment_Play(TAudioSegment segment, TAudioPath path, bool loop, bool primary) override;
  void Segment_PlayRange(TAudioSegment segment, TAudioPath path, bool loop, int64_t from_ms,
                         int64_t to_ms) override;
  void Segment_Stop(TAudioSegment segment) override;
  void Segment_Pause(TAudioSegment segment, bool pause) override;
  bool Segment_IsPlaying(TAudioSegment segment) override;
  int64_t Segment_PositionMs(TAudioSegment segment) override;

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

  // Frames of the segment's first voice heard so far (queued and played by the mixer); -1 when
  // it has none.
  int64_t PlayedFrames(TAudioSegment segment);
  // Tops every queue up now (what the thread or the message pump does).
  void Refill();
  // Runs the top-ups from the message pump instead of a thread of their own, from the next
  // opening on.
  void UseMessagePump(bool pump) { pump_only_ = pump; }

 private:
  using TLock = std::unique_lock<TAudioMutex>;
  // The device's records, its fade timer and the media player's path; the context comes later.
  void BeginContext(ALCdevice* device);
  // Waits for the context and makes it current (once); false when it could not be made. Called
  // with the lock held.
  bool Settle();
  void StartRefills();
  void StopRefills();
  void RefillLoop();
  void RefillLocked();
  void PrepareMidi();
  TAudioSegment AddSegment(TAudioSource source);  // with the lock held
  TALPath* FindPath(TAudioPath path);
  TALPath* Find3D(TAudioPath path);  // a 3D path, else null
  const TAudioSource* FindSource(TAudioSegment segment);
  void ApplyGainsToVoices(TAudioPath path);
  void Apply3DToVoices(TAudioPath path);
  // A new voice of the source on the path, its first blocks queued and playing; false when it
  // cannot be played.
  bool StartVoice(const TAudioSource& source, TALVoice voice);
  bool MakeSources(TALOutput& out, bool spatial);
  void StopVoice(TALVoice& voice);
  void StopOutput(TALOutput& out);
  void ApplyGains(const TALVoice& voice);
  void Apply3D(const TALVoice& voice);
  void ApplySends(const TALVoice& voice);
  std::unique_ptr<TAudioEffectChain> PathChain(const TALVoice& voice);
  // The path's chain changed: heard on the voice within a few blocks.
  void ChangeChain(TALVoice& voice);
  void StepTakeover(TALVoice& voice);
  // Takes the played blocks off, queues blocks until the queue holds target_ frames ahead of
  // what is heard, and starts the sources again when they ran dry; false once the voice has
  // played out.
  bool Top(TALVoice& voice);
  void TakeOff(TALOutput& out);        // the played blocks
  size_t QueueBlock(TALVoice& voice);  // the next block; frames queued (0: none left)
  // A block onto the sources: wet as heard, dry as the stream gave it.
  void Queue(TALOutput& out, const float* const* dry, float* const* wet, int channels,
             size_t frames, int32_t rate);
  int64_t Ahead(const TALOutput& out) const;
  int64_t Heard(const TALOutput& out) const;  // the stream's frame being heard
  void RanDry();  // a voice's queue ran out: keep more queued for a while
  void StopVoices(const std::function<bool(const TALVoice&)>& pick);
  void RemoveFinishedVoices();
  void StepFades();
  void UpdateEnvironment();  // the environmental reverb attached while some path ends in it
  void FreeEnvironment();
  TALVoice* PlayerVoice();

  TAudioMutex mutex_;            // everything below, between the main thread and the refill thread
  ALCdevice* device_ = nullptr;  // open, from Open to Close
  ALCcontext* context_ = nullptr;  // once settled
  std::thread opener_;             // makes opened_, read once it has been joined
  ALCcontext* opened_ = nullptr;
  std::shared_future<int32_t> opened_rate_;  // the output's rate, once the context is made
  bool loopback_ = false;
  int32_t rate_ = 44100;
  double master_gain_ = 1;
  float tempo_ = 1;
  int32_t next_handle_ = 1;
  std::map<TAudioSegment, TAudioSource> segments_;
  std::map<TAudioPath, TALPath> paths_;
  std::vector<std::unique_ptr<TALVoice>> voices_;
  std::unique_ptr<TTimer> fade_timer_;
  // EFX: the shared environmental reverb and the send filter of stereo voices.
  ALuint env_slot_ = 0, env_effect_ = 0, half_filter_ = 0;
  bool env_attached_ = false;
  // The media player: its file and its path.
  TAudioSource player_source_;
  bool player_open_ = false;
  TAudioPath player_path_ = 0;
  // Refilling.
  int64_t target_ = 0;                              // frames to keep queued ahead of what is heard
  int64_t base_target_ = 0;                         // what the target comes back to
  std::chrono::steady_clock::time_point last_dry_;  // the last time a voice ran dry
  bool pump_only_ = false;
  std::thread refill_thread_;
  std::condition_variable_any wake_;
  bool stopping_ = false;
  std::unique_ptr<TTimer> pump_timer_;
  std::thread midi_thread_;  // makes a MIDI synthesiser ready once a MIDI segment exists
};
