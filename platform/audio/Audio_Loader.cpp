/*
 * Turns a sound file or a block of bytes into a segment of the current device; files end in
 * LoadFromMemory too, and 0 reports a failure.
 */
#include "platform/audio/Audio_Loader.h"

#include <filesystem>

#include "platform/audio/Audio_File.h"

TAudioSegment TAudioLoader::LoadFromFile(const std::string& fname) const {
  std::filesystem::path path(fname);
  // An absolute name ignores the search directory.
  if (path.is_relative() && !l_directory.empty()) path = std::filesystem::path(l_directory) / path;
  TAudioBytes bytes;
  if (!Audio_ReadFile(path.string(), bytes)) return 0;
  return LoadFromMemory(std::move(bytes));
}

TAudioSegment TAudioLoader::LoadFromMemory(TAudioBytes bytes) const {
  if (!bytes.data || bytes.size == 0) return 0;
  return Audio_Device().Segment_Create(std::move(bytes));
}
