// The media player: one file, played as a voice on a path of its own at full volume.
#include <cmath>

#include "platform/audio/Audio_File.h"
#include "platform/audio/Audio_OpenAL.h"

// Null when the player has no voice. The pointer holds only under the lock, as a top-up may remove
// voices.
TALVoice* TAudioOpenAL::PlayerVoice() {
  for (auto& voice : voices_)
    if (voice->path == player_path_) return voice.get();
  return nullptr;
}

bool TAudioOpenAL::Player_Open(const std::string& fname) {
  // Closing first means that a failed opening leaves nothing open. The file is read before the
  // lock is taken, so that slow reading does not hold up the refills.
  Player_Close();
  TAudioBytes bytes;
  TAudioSource source;
  if (!Audio_ReadFile(fname, bytes) || !Audio_Source_Create(std::move(bytes), source)) return false;
  TLock lock(mutex_);
  if (!device_) return false;
  player_source_ = std::move(source);
  player_open_ = true;
  return true;
}

void TAudioOpenAL::Player_Close() {
  TLock lock(mutex_);
  StopVoices([this](const TALVoice& v) { return v.path == player_path_; });
  player_source_ = {};
  player_open_ = false;
}

void TAudioOpenAL::Player_Play() {
  TLock lock(mutex_);
  if (!player_open_) return;
  if (TALVoice* voice = PlayerVoice()) {
    if (voice->paused) {
      voice->paused = false;
      alSourcePlayv(voice->out.count, voice->out.sources);
    }
    return;
  }
  TALVoice voice;
  voice.segment = 0;
  voice.path = player_path_;
  StartVoice(player_source_, std::move(voice));
}

// Stopping only pauses: the voice keeps its place and Player_Play goes on from there.
// Player_Rewind drops the voice, so the next play starts at the beginning.
void TAudioOpenAL::Player_Stop() {
  TLock lock(mutex_);
  TALVoice* voice = PlayerVoice();
  if (!voice || voice->paused) return;
  voice->paused = true;
  alSourcePausev(voice->out.count, voice->out.sources);
}

void TAudioOpenAL::Player_Rewind() {
  TLock lock(mutex_);
  StopVoices([this](const TALVoice& v) { return v.path == player_path_; });
}

bool TAudioOpenAL::Player_Playing() {
  TLock lock(mutex_);
  // A voice that has played out stays in the list until it is removed, and would still count as
  // playing.
  RemoveFinishedVoices();
  TALVoice* voice = PlayerVoice();
  return voice && !voice->paused;
}

int64_t TAudioOpenAL::Player_LengthMs() {
  TLock lock(mutex_);
  return player_open_ ? std::llround(player_source_.seconds * 1000) : 0;
}
