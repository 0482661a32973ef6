/*
 * Answers "cdaudio" command strings by splitting them into lower-case words and passing them to
 * the handler of their verb. "open" obtains the drive and "close" releases it; between the two the
 * other verbs work, and outside they fail. Positions are kept as disc frames, and cd_format
 * matters only where text is read or written. MediaPresent reloads cd_toc, so handlers call it
 * before they use track starts. cd_position is the place a stopped drive reports and the next play
 * starts from.
 */
#include "platform/mci/MCI_CdAudio.h"

#include "platform/mci/MCI_Words.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

namespace {

// With this bound the largest minute, second and frame sum stays far inside 64 bits, though it can
// exceed 32, which ParsePosition checks.
constexpr int32_t kMaxField = 100000000;  // larger numbers in a position are refused

std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  for (const std::string& word : MCI_Words(command)) {
    std::string w = MCI_Lower(word);
    // Dropped wherever they stand, since the handlers match exact phrases and word counts and
    // would refuse them.
    if (w != "wait" && w != "notify") words.push_back(w);
  }
  return words;
}

// The words from index on, joined by blanks.
std::string Rest(const std::vector<std::string>& words, size_t index) {
  std::string rest;
  for (size_t i = index; i < words.size(); i++) rest += (rest.empty() ? "" : " ") + words[i];
  return rest;
}

bool Number(const std::string& text, int32_t& value) {
  // The number must fill the whole text, so an empty field, as in "1:", is refused.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= 0 && value <= kMaxField;
}

std::string Msf(int32_t frames) {
  char text[32];
  // At 75 frames a second, 4651 frames are 62 seconds and 1 frame: "01:02:01".
  int32_t seconds = frames / kCD_FramesPerSecond;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 60, seconds % 60,
                frames % kCD_FramesPerSecond);
  return text;
}

int64_t Milliseconds(int32_t frames) {
  // Widened before the multiplication, which would overflow 32 bits from about 2.1 million frames.
  // The result is rounded down.
  return static_cast<int64_t>(frames) * 1000 / kCD_FramesPerSecond;
}

}  // namespace

bool TMciCdAudio::Send(const std::string& command, std::string& reply) {
  std::vector<std::string> words = Words(command);
  if (words.size() < 2 || words[1] != "cdaudio") return false;
  const std::string& verb = words[0];
  if (verb == "open") {
    // A second open fails without disturbing the drive, the format or the position.
    if (cd_drive) return false;  // already open
    cd_drive = cd_opener ? cd_opener() : nullptr;
    cd_format = TFormat::Msf;
    cd_position = 0;
    return cd_drive != nullptr;
  }
  if (!cd_drive) return false;
  if (verb == "close") {
    cd_drive.reset();
    return true;
  }
  if (verb == "status") return Status(words, reply);
  if (verb == "set") return Set(words);
  if (verb == "play") return Play(words);
  if (verb == "seek") return Seek(words);
  if (verb == "pause") return MediaPresent() && cd_drive->Pause();
  if (verb == "resume") return MediaPresent() && cd_drive->Resume();
  if (verb == "stop") {
    if (!MediaPresent()) return false;
    // The position has to be read before the drive stops, so that a later play without "from" goes
    // on from here. A drive already stopped keeps the stored one.
    if (cd_drive->State() != TCdState::Stopped) cd_position = cd_drive->Position();
    return cd_drive->Stop();
  }
  return false;
}

// Needs an open drive. Besides answering, it refreshes cd_toc, and success means there is at least
// one track.
bool TMciCdAudio::MediaPresent() {
  TCdState state = cd_drive->State();
  if (state == TCdState::NoDisc || state == TCdState::TrayOpen) return false;
  return cd_drive->ReadToc(cd_toc) && cd_toc.Tracks() > 0;
}

bool TMciCdAudio::Status(const std::vector<std::string>& words, std::string& reply) {
  const std::string what = Rest(words, 2);
  if (what == "media present") {
    reply = MediaPresent() ? "true" : "false";
    return true;
  }
  if (what == "mode") {
    switch (cd_drive->State()) {
      case TCdState::NoDisc: reply = "not ready"; break;
      case TCdState::TrayOpen: reply = "open"; break;
      case TCdState::Stopped: reply = "stopped"; break;
      case TCdState::Playing: reply = "playing"; break;
      case TCdState::Paused: reply = "paused"; break;
    }
    return true;
  }
  // The two queries above also answer without a disc; those below need the track starts.
  if (!MediaPresent()) return false;
  if (what == "number of tracks") {
    reply = std::to_string(cd_toc.Tracks());
    return true;
  }
  if (what == "position") {
    TCdState state = cd_drive->State();
    bool moving = state == TCdState::Playing || state == TCdState::Paused;
    reply = FormatPosition(moving ? cd_drive->Position() : cd_position);
    return true;
  }
  if (what == "length") {
    // starts has one entry more than there are tracks: the last is where the final track ends.
    // That also makes starts[i + 1] valid for the last track below.
    reply = FormatLength(cd_toc.starts.back() - cd_toc.starts.front());
    return true;
  }
  int32_t track = 0;
  if (words.size() == 5 && words[2] == "length" && words[3] == "track" && Number(words[4], track) &&
      track >= cd_toc.first && track < cd_toc.first + cd_toc.Tracks()) {
    size_t i = static_cast<size_t>(track - cd_toc.first);
    reply = FormatLength(cd_toc.starts[i + 1] - cd_toc.starts[i]);
    return true;
  }
  return false;
}

