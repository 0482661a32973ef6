/*
 * Plays batches of script programs in a packed game and turns what goes wrong into short case
 * files. RunPass makes the programs from seeds, or reads them with ReadCase, and hands them to
 * TPass::Batch, which packs one game and starts it again after an early end until the batch is
 * through. A finding goes to Found, which replays fewer programs in a second folder and compares
 * signatures to see that the fault is still the same. Found and PrintCase write the form ReadCase
 * takes, so the three must change together.
 */
#include "tools/script_fuzz/ScriptFuzz_Pass.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/registry/Registry.h"
#include "tools/script_fuzz/ScriptFuzz_Game.h"
#include "tools/script_fuzz/ScriptFuzz_Grammar.h"

namespace fs = std::filesystem;

namespace {

const char* const kSeparator = "// ----";

// A finding's kind and the line that tells it from others of its kind, its numbers (places,
// sizes of leaks) left out.
std::string Signature(const RFuzzRun& run) {
  std::string line;
  // The other kinds have no line to tell them apart, so two hangs of different programs have the
  // same signature.
  if (run.end == TFuzzEnd::Sanitizer || run.end == TFuzzEnd::Crash) {
    const size_t summary = run.report.find("SUMMARY:");
    // A crash report without a summary begins with its signal, so its first line serves. With a
    // summary, "a.cpp:120:5 in F" becomes "a.cpp:: in F", which stays equal when the code moves by
    // some lines.
    const size_t at = summary != std::string::npos ? summary : 0;
    for (char c : run.report.substr(at, run.report.find('\n', at) - at))
      if (!std::isdigit(static_cast<unsigned char>(c))) line += c;
  }
  return std::string(ScriptFuzz_EndName(run.end)) + ": " + line;
}

// Holds the counts of a whole pass. It keeps a reference to the options, which must outlive it.
// Batches are packed in the folder work and shortening in replay, so the batch's game is still
// there for its next run after Found returns.
class TPass {
 public:
  TPass(const std::string& folder, const RFuzzOptions& given) : bin(folder), options(given) {}

  // Plays the programs, from the first on, as one game; what it found goes to the findings
  // under the name given, with the index of its program counted from offset.
  void Batch(const std::vector<std::string>& programs, const std::string& name, int32_t offset) {
    const std::string folder = (fs::path(options.out) / "work").string();
    if (!Prepare(folder, programs)) return;
    const int32_t count = static_cast<int32_t>(programs.size());
    for (int32_t first = 0; first < count;) {
      const RFuzzRun run = ScriptFuzz_Play(bin, folder, first, count, options.limits);
      ends[run.end]++;
      runs++;
      if (ScriptFuzz_IsFinding(run.end)) {
        // next - 1 is the last program started: with next at 8, program 7 is blamed and the batch
        // goes on at 8. When none started, next - 1 lies before first; the clamp then blames
        // first, so the batch still moves on.
        const int32_t culprit = std::clamp(run.next - 1, first, count - 1);
        Found(run, programs, first, culprit, name, offset);
        first = culprit + 1;
        continue;
      }
      if (run.end == TFuzzEnd::Done) break;
      if (run.end == TFuzzEnd::Idle) {
        std::printf("script_fuzz: idle after program %d of %s\n", offset + run.next - 1,
                    name.c_str());
        std::fflush(stdout);
      }
      // After a game that ended early, the next run starts behind the last program started; first
      // + 1 keeps the loop from standing still when next did not rise.
      first = std::max(run.next, first + 1);
    }
    // Counts the programs of the batch once, however many runs and replays they took.
    programs_run += count;
  }

  int32_t Findings() const { return findings; }

  void Summary(double seconds) const {
    std::printf("script_fuzz: %d programs in %d games (%d runs, %.0f s):", programs_run, games,
                runs, seconds);
    // An end that did not occur prints as 0. A new TFuzzEnd must be added to this list, or its
    // count is not shown.
    for (TFuzzEnd end :
         {TFuzzEnd::Done, TFuzzEnd::GameEnded, TFuzzEnd::Fatal, TFuzzEnd::Idle, TFuzzEnd::Hang,
          TFuzzEnd::Crash, TFuzzEnd::Sanitizer, TFuzzEnd::Unexpected, TFuzzEnd::Status}) {
      const auto it = ends.find(end);
      std::printf(" %s %d;", ScriptFuzz_EndName(end), it == ends.end() ? 0 : it->second);
    }
    std::printf(" findings %d\n", findings);
    std::fflush(stdout);
  }

