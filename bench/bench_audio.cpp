// CPU time of the sound engine: 64 voices in 16 slots, every slot with all nine effects.
// - Offline, on OpenAL Soft's loopback device: milliseconds of CPU per second of audio mixed
//   (every voice decoded and taken through its effects as it plays), and per second of stereo
//   sound taken through the processed part of the effect chain.
// - In real time on the silent device, the same load played by this process, by a packed game
//   (gamepack beside this program; its sounds preloaded with all effects, four sound_loop calls
//   each) and by LOVE 11 (bench_audio.lua), interleaved, as process CPU time (every thread) per
//   second of audio. The game's figure is its CPU time less that of the same game running as
//   long without playing (which still prepares the sounds and draws its room).
// Run headless: SDL_AUDIODRIVER=dummy; the real-time part sets ALSOFT_DRIVERS=null itself.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "media/Sound_DirectX.h"
#include "platform/audio/Audio_Effects.h"
#include "platform/audio/Audio_Testing.h"
#include "platform/stream/MemoryStream.h"
#include "tests/media/Sound_Signal.h"

namespace {

constexpr int kSlots = 16, kVoicesPerSlot = 4, kAllEffects = 511;
const double kSeconds = getenv("SECONDS") ? std::max(1.0, atof(getenv("SECONDS"))) : 5;

// Sixteen slots of a second of noise each, all effects, four looping voices each.
void StartLoad() {
  SND_Init(nullptr, kSlots);
  for (int s = 0; s < kSlots; s++) {
    auto bytes = Sound_Wav({Sound_Noise(1.0, 0.1, static_cast<uint32_t>(s + 1))});
    auto stream = std::make_shared<TMemoryStream>();
    stream->Write(bytes.data(), bytes.size());
    int32_t slot = SND_Sample_LoadFromStream(stream, 0);
    SND_SetEffects(slot, kAllEffects);
    for (int v = 0; v < kVoicesPerSlot; v++) SND_Play(slot, true);
  }
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_Mix64VoicesAllEffects(benchmark::State& state) {
  if (!Audio_Test_OpenLoopback(kRate)) {
    state.SkipWithError("no loopback device");
    return;
  }
  auto t0 = std::chrono::steady_clock::now();
  StartLoad();
  double start_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::vector<float> block(2 * 1024);
  for (auto _ : state)  // one second of audio
    for (int frames = 0; frames < kRate; frames += 1024) Audio_Test_Render(block.data(), 1024);
  state.counters["start_ms"] = start_ms;
  SND_Shutdown();
}

void BM_EffectChainProcess(benchmark::State& state) {
  std::vector<TAudioEffectStage> stages;
  for (int k = 0; k <= static_cast<int>(TAudioEffect::EnvironmentalReverb); k++) {
    auto kind = static_cast<TAudioEffect>(k);
    stages.push_back({kind, Audio_Effect_Defaults(kind)});
  }
  TAudioEffectChain chain(stages, kRate, 2);
  std::vector<float> left = Sound_Noise(1.0, 0.1, 1), right = Sound_Noise(1.0, 0.1, 2);
  for (auto _ : state)  // one second of stereo sound, in the blocks voices queue
    for (size_t at = 0; at + 512 <= left.size(); at += 512) {
      float* planes[2] = {left.data() + at, right.data() + at};
      chain.Process(planes, 512);
      benchmark::DoNotOptimize(planes[0][0]);
    }
}

// The real-time load in this process; CPU milliseconds per second.
double RunnerRealTime() {
  StartLoad();
  double cpu = ProcessCpuSeconds();
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double ms = (ProcessCpuSeconds() - cpu) * 1000 / wall;
  SND_Shutdown();
  return ms;
}

// The LOVE load in its own process; 0 when LOVE is missing or fails.
double LoveRealTime() {
  auto dir =
      std::filesystem::temp_directory_path() / ("bench_audio_love_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(std::filesystem::path(__FILE__).parent_path() / "bench_audio.lua",
                             dir / "main.lua", std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir / "conf.lua") << "function love.conf(t) t.window = false "
                                     "t.modules.window = false t.modules.graphics = false end\n";
  std::string command =
      "SECONDS=" + std::to_string(kSeconds) + " love '" + dir.string() + "' 2>/dev/null";
  double ms = 0;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, p)) std::sscanf(line, "cpu_ms_per_s %lf", &ms);
    pclose(p);
  }
  std::filesystem::remove_all(dir);
  return ms;
}

