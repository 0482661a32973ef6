// Random programs of the script language, made by the script fuzzer (tools/script_fuzz) from a
// fixed seed and run by it in packed games, headless and in secure mode: a crash, a hang, a
// sanitizer report, an exception that reaches the main loop or another exit status fails, with
// the shortest programs that bring it about. The cases it once found (tests/fixtures/script_fuzz)
// are played again. RANDOM_PROGRAMS and RANDOM_PROGRAM_SEED set how many programs run and from
// which seed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Setting(const char* name, const char* fallback) {
  const char* text = std::getenv(name);
  return text ? text : fallback;
}

class RandomProgram : public testing::Test {
 protected:
  void SetUp() override {
    dir =
        fs::temp_directory_path() / ("random_program_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!std::getenv("KEEP_TEST_DIR")) fs::remove_all(dir);
  }
  // Runs the fuzzer with args, limits that no busy machine reaches by itself; its exit status
  // and what it printed.
  int Fuzz(const std::string& args, std::string& printed) {
    const std::string command = "'" + std::string(RUNNER_BINARY_DIR) +
                                "/bin/script_fuzz' --hang 60 --idle 10 --out '" + dir.string() +
                                "' " + args + " >'" + (dir / "out.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(dir / "out.txt");
    std::stringstream text;
    text << in.rdbuf();
    printed = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path dir;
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
