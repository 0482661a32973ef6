#pragma once
// The sound engine: a table of playback slots. A slot holds either a segment on its own audio
// path (normal sounds, background music, 3D sounds) or the name of a file that the hidden media
// player plays (multimedia files, and every sound the device cannot load). A sound id is an
// index into the table, -1 for none; a bad id, or a free slot, makes any routine do nothing.
//
// A lazy start (routines marked so) starts the engine first when it is not started. Once no
// device could be opened the engine is disabled for the run: loads give -1, queries false, and
// everything else does nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/Audio_Loader.h"
#include "platform/audio/Audio_MediaPlayer.h"

class TMemoryStream;
class TWindow;

struct RSoundSample {
  bool inuse = false;
  int32_t kind = 0;           // 0 normal sound, 1 background music, 2 3D sound, 3 multimedia file
  TAudioSegment segment = 0;  // none for kind 3
  TAudioPath path = 0;        // the slot's own path; none for kind 3
  std::string fname;          // kind 3: the file the media player plays
};

// The object whose LoopSound handles the loop timer: the media player starts its file again.
class TDummy {
 public:
  void LoopSound(void* sender);
};

// The slots of the table, in use or free (the table is Media().SND_Samples).
int32_t SND_SampleCount();

// Remembers the control; starts the engine and sets the global volume 1 when count > 0.
void SND_Init(TWindow* control, int32_t count);
bool SND_Start(TWindow* control);
// True when a media player existed (or the engine was not started).
bool SND_Shutdown();
void SND_SetSearchDirectory(const std::string& directory);  // lazy start
// The lazy start itself; true when the engine runs.
bool SND_LazyStart();

// Lazy start. A slot, or -1. A sound the device cannot load becomes a multimedia file.
int32_t SND_Sample_LoadFromFile(const std::string& fname, int32_t kind);
// Lazy start. A slot, or -1 also when the sound would need the media player (the caller then
// writes it to a file and loads that). The slot shares the stream's bytes instead of copying
// them: the stream must not change while the slot lasts.
int32_t SND_Sample_LoadFromStream(std::shared_ptr<const TMemoryStream> stream, int32_t kind);
void SND_Sample_Free(int32_t slot);  // lazy start
void SND_Sample_FreeAll();

// These never start the engine.
void SND_Play(int32_t slot, bool loop);
void SND_Stop(int32_t slot);
void SND_StopAll();
bool SND_IsPlaying(int32_t slot);

// Lazy start, all of these. Volumes 0..1, pans -1..1; values beyond are clamped to what the
// device takes, never made louder.
void SND_SetVolume(int32_t slot, int32_t fade_ms, double volume);
void SND_SetPan(int32_t slot, double pan);
void SND_SetGlobalVolume(double volume);
void SND_SetTempo(double tempo);

// Effect bits: 1 chorus, 2 echo, 4 flanger, 8 gargle, 16 reverb, 32 compressor, 64 parametric
// equaliser, 128 distortion, 256 environmental reverb; 0 removes all, other bits are ignored.
void SND_SetEffects(int32_t slot, int32_t bits);
// Each sets all parameters of the slot's effect when its chain has it.
void SND_Effect_Chorus(int32_t slot, double wetdry, double depth, double feedback, double frequency,
                       int32_t waveform, double delay, int32_t phase);
void SND_Effect_Flanger(int32_t slot, double wetdry, double depth, double feedback,
                        double frequency, int32_t waveform, double delay, int32_t phase);
void SND_Effect_Compressor(int32_t slot, double gain, double attack, double release,
                           double threshold, double ratio, double delay);
void SND_Effect_Echo(int32_t slot, double wetdry, double feedback, double leftdelay,
                     double rightdelay, int32_t pandelay);
void SND_Effect_Gargle(int32_t slot, int32_t rate, int32_t wave);
void SND_Effect_Equalizer(int32_t slot, double center, double bandwidth, double gain);
void SND_Effect_Reverb(int32_t slot, double gain, double mix, double time, double ratio);

// 3D sounds only.
void SND_3D_SetPosition(int32_t slot, double x, double y, double z);
void SND_3D_SetVelocity(int32_t slot, double x, double y, double z);
void SND_3D_SetDistance(int32_t slot, double minimum, double maximum);
void SND_3D_SetCone(int32_t slot, double x, double y, double z, int32_t inside, int32_t outside,
                    double volume);
