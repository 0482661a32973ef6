// The bounds of one picture load: each side within the largest texture the device takes, and
// the frames and canvases of a load together within one budget tied to the memory limit. A file
// past them is refused before any of its pixels is made: each refusal runs in a child process
// whose peak memory is measured.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/picture/Picture.h"
#include "platform/picture/Picture_Frames.h"
#include "platform/process/Memory.h"
#include "tests/platform/Picture_Write.h"
#include "tests/platform/Picture_Write_Pack.h"

namespace {

namespace pw = picture_write;
using Bytes = pw::Bytes;

constexpr long kMostGrowthKb = 100 * 1024;  // what a refusal may take: far less than one canvas

int GifOut(GifFileType* gif, const GifByteType* buf, int len) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), buf, buf + len);
  return len;
}

// frames frames of one pixel each on a w x h screen: each decodes to the whole screen.
Bytes Gif(int w, int h, int frames) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, GifOut, &error);
  GifColorType colours[2] = {{0, 0, 0}, {255, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  EGifPutScreenDesc(gif, w, h, 1, 0, map);
  GifPixelType pixel = 1;
  for (int i = 0; i < frames; i++) {
    EGifPutImageDesc(gif, i % std::min(w, 256), 0, 1, 1, false, nullptr);
    EGifPutLine(gif, &pixel, 1);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

void Put32(Bytes& f, size_t at, uint32_t v, bool big) {
  for (int i = 0; i < 4; i++) f[at + i] = static_cast<uint8_t>(v >> (big ? 24 - 8 * i : 8 * i));
}

// A one-pixel PNG whose header claims w x h (its check sum made anew).
Bytes Png(uint32_t w, uint32_t h) {
  pw::RPng d;
  d.width = d.height = 1;
  d.samples = {255, 0, 0, 255};
  Bytes f = pw::Png(d);
  Put32(f, 16, w, true);
  Put32(f, 20, h, true);
  Put32(f, 29, static_cast<uint32_t>(crc32(0, f.data() + 12, 17)), true);
  return f;
}

// A BMP claiming w x h: plain (its rows missing), or run-length data of one run.
Bytes Bmp(int32_t w, int32_t h, bool runs) {
  if (runs) return pw::BmpRunLength(w, h, 8, {0xFF0000}, {2, 0, 0, 1});
  Bytes f = Picture_EncodeBMP(TPicture{1, 1, {0xFFFF0000u}});
  Put32(f, 18, static_cast<uint32_t>(w), false);
  Put32(f, 22, static_cast<uint32_t>(h), false);
  return f;
}

// A one-pixel TIFF whose directory claims w x h in one strip.
Bytes Tiff(uint32_t w, uint32_t h) {
  Bytes f = pw::Tiff(1, 1, {0xFFFF0000u}, false);
  const size_t dir = f[4] | f[5] << 8;
  Put32(f, dir + 2 + 8, w, false);       // width
  Put32(f, dir + 2 + 12 + 8, h, false);  // length
  return f;
}

// An extended WebP header claiming w x h, with a small lossless image.
Bytes Webp(uint32_t w, uint32_t h) {
  Bytes f;
  pw::Add(f, "RIFF");
  pw::Le(f, 4 + 18 + 13, 4);
  pw::Add(f, "WEBPVP8X");
  pw::Le(f, 10, 4);
  pw::Le(f, 0, 4);
  pw::Le(f, w - 1, 3);
  pw::Le(f, h - 1, 3);
  pw::Add(f, "VP8L");
  pw::Le(f, 5, 4);
  f.push_back(0x2F);
  pw::Le(f, 0, 4);
  f.push_back(0);
  return f;
}

// An 8 x 8 JPEG whose frame header claims w x h.
Bytes Jpeg(uint16_t w, uint16_t h) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = info.image_height = 8;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(8 * 3, 128);
  for (JSAMPROW line = row.data(); info.next_scanline < 8;) jpeg_write_scanlines(&info, &line, 1);
  jpeg_finish_compress(&info);
  Bytes f(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  for (size_t i = 2; i + 9 < f.size(); i++)
    if (f[i] == 0xFF && f[i + 1] == 0xC0) {
      const uint8_t sizes[] = {uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w)};
      std::copy(sizes, sizes + 4, f.begin() + long(i) + 5);
      break;
    }
  return f;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An X pixmap claiming w x h.
Bytes Xpm(int64_t w, int64_t h) {
  return Text("/* XPM */\nstatic char *x[] = {\n\"" + std::to_string(w) + " " + std::to_string(h) +
              " 1 1\",\n\"a c #FF0000\",\n\"a\"};\n");
}

// An enhanced metafile whose frame is w x h pixels.
Bytes Emf(int64_t w, int64_t h) {
  return pw::EnhancedMetafile().Brush(0xFF0000).Rectangle(0, 0, 4, 4).File(w, h);
}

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
      {"gif side", Gif(16390, 14852, 1)},
      // Within the sides, one canvas would fit the budget; the screen and its frame do not.
      {"gif canvases", Gif(6000, 6000, 1)},
      // Every frame fits, and all of them together with their canvas do not.
      {"gif frames", Gif(256, 256, budget_frames)},
      {"gif many frames", Gif(256, 256, 20000)},
      {"png side", Png(65536, 65536)},
      {"png budget", Png(16384, 16384)},
      {"bmp side", Bmp(65536, 65536, false)},
      {"bmp runs side", Bmp(65536, 65536, true)},
      {"bmp runs budget", Bmp(16384, 16384, true)},
      {"tiff side", Tiff(65536, 65536)},
      {"tiff budget", Tiff(16384, 16384)},
      {"webp side", Webp(65536, 65536)},
      {"jpeg side", Jpeg(65535, 65535)},
      {"jpeg budget", Jpeg(16384, 16384)},
      {"xpm side", Xpm(65536, 65536)},
      {"xpm budget", Xpm(16384, 16384)},
      {"emf side", Emf(65536, 65536)},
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
  EXPECT_TRUE(InChild([&] { return Decodes(Gif(256, 256, 20)); }).decoded);
  // What is no file is no picture, even without end.
  std::vector<TPicture> pictures;
  std::vector<TPictureFrame> gif_frames;
  EXPECT_FALSE(Picture_LoadFile("/dev/zero", pictures));
  EXPECT_FALSE(Picture_LoadGIFFrames("/dev/zero", gif_frames));
}

TEST(PictureBound, TheLargestSideIsTheDevicesOnceSet) {
  const Bytes wide = Png(65, 1), tall = Png(1, 65);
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
