#pragma once
// Test seams of the sound layer: a device that records instead of playing, and the OpenAL
// device's offline (loopback) output.
#include <set>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

// Writes one line per call ("path 2 volume -9600 fade 0"); answers as a working device unless
// told to fail. Segments play until stopped; the player opens any file that exists.
class TAudioRecorder : public TAudioDevice {
 public:
  bool fail_open = false;      // Open answers false
  bool fail_segments = false;  // Segment_Create answers 0
  bool fail_paths = false;     // Path_Create answers 0
  bool fail_player = false;    // Player_Open answers false
  int64_t player_length = 1000;
  std::vector<std::string> calls;
  // The calls so far, forgotten.
  std::vector<std::string> Take();

  bool Open() override;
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

 private:
  void Log(const std::string& line) { calls.push_back(line); }
  int32_t r_next = 1;
  std::set<TAudioSegment> r_playing;
  std::vector<std::pair<TAudioPath, std::vector<TAudioEffect>>> r_chains;
  bool r_player_playing = false;
};

// The name of an effect as the recorder writes it ("chorus", "environmental_reverb", ...).
const char* Audio_EffectName(TAudioEffect effect);

// Makes device the one Audio_Device() returns; nullptr goes back to OpenAL.
void Audio_Test_SetDevice(TAudioDevice* device);
// Opens the OpenAL device offline at rate with 2 (stereo) or 4 (front and back pairs) channels,
// and renders its next frames, interleaved.
bool Audio_Test_OpenLoopback(int32_t rate, int32_t channels = 2);
void Audio_Test_Render(float* interleaved, int32_t frames);
// The OpenAL device's frames of the segment's first voice heard so far (-1: none playing), taken
// when a test acts on a playing sound to find that moment in the recording.
int64_t Audio_Test_PlayedFrames(TAudioSegment segment);
// From the next opening on, the OpenAL device's queues are topped up by the message pump, as
// where no thread can be started.
void Audio_Test_RefillFromPump(bool pump);
