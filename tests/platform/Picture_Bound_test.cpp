// The bound on what one picture load decodes: tied to the memory limit, and checked before any
// decoding, so that a small file that would decode to gigabytes is refused at once.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/picture/Picture.h"
#include "platform/picture/Picture_Frames.h"
#include "platform/process/Memory.h"

namespace {

int GifOut(GifFileType* gif, const GifByteType* buf, int len) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), buf, buf + len);
  return len;
}

// frames frames of one pixel each on a 256 x 256 screen: each decodes to the whole screen.
std::vector<uint8_t> ManyFrames(int frames) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifOut, &error);
  GifColorType colours[2] = {{0, 0, 0}, {255, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  EGifPutScreenDesc(gif, 256, 256, 1, 0, map);
  GifPixelType pixel = 1;
  for (int i = 0; i < frames; i++) {
    EGifPutImageDesc(gif, i % 256, 0, 1, 1, false, nullptr);
    EGifPutLine(gif, &pixel, 1);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// The least time of a few runs: what the work takes, without the pauses of a busy machine.
template <typename Work>
std::chrono::nanoseconds Least(Work work) {
  std::chrono::nanoseconds least = std::chrono::hours(1);
  for (int run = 0; run < 5; run++) {
    const auto start = std::chrono::steady_clock::now();
    work();
    least = std::min(least, std::chrono::steady_clock::now() - start);
  }
  return least;
}

TEST(PictureBound, AGifOfTwentyThousandFramesIsRefusedBeforeDecoding) {
  const std::vector<uint8_t> many = ManyFrames(20000);  // 5 GB of pixels once decoded
  ASSERT_LT(many.size(), 600000u);
  const std::vector<uint8_t> few = ManyFrames(20);
  std::vector<TPicture> pictures;
  std::vector<TPictureFrame> frames;
  ASSERT_TRUE(Picture_Decode(few.data(), few.size(), pictures));
  EXPECT_EQ(pictures.size(), 20u);
  ASSERT_TRUE(Picture_DecodeGIFFrames(few.data(), few.size(), frames));
  EXPECT_EQ(frames.size(), 20u);

  const auto twenty = Least([&] { Picture_Decode(few.data(), few.size(), pictures); });
  const auto refused =
      Least([&] { EXPECT_FALSE(Picture_Decode(many.data(), many.size(), pictures)); });
  const auto refused_frames =
      Least([&] { EXPECT_FALSE(Picture_DecodeGIFFrames(many.data(), many.size(), frames)); });
  // Decoding up to the bound would take a thousand times as long as twenty frames.
  EXPECT_LT(refused, twenty * 20);
  EXPECT_LT(refused_frames, twenty * 20);

  const std::string path = testing::TempDir() + "many_" + std::to_string(getpid()) + ".gif";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(many.data()), many.size());
  EXPECT_FALSE(Picture_LoadFile(path, pictures));
  EXPECT_FALSE(Picture_LoadGIFFrames(path, frames));
  std::filesystem::remove(path);
  // What is no file is no picture, even without end.
  EXPECT_FALSE(Picture_LoadFile("/dev/zero", pictures));
  EXPECT_FALSE(Picture_LoadGIFFrames("/dev/zero", frames));
}

TEST(PictureBound, TheBoundFollowsTheMemoryLimit) {
  const uint64_t full = uint64_t{1} << 28;
  EXPECT_EQ(Picture_MaxPixels(), std::min(full, Memory_Limit() / 16));
  // In a child with a data limit of 1 GiB: a sixteenth of it in pixels.
  const pid_t pid = fork();
  if (pid == 0) {
    rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
    if (setrlimit(RLIMIT_DATA, &limit) != 0) _exit(2);
    _exit(Picture_MaxPixels() == (uint64_t{1} << 26) ? 0 : 1);
  }
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