bool TMciCdAudio::Set(const std::vector<std::string>& words) {
  const std::string what = Rest(words, 2);
  if (what == "time format tmsf")
    cd_format = TFormat::Tmsf;
  else if (what == "time format msf")
    cd_format = TFormat::Msf;
  else if (what == "time format ms" || what == "time format milliseconds")
    cd_format = TFormat::Ms;
  else if (what == "door open")
    return cd_drive->OpenTray();
  else if (what == "door closed")
    return cd_drive->CloseTray();
  else
    return false;
  return true;
}

bool TMciCdAudio::Play(const std::vector<std::string>& words) {
  if (!MediaPresent()) return false;
  // Without "from" the play starts at the stored position, and without "to" it runs to the end of
  // the disc.
  int32_t from = cd_position, to = cd_toc.starts.back();
  bool given = false;
  for (size_t i = 2; i < words.size(); i += 2) {
    if (i + 1 >= words.size()) return false;
    if (words[i] == "from") {
      if (!ParsePosition(words[i + 1], from)) return false;
    } else if (words[i] == "to") {
      if (!ParsePosition(words[i + 1], to)) return false;
    } else {
      return false;
    }
    given = true;
  }
  // Only a bare "play" resumes a pause; with a "from" or "to" a new play is started.
  if (!given && cd_drive->State() == TCdState::Paused) return cd_drive->Resume();
  from = std::max(from, cd_toc.starts.front());
  to = std::min(to, cd_toc.starts.back());
  // Tested after limiting both ends to the disc and before cd_position changes, so a refused play
  // leaves the position alone. A bare play after "seek cdaudio to end" fails here.
  if (from >= to) return false;
  cd_position = from;
  return cd_drive->Play(from, to);
}

bool TMciCdAudio::Seek(const std::vector<std::string>& words) {
  if (!MediaPresent() || words.size() != 4 || words[2] != "to") return false;
  int32_t target = 0;
  if (words[3] == "start")
    target = cd_toc.starts.front();
  else if (words[3] == "end")
    target = cd_toc.starts.back();
  else if (!ParsePosition(words[3], target))
    return false;
  // While the drive plays or is paused, Status reports the drive's own position, so it is stopped
  // for the new cd_position to count.
  if (cd_drive->State() == TCdState::Playing || cd_drive->State() == TCdState::Paused)
    cd_drive->Stop();
  cd_position = std::clamp(target, cd_toc.starts.front(), cd_toc.starts.back());
  return true;
}

// Reads a position in the current format; frame is left unchanged on failure. The Tmsf case relies
// on a cd_toc already loaded by MediaPresent.
bool TMciCdAudio::ParsePosition(const std::string& text, int32_t& frame) {
  std::vector<int32_t> fields;
  size_t start = 0;
  for (;;) {
    size_t colon = text.find(':', start);
    int32_t value = 0;
    if (!Number(text.substr(start, colon - start), value)) return false;
    fields.push_back(value);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  auto msf = [&](size_t from) {
    // Fields left out at the end count as zero, so "2" in Msf format means two minutes.
    auto field = [&](size_t i) -> int64_t { return i < fields.size() ? fields[i] : 0; };
    return (field(from) * 60 + field(from + 1)) * kCD_FramesPerSecond + field(from + 2);
  };
  int64_t frames = 0;
  switch (cd_format) {
    case TFormat::Ms:
      if (fields.size() != 1) return false;
      // Rounded down: at 75 frames a second, 1500 ms give frame 112.
      frames = static_cast<int64_t>(fields[0]) * kCD_FramesPerSecond / 1000;
      break;
    case TFormat::Msf:
      if (fields.size() > 3) return false;
      frames = msf(0);
      break;
    case TFormat::Tmsf:
      // fields[0] exists, as the loop above adds at least one value before it ends.
      if (fields.size() > 4 || fields[0] < cd_toc.first ||
          fields[0] >= cd_toc.first + cd_toc.Tracks())
        return false;
      // The time counts from the start of the track: if the first track is 1, "3:0:10:5" is
      // starts[2] plus 10 * 75 + 5 = 755 frames.
      frames = cd_toc.starts[static_cast<size_t>(fields[0] - cd_toc.first)] + msf(1);
      break;
  }
  if (frames > std::numeric_limits<int32_t>::max()) return false;
  frame = static_cast<int32_t>(frames);
  return true;
}

std::string TMciCdAudio::FormatPosition(int32_t frame) const {
  if (cd_format == TFormat::Ms) return std::to_string(Milliseconds(frame));
  if (cd_format == TFormat::Msf) return Msf(frame);
  // The search stops at the last track, so the end of the disc still belongs to it. With starts
  // 150, 5000 and 9000 and first track 1, frame 5075 lies 75 frames into track 2: "02:00:01:00".
  size_t track = 0;
  while (track + 2 < cd_toc.starts.size() && frame >= cd_toc.starts[track + 1]) track++;
  char text[48];
  std::snprintf(text, sizeof text, "%02d:", cd_toc.first + static_cast<int32_t>(track));
  // A position before the first track, such as the 0 set by "open", shows as the start of that
  // track.
  return text + Msf(std::max(0, frame - cd_toc.starts[track]));
}

std::string TMciCdAudio::FormatLength(int32_t frames) const {
  // A length belongs to no track, so Tmsf format writes it as Msf does.
  return cd_format == TFormat::Ms ? std::to_string(Milliseconds(frames)) : Msf(frames);
}