 private:
  // A fresh folder (no files of earlier games, a registry with only secure mode in it) and the
  // programs packed in it.
  bool Prepare(const std::string& folder, const std::vector<std::string>& programs) {
    std::error_code ec;
    for (const char* part : {"run", "config", "tmp"}) fs::remove_all(fs::path(folder) / part, ec);
    fs::create_directories(fs::path(folder) / "config", ec);
    // The registry lies under this folder, so it must be set before the two writes below, or they
    // would go to another registry than the game's.
    setenv("XDG_CONFIG_HOME", (fs::path(folder) / "config").c_str(), 1);
    const char* key = "\\Software\\Corvane\\Version 8.1\\Preferences";
    const bool secure = Registry_WriteInteger(TRegistryRoot::CurrentUser, key, "Warning", 1) &&
                        Registry_WriteInteger(TRegistryRoot::CurrentUser, key, "CorvaneRunning", 1);
    std::string error;
    if (!secure) error = "cannot write the preferences of secure mode";
    if (secure && ScriptFuzz_PackGame(bin, folder, programs, error)) games++;
    if (error.empty()) return true;
    std::printf("script_fuzz: %s\n", error.c_str());
    // A game that cannot be prepared counts as a finding, so that a pass which tested nothing does
    // not return 0.
    findings++;
    return false;
  }

  // The first finding of playing the programs in a fresh game, or a run that found nothing.
  RFuzzRun Replay(const std::vector<std::string>& programs) {
    const std::string folder = (fs::path(options.out) / "replay").string();
    RFuzzRun run;
    if (!Prepare(folder, programs)) return run;
    const int32_t count = static_cast<int32_t>(programs.size());
    for (int32_t first = 0; first < count;) {
      run = ScriptFuzz_Play(bin, folder, first, count, options.limits);
      // Stops at the first finding even when it is another than the one sought: the signatures
      // then differ, and Found takes this start as one that does not bring it about.
      if (ScriptFuzz_IsFinding(run.end) || run.end == TFuzzEnd::Done) return run;
      first = std::max(run.next, first + 1);
    }
    return run;
  }

  // Makes the finding as short as it stays, saves it and says so.
  void Found(const RFuzzRun& run, const std::vector<std::string>& programs, int32_t first,
             int32_t culprit, const std::string& name, int32_t offset) {
    findings++;
    const std::string signature = Signature(run);
    auto span = [&](int32_t from) {
      return std::vector<std::string>(programs.begin() + from, programs.begin() + culprit + 1);
    };
    // Each call packs a new game and plays it, which is slow, so the likely short answer, the
    // culprit alone, is tried first.
    auto same = [&](int32_t from) { return Signature(Replay(span(from))) == signature; };
    int32_t from = first;
    bool shortest = false;
    if (same(culprit)) {
      from = culprit;
      shortest = true;
    } else if (culprit > first && same(first)) {
      // The latest start that still brings it about.
      int32_t lo = first, hi = culprit - 1;
      // same(lo) holds throughout, and the culprit alone has failed, so hi starts one before it.
      // mid is rounded up, or lo = mid would repeat for ever when hi is lo + 1. With first 0 and
      // culprit 7, mid is 3; if that holds, 5; if that fails, 4; if that holds, programs 4 to 7
      // are kept. This takes for granted that an earlier start brings the finding about whenever a
      // later one does.
      while (lo < hi) {
        const int32_t mid = lo + (hi - lo + 1) / 2;
        if (same(mid))
          lo = mid;
        else
          hi = mid - 1;
      }
      from = lo;
      shortest = true;
    }
    const fs::path folder = fs::path(options.out) / "findings";
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string kind = ScriptFuzz_EndName(run.end);
    std::replace(kind.begin(), kind.end(), ' ', '-');
    // The place in the seed, not in the batch: culprit 7 of the batch at offset 500 is program
    // 507.
    const int32_t index = offset + culprit;
    const fs::path file = folder / (kind + "-" + name + "-" + std::to_string(index) + ".gml");
    std::ofstream out(file);
    out << "// script_fuzz: " << signature << "\n// program " << index << " of " << name
        << (shortest ? "" : " (not brought about again by the programs before it)") << "\n";
    std::istringstream report(run.report);
    std::string line;
    // The prefix makes report lines, blank ones too, part of the header that ReadCase skips.
    for (int i = 0; i < 40 && std::getline(report, line); i++) out << "// " << line << "\n";
    const std::vector<std::string> shown = span(from);
    // No newline is added after a program, so its text must end with one for the separator to
    // stand on a line of its own.
    for (size_t i = 0; i < shown.size(); i++)
      out << (i ? std::string(kSeparator) + "\n" : "") << shown[i];
    std::printf("script_fuzz: %s at program %d of %s; %zu program(s) in %s\n%s\n",
                signature.c_str(), index, name.c_str(), shown.size(), file.c_str(),
                run.report.substr(0, 3000).c_str());
    std::fflush(stdout);
  }

