#include <cmath>

#include "platform/audio/Audio_OpenAL.h"

bool TAudioOpenAL::Player_Open(const std::string& fname) {
  Player_Close();
  if (!context_) return false;
  TAudioSamples samples;
  if (!Audio_DecodeFile(fname, samples, rate_)) return false;
  player_data_.samples = std::move(samples);
  player_data_.Upload();
  alGenSources(2, player_sources_);
  for (int i = 0; i < 2; i++) {
    ALuint source = player_sources_[i];
    alSourcei(source, AL_BUFFER, static_cast<ALint>(player_data_.Channel(i)));
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, i == 0 ? -1.0f : 1.0f, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
  }
  return true;
}

void TAudioOpenAL::Player_Close() {
  if (player_sources_[0]) {
    alSourceStopv(2, player_sources_);
    alDeleteSources(2, player_sources_);
    player_sources_[0] = player_sources_[1] = 0;
  }
  player_data_.Free();
  player_data_.samples = {};
}

void TAudioOpenAL::Player_Play() {
  if (player_sources_[0]) alSourcePlayv(2, player_sources_);
}

void TAudioOpenAL::Player_Stop() {
  if (player_sources_[0]) alSourcePausev(2, player_sources_);
}

void TAudioOpenAL::Player_Rewind() {
  if (player_sources_[0]) alSourceRewindv(2, player_sources_);
}

bool TAudioOpenAL::Player_Playing() {
  if (!player_sources_[0]) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(player_sources_[0], AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

int64_t TAudioOpenAL::Player_LengthMs() {
  if (!player_sources_[0]) return 0;
  return std::llround(static_cast<double>(player_data_.samples.Frames()) * 1000 /
                      player_data_.samples.rate);
}
