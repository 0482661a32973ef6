#include "platform/audio/Audio_Decode.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/Audio_Decode_Internal.h"

namespace {

// libsndfile reading from memory.
struct TMemoryFile {
  const uint8_t* data;
  sf_count_t size, position;
};

sf_count_t MemLength(void* user) { return static_cast<TMemoryFile*>(user)->size; }
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<TMemoryFile*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->position : f->size;
  f->position = std::clamp<sf_count_t>(base + offset, 0, f->size);
  return f->position;
}
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<TMemoryFile*>(user);
  sf_count_t n = std::clamp<sf_count_t>(count, 0, f->size - f->position);
  std::memcpy(ptr, f->data + f->position, static_cast<size_t>(n));
  f->position += n;
  return n;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<TMemoryFile*>(user)->position; }

bool StartsWith(const uint8_t* data, size_t size, const char* magic) {
  size_t n = std::strlen(magic);
  return size >= n && std::memcmp(data, magic, n) == 0;
}

}  // namespace

TAudioFormat Audio_Format(const uint8_t* data, size_t size) {
  if (size < 4) return TAudioFormat::Unknown;
  if (StartsWith(data, size, "MThd")) return TAudioFormat::Midi;
  if (StartsWith(data, size, "ID3") || (data[0] == 0xFF && (data[1] & 0xE0) == 0xE0))
    return TAudioFormat::Mp3;
  return TAudioFormat::Sampled;
}

void Audio_Deinterleave(const float* frames, size_t count, int channels, TAudioSamples& out) {
  int kept = std::min(channels, 2);
  out.channels.assign(kept, std::vector<float>(count));
  for (size_t i = 0; i < count; i++) {
    const float* frame = frames + i * channels;
    if (channels <= 2) {
      for (int c = 0; c < kept; c++) out.channels[c][i] = frame[c];
      continue;
    }
    float sum[2] = {0, 0};
    for (int c = 0; c < channels; c++) sum[c % 2] += frame[c];
    out.channels[0][i] = sum[0] / static_cast<float>((channels + 1) / 2);
    out.channels[1][i] = sum[1] / static_cast<float>(channels / 2);
  }
}

bool Audio_DecodeSampled(const uint8_t* data, size_t size, TAudioSamples& out) {
  TMemoryFile file{data, static_cast<sf_count_t>(size), 0};
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) return false;
  bool ok = info.channels > 0 && info.samplerate > 0 && info.frames > 0;
  if (ok) {
    std::vector<float> frames(static_cast<size_t>(info.frames) * info.channels);
    sf_count_t got = sf_readf_float(sf, frames.data(), info.frames);
    ok = got > 0;
    if (ok) {
      out.rate = info.samplerate;
      Audio_Deinterleave(frames.data(), static_cast<size_t>(got), info.channels, out);
    }
  }
  sf_close(sf);
  return ok;
}

bool Audio_Decode(const uint8_t* data, size_t size, TAudioSamples& out, int32_t rate,
                  double tempo) {
  TAudioSamples decoded;
  bool ok = false;
  switch (Audio_Format(data, size)) {
    case TAudioFormat::Unknown: break;
    case TAudioFormat::Sampled: ok = Audio_DecodeSampled(data, size, decoded); break;
    case TAudioFormat::Mp3: ok = Audio_DecodeMp3(data, size, decoded); break;
    case TAudioFormat::Midi: ok = Audio_DecodeMidi(data, size, rate, tempo, decoded); break;
  }
  if (!ok || decoded.Frames() == 0) return false;
  out = std::move(decoded);
  return true;
}

bool Audio_DecodeFile(const std::string& fname, TAudioSamples& out, int32_t rate) {
  std::ifstream in(fname, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  return Audio_Decode(bytes.data(), bytes.size(), out, rate);
}

std::string Audio_SoundFont() {
  for (const char* path :
       {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
    if (std::filesystem::exists(path)) return path;
  return "";
}
