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
// Deciphers in place the container whose key word is at base; false when the CRC check fails.
// The buffer runs from base to the end of the data.
bool GameData_Decipher(uint8_t* data, size_t size, size_t base);

// Deciphers the container at base in place; on a failed check the program halts at once with a
// non-zero status and no message (the exit handlers remove the temporary directory).
void DecryptWad(CStream& stream, int64_t base);

// Turns the plain container body (the header from its version on) into the container: marker,
// key word, check word, masked version, enciphered rest. Appended to out.
void GameData_Seal(const CStream& body, CStream& out);
