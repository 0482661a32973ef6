#pragma once
// Sound signals made on the spot (tones, noise, WAV, MP3 and MIDI files) and measured (level,
// tones, onset, gaps).
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr int kRate = 44100;

// A 16-bit PCM WAV file of the channels.
inline std::vector<uint8_t> Sound_Wav(const std::vector<std::vector<float>>& channels,
                                      int rate = kRate) {
  const uint32_t frames = static_cast<uint32_t>(channels[0].size());
  const uint32_t count = static_cast<uint32_t>(channels.size());
  const uint32_t data = frames * count * 2;
  std::vector<uint8_t> out;
  out.reserve(44 + data);
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&out](const char* t) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF"), put(36 + data, 4), tag("WAVE");
  tag("fmt "), put(16, 4), put(1, 2), put(count, 2), put(static_cast<uint32_t>(rate), 4);
  put(static_cast<uint32_t>(rate) * count * 2, 4), put(count * 2, 2), put(16, 2);
  tag("data"), put(data, 4);
  for (uint32_t i = 0; i < frames; i++)
    for (const auto& ch : channels)
      put(static_cast<uint16_t>(std::lround(std::clamp(ch[i], -1.0f, 1.0f) * 32767)), 2);
  return out;
}

// The channels encoded by libsndfile in one of its formats (SF_FORMAT_OGG | SF_FORMAT_VORBIS,
// SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, ...); empty when it cannot write that here.
inline std::vector<uint8_t> Sound_Encoded(const std::vector<std::vector<float>>& channels,
                                          int format, int rate = kRate) {
  struct TFile {
    std::vector<uint8_t> bytes;
    sf_count_t at = 0;
  } file;
  SF_VIRTUAL_IO io{
      [](void* f) { return static_cast<sf_count_t>(static_cast<TFile*>(f)->bytes.size()); },
      [](sf_count_t offset, int whence, void* f) {
        auto* t = static_cast<TFile*>(f);
        sf_count_t base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? t->at
                                               : static_cast<sf_count_t>(t->bytes.size());
        t->at = std::max<sf_count_t>(0, base + offset);
        return t->at;
      },
      [](void* to, sf_count_t count, void* f) {
        auto* t = static_cast<TFile*>(f);
        sf_count_t n =
            std::clamp<sf_count_t>(static_cast<sf_count_t>(t->bytes.size()) - t->at, 0, count);
        std::memcpy(to, t->bytes.data() + t->at, static_cast<size_t>(n));
        t->at += n;
        return n;
      },
      [](const void* from, sf_count_t count, void* f) {
        auto* t = static_cast<TFile*>(f);
        if (t->bytes.size() < static_cast<size_t>(t->at + count))
          t->bytes.resize(static_cast<size_t>(t->at + count));
        std::memcpy(t->bytes.data() + t->at, from, static_cast<size_t>(count));
        t->at += count;
        return count;
      },
      [](void* f) { return static_cast<TFile*>(f)->at; }};
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = static_cast<int>(channels.size());
  info.format = format;
  SNDFILE* sf = sf_format_check(&info) ? sf_open_virtual(&io, SFM_WRITE, &info, &file) : nullptr;
  if (!sf) return {};
  std::vector<float> frames;
  for (size_t i = 0; i < channels[0].size(); i++)
    for (const auto& ch : channels) frames.push_back(ch[i]);
  sf_writef_float(sf, frames.data(), static_cast<sf_count_t>(channels[0].size()));
  sf_close(sf);
  return file.bytes;
}

