// The example games of examples/ (the demo has a test of its own) pack and play headless for a
// few seconds without an error message; the arcade game, told to play itself, ends by itself
// through its high-score table.
#include "tests/e2e/Pack_Fixture.h"

namespace {

struct Example {
  const char* folder;
  std::vector<std::string> args;
  bool ends;         // ends by itself, with status 0
  bool shows_boxes;  // a box of the runner's own is part of its play
};

const Example kExamples[] = {
    {"maze", {}, false, false},
    {"scene3d", {}, false, false},
    {"arcade", {"--auto"}, true, true},
};

void PrintTo(const Example& example, std::ostream* out) { *out << example.folder; }

class Examples : public PackFixture, public testing::WithParamInterface<Example> {};

// A line of standard error that reports an error: an error box, a run-time or loading error.
std::string ErrorLine(const std::string& err) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    if (line.find("rror") != std::string::npos || line.find("RROR") != std::string::npos ||
        line.find("FATAL") != std::string::npos)
      return line;
  return "";
}

}  // namespace

TEST_P(Examples, PackAndPlayWithoutAnErrorMessage) {
  const Example& example = GetParam();
  PackResult pack = Shell("'" + std::string(RUNNER_BINARY_DIR) + "/bin/gamepack' '" +
                          RUNNER_SOURCE_DIR + "/examples/" + example.folder + "' -o '" +
                          (dir / "game.exe").string() + "' > '" + (dir / "out.txt").string() + "'");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  EXPECT_EQ(Read(dir / "out.txt").rfind("gamepack: wrote ", 0), 0u) << Read(dir / "out.txt");

  setenv("PLLOG_TRACE", "1", 1);
  setenv("RUNNER_DIALOG_ANSWERS", "Tester", 1);
  pid_t pid = Start(example.args);
  unsetenv("PLLOG_TRACE");
  unsetenv("RUNNER_DIALOG_ANSWERS");
  ASSERT_GT(pid, 0);
  bool started = WaitForStart(pid);
  int status = 0;
  if (example.ends) {
    // Five seconds of its own steps, however long they take here.
    for (int i = 0; i < 2400 && waitpid(pid, &status, WNOHANG) == 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (kill(pid, 0) == 0) status = Stop(pid, SIGKILL);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(dir / "err.txt");
  } else {
    EXPECT_TRUE(started) << "the game ended before its graphics started\n" << Read(dir / "err.txt");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    bool running = waitpid(pid, &status, WNOHANG) == 0;
    if (running) status = Stop(pid, SIGTERM);
    EXPECT_TRUE(running) << "the game ended by itself\n" << Read(dir / "err.txt");
    ASSERT_NE(status, -1) << "the game kept running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(dir / "err.txt");
  }
  std::string err = Read(dir / "err.txt");
  EXPECT_EQ(ErrorLine(err), "") << err;
  // A box shown headless prints "[caption] text" on a line of its own.
  if (!example.shows_boxes) {
    EXPECT_EQ(err.find('['), std::string::npos) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, Examples, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& case_info) {
                           return std::string(case_info.param.folder);
                         });
