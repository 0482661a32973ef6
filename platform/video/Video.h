#pragma once
// Media files played as they are shown: pictures decoded up to the moment being shown, sound
// through the sound output (platform/audio, while its device is open). Any container and codec
// that FFmpeg's libraries read, and the sound files of the sound output (MIDI among them): a
// file of sound alone plays as well. Times are milliseconds. Everything but the sound runs on the
// thread that calls it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/picture/Picture.h"

class TAvInput;
struct AVFrame;

class TVideo {
 public:
  TVideo();
  ~TVideo();
  TVideo(const TVideo&) = delete;
  TVideo& operator=(const TVideo&) = delete;

  // Closes what was open; false when the file holds no picture or sound that can be decoded, or
  // a picture larger than pictures may be (Picture_MaxPixels).
  bool Open(const std::string& file);
  void Close();
  bool IsOpen() const { return v_open; }
  bool HasPicture() const { return v_picture != nullptr; }
  int Width() const { return v_width; }
  int Height() const { return v_height; }
  int64_t LengthMs() const { return v_length; }
  // Pictures per second (25 when the file does not say).
  double FrameRate() const { return v_rate; }
  // Samples per second of its sound (0 without sound, and for MIDI).
  int32_t SampleRate() const { return v_sample_rate; }

  // Plays from the position up to to_ms (to the end when to_ms is not past the position), back
  // from the position to there again and again when looping.
  void Play(int64_t to_ms = 0, bool loop = false);
  void Stop();  // held where it is
  void Seek(int64_t ms);
  // Playing and not at its end.
  bool Playing();
  int64_t PositionMs();

  // The picture of the position, decoded up to it; null while there is none (yet).
  std::shared_ptr<const TPicture> Picture();

 private:
  using TClock = std::chrono::steady_clock;
  // The file's sound as FFmpeg's libraries or the sound output read it; false when it has none.
  bool OpenSound(const std::string& file);
  void StartSound();
  void StopSound();
  // Where the play has got to; ends it at its end.
  int64_t Advance();

  bool v_open = false;
  std::unique_ptr<TAvInput> v_picture;  // null: sound alone
  int v_width = 0, v_height = 0;
  int64_t v_length = 0;
  double v_rate = 25;
  int32_t v_sample_rate = 0;
  // Playing: from v_from at v_started, up to v_to; held at v_position.
  bool v_playing = false, v_loop = false;
  int64_t v_from = 0, v_to = 0, v_position = 0;
  TClock::time_point v_started;
  // Pictures: the next one decoded ahead (when v_has_next), the one due, and the one shown.
  AVFrame* v_next = nullptr;
  AVFrame* v_due = nullptr;
  bool v_has_next = false;
  int64_t v_next_ms = 0, v_shown_ms = -1;
  std::shared_ptr<const TPicture> v_shown;
  struct SwsContext* v_scaler = nullptr;
  // Sound.
  TAudioSegment v_segment = 0;
  TAudioPath v_path = 0;
};