// A MIDI file of one track: the program, then the notes one after another, each held `ticks`
// (a beat is `division` ticks, 0.5 s at the default tempo).
inline std::vector<uint8_t> Sound_Midi(const std::vector<uint8_t>& notes, uint32_t ticks = 96,
                                       uint8_t program = 0, uint16_t division = 96) {
  std::vector<uint8_t> track;
  auto number = [&track](uint32_t v) {  // a variable-length quantity
    uint8_t bytes[4];
    int n = 0;
    do bytes[n++] = v & 0x7F;
    while ((v >>= 7) && n < 4);
    while (n-- > 0) track.push_back(static_cast<uint8_t>(bytes[n] | (n ? 0x80 : 0)));
  };
  track.insert(track.end(), {0x00, 0xC0, program});
  for (uint8_t note : notes) {
    track.insert(track.end(), {0x00, 0x90, note, 100});
    number(ticks);
    track.insert(track.end(), {0x80, note, 0});
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> file = {'M',
                               'T',
                               'h',
                               'd',
                               0,
                               0,
                               0,
                               6,
                               0,
                               0,
                               0,
                               1,
                               static_cast<uint8_t>(division >> 8),
                               static_cast<uint8_t>(division),
                               'M',
                               'T',
                               'r',
                               'k'};
  for (int shift = 24; shift >= 0; shift -= 8)
    file.push_back(static_cast<uint8_t>(track.size() >> shift));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

// 37 bytes: the slowest tempo, and one note held for 4095 ticks of a beat of 960, with no end of
// track: 71.6 s of one note.
inline std::vector<uint8_t> Sound_MidiHeldNote() {
  return {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,    0,    1,    0x03,
          0xC0, 'M',  'T',  'r',  'k',  0,    0,    0,    15,   0,    0xFF, 0x51, 0x03,
          0xFF, 0xFF, 0xFF, 0x00, 0x90, 0x3C, 0x64, 0x9F, 0x7F, 0x3C, 0x00};
}
constexpr double kMidiHeldNoteSeconds = 4095.0 / 960 * 0xFFFFFF / 1e6;

inline std::vector<float> Sound_Sine(double frequency, double seconds, double amplitude = 0.5) {
  std::vector<float> s(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < s.size(); i++)
    s[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * i / kRate));
  return s;
}

// White noise, the same for the same seed.
inline std::vector<float> Sound_Noise(double seconds, double amplitude, uint32_t seed = 1) {
  std::vector<float> s(static_cast<size_t>(seconds * kRate));
  for (float& v : s) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(amplitude * ((seed >> 8) / 8388608.0 - 1));
  }
  return s;
}

inline double Sound_Rms(const std::vector<float>& s, double from, double to) {
  size_t a = std::min(s.size(), static_cast<size_t>(std::max(0.0, from) * kRate));
  size_t b = std::min(s.size(), static_cast<size_t>(std::max(0.0, to) * kRate));
  double sum = 0;
  for (size_t i = a; i < b; i++) sum += static_cast<double>(s[i]) * s[i];
  return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
}

// The amplitude of one frequency between two times (seconds).
inline double Sound_Tone(const std::vector<float>& s, double from, double to, double frequency) {
  size_t a = std::min(s.size(), static_cast<size_t>(from * kRate));
  size_t b = std::min(s.size(), static_cast<size_t>(to * kRate));
  double re = 0, im = 0;
  for (size_t i = a; i < b; i++) {
    double phase = 2 * M_PI * frequency * static_cast<double>(i) / kRate;
    re += s[i] * std::cos(phase);
    im += s[i] * std::sin(phase);
  }
  return b > a ? 2 * std::hypot(re, im) / static_cast<double>(b - a) : 0;
}

// The time of the first sample louder than the threshold, or -1.
inline double Sound_Onset(const std::vector<float>& s, float threshold = 0.01f) {
  for (size_t i = 0; i < s.size(); i++)
    if (std::fabs(s[i]) > threshold) return static_cast<double>(i) / kRate;
  return -1;
}

// The time after the last sample louder than the threshold.
inline double Sound_End(const std::vector<float>& s, float threshold = 0.01f) {
  for (size_t i = s.size(); i > 0; i--)
    if (std::fabs(s[i - 1]) > threshold) return static_cast<double>(i) / kRate;
  return -1;
}

// The longest stretch between two times whose level stays below a tenth of the level of the
// whole stretch, in seconds, measured in windows of 1 ms.
inline double Sound_LongestGap(const std::vector<float>& s, double from, double to) {
  const double level = Sound_Rms(s, from, to), width = 0.001;
  double longest = 0, run = 0;
  for (double t = from; t + width <= to; t += width) {
    run = Sound_Rms(s, t, t + width) < 0.1 * level ? run + width : 0;
    longest = std::max(longest, run);
  }
  return longest;
}
