#pragma once
// Sound signals made on the spot (tones, noise, WAV files) and measured (level, tones, onset).
#include <algorithm>
#include <cmath>
#include <cstdint>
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
