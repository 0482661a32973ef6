#pragma once
// The CD audio device "cdaudio" of the command strings, on a drive:
//   open cdaudio, close cdaudio,
//   status cdaudio media present | number of tracks | mode | position | length [track <n>],
//   set cdaudio time format tmsf | msf | ms | milliseconds, set cdaudio door open | closed,
//   play cdaudio [from <p>] [to <p>], seek cdaudio to <p> | start | end,
//   stop cdaudio, pause cdaudio, resume cdaudio.
// Words compare without regard to case; "wait" and "notify" are accepted and ignored. Positions
// are written in the time format: tmsf "tt:mm:ss:ff" (track-relative), msf "mm:ss:ff",
// milliseconds as a number; a position given may leave out its trailing fields ("3", "2:1:15").
// Lengths are written in msf form in the tmsf format. Modes: "not ready", "open", "stopped",
// "playing", "paused". The device must be opened first; it is opened again only after a close.
#include <memory>
#include <string>
#include <vector>

#include "platform/mci/MCI.h"
#include "platform/mci/MCI_CdDrive.h"

class TMciCdAudio : public TMciBackend {
 public:
  explicit TMciCdAudio(TCdDriveOpener opener) : cd_opener(std::move(opener)) {}
  bool Send(const std::string& command, std::string& reply) override;

 private:
  enum class TFormat { Tmsf, Msf, Ms };
  bool Status(const std::vector<std::string>& words, std::string& reply);
  bool Set(const std::vector<std::string>& words);
  bool Play(const std::vector<std::string>& words);
  bool Seek(const std::vector<std::string>& words);
  bool MediaPresent();
  // A position in the time format as a frame address; false when it is malformed.
  bool ParsePosition(const std::string& text, int32_t& frame);
  std::string FormatPosition(int32_t frame) const;
  std::string FormatLength(int32_t frames) const;

  TCdDriveOpener cd_opener;
  std::unique_ptr<TCdDrive> cd_drive;  // open
  TCdToc cd_toc;
  TFormat cd_format = TFormat::Msf;
  int32_t cd_position = 0;  // where a play without "from" starts
};
