#pragma once
// A pass of the script fuzzer: programs made from seeds, or replayed from saved cases, run in
// games of a batch of programs each. A finding is made as short as it stays (the one program
// alone, else the fewest programs before it that bring it about) and saved as a case file:
// its programs in order, "// ----" between them, under a header of "// " lines.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/script_fuzz/ScriptFuzz_Run.h"

struct RFuzzOptions {
  uint32_t seed = 1;
  int32_t count = 0;    // programs; with seconds, the programs of each batch
  double seconds = 0;   // batches from seed, seed + 1, ... until this much time has passed
  int32_t batch = 500;  // programs per game
  std::vector<std::string> replay;      // case files, or folders of them, played instead
  std::string out = "script_fuzz.out";  // work folders, and the findings in out/findings
  RFuzzLimits limits;
};

// Prints the count programs made from seed as a case file.
void ScriptFuzz_PrintCase(uint32_t seed, int32_t count);

// The programs of a case file, in order.
std::vector<std::string> ScriptFuzz_ReadCase(const std::string& path);

// Runs the pass and prints what it found and a summary; the number of findings.
int32_t ScriptFuzz_RunPass(const std::string& bin, const RFuzzOptions& options);
