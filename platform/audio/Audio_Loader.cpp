#include "platform/audio/Audio_Loader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TAudioSegment TAudioLoader::LoadFromFile(const std::string& fname) const {
  std::filesystem::path path(fname);
  if (path.is_relative() && !l_directory.empty()) path = std::filesystem::path(l_directory) / path;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  auto bytes = std::make_shared<const std::vector<uint8_t>>((std::istreambuf_iterator<char>(in)),
                                                            std::istreambuf_iterator<char>());
  return LoadFromMemory({bytes, bytes->data(), bytes->size()});
}

TAudioSegment TAudioLoader::LoadFromMemory(TAudioBytes bytes) const {
  if (!bytes.data || bytes.size == 0) return 0;
  return Audio_Device().Segment_Create(std::move(bytes));
}
