#pragma once
// The container appended behind the runner's image: the start marker, the masked header word and
// the enciphered region.
#include <cstddef>
#include <cstdint>
#include <string>

class CStream;

// The merge of the marker words A and B, and the complementary merge that masks the header word.
uint32_t GameData_MarkerMerge(uint32_t a, uint32_t b);
uint32_t GameData_MaskMerge(uint32_t a, uint32_t b);
// Offset of the first marker at or after the search start; -1 when none fits.
int64_t GameData_FindMarker(const uint8_t* data, size_t size);
// The deciphering key text for key word K: prefix, K in decimal (unsigned), suffix.
std::string GameData_KeyText(uint32_t key);
// XORs the keystream of key K and check word C over the enciphered region (its own inverse).
void GameData_ApplyKeystream(uint8_t* region, size_t size, uint32_t key, uint32_t check);
// Deciphers in place the container whose key word is at base; false when the check fails or
// the data ends before the check word.
bool DecryptWad(CStream& stream, int64_t base);
// Unmasks the header word of the container whose marker is at marker and deciphers the rest in
// place; false when the check fails. The header then starts at marker + 16.
bool GameData_Unseal(CStream& stream, int64_t marker);

// Turns the plain container body (the header from its version on) into the container: marker,
// key word, check word, masked version, enciphered rest. Appended to out.
void GameData_Seal(const CStream& body, CStream& out);
