// Read throughput of CStream, with zlib's own inflate of the same bytes as the yardstick.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "runner/foundation/Support_Stream.h"

namespace {

// Sprite-like pixels: a transparent border, a gradient and some noise; sparse ones are mostly
// transparent and compress far better.
std::vector<uint8_t> Pixels(size_t size, bool sparse = false) {
  std::vector<uint8_t> data(size);
  uint32_t seed = 12345;
  // A row is 256 pixels of four bytes. Byte 1030 has remainder 6 in its row, so it belongs to x =
  // 1, y = 1.
  const size_t row = 256 * 4;
  for (size_t i = 0; i < size; i++) {
    // The generator runs from a fixed seed and wraps modulo 2^32, so a given size yields the same
    // bytes on every run and the compression ratios stay comparable.
    seed = seed * 1103515245u + 12345u;
    size_t x = (i % row) / 4, y = i / row;
    // Sparse leaves a patch of 15 by 16 pixels in each 256 rows; the dense picture fills 175 by
    // 189, about half of them. The y % 256 repeats the picture down a long buffer.
    bool inside = sparse ? x > 120 && x < 136 && (y % 256) < 16
                         : x > 40 && x < 216 && (y % 256) > 30 && (y % 256) < 220;
    if (!inside)
      data[i] = 0;
    else if (i % 4 == 3)
      data[i] = 255;
    else
      data[i] = uint8_t(x + y + ((seed >> 28) & 7));
  }
  return data;
}

// Packs the pixels as one compressed block. The zlib data begins at byte 4 of the stream, which is
// why the benchmarks that call zlib directly skip four bytes.
CStream Packed(size_t size, bool sparse) {
  std::vector<uint8_t> raw = Pixels(size, sparse);
  CStream content;
  content.Write(raw.data(), raw.size());
  CStream s;
  s.WriteStreamC(content);
  return s;
}

void BM_ReadStreamC(benchmark::State& state) {
  CStream s = Packed(size_t(state.range(0)), state.range(1) != 0);
  // Raw size over compressed size, without the four bytes in front: 2 means the data shrank to
  // half.
  state.counters["ratio"] = double(state.range(0)) / double(s.Size() - 4);
  for (auto _ : state) {
    // Each read moves the position on, so every pass has to rewind first.
    s.SetPosition(0);
    auto sub = s.ReadStreamC();
    benchmark::DoNotOptimize(sub->Memory());
  }
  // Throughput counts the uncompressed bytes, not those read from the stream, so this figure can
  // be set beside the two zlib ones.
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ZlibUncompress(benchmark::State& state) {
  CStream s = Packed(size_t(state.range(0)), state.range(1) != 0);
  state.counters["ratio"] = double(state.range(0)) / double(s.Size() - 4);
  // Allocated once outside the loop, so the timing holds no allocation of the output buffer.
  std::vector<uint8_t> out(size_t(state.range(0)));
  for (auto _ : state) {
    // uncompress takes the buffer's capacity in length and overwrites it with the size produced,
    // so it is set anew in every pass.
    uLongf length = out.size();
    if (uncompress(out.data(), &length, s.Memory() + 4, uLong(s.Size() - 4)) != Z_OK)
      state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// The second argument: 0 sprite-like pixels, 1 sparse pixels.

// One inflate call into a buffer of the exact size: the least zlib can do.
void BM_ZlibInflateOnce(benchmark::State& state) {
  CStream s = Packed(size_t(state.range(0)), state.range(1) != 0);
  state.counters["ratio"] = double(state.range(0)) / double(s.Size() - 4);
  std::vector<uint8_t> out(size_t(state.range(0)));
  for (auto _ : state) {
    // Zeroed because inflateInit reads the allocator fields; null there selects zlib's own
    // allocation.
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = s.Memory() + 4;
    zs.avail_in = uInt(s.Size() - 4);
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    // With all the input present and room for the whole output, Z_FINISH ends in one call. Any
    // result but Z_STREAM_END means the data did not decode completely into the buffer.
    if (inflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    // Frees the state inflateInit allocated; without it every pass would leak one.
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ReadShortStrings(benchmark::State& state) {
  CStream s;
  const int count = 10000;
  // The names are 10 to 17 characters long, from spr_name_0 to spr_name_79182081.
  for (int i = 0; i < count; i++) s.WriteString("spr_name_" + std::to_string(i * 7919));
  for (auto _ : state) {
    s.SetPosition(0);
    // Reads exactly as many strings as were written, since the position only returns to 0 at the
    // next pass.
    for (int i = 0; i < count; i++) benchmark::DoNotOptimize(s.ReadString());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  state.SetBytesProcessed(int64_t(state.iterations()) * s.Size());
}

void BM_ReadStreamE(benchmark::State& state) {
  std::vector<uint8_t> raw = Pixels(size_t(state.range(0)));
  CStream content;
  content.Write(raw.data(), raw.size());
  CStream s;
  s.WriteStreamE(content);
  for (auto _ : state) {
    s.SetPosition(0);
    auto sub = s.ReadStreamE();
    benchmark::DoNotOptimize(sub->Memory());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_CalcCRC(benchmark::State& state) {
  std::vector<uint8_t> raw = Pixels(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CStream::CalcCRC(raw.data(), int64_t(raw.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

// Sizes of 16 KiB, 1 MiB and 8 MiB, each with dense and sparse pixels: six runs. The two zlib
// benchmarks use the same product so that the results pair up.
BENCHMARK(BM_ReadStreamC)->ArgsProduct({{16 << 10, 1 << 20, 8 << 20}, {0, 1}});
BENCHMARK(BM_ZlibUncompress)->ArgsProduct({{16 << 10, 1 << 20, 8 << 20}, {0, 1}});
BENCHMARK(BM_ZlibInflateOnce)->ArgsProduct({{16 << 10, 1 << 20, 8 << 20}, {0, 1}});
BENCHMARK(BM_ReadShortStrings);
BENCHMARK(BM_ReadStreamE)->Arg(1 << 20);
BENCHMARK(BM_CalcCRC)->Arg(1 << 20);

BENCHMARK_MAIN();
