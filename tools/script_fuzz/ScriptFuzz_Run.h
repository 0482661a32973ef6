#pragma once
// Playing the packed fuzz game: headless, in a process group of its own, watched through two
// signs of life. A preloaded library (pulse/) counts, into a file, the times the game takes its
// window messages, which it does every step and in every wait; the registry value of the next
// program says which program runs. How the game ended decides what a run found.
#include <cstdint>
#include <string>
#include <vector>

// Runs argv (argv[0] a path) to its end under the sanitizers' settings of the game, its standard
// output and error going to log: its exit status, or -1 when it could not start or was killed.
int ScriptFuzz_RunToEnd(const std::vector<std::string>& argv, const std::string& log);

enum class TFuzzEnd {
  Done,        // every program ran
  GameEnded,   // a program ended the game (status 0) before the last one
  Fatal,       // an error of the game's code ended it (a fatal one, status 1, or one of real
               // arithmetic outside the main loop)
  Idle,        // it went on taking messages, but no program started: the driver was lost, or a
               // wait went on; it was stopped
  Hang,        // no messages taken for the hang limit: stopped
  Crash,       // ended by a signal
  Sanitizer,   // a sanitizer's report
  Unexpected,  // "Unexpected error occured": an exception reached the main loop (out of memory)
  Status,      // any other exit status
};
// A crash, a hang, a sanitizer report, an unexpected error or another status.
bool ScriptFuzz_IsFinding(TFuzzEnd end);
const char* ScriptFuzz_EndName(TFuzzEnd end);

struct RFuzzLimits {
  double hang = 5;     // seconds without the game taking messages
  double idle = 3;     // seconds of messages taken with no program started
  double start = 120;  // seconds until it first takes messages
};

struct RFuzzRun {
  TFuzzEnd end = TFuzzEnd::Status;
  int32_t next = 0;    // the index of the next program at the end: next - 1 was the last started
  std::string report;  // what the game printed of what ended it (for findings)
};

// Plays folder/game.exe in folder/run from program first on (count programs in all), its
// registry in folder/config and its temporary files in folder/tmp; bin holds the pulse library.
RFuzzRun ScriptFuzz_Play(const std::string& bin, const std::string& folder, int32_t first,
                         int32_t count, const RFuzzLimits& limits);
