// The container read from behind an executable's image without reading the image.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "runner/application/Runner_Container.h"
#include "runner/foundation/GameData_Cipher.h"
#include "runner/foundation/Support_Stream.h"

namespace fs = std::filesystem;

namespace {

const char* const kImage = "/bin/true";  // a small executable to pack behind

class RunnerContainer : public testing::Test {
 protected:
  // The container is sealed once here and compared byte by byte later, so the tests need no
  // knowledge of its layout.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("runner_container_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    ASSERT_TRUE(image_.LoadFromFile(kImage));
    CStream body;
    body.WriteInteger(810);
    body.WriteString("the rest of the game data");
    GameData_Seal(body, container_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A file of image, then gap bytes, then the container (or, with cut, its first cut bytes).
  std::string Write(const char* name, size_t gap, int64_t cut = -1) {
    CStream file;
    file.Write(image_.Memory(), static_cast<size_t>(image_.Size()));
    // Each step writes a four-byte integer, so a gap of 1 puts the container four bytes behind the
    // image's end.
    for (size_t k = 0; k < gap; ++k) file.WriteInteger(0);
    // A negative cut writes the whole container; a cut of 0 writes none of it and leaves the bare
    // image.
    file.Write(container_.Memory(), static_cast<size_t>(cut < 0 ? container_.Size() : cut));
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(file.SaveToFile(path));
    return path;
  }

  fs::path dir_;
  CStream image_, container_;
};

// Hands Runner_ImageEnd a descriptor, as it expects, and closes it afterwards; the result is -1
// when the file holds no complete image.
int64_t ImageEnd(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  const int64_t end = Runner_ImageEnd(fd);
  close(fd);
  return end;
}

TEST_F(RunnerContainer, AnImageEndsWhereItsFileDoes) {
  EXPECT_EQ(ImageEnd("/proc/self/exe"), static_cast<int64_t>(fs::file_size("/proc/self/exe")));
  EXPECT_EQ(ImageEnd(kImage), image_.Size());
  // The appended container must not move the end: it stays at the size of the image alone.
  EXPECT_EQ(ImageEnd(Write("game", 0)), image_.Size());
}

TEST_F(RunnerContainer, OnlyTheContainerIsRead) {
  CStream stream;
  ASSERT_TRUE(Runner_LoadContainer(Write("game", 0), stream));
  ASSERT_EQ(stream.Size(), container_.Size());
  EXPECT_EQ(
      0, std::memcmp(stream.Memory(), container_.Memory(), static_cast<size_t>(container_.Size())));
  EXPECT_EQ(stream.Position(), 0);
  // Unsealing from position 0 shows that the stream starts with the container itself and not with
  // bytes of the image.
  EXPECT_TRUE(GameData_Unseal(stream, 0));
}

// Anything else is left to the search of the whole file: the stream stays as it was.
TEST_F(RunnerContainer, AnythingButAMarkerRightBehindTheImageIsRefused) {
  const std::string text = (dir_ / "text").string();
  std::ofstream(text)
      << "not an executable, though long enough to hold an ELF header and more of it";
  const std::string truncated = (dir_ / "truncated").string();
  CStream head;
  // The first 4096 bytes keep the start of the image but not its end, so the file starts like an
  // executable and is still refused.
  head.Write(image_.Memory(), 4096);
  ASSERT_TRUE(head.SaveToFile(truncated));
  EXPECT_EQ(ImageEnd(text), -1);
  EXPECT_EQ(ImageEnd(truncated), -1);
  // In turn: a shifted container, only its first 7 bytes, no container at all, plain text, half an
  // image, and a path that does not exist.
  for (const std::string& path : {Write("gap", 1), Write("cut", 0, 7), Write("bare", 0, 0), text,
                                  truncated, (dir_ / "none").string()}) {
    CStream stream;
    // One integer makes the stream 4 bytes long; that size after the call shows that a refusal
    // neither cleared nor extended it.
    stream.WriteInteger(5);
    EXPECT_FALSE(Runner_LoadContainer(path, stream)) << path;
    EXPECT_EQ(stream.Size(), 4) << path;
  }
}

}  // namespace
