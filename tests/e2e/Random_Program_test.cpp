// Random programs of the script language, made by the script fuzzer (tools/script_fuzz) from a
// fixed seed and run by it in packed games, headless and in secure mode: a crash, a hang, a
// sanitizer report, an exception that reaches the main loop or another exit status fails, with
// the shortest programs that bring it about. The cases it once found (tests/fixtures/script_fuzz)
// are played again. RANDOM_PROGRAMS and RANDOM_PROGRAM_SEED set how many programs run and from
// which seed.
#include <cstdlib>
#include <string>

#include "tests/e2e/Pack_Fixture.h"

namespace {

std::string Setting(const char* name, const char* fallback) {
  const char* text = std::getenv(name);
  return text ? text : fallback;
}

class RandomProgram : public PackFixture {
 protected:
  // Runs the fuzzer with args, limits that no busy machine reaches by itself; its exit status
  // and what it printed.
  int Fuzz(const std::string& args, std::string& printed) {
    const PackResult run = Shell("'" + std::string(RUNNER_BINARY_DIR) +
                                 "/bin/script_fuzz' --hang 60 --idle 10 --out '" + dir.string() +
                                 "' " + args + " >'" + (dir / "out.txt").string() + "'");
    printed = Read(dir / "out.txt") + run.err;
    return run.exit_code;
  }
};

}  // namespace

TEST_F(RandomProgram, AFixedSeedRunsWithoutACrashAHangOrASanitizerReport) {
  std::string printed;
  EXPECT_EQ(Fuzz("--count " + Setting("RANDOM_PROGRAMS", "300") + " --seed " +
                     Setting("RANDOM_PROGRAM_SEED", "20261216"),
                 printed),
            0)
      << printed;
  EXPECT_NE(printed.find("findings 0"), std::string::npos) << printed;
}

TEST_F(RandomProgram, TheCasesOnceFoundRunWithoutAFinding) {
  std::string printed;
  EXPECT_EQ(
      Fuzz("--replay '" + std::string(RUNNER_SOURCE_DIR) + "/tests/fixtures/script_fuzz'", printed),
      0)
      << printed;
}
