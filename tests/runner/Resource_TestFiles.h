#pragma once
// Picture files and the program's own sprite and background files, written into a fresh folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runner/BM32_Bitmap.h"
#include "runner/Support_Stream.h"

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
