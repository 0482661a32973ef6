/*
 * Tells a sound's format from its first bytes and decodes whole sounds on top of the streaming
 * code. Audio_DecodeFile reads the file and hands its bytes to Audio_Decode, which makes a source
 * from a copy of them, opens a stream and reads it to the end.
 */
#include "platform/audio/Audio_Decode.h"

#include <cstring>
#include <filesystem>

#include "platform/audio/Audio_File.h"
#include "platform/audio/Audio_Stream_Internal.h"

namespace {

bool StartsWith(const uint8_t* data, size_t size, const char* magic) {
  size_t n = std::strlen(magic);
  return size >= n && std::memcmp(data, magic, n) == 0;
}

}  // namespace

TAudioFormat Audio_Format(const uint8_t* data, size_t size) {
  if (size < 4) return TAudioFormat::Unknown;
  if (StartsWith(data, size, "MThd")) return TAudioFormat::Midi;
  // Either an ID3 tag or an MPEG frame header, which starts with eleven set bits: FF FB matches
  // because FB & E0 is E0.
  if (StartsWith(data, size, "ID3") || (data[0] == 0xFF && (data[1] & 0xE0) == 0xE0))
    return TAudioFormat::Mp3;
  // A fallback, not a recognition: libsndfile may still reject the bytes.
  return TAudioFormat::Sampled;
}

bool Audio_Decode(const uint8_t* data, size_t size, TAudioSamples& out, int32_t rate,
                  double tempo) {
  TAudioSource source;
  if (!Audio_Source_Create(Audio_CopyBytes(data, size), source)) return false;
  std::unique_ptr<TAudioStream> stream = Audio_Stream_Open(source, false, rate, tempo);
  return stream && Audio_ReadAll(*stream, out);
}

bool Audio_DecodeFile(const std::string& fname, TAudioSamples& out, int32_t rate) {
  TAudioBytes bytes;
  return Audio_ReadFile(fname, bytes) && Audio_Decode(bytes.data, bytes.size, out, rate);
}

std::string Audio_SoundFont() {
  for (const char* path :
       {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"})
    if (std::filesystem::exists(path)) return path;
  return "";
}
