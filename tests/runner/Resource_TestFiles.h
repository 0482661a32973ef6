#pragma once
// Picture files and the program's own sprite and background files, written into a fresh folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runner/foundation/BM32_Bitmap.h"
#include "runner/foundation/Support_Stream.h"

// A list chunk (version 800, count) of occupied entries: each the name, then what record writes.
inline CStream ListChunk(
    const std::vector<std::pair<std::string, std::function<void(CStream&)>>>& entries) {
  CStream chunk;
  chunk.WriteInteger(800);
  chunk.WriteInteger(static_cast<int32_t>(entries.size()));
  for (const auto& [name, record] : entries) {
    CStream entry;
    entry.WriteBoolean(true);
    entry.WriteString(name);
    record(entry);
    chunk.WriteStreamC(entry);
  }
  chunk.SetPosition(0);
  return chunk;
}

// What a chunk writer wrote, positioned at 0.
inline CStream Written(void (*save)(CStream&)) {
  CStream chunk;
  save(chunk);
  chunk.SetPosition(0);
  return chunk;
}

class ResourceFiles : public testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("resource_files_" + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  std::string Png(const std::string& name, const TBitmap32& bm) const {
    EXPECT_TRUE(bm.SaveToImageFile(Path(name)));
    return Path(name);
  }
  // Integer magic, then the body as a compressed sub-stream.
  std::string OwnFile(const std::string& name, int32_t magic, const CStream& body) const {
    CStream file;
    file.WriteInteger(magic);
    file.WriteStreamC(body);
    EXPECT_TRUE(file.SaveToFile(Path(name)));
    return Path(name);
  }

  std::filesystem::path dir;
};