// The packed game: the sixteen sounds with all effects, and a create event that loops each four
// times when its first argument is "play" and ends the game after the seconds of the second.
bool PackGame(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "game");
  std::string sounds;
  for (int s = 0; s < kSlots; s++) {
    auto bytes = Sound_Wav({Sound_Noise(1.0, 0.1, static_cast<uint32_t>(s + 1))});
    const std::string file = "noise" + std::to_string(s) + ".wav";
    std::ofstream(dir / "game" / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    sounds += std::string(s ? ", " : "") + "{\"file\": \"" + file +
              "\", \"effects\": " + std::to_string(kAllEffects) + "}";
  }
  std::ofstream(dir / "game" / "game.json")
      << "{\"sounds\": [" << sounds << "], \"objects\": [{\"name\": \"obj_load\", \"events\": ["
      << "{\"type\": \"create\", \"actions\": [{\"code\": \"if (parameter_string(1) == 'play') "
      << "for (s = 0; s < " << kSlots << "; s += 1) repeat (" << kVoicesPerSlot
      << ") sound_loop(s) "
      << "alarm[0] = max(1, round(real(parameter_string(2)) * room_speed))\"}]}, "
      << "{\"type\": \"alarm\", \"number\": 0, \"actions\": [{\"code\": \"game_end()\"}]}]}], "
      << "\"rooms\": [{\"name\": \"rm_load\", \"speed\": 30, \"instances\": [{\"object\": "
         "\"obj_load\", \"x\": 0, \"y\": 0}]}]}";
  const auto bin = std::filesystem::canonical("/proc/self/exe").parent_path();
  const std::string command = "'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() +
                              "' -o '" + (dir / "game.exe").string() + "' >/dev/null";
  return std::system(command.c_str()) == 0;
}

// CPU seconds of one run of the packed game, every thread; -1 when it failed.
double GameCpuSeconds(const std::filesystem::path& dir, const char* mode) {
  pid_t pid = fork();
  if (pid == 0) {
    std::filesystem::current_path(dir);
    freopen("/dev/null", "w", stderr);
    const std::string seconds = std::to_string(kSeconds);
    execl("./game.exe", "game.exe", mode, seconds.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The load in the packed game, CPU milliseconds per second above the idle game (whose own
// figure goes to idle_ms); -1 on failure.
double GameRealTime(const std::filesystem::path& dir, std::vector<double>& idle_ms) {
  double idle = GameCpuSeconds(dir, "idle"), play = GameCpuSeconds(dir, "play");
  if (idle < 0 || play < 0) return -1;
  idle_ms.push_back(idle * 1000 / kSeconds);
  return (play - idle) * 1000 / kSeconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

BENCHMARK(BM_Mix64VoicesAllEffects)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_EffectChainProcess)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
  setenv("ALSOFT_DRIVERS", "null", 1);  // before OpenAL Soft reads its configuration
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto dir =
      std::filesystem::temp_directory_path() / ("bench_audio_game_" + std::to_string(getpid()));
  const bool packed = PackGame(dir);
  if (!packed) std::printf("the game could not be packed: no packed-game figures\n");
  std::vector<double> runner, game, idle, love;
  for (int round = 0; round < 3; round++) {
    runner.push_back(RunnerRealTime());
    if (packed) game.push_back(GameRealTime(dir, idle));
    love.push_back(LoveRealTime());
  }
  std::filesystem::remove_all(dir);
  std::printf(
      "real time, %d voices in %d slots, all effects: runner %.2f ms CPU per second of "
      "audio, packed game %.2f (above %.2f of the idle game), LOVE %.2f (medians of 3, "
      "interleaved)\n",
      kSlots * kVoicesPerSlot, kSlots, Median(runner), packed ? Median(game) : -1.0,
      idle.empty() ? -1.0 : Median(idle), Median(love));
  return 0;
}