  const std::string bin;
  const RFuzzOptions& options;
  std::map<TFuzzEnd, int32_t> ends;
  int32_t findings = 0, runs = 0, games = 0, programs_run = 0;
};

}  // namespace

void ScriptFuzz_PrintCase(uint32_t seed, int32_t count) {
  ScriptFuzz_RegisterNames();
  TProgramMaker maker(seed);
  std::printf("// the programs of seed %u\n", seed);
  // The maker draws on from one random state, so program 7 of a seed can only be had by making the
  // seven before it.
  for (int32_t i = 0; i < count; i++)
    std::printf("%s%s", i ? (std::string(kSeparator) + "\n").c_str() : "", maker.Program().c_str());
}

std::vector<std::string> ScriptFuzz_ReadCase(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> programs(1);
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    // Tested before the header, since the separator too begins with "// " and would be skipped
    // there.
    if (line == kSeparator) {
      programs.emplace_back();
      continue;
    }
    // Only the comments before the first other line are header; later ones belong to a program and
    // are kept.
    if (header && line.rfind("// ", 0) == 0) continue;
    header = false;
    programs.back() += line + "\n";
  }
  // The last entry is empty when the file could not be read, holds only a header or ends with a
  // separator.
  if (programs.back().empty()) programs.pop_back();
  return programs;
}

int32_t ScriptFuzz_RunPass(const std::string& bin, const RFuzzOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  TPass pass(bin, options);
  if (!options.replay.empty()) {
    std::vector<std::string> cases;
    for (const std::string& path : options.replay) {
      std::error_code ec;
      // A path that is no folder counts as a case file whatever its extension; a folder gives its
      // own .gml files but not those of folders within it.
      if (!fs::is_directory(path, ec)) {
        cases.push_back(path);
        continue;
      }
      for (const fs::directory_entry& e : fs::directory_iterator(path, ec))
        if (e.path().extension() == ".gml") cases.push_back(e.path().string());
    }
    // Folders are listed in no set order, so sorting keeps the order of play the same. The list is
    // complete before the first game, so findings saved meanwhile do not join it.
    std::sort(cases.begin(), cases.end());
    for (const std::string& c : cases) pass.Batch(ScriptFuzz_ReadCase(c), fs::path(c).stem(), 0);
  } else {
    ScriptFuzz_RegisterNames();
    for (uint32_t seed = options.seed;; seed++) {
      TProgramMaker maker(seed);
      std::vector<std::string> programs;
      // With a time limit each seed gives one batch; without one, a single seed gives all the
      // programs.
      const int32_t count = options.seconds > 0 ? options.batch : options.count;
      for (int32_t i = 0; i < count; i++) programs.push_back(maker.Program());
      // A count of 1200 in batches of 500 gives the offsets 0, 500 and 1000, the last with 200
      // programs. The batch size must be above 0 for this to advance.
      for (int32_t at = 0; at < count; at += options.batch) {
        const auto end = programs.begin() + std::min(count, at + options.batch);
        pass.Batch(std::vector<std::string>(programs.begin() + at, end),
                   "seed" + std::to_string(seed), at);
      }
      // Asked only after a seed is played, so at least one is, and the last may run past the time
      // limit.
      if (options.seconds <= 0 || elapsed() >= options.seconds) break;
    }
  }
  pass.Summary(elapsed());
  return pass.Findings();
}
