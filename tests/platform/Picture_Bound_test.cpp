// The bounds of one picture load: each side within the largest texture the device takes, and
// the frames and canvases of a load together within one budget tied to the memory limit. A file
// past them is refused before any of its pixels is made: each refusal runs in a child process
// whose peak memory is measured.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/picture/Picture.h"
#include "platform/picture/Picture_Frames.h"
#include "platform/process/Memory.h"
#include "tests/platform/Picture_Write_Claims.h"

namespace {

namespace pw = picture_write;
using Bytes = pw::Bytes;

constexpr long kMostGrowthKb = 100 * 1024;  // what a refusal may take: far less than one canvas

struct RChildRun {
  bool decoded = true;
  long grown_kb = -1;  // how far the peak memory rose over what the child held at its start
};

long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs decode in a child process: whether it gave a picture, and how much memory that took.
RChildRun InChild(const std::function<bool()>& decode) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    const long before = ResidentKb();
    RChildRun run;
    run.decoded = decode();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    run.grown_kb = usage.ru_maxrss - before;
    const bool written = write(pipefd[1], &run, sizeof run) == sizeof run;
    _exit(written ? 0 : 1);
  }
  close(pipefd[1]);
  RChildRun run;
  if (read(pipefd[0], &run, sizeof run) != sizeof run) run = {};
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return run;
}

bool Decodes(const Bytes& file) {
  std::vector<TPicture> frames;
  return Picture_Decode(file.data(), file.size(), frames);
}

bool DecodesFrames(const Bytes& file) {
  std::vector<TPictureFrame> frames;
  return Picture_DecodeGIFFrames(file.data(), file.size(), frames);
}

std::string WriteFile(const std::string& name, const Bytes& bytes) {
  const std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// A budget screen of 256 x 256 pixels: the frames that fill it, with the canvas they are
// composed on.
uint64_t ScreensInBudget() { return Picture_MaxPixels() / (256 * 256); }

}  // namespace

TEST(PictureBound, FilesPastABoundAreRefusedBeforeTheirPixelsAreMade) {
  ASSERT_EQ(Picture_MaxSide(), kPictureDefaultSide);
  ASSERT_EQ(Picture_MaxPixels(), uint64_t{1} << 26);  // far below the machine's share here
  const int budget_frames = static_cast<int>(ScreensInBudget());
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      // A side past the largest texture: the screen of a GIF that a fuzzer found.
      {"gif side", pw::GifScreens(16390, 14852, 1)},
      // Within the sides, one canvas would fit the budget; the screen and its frame do not.
      {"gif canvases", pw::GifScreens(6000, 6000, 1)},
      // Every frame fits, and all of them together with their canvas do not.
      {"gif frames", pw::GifScreens(256, 256, budget_frames)},
      {"gif many frames", pw::GifScreens(256, 256, 20000)},
      {"png side", pw::PngClaiming(65536, 65536)},
      {"png budget", pw::PngClaiming(16384, 16384)},
      {"bmp side", pw::BmpClaiming(65536, 65536, false)},
      {"bmp runs side", pw::BmpClaiming(65536, 65536, true)},
      {"bmp runs budget", pw::BmpClaiming(16384, 16384, true)},
      {"tiff side", pw::TiffClaiming(65536, 65536)},
      {"tiff budget", pw::TiffClaiming(16384, 16384)},
      {"webp side", pw::WebpClaiming(65536, 65536)},
      {"jpeg side", pw::JpegClaiming(65535, 65535)},
      {"jpeg budget", pw::JpegClaiming(16384, 16384)},
      {"xpm side", pw::XpmClaiming(65536, 65536)},
      {"xpm budget", pw::XpmClaiming(16384, 16384)},
      {"emf side", pw::EmfClaiming(65536, 65536)},
      {"wmf bitmap side", pw::WmfBitmapClaiming(65536, 65536)},
      {"wmf bitmap budget", pw::WmfBitmapClaiming(16384, 16384)},
      // The device makes a pen's stamp before it draws with it.
      {"wmf pen", pw::WmfPenClaiming(16384)},
  };
  for (const auto& c : cases) {
    const RChildRun run = InChild([&] { return Decodes(c.file); });
    EXPECT_FALSE(run.decoded) << c.name;
    EXPECT_GE(run.grown_kb, 0) << c.name;
    EXPECT_LT(run.grown_kb, kMostGrowthKb) << c.name;
  }
  // The frames one by one, and both from files, as sprites and backgrounds load them.
  for (const Bytes& file : {cases[0].file, cases[2].file, cases[3].file}) {
    const std::string path = WriteFile("bound.gif", file);
    for (const std::function<bool()>& load :
         std::initializer_list<std::function<bool()>>{[&] { return DecodesFrames(file); },
                                                      [&] {
                                                        std::vector<TPicture> frames;
                                                        return Picture_LoadFile(path, frames);
                                                      },
                                                      [&] {
                                                        std::vector<TPictureFrame> frames;
                                                        return Picture_LoadGIFFrames(path, frames);
                                                      }}) {
      const RChildRun run = InChild(load);
      EXPECT_FALSE(run.decoded);
      EXPECT_LT(run.grown_kb, kMostGrowthKb);
    }
    std::filesystem::remove(path);
  }
  // Fewer frames fit.
  EXPECT_TRUE(InChild([&] { return Decodes(pw::GifScreens(256, 256, 20)); }).decoded);
  // What is no file is no picture, even without end.
  std::vector<TPicture> pictures;
  std::vector<TPictureFrame> gif_frames;
  EXPECT_FALSE(Picture_LoadFile("/dev/zero", pictures));
  EXPECT_FALSE(Picture_LoadGIFFrames("/dev/zero", gif_frames));
}

TEST(PictureBound, TheLargestSideIsTheDevicesOnceSet) {
  const Bytes wide = pw::PngClaiming(65, 1), tall = pw::PngClaiming(1, 65);
  Picture_SetMaxSide(64);
  EXPECT_EQ(Picture_MaxSide(), 64);
  EXPECT_FALSE(Decodes(wide));
  EXPECT_FALSE(Decodes(tall));
  EXPECT_FALSE(Picture_SizeAllowed(65, 1));
  EXPECT_TRUE(Picture_SizeAllowed(64, 64));
  pw::RPng whole;
  whole.width = whole.height = 64;
  whole.samples.assign(64 * 64 * 4, 200);
  EXPECT_TRUE(Decodes(pw::Png(whole)));
  Picture_SetMaxSide(0);
  EXPECT_EQ(Picture_MaxSide(), kPictureDefaultSide);
  EXPECT_TRUE(Picture_SizeAllowed(65, 1));
}

TEST(PictureBound, TheBudgetFollowsTheMemoryLimit) {
  EXPECT_EQ(Picture_MaxPixels(), std::min(uint64_t{1} << 26, Memory_Limit() / 16));
  // In a child with a data limit of 512 MiB: a sixteenth of it in pixels.
  const pid_t pid = fork();
  if (pid == 0) {
    rlimit limit{rlim_t{1} << 29, rlim_t{1} << 29};
    if (setrlimit(RLIMIT_DATA, &limit) != 0) _exit(2);
    _exit(Picture_MaxPixels() == (uint64_t{1} << 25) ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
