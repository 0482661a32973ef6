// The script fuzzer: random programs of the script language, each run in a packed game headless
// and in secure mode, beside the runner and gamepack of its own folder. A crash, a hang (no
// window messages taken for the hang limit), a sanitizer report, an exception that reaches the
// main loop (out of memory) or another exit status is a finding, saved as a case file that
// --replay plays again. Exits with 1 when something was found.
//   script_fuzz --count N [--seed S]      N programs made from seed S (default 1)
//   script_fuzz --seconds T [--seed S]    batches from seeds S, S + 1, ... until T seconds passed
//   script_fuzz --replay CASE_OR_FOLDER... the saved cases
//   script_fuzz --print --count N [--seed S] the programs, as a case file, without running them
// Options: --batch N (programs per game, 500), --hang S (5), --idle S (3), --out DIR
// (script_fuzz.out: work folders and findings/).
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/script_fuzz/ScriptFuzz_Pass.h"

namespace {

int Usage(const char* why) {
  std::fprintf(stderr,
               "script_fuzz: %s\nusage: script_fuzz (--count N | --seconds T | --replay "
               "PATH...) [--seed S] [--batch N] [--hang S] [--idle S] [--out DIR]\n",
               why);
  return 2;
}

// The folder of this program, where the runner, gamepack and the pulse library are.
std::string OwnFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  return std::filesystem::path(path).parent_path().string();
}

bool Number(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  RFuzzOptions options;
  bool print = false;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "--print") {
      print = true;
      continue;
    }
    if (arg == "--replay") {
      while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0)
        options.replay.push_back(argv[++i]);
      if (options.replay.empty()) return Usage("--replay names no case");
      continue;
    }
    if (i + 1 >= argc) return Usage(("no value after " + arg).c_str());
    const char* value = argv[++i];
    double number = 0;
    if (arg == "--out") {
      options.out = value;
      continue;
    }
    if (!Number(value, number)) return Usage((arg + " takes a number").c_str());
    if (arg == "--count")
      options.count = static_cast<int32_t>(number);
    else if (arg == "--seconds")
      options.seconds = number;
    else if (arg == "--seed")
      options.seed = static_cast<uint32_t>(number);
    else if (arg == "--batch" && number >= 1)
      options.batch = static_cast<int32_t>(number);
    else if (arg == "--hang")
      options.limits.hang = number;
    else if (arg == "--idle")
      options.limits.idle = number;
    else
      return Usage(("unknown option " + arg).c_str());
  }
  if (print) {
    if (options.count <= 0) return Usage("--print needs --count");
    ScriptFuzz_PrintCase(options.seed, options.count);
    return 0;
  }
  if (options.count <= 0 && options.seconds <= 0 && options.replay.empty())
    return Usage("say --count, --seconds or --replay");
  options.out = std::filesystem::absolute(options.out).string();  // the games run elsewhere
  return ScriptFuzz_RunPass(OwnFolder(), options) > 0 ? 1 : 0;
}
