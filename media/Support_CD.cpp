/*
 * Turns each CD request into MCI command strings and reads numbers or states out of the text
 * replies. The time format lives in the device and outlasts a call, so routines choose the one
 * they need before asking and those that use milliseconds switch back to tmsf
 * (track:minute:second:frame) at the end.
 */
#include "media/Support_CD.h"

#include <algorithm>
#include <limits>

#include "platform/mci/MCI.h"

namespace {

constexpr size_t kReplyLength = 20;  // what every reply of these commands fits in

void Send(const std::string& command) { CD_Command(command); }

}  // namespace

std::string CD_Command(const std::string& command) { return MCI_SendString(command, kReplyLength); }

// Characters other than digits are skipped, not treated as an end, so "01:02" would give 102;
// callers cut out a single field first.
int32_t CD_ReplyToInt(const std::string& reply) {
  int64_t value = 0;
  bool any = false;
  for (char c : reply)
    if (c >= '0' && c <= '9') {
      any = true;
      // Capping at each step holds a long run of digits at the int32 maximum instead of
      // overflowing.
      value = std::min<int64_t>(value * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
    }
  return any ? static_cast<int32_t>(value) : 0;
}

void CD_Init() {
  Send("close cdaudio");
  Send("open cdaudio");
}

bool CD_Present() {
  Send("open cdaudio");
  return CD_Command("status cdaudio media present") == "true";
}

int32_t CD_TrackCount() {
  Send("open cdaudio");
  if (!CD_Present()) return 0;
  return CD_ReplyToInt(CD_Command("status cdaudio number of tracks"));
}

bool CD_IsPlaying() {
  Send("open cdaudio");
  if (!CD_Present()) return false;
  return CD_Command("status cdaudio mode") == "playing";
}

bool CD_IsPaused() {
  Send("open cdaudio");
  if (!CD_Present()) return false;
  if (CD_Command("status cdaudio mode") == "paused") return true;
  // A stopped disc counts as paused as well.
  return CD_Command("status cdaudio mode") == "stopped";
}

int32_t CD_CurrentTrack() {
  Send("open cdaudio");
  Send("set cdaudio time format tmsf wait");
  if (!CD_Present()) return 0;
  // In tmsf the reply starts with the track, so "03:01:20:00" gives 3.
  return CD_ReplyToInt(CD_Command("status cdaudio position").substr(0, 2));
}

int32_t CD_Length() {
  Send("open cdaudio");
  Send("set cdaudio time format ms wait");
  int32_t length = 0;
  if (CD_Present()) length = CD_ReplyToInt(CD_Command("status cdaudio length wait"));
  // Runs without a disc too, so the format is restored on either path.
  Send("set cdaudio time format tmsf wait");
  return length;
}

int32_t CD_TrackLength(int32_t track) {
  Send("open cdaudio");
  // CD_TrackCount is 0 without a disc, so every track is then refused before the format is
  // touched.
  if (track <= 0 || track > CD_TrackCount()) return 0;
  Send("set cdaudio time format milliseconds wait");
  int32_t length = 0;
  if (CD_Present())
    length = CD_ReplyToInt(CD_Command("status cdaudio length track " + std::to_string(track)));
  Send("set cdaudio time format tmsf wait");
  return length;
}

int32_t CD_Position() {
  Send("open cdaudio");
  Send("set cdaudio time format milliseconds wait");
  int32_t position = 0;
  if (CD_Present()) position = CD_ReplyToInt(CD_Command("status cdaudio position"));
  Send("set cdaudio time format tmsf wait");
  return position;
}

int32_t CD_TrackPosition() {
  Send("open cdaudio");
  Send("set cdaudio time format tmsf wait");
  if (!CD_Present()) return 0;
  // tt:mm:ss:ff
  std::string position = CD_Command("status cdaudio position");
  // The size tests keep substr from throwing on a short or empty reply. "03:02:15:40" gives 2 *
  // 60000 + 15 * 1000 = 135000; the frames are dropped.
  int32_t minutes = CD_ReplyToInt(position.size() > 3 ? position.substr(3, 2) : "");
  int32_t seconds = CD_ReplyToInt(position.size() > 6 ? position.substr(6, 2) : "");
  return minutes * 60000 + seconds * 1000;
}

void CD_Play(int32_t first, int32_t last) {
  if (!CD_Present()) return;
  Send("set cdaudio time format tmsf wait");
  if (last < first) return;
  if (first < 1) first = 1;
  // Playback ends where the "to" track begins, hence the + 1: tracks 3 to 5 of 12 send "from 3 to
  // 6". When last is the final track or beyond, no end is given and the disc plays out.
  if (last < CD_TrackCount())
    Send("play cdaudio from " + std::to_string(first) + " to " +
         std::to_string(static_cast<int64_t>(last) + 1));
  else
    Send("play cdaudio from " + std::to_string(first));
}

void CD_Stop() {
  if (CD_Present()) Send("stop cdaudio");
}

void CD_Pause() {
  if (CD_Present()) Send("pause cdaudio");
}

void CD_Resume() {
  if (CD_Present()) Send("play cdaudio");
}

void CD_SetPosition(int32_t ms) {
  if (!CD_Present()) return;
  Send("set cdaudio time format milliseconds wait");
  // A playing disc carries on from the new place, while any other is only moved there.
  if (CD_IsPlaying())
    Send("play cdaudio from " + std::to_string(ms));
  else
    Send("seek cdaudio to " + std::to_string(ms));
  Send("set cdaudio time format tmsf");
}

void CD_SetTrackPosition(int32_t ms) {
  if (!CD_Present()) return;
  int32_t track = CD_CurrentTrack();
  if (track <= 0) return;
  // For track 3 and 125000 ms this builds "3:2:5"; parts of a second are dropped.
  std::string position = std::to_string(track) + ":" + std::to_string(ms / 60000) + ":" +
                         std::to_string(ms % 60000 / 1000);
  Send("set cdaudio time format tmsf wait");
  if (CD_IsPlaying())
    Send("play cdaudio from " + position);
  else
    Send("seek cdaudio to " + position);
  Send("set cdaudio time format tmsf");
}

void CD_OpenDoor() {
  Send("open cdaudio");
  Send("set cdaudio door open");
}

void CD_CloseDoor() {
  Send("open cdaudio");
  Send("set cdaudio door closed");
}
