// Runs a copy of the built runner (with no game appended) in a scratch folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The exit code is -1 when the runner did not exit by itself, for example when a signal ended it.
struct RunResult {
  int exit_code;
  std::string err;
};

class RunnerEntry : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart. The folder is removed first because a
    // process id can come round again and find an old folder.
    dir =
        fs::temp_directory_path() / ("runner_entry_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "tmp");
    fs::copy_file(fs::path(RUNNER_BINARY_DIR) / "bin" / "runner", dir / "runner");
  }
  void TearDown() override { fs::remove_all(dir); }

  RunResult Run(const std::string& env, const std::string& args) {
    // The runner starts inside the scratch folder, so that Trace.log lands there. An inherited
    // PLLOG_TRACE is dropped first; env comes after that and may set it again for this run only.
    std::string cmd = "cd '" + dir.string() +
                      "' && env -u PLLOG_TRACE SDL_VIDEODRIVER=offscreen TMPDIR='" +
                      (dir / "tmp").string() + "' " + env + " ./runner " + args + " 2>err.txt";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir / "err.txt")};
  }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
};

const std::string kStars(86, '*');
const std::string kBanner =
    kStars + "\r\n" + "               Corvane Runner v8.1.113.6892\r\n" + kStars + "\r\n";

}  // namespace

TEST_F(RunnerEntry, NoGameDataReportsAndEndsCleanly) {
  RunResult r = Run("", "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Error: Not a valid game file."), std::string::npos) << r.err;
  // The temporary directory was made and removed again.
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST_F(RunnerEntry, TracingSwitch) {
  // Only the exact value 1 switches tracing on, so yes and 11 do not. The argument counts at any
  // position but must match in case and in full, and it wins over PLLOG_TRACE=0.
  struct Case {
    const char* env;
    const char* args;
    bool traced;
  } cases[] = {
      {"", "", false},
      {"PLLOG_TRACE=1", "", true},
      {"PLLOG_TRACE=0", "", false},
      {"PLLOG_TRACE=yes", "", false},
      {"PLLOG_TRACE=11", "", false},
      {"", "--PLTrace", true},
      {"", "a --PLTrace", true},
      {"", "--PLTrace b", true},
      {"PLLOG_TRACE=0", "x y --PLTrace", true},
      {"", "--pltrace", false},
      {"", "--PLTrace=1", false},
  };
  for (const Case& c : cases) {
    // All cases share one folder, so a log left by an earlier case would make a later one look
    // traced.
    fs::remove(dir / "Trace.log");
    Run(c.env, c.args);
    bool traced = fs::exists(dir / "Trace.log");
    EXPECT_EQ(traced, c.traced) << c.env << " " << c.args;
    if (traced) {
      // Only the start is compared, since trace lines may follow the banner.
      EXPECT_EQ(Read(dir / "Trace.log").substr(0, kBanner.size()), kBanner);
    }
  }
}

TEST_F(RunnerEntry, UnwritableTraceLogSwitchesTracingOff) {
  // A directory of that name makes opening the log fail. The run must then end just as it does
  // without tracing, with the same exit code and message.
  fs::create_directory(dir / "Trace.log");  // cannot be opened as a file, not even by root
  RunResult r = Run("PLLOG_TRACE=1", "");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("Error: Not a valid game file."), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}
