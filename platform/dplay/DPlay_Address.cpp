// Compound addresses: a 32-bit element count, then per element its 16-byte type, its 32-bit
// data size and the data (little-endian).
#include <algorithm>
#include <cstring>

#include "platform/dplay/DPlay_Internal.h"

namespace {

// Works byte by byte, so the result depends on neither the machine's byte order nor the pointer's
// alignment: 0x01020304 is stored as 04 03 02 01.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// In both outcomes that get past the parameter checks, size ends up as the full length, so a
// caller can ask with a null buffer, allocate and call again. Elements of 16 and 4 bytes need 4 +
// 36 + 24 = 64.
TDPResult DPLobby_CreateCompoundAddress(const TDPAddressElement* elements, size_t count,
                                        void* buffer, uint32_t* size) {
  if (!size || (count && !elements) || count > 64) return kDP_InvalidParams;
  // Summed in 64 bits: with at most 64 elements it cannot wrap, and the limit is checked before
  // narrowing.
  uint64_t needed = 4;
  for (size_t i = 0; i < count; i++) {
    if (elements[i].size && !elements[i].data) return kDP_InvalidParams;
    needed += 20 + uint64_t(elements[i].size);
  }
  if (needed > UINT32_MAX) return kDP_InvalidParams;
  if (!buffer || *size < needed) {
    *size = uint32_t(needed);
    return kDP_BufferTooSmall;
  }
  auto* p = static_cast<uint8_t*>(buffer);
  PutU32(p, uint32_t(count));
  p += 4;
  for (size_t i = 0; i < count; i++) {
    std::memcpy(p, elements[i].type.data(), 16);
    PutU32(p + 16, elements[i].size);
    if (elements[i].size) std::memcpy(p + 20, elements[i].data, elements[i].size);
    p += 20 + elements[i].size;
  }
  *size = uint32_t(needed);
  return kDP_Ok;
}

// After a failure, parts may still hold the elements read before it, so callers must look at the
// result first.
bool DPAddress_Parse(const void* address, uint32_t size, std::vector<TDPAddressPart>& parts) {
  parts.clear();
  const auto* p = static_cast<const uint8_t*>(address);
  if (!p || size < 4) return false;
  uint32_t count = GetU32(p);
  size_t at = 4;
  for (uint32_t i = 0; i < count; i++) {
    // at never passes size, so the subtraction cannot wrap, whatever length an element claims.
    if (size - at < 20) return false;
    TDPAddressPart part;
    std::memcpy(part.type.data(), p + at, 16);
    uint32_t n = GetU32(p + at + 16);
    at += 20;
    if (size - at < n) return false;
    part.data.assign(p + at, p + at + n);
    at += n;
    parts.push_back(std::move(part));
  }
  // Bytes left over after the last element make the address invalid.
  return at == size;
}

// The result points into parts and lasts only until that vector changes; of several parts with one
// type the first wins.
const TDPAddressPart* DPAddress_Find(const std::vector<TDPAddressPart>& parts,
                                     const TDPGuid& type) {
  for (const TDPAddressPart& part : parts)
    if (part.type == type) return &part;
  return nullptr;
}

std::string DPAddress_Text(const TDPAddressPart& part) {
  return std::string(part.data.begin(), std::find(part.data.begin(), part.data.end(), uint8_t{0}));
}
