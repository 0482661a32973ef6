/*
 * Finds, deciphers and builds the game-data container. GameData_FindMarker yields the offset that
 * GameData_Unseal takes; that unmasks the header word and lets DecryptWad decipher and check the
 * rest, directly in the stream's memory. GameData_Seal goes the other way on a copy of the body.
 * Both directions share one keystream routine, since a second XOR undoes the first.
 */
#include "runner/foundation/GameData_Cipher.h"

#include <cstring>
#include <random>
#include <vector>

#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Stream.h"

namespace {

// Builds the word from single bytes, lowest first, so neither alignment nor the machine's byte
// order matters.
uint32_t Word(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutWord(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

uint32_t KeyCRC(uint32_t key) {
  std::string text = GameData_KeyText(key);
  std::string utf16;  // UTF-16 little-endian: the key text is ASCII
  for (char c : text) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  CStream::InitFastCRC();
  return CStream::CalcCRC(utf16.data(), static_cast<int64_t>(utf16.size()));
}

}  // namespace

// The two merges take opposite bytes: a = 0x11223344 and b = 0xAABBCCDD give 0xAA22CC44 here and
// 0x11BB33DD in GameData_MaskMerge.
uint32_t GameData_MarkerMerge(uint32_t a, uint32_t b) {
  return (a & GameData_MarkerMaskA) | (b & ~GameData_MarkerMaskA);
}

uint32_t GameData_MaskMerge(uint32_t a, uint32_t b) {
  return (a & ~GameData_MarkerMaskA) | (b & GameData_MarkerMaskA);
}

int64_t GameData_FindMarker(const uint8_t* data, size_t size) {
  // The merge's low byte is A's own low byte: only offsets holding it are tried.
  static_assert((GameData_MarkerMaskA & 0xFF) == 0xFF);
  const uint8_t low = static_cast<uint8_t>(GameData_MarkerValue);
  for (size_t f = static_cast<size_t>(GameData_SearchStart); f + 8 <= size; f++) {
    // The length stops the search at size - 8, the last offset where both words fit: with size 600
    // and f = 512 it covers 81 bytes, 512 to 592.
    const void* hit = std::memchr(data + f, low, size - 7 - f);
    if (!hit) break;
    // Jumps to the hit; if the full marker does not fit there, the loop goes on one byte later.
    f = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
    if (GameData_MarkerMerge(Word(data + f), Word(data + f + 4)) == GameData_MarkerValue)
      return static_cast<int64_t>(f);
  }
  return -1;
}

std::string GameData_KeyText(uint32_t key) {
  return std::string(GameData_KeyPrefix) + std::to_string(key) + GameData_KeySuffix;
}

void GameData_ApplyKeystream(uint8_t* region, size_t size, uint32_t key, uint32_t check) {
  uint32_t crc = KeyCRC(key);
  uint32_t z = check, w = crc;
  // Bytes before the start and a short tail stay unchanged. With a low CRC byte of 10 and size 30,
  // words at 16, 20 and 24 are changed and bytes 28 and 29 are not.
  for (size_t i = (crc & 0xFF) + GameData_KeystreamOffset; i + 5 < size; i += 4)
    PutWord(region + i, Word(region + i) ^ CStream::LocalRandom(z, w));
}

bool DecryptWad(CStream& stream, int64_t base) {
  if (base < 0 || stream.Size() - base < 12) return false;
  uint8_t* p = stream.Memory() + base;
  // The 12 bytes are key, check and header word; the last is neither enciphered here nor covered
  // by the check. The region runs to the end of the stream, so trailing data would count as part
  // of it.
  size_t region = static_cast<size_t>(stream.Size() - base - 12);
  uint32_t key = Word(p), check = Word(p + 4);
  GameData_ApplyKeystream(p + 12, region, key, check);
  CStream::InitFastCRC();
  // The check is over the deciphered bytes, so on false the memory has already been changed.
  return CStream::CalcCRC(p + 12, static_cast<int64_t>(region)) == check;
}

bool GameData_Unseal(CStream& stream, int64_t marker) {
  if (marker < 0 || stream.Size() - marker < 20) return false;
  uint8_t* m = stream.Memory() + marker;
  // Call this once per container: a second call would mask the word again.
  PutWord(m + 16, Word(m + 16) ^ GameData_MaskMerge(Word(m), Word(m + 4)));
  return DecryptWad(stream, marker + 8);
}

void GameData_Seal(const CStream& body, CStream& out) {
  const uint8_t* plain = body.Memory();
  size_t size = static_cast<size_t>(body.Size());
  std::random_device seed;
  std::mt19937 random(seed());
  uint32_t a = random(), b = random();
  // Place the marker's bytes; the others stay random and mask the header word.
  a = (a & ~GameData_MarkerMaskA) | (GameData_MarkerValue & GameData_MarkerMaskA);
  b = (b & GameData_MarkerMaskA) | (GameData_MarkerValue & ~GameData_MarkerMaskA);
  uint32_t key = random();

  // The body must hold at least its four-byte version word.
  std::vector<uint8_t> region(plain + 4, plain + size);  // everything after the version word
  CStream::InitFastCRC();
  // Taken over the plain bytes, before the keystream, because DecryptWad compares after
  // deciphering and the keystream itself starts from this value.
  uint32_t check = CStream::CalcCRC(region.data(), static_cast<int64_t>(region.size()));
  GameData_ApplyKeystream(region.data(), region.size(), key, check);

  // The offsets must match those read by GameData_Unseal: marker words at 0 and 4, key at 8, check
  // at 12, masked version at 16.
  uint8_t head[20];
  PutWord(head, a);
  PutWord(head + 4, b);
  PutWord(head + 8, key);
  PutWord(head + 12, check);
  PutWord(head + 16, Word(plain) ^ GameData_MaskMerge(a, b));
  out.SetPosition(out.Size());
  out.Write(head, sizeof head);
  out.Write(region.data(), region.size());
}
