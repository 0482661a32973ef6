#pragma once
// Constants of the game-data format, shared by the loader and the game-data writer.
#include <cstdint>

// Keyed byte substitution (CStream::Encrypt family): the forward table starts as the identity and
// each round r swaps entries k and k + 1, k = 1 + (r * factor + offset) mod Modulus, with
// factor = key mod Divisor + Addend and offset = key div Divisor (key taken as unsigned 32-bit).
inline constexpr int32_t GameData_SubstitutionRounds = 10000;
inline constexpr uint32_t GameData_SubstitutionDivisor = 250;
inline constexpr uint32_t GameData_SubstitutionAddend = 6;
inline constexpr uint32_t GameData_SubstitutionModulus = 254;  // k + 1 stays within 2..255

// ---- The container behind the runner's image ----
// Start marker: two words A and B at offset M; the bytes of A under GameData_MarkerMaskA and the
// bytes of B outside it merge into GameData_MarkerValue. The complementary merge masks the header
// version word at M + 16.
inline constexpr uint32_t GameData_MarkerValue = 0xC7D51E8Bu;
inline constexpr uint32_t GameData_MarkerMaskA = 0x00FF00FFu;
// The marker search starts here (past the executable's own headers).
inline constexpr int64_t GameData_SearchStart = 512;
// The keystream starts at (key CRC AND 0xFF) + this offset into the enciphered region.
inline constexpr uint32_t GameData_KeystreamOffset = 6;
// The deciphering key text: prefix, the key word in decimal (unsigned), suffix.
inline constexpr char GameData_KeyPrefix[] = "Qw7#";
inline constexpr char GameData_KeySuffix[] = "x!9Z";

// Chunk and record versions.
inline constexpr int32_t GameData_HeaderVersion = 810;
inline constexpr int32_t GameData_ListVersion = 800;
inline constexpr int32_t GameData_OptionsVersion = 800;
inline constexpr int32_t GameData_ExtensionVersion = 700;
inline constexpr int32_t GameData_InitCodeVersion = 500;
