// Sound that starts at once, through packed games (gamepack beside this program), in rounds that
// interleave the two sides:
// - a game whose sounds are nine dense three-minute MIDI songs and 5 MB of MP3 (all preloaded)
//   against the same game without them: wall time from spawn to the end of its first step (the
//   step writes a file that this program waits for), and
//   peak memory while a song and an MP3 play for a few seconds;
// - the 37-byte MIDI file (one note held 4095 ticks at the slowest tempo, 71.6 s) played to its
//   end by a game that waits for it, against the silent game: its length and peak memory.
// Run headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy; OpenAL Soft plays into its null
// device. The first argument changes the number of rounds (5); "--no-held" leaves the 72-second
// run out.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/media/Sound_Signal.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSongs = 9;
constexpr double kSongSeconds = 180;
constexpr double kPlaySeconds = 5;  // of a song and an MP3, for the memory figure

void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A dense song: sixteen tracks, each an instrument playing a note every sixteenth of a beat
// (chords on the beats, drums on channel 10) at 120 beats a minute.
std::vector<uint8_t> DenseSong(uint32_t seed) {
  std::mt19937 random(seed);
  constexpr uint16_t kDivision = 96;
  constexpr uint32_t kStep = kDivision / 4;
  const uint32_t steps = static_cast<uint32_t>(kSongSeconds * 2 * 4);
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 16, 0, kDivision};
  for (uint8_t channel = 0; channel < 16; channel++) {
    std::vector<uint8_t> track = {0x00, static_cast<uint8_t>(0xC0 | channel),
                                  static_cast<uint8_t>(random() % 96)};
    for (uint32_t step = 0; step < steps; step++) {
      const int voices = step % 4 == 0 ? 3 : 1;
      uint8_t notes[3];
      for (int v = 0; v < voices; v++) {
        notes[v] = static_cast<uint8_t>(36 + random() % 48);
        track.insert(track.end(), {0x00, static_cast<uint8_t>(0x90 | channel), notes[v], 90});
      }
      for (int v = 0; v < voices; v++)
        track.insert(track.end(), {static_cast<uint8_t>(v == 0 ? kStep : 0),
                                   static_cast<uint8_t>(0x80 | channel), notes[v], 0});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    for (int shift = 24; shift >= 0; shift -= 8)
      file.push_back(static_cast<uint8_t>(track.size() >> shift));
    file.insert(file.end(), track.begin(), track.end());
  }
  return file;
}

