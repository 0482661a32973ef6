#pragma once
// The media player: one file at a time, played whole at full volume beside the sound paths,
// through the device's player (there is one per device). Times are in milliseconds.
#include <cstdint>
#include <stdexcept>
#include <string>

class EMediaPlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TMPModes { NotReady, Stopped, Playing };

class TMediaPlayer {
 public:
  TMediaPlayer() = default;
  ~TMediaPlayer();
  TMediaPlayer(const TMediaPlayer&) = delete;
  TMediaPlayer& operator=(const TMediaPlayer&) = delete;

  std::string FileName;  // the file Open opens

  // Closes the file open before; raises EMediaPlayerError when FileName cannot be played.
  void Open();
  void Close();
  // These raise EMediaPlayerError when no file is open.
  void Play();    // from the current position
  void Stop();    // keeps the position
  void Rewind();  // back to the start
  int64_t Length() const;

  TMPModes Mode() const;

 private:
  void NeedOpen(const char* operation) const;
  bool mp_open = false;
};
