/*
 * Walks the chunks of a MIDI file and works out how long one play lasts. Each track gives the tick
 * of its last whole event and adds its tempo changes to one map shared by all tracks. The latest
 * end tick is then turned into seconds, either by a fixed tick rate or by summing the stretches
 * between tempo changes.
 */
#include "platform/audio/Audio_Midi_File.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds per beat

uint32_t BigEndian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; i++) v = v << 8 | p[i];
  return v;
}

class TReader {
 public:
  TReader(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  bool More() const { return p_ < end_; }
  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  bool Byte(uint8_t& b) {
    if (p_ >= end_) return false;
    b = *p_++;
    return true;
  }
  bool Number(uint32_t& v) {  // a variable-length quantity, at most four bytes
    v = 0;
    for (int i = 0; i < 4; i++) {
      uint8_t b;
      if (!Byte(b)) return false;
      // Seven bits per byte, the high bit meaning that more follow: 0x81 0x48 gives 1 * 128 + 72 =
      // 200.
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    // A fourth byte that still asks for more is refused, so a value stays within 28 bits.
    return false;
  }
  bool Skip(size_t n) {
    if (n > Left()) return false;
    p_ += n;
    return true;
  }
  const uint8_t* At() const { return p_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// The track's last event's tick; its tempo changes go into tempos.
uint64_t ReadTrack(TReader track, std::map<uint64_t, uint32_t>& tempos) {
  // last moves only once an event has been read whole, so an event cut off at the end does not
  // lengthen the track.
  uint64_t tick = 0, last = 0;
  uint8_t status = 0;
  while (track.More()) {
    uint32_t delta;
    uint8_t b;
    if (!track.Number(delta) || !track.Byte(b)) break;
    tick += delta;
    if (b == 0xFF) {
      uint8_t type;
      uint32_t length;
      if (!track.Byte(type) || !track.Number(length) || length > track.Left()) break;
      // Tempo changes from different tracks meet in one map sorted by tick; at the same tick the
      // one read last wins.
      if (type == 0x51 && length == 3) tempos[tick] = BigEndian(track.At(), 3);
      track.Skip(length);
      last = tick;
      if (type == 0x2F) break;
      continue;
    }
    if (b == 0xF0 || b == 0xF7) {
      uint32_t length;
      if (!track.Number(length) || !track.Skip(length)) break;
      last = tick;
      continue;
    }
    size_t data = 0;
    if (b & 0x80) {
      status = b;
    } else {
      if (!status) break;  // data without a status
      data = 1;            // running status: this byte is the first data byte
    }
    const uint8_t kind = status & 0xF0;
    // Program change and channel pressure carry one data byte, the other channel messages two.
    // Under running status the first of them is already in b, so one less is skipped.
    const size_t needed = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    if (!track.Skip(needed - data)) break;
    last = tick;
  }
  return last;
}

}  // namespace

bool Audio_Midi_Length(const uint8_t* data, size_t size, double& seconds) {
  if (size < 14 || size > kMidiMaxBytes || std::memcmp(data, "MThd", 4) != 0) return false;
  const uint32_t header = BigEndian(data + 4, 4);
  // The order matters: header is known to be at most size - 8 before it is subtracted, or the
  // unsigned result would wrap.
  if (header < 6 || header > size - 8 || size - 8 - header < 8) return false;
  if (std::memcmp(data + 8 + header, "MTrk", 4) != 0) return false;
  if (BigEndian(data + 10, 2) > kMidiMaxTracks) return false;
  const uint16_t division = static_cast<uint16_t>(BigEndian(data + 12, 2));
  std::map<uint64_t, uint32_t> tempos;
  uint64_t end = 0;
  int tracks = 0;
  TReader file(data + 8 + header, size - 8 - header);
  while (file.Left() >= 8) {
    const uint8_t* chunk = file.At();
    const uint32_t length = BigEndian(chunk + 4, 4);
    file.Skip(8);
    // A chunk that claims more bytes than remain is cut to what is there.
    const size_t kept = std::min<size_t>(length, file.Left());
    if (std::memcmp(chunk, "MTrk", 4) == 0) {
      // Counted again here, since the file may hold more track chunks than its header names.
      if (++tracks > kMidiMaxTracks) return false;
      end = std::max(end, ReadTrack(TReader(file.At(), kept), tempos));
    }
    file.Skip(kept);
  }
  if (division & 0x8000) {  // frames per second and ticks per frame
    // The high byte is the negated frame rate: a division of 0xE728 means 25 frames of 40 ticks,
    // 1000 ticks per second. Tempo changes have no effect in this form.
    const int fps = -static_cast<int8_t>(division >> 8);
    const int ticks = division & 0xFF;
    seconds = fps > 0 && ticks > 0 ? static_cast<double>(end) / (fps * ticks) : 0;
    return true;
  }
  // A division of 0 is taken as 1 to avoid dividing by zero.
  const double per_beat = division > 0 ? division : 1;
  double total = 0;
  uint64_t at = 0;
  uint32_t tempo = kDefaultTempo;
  for (const auto& [tick, value] : tempos) {
    if (tick >= end) break;
    // Each stretch is timed at the tempo in force before the change. With 480 ticks per beat, 960
    // ticks at 500000 and 960 more at 250000 take 1 + 0.5 seconds.
    total += static_cast<double>(tick - at) * tempo / 1e6 / per_beat;
    at = tick;
    tempo = value;
  }
  seconds = total + static_cast<double>(end - at) * tempo / 1e6 / per_beat;
  return true;
}