// An MP3 of music-like sound: chords of partials under a little noise, about `seconds` long.
std::vector<uint8_t> Mp3(double seconds, uint32_t seed) {
  std::vector<float> left = Sound_Noise(seconds, 0.05, seed),
                     right = Sound_Noise(seconds, 0.05, seed + 1);
  for (size_t i = 0; i < left.size(); i++) {
    const double t = static_cast<double>(i) / kRate;
    const double f = 110 * (1 + static_cast<int>(t * 2) % 5);
    const float tone = static_cast<float>(0.2 * std::sin(2 * M_PI * f * t) +
                                          0.1 * std::sin(2 * M_PI * 1.5 * f * t));
    left[i] += tone;
    right[i] += tone;
  }
  return Sound_Encoded({left, right}, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
}

// A game of the given sounds ("name": file, kind): its first step ends the game unless the first
// argument is "play" (the first MIDI song and the first MP3 play for kPlaySeconds) or "held"
// (the first sound plays, and the game ends when it has stopped).
bool Pack(const fs::path& bin, const fs::path& dir, const std::string& sounds) {
  fs::create_directories(dir / "game");
  std::ofstream(dir / "game" / "game.json")
      << "{\"settings\": {\"showerrors\": false}, \"sounds\": [" << sounds
      << "], \"objects\": [{\"name\": \"obj_run\", \"events\": ["
      << "{\"type\": \"create\", \"actions\": [{\"code\": \"mode = parameter_string(1) "
      << "if (mode == 'play') { sound_loop(0) sound_play(" << kSongs
      << ") alarm[0] = " << static_cast<int>(kPlaySeconds * 30)
      << " } if (mode == 'held') sound_play(0)\"}]}, "
      << "{\"type\": \"step\", \"actions\": [{\"code\": \"if (mode == '') { f = "
         "file_text_open_write('first.txt') file_text_close(f) game_end() } if (mode == 'held' && "
         "!sound_isplaying(0)) game_end()\"}]}, "
      << "{\"type\": \"alarm\", \"number\": 0, \"actions\": [{\"code\": \"game_end()\"}]}]}], "
      << "\"rooms\": [{\"name\": \"rm_run\", \"speed\": 30, \"instances\": [{\"object\": "
         "\"obj_run\", \"x\": 0, \"y\": 0}]}]}";
  const std::string command = "'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() +
                              "' -o '" + (dir / "game.exe").string() + "' >/dev/null";
  return std::system(command.c_str()) == 0;
}

struct TRun {
  double seconds = -1;  // spawn to exit; negative when the run failed
  double first = -1;    // spawn to the end of the first step (when it writes first.txt)
  double peak_mb = 0;   // the most resident memory
};

TRun Run(const fs::path& dir, const char* mode) {
  fs::remove(dir / "first.txt");
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    fs::current_path(dir);
    freopen("/dev/null", "w", stderr);
    freopen("/dev/null", "w", stdout);
    execl("./game.exe", "game.exe", mode, nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  TRun run;
  pid_t done = 0;
  while (pid > 0 && (done = wait4(pid, &status, WNOHANG, &usage)) == 0) {
    if (run.first < 0 && fs::exists(dir / "first.txt"))
      run.first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    usleep(500);
  }
  if (done != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024;
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  const int rounds = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 5;
  bool held = true;
  for (int i = 1; i < argc; i++)
    if (std::strcmp(argv[i], "--no-held") == 0) held = false;
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path base =
      fs::temp_directory_path() / ("bench_sound_start_" + std::to_string(getpid()));
  const fs::path loud = base / "sounds", quiet = base / "silent", single = base / "held";
  fs::create_directories(loud / "game");
  std::string sounds;
  size_t midi_bytes = 0, mp3_bytes = 0;
  for (int s = 0; s < kSongs; s++) {
    const auto song = DenseSong(static_cast<uint32_t>(s + 1));
    midi_bytes += song.size();
    Write(loud / "game" / ("song" + std::to_string(s) + ".mid"), song);
    sounds += (s ? ", " : "") + std::string("{\"file\": \"song") + std::to_string(s) +
              ".mid\", \"kind\": 1}";
  }
  for (int m = 0; m < 2; m++) {  // 2 × 2.5 MB
    const auto mp3 = Mp3(160, static_cast<uint32_t>(10 + m));
    mp3_bytes += mp3.size();
    Write(loud / "game" / ("tune" + std::to_string(m) + ".mp3"), mp3);
    sounds += ", {\"file\": \"tune" + std::to_string(m) + ".mp3\"}";
  }
  fs::create_directories(single / "game");
  Write(single / "game" / "held.mid", Sound_MidiHeldNote());
  if (!Pack(bin, loud, sounds) || !Pack(bin, quiet, "") ||
      !Pack(bin, single, "{\"file\": \"held.mid\", \"kind\": 1}")) {
    std::printf("the games could not be packed\n");
    return 1;
  }
  std::printf("sounds: %d MIDI songs of %.0f s (%.1f MB), MP3 %.1f MB\n", kSongs, kSongSeconds,
              static_cast<double>(midi_bytes) / 1e6, static_cast<double>(mp3_bytes) / 1e6);
  Run(loud, "");  // the files into the cache
  Run(quiet, "");
  std::vector<double> start_loud, start_quiet, ratio, peak_loud, peak_quiet;
  for (int round = 0; round < rounds; round++) {
    const TRun a = Run(loud, ""), b = Run(quiet, "");
    const TRun c = Run(loud, "play"), d = Run(quiet, "play");
    if (a.first < 0 || b.first < 0 || c.seconds < 0 || d.seconds < 0) {
      std::printf("round %d failed\n", round + 1);
      continue;
    }
    start_loud.push_back(a.first * 1e3);
    start_quiet.push_back(b.first * 1e3);
    ratio.push_back(a.first / b.first);
    peak_loud.push_back(c.peak_mb - d.peak_mb);
    peak_quiet.push_back(d.peak_mb);
  }
  if (ratio.empty()) return 1;
  std::printf(
      "to the end of the first step: with sounds %.0f ms, without %.0f ms, ratio %.2f "
      "(median of %zu rounds; ratios %.2f to %.2f)\n",
      Median(start_loud), Median(start_quiet), Median(ratio), ratio.size(),
      *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
  std::printf(
      "peak memory while a song and an MP3 play %.0f s: %.1f MB above the silent game "
      "(%.1f MB; most %.1f MB above)\n",
      kPlaySeconds, Median(peak_loud), Median(peak_quiet),
      *std::max_element(peak_loud.begin(), peak_loud.end()));
  if (held) {
    const TRun h = Run(single, "held"), q = Run(quiet, "play");
    std::printf(
        "the 37-byte MIDI: played %.1f s (its length %.1f s), peak memory %.1f MB above "
        "the silent game (%.1f MB)\n",
        h.seconds, kMidiHeldNoteSeconds, h.peak_mb - q.peak_mb, q.peak_mb);
  }
  fs::remove_all(base);
  return 0;
}
