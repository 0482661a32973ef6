#pragma once
// Reads sound files and memory into segments of the device in use.
#include <string>

#include "platform/audio/Audio.h"

class TAudioLoader {
 public:
  // Where relative file names are looked up (the current directory while empty).
  void SetSearchDirectory(const std::string& directory) { l_directory = directory; }
  // 0 when the file cannot be read or holds no sound.
  TAudioSegment LoadFromFile(const std::string& fname) const;
  TAudioSegment LoadFromMemory(TAudioBytes bytes) const;

 private:
  std::string l_directory;
};
