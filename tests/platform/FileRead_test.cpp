// Files read within a bound: judged by their size first, only regular files, a pipe never
// waited for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/filename/FileRead.h"
#include "platform/stream/MemoryStream.h"

namespace fs = std::filesystem;

namespace {

class FileRead : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_read_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string Make(const std::string& name, const std::string& bytes) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path folder;
};

}  // namespace

TEST_F(FileRead, WholeFilesUpToTheBoundAndHeadsOfAnySize) {
  const std::string path = Make("ten.bin", "0123456789");
  std::string bytes = "old";
  EXPECT_TRUE(File_ReadWhole(path, 10, bytes));
  EXPECT_EQ(bytes, "0123456789");
  EXPECT_FALSE(File_ReadWhole(path, 9, bytes));
  EXPECT_EQ(bytes, "");
  std::vector<uint8_t> head;
  EXPECT_TRUE(File_Read(path, SIZE_MAX, 4, head));
  EXPECT_EQ(std::string(head.begin(), head.end()), "0123");
  EXPECT_TRUE(File_Read(Make("empty.bin", ""), 0, 4, head));
  EXPECT_TRUE(head.empty());

  // A sparse file far past the bound is refused without its bytes being read.
  const std::string large = Make("large.bin", "");
  fs::resize_file(large, std::uintmax_t{1} << 40);
  EXPECT_FALSE(File_ReadWhole(large, 1 << 20, bytes));
  TMemoryStream stream;
  EXPECT_FALSE(stream.LoadFromFile(large, 1 << 20));
  EXPECT_TRUE(stream.LoadHeadFromFile(large, 8));
  EXPECT_EQ(stream.Size(), 8);
}

TEST_F(FileRead, OnlyRegularFilesAreRead) {
  std::string bytes;
  EXPECT_FALSE(File_ReadWhole(folder.string(), SIZE_MAX, bytes));
  EXPECT_FALSE(File_ReadWhole((folder / "none").string(), SIZE_MAX, bytes));
  EXPECT_FALSE(File_ReadWhole("/dev/zero", SIZE_MAX, bytes));
  // No one writes into the pipe: reading it would wait for ever.
  const std::string pipe = (folder / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(File_ReadWhole(pipe, SIZE_MAX, bytes));
  TMemoryStream stream;
  EXPECT_FALSE(stream.LoadFromFile(pipe));
  EXPECT_FALSE(stream.LoadHeadFromFile(pipe, 8));
}
