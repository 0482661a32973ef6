// Loading a packed game of 1,000 sprite-sized entries (64 x 64 pixels each), against inflating
// the same compressed entries alone. Each entry is stored as a sprite's will be: the list's
// compressed sub-stream holding the name and a plain sub-stream of the pixels.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zlib.h>

#include <vector>

#include "runner/foundation/GameData_Cipher.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Resource_List.h"
#include "runner/foundation/Support_Stream.h"

namespace {

constexpr int kEntries = 1000;
constexpr int kSide = 64;
constexpr size_t kPixelBytes = kSide * kSide * 4;

// An entry carrying one picture's pixels, as a sprite's bitmap record does.
struct TPixels {
  std::unique_ptr<CStream> pixels;
  bool LoadFromStream(CStream& s) {
    pixels = s.ReadStream();
    return pixels->Size() == int64_t(kPixelBytes);
  }
  void SaveToStream(CStream& s) const { s.WriteStream(*pixels); }
  void Assign(const TPixels&) {}
};

// A sprite-like picture: a shaded ball on a transparent field, a little noise on the ball.
CStream Sprite(int n) {
  CStream s;
  uint32_t noise = 12345u + n;
  for (int y = 0; y < kSide; y++)
    for (int x = 0; x < kSide; x++) {
      int dx = x - 32, dy = y - 32;
      uint32_t p = 0;
      if (dx * dx + dy * dy < (20 + n % 10) * (20 + n % 10)) {
        noise = noise * 1103515245u + 12345u;
        uint32_t shade = uint32_t(255 - (dx + dy + 64)) & 0xF8;
        p = 0xFF000000u | shade << 16 | ((shade + n) & 0xFF) << 8 | ((noise >> 28) + 100);
      }
      s.Write(&p, 4);
    }
  return s;
}

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

struct TPackedGame {
  CStream exe;                              // a runner image with the container behind it
  std::vector<std::vector<uint8_t>> blobs;  // the list's compressed entries alone
  size_t entry_bytes = 0;                   // what they inflate to
};

const TPackedGame& Game() {
  static TPackedGame game = [] {
    TPackedGame g;
    TResourceList<TPixels> list("__newsprite");
    for (int i = 0; i < kEntries; i++) {
      auto e = std::make_unique<TPixels>();
      e->pixels = std::make_unique<CStream>(Sprite(i));
      list.Append(std::move(e), "spr" + std::to_string(1000 + i));  // names of one length
    }
    CStream resources;
    list.SaveToStream(resources);
    // The chunk: version, count, then per entry its length and compressed bytes.
    resources.SetPosition(8);
    for (int i = 0; i < kEntries; i++) {
      int32_t n = resources.ReadInteger();
      const uint8_t* at = resources.Memory() + resources.Position();
      g.blobs.emplace_back(at, at + n);
      resources.SetPosition(resources.Position() + n);
    }
    CStream body;
    body.WriteInteger(810);
    Option_SaveToStream(body, TOptions{});
    body.WriteStreamE(resources);
    std::vector<uint8_t> image(4 << 20, 0x90);  // a runner image of a few megabytes
    g.exe.Write(image.data(), image.size());
    GameData_Seal(body, g.exe);
    g.entry_bytes = 4 + 4 + 7 + 4 + kPixelBytes;  // exists, name, pixel stream
    return g;
  }();
  return game;
}

void BM_LoadPackedGame(benchmark::State& state) {
  const TPackedGame& g = Game();
  long faults = PageFaults();
  for (auto _ : state) {
    CStream s;
    s.Write(g.exe.Memory(), size_t(g.exe.Size()));  // the executable read into memory
    int64_t m = GameData_FindMarker(s.Memory(), size_t(s.Size()));
    if (!GameData_Unseal(s, m)) state.SkipWithError("check");
    s.SetPosition(m + 20);
    Option_LoadFromStream(s);
    std::unique_ptr<CStream> r = s.ReadStreamE();
    TResourceList<TPixels> list("__newsprite");
    if (!list.LoadFromStream(*r)) state.SkipWithError("list");
    benchmark::DoNotOptimize(list.Count());
  }
  size_t compressed = 0;
  for (const auto& blob : g.blobs) compressed += blob.size();
  state.counters["compressed_bytes"] = double(compressed);
  state.counters["container_bytes"] = double(g.exe.Size() - (4 << 20));
  state.counters["page_faults"] =
      benchmark::Counter(double(PageFaults() - faults), benchmark::Counter::kAvgIterations);
}

void BM_InflateAlone(benchmark::State& state) {
  const TPackedGame& g = Game();
  long faults = PageFaults();
  for (auto _ : state) {
    // Every entry is kept, as the loaded list keeps them.
    std::vector<std::vector<uint8_t>> entries;
    entries.reserve(g.blobs.size());
    for (const auto& blob : g.blobs) {
      std::vector<uint8_t>& out = entries.emplace_back(g.entry_bytes);
      uLongf size = out.size();
      if (uncompress(out.data(), &size, blob.data(), blob.size()) != Z_OK || size != out.size())
        state.SkipWithError("inflate");
    }
    benchmark::DoNotOptimize(entries.data());
  }
  state.counters["page_faults"] =
      benchmark::Counter(double(PageFaults() - faults), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_LoadPackedGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateAlone)->Unit(benchmark::kMillisecond);
// Both loops keep the memory they free, so they compare the work of loading. Left to itself,
// glibc hands the heap top back to the system when more than its trim threshold is free; the
// load's larger footprint (the executable and the resource block beside the entries) crosses it
// and each iteration then pays the page faults of fresh memory again, while the inflate loop does
// not: the allocator's figure, not the loader's (see the page_faults counters).
int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
