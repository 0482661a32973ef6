#pragma once
// The chunks of the resource block, in the order the loader reads them, with the loading
// window's progress and text and the routines that read and write each one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CStream;

// What the writer puts into the chunks it can write so far, beside the resource kinds whose own
// modules keep their lists (the writer fills those lists before writing).
struct TGameDataDesc {
  int32_t game_id = 0;
  bool debug = false;
  std::array<uint8_t, 16> guid{};
  std::string d3dx_name = "D3DX8.dll";
  std::vector<uint8_t> d3dx;
  std::vector<std::vector<std::string>> extension_files;  // by package, each file's bytes
};

struct TGameDataChunk {
  int percent;
  const char* text;
  bool (*load)(CStream& stream);
  void (*save)(CStream& stream, const TGameDataDesc& desc);
};

extern const std::array<TGameDataChunk, 16> GameData_Chunks;
