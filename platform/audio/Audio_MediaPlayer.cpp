/*
 * Passes playback calls to the device's single player and keeps only whether this object has a
 * file open there. Open has to succeed before the other operations, which otherwise throw; Close
 * and Mode work at any time.
 */
#include "platform/audio/Audio_MediaPlayer.h"

#include "platform/audio/Audio.h"

TMediaPlayer::~TMediaPlayer() { Close(); }

void TMediaPlayer::Open() {
  // Closing first leaves mp_open false if the new file cannot be opened.
  Close();
  if (!Audio_Device().Player_Open(FileName))
    throw EMediaPlayerError("Cannot play the file \"" + FileName + "\".");
  mp_open = true;
}

void TMediaPlayer::Close() {
  if (mp_open) Audio_Device().Player_Close();
  mp_open = false;
}

void TMediaPlayer::NeedOpen(const char* operation) const {
  if (!mp_open) throw EMediaPlayerError(std::string(operation) + ": no file is open.");
}

void TMediaPlayer::Play() {
  NeedOpen("Play");
  Audio_Device().Player_Play();
}

void TMediaPlayer::Stop() {
  NeedOpen("Stop");
  Audio_Device().Player_Stop();
}

void TMediaPlayer::Rewind() {
  NeedOpen("Rewind");
  Audio_Device().Player_Rewind();
}

int64_t TMediaPlayer::Length() const {
  NeedOpen("Length");
  return Audio_Device().Player_LengthMs();
}

TMPModes TMediaPlayer::Mode() const {
  if (!mp_open) return TMPModes::NotReady;
  return Audio_Device().Player_Playing() ? TMPModes::Playing : TMPModes::Stopped;
}
