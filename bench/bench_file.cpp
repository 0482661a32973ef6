// File built-ins called from script code in a temporary folder: n text writes (each goes to the
// file at once), n INI real writes over a fixed set of keys (each writes the file back) and
// reading an n-byte file byte by byte. Each should grow linearly with n (see the BigO lines).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/Bench_Script.h"

namespace {

// A fresh working folder with its own registry.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/bench_file_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  std::filesystem::current_path(pattern);
  setenv("XDG_CONFIG_HOME", pattern, 1);
}

void RunCode(benchmark::State& state, const std::string& text, double expected) {
  Setup();
  Bench_RunCode(state, text, expected);
}

void BM_TextWriteString(benchmark::State& state) {
  RunCode(state,
          "var f, i; f = file_text_open_write('text.txt'); "
          "for (i = 0; i < N; i += 1) file_text_write_string(f, 'line of text'); "
          "file_text_close(f); return f",
          1);
}

void BM_IniWriteReal(benchmark::State& state) {
  RunCode(state,
          "var i; ini_open('bench.ini'); "
          "for (i = 0; i < N; i += 1) ini_write_real('section', 'key' + string(i mod 10), i / 3); "
          "ini_close(); return 0",
          0);
}

void BM_BinReadByte(benchmark::State& state) {
  Setup();
  std::ofstream("bytes.bin", std::ios::binary)
      << std::string(static_cast<size_t>(state.range(0)), 'x');
  RunCode(state,
          "var f, i, s; f = file_bin_open('bytes.bin', 0); s = 0; "
          "for (i = 0; i < N; i += 1) s += file_bin_read_byte(f); "
          "file_bin_close(f); return s",
          120.0 * static_cast<double>(state.range(0)));
}

}  // namespace

BENCHMARK(BM_TextWriteString)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_IniWriteReal)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_BinReadByte)
    ->RangeMultiplier(4)
    ->Range(1 << 16, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_MAIN();
