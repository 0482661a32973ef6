// Interrupt and termination signals: the first is a request to quit, a further one aborts after
// removing what was marked to go.
#include "platform/signal/Signal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(Signal, TheFirstAsksToQuitAFurtherOneAbortsAndRemovesWhatWasMarked) {
  fs::path root = fs::temp_directory_path() / ("signal_test_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "tree" / "deeper" / "deepest");
  std::ofstream(root / "tree" / "a.txt") << "a";
  std::ofstream(root / "tree" / "deeper" / "deepest" / "b.txt") << "b";
  std::ofstream(root / "exported.dat") << "x";
  std::ofstream(root / "kept.dat") << "k";
  std::ofstream(root / "outside.txt") << "o";
  fs::create_symlink(root / "outside.txt", root / "tree" / "link");

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    Signal_Install();
    Signal_RemoveOnAbort((root / "tree").string());
    Signal_RemoveOnAbort((root / "exported.dat").string());
    Signal_RemoveOnAbort((root / "kept.dat").string());
    Signal_KeepOnAbort((root / "kept.dat").string());
    bool took = Signal_TakeQuitRequest();
    raise(SIGTERM);  // the first: a request, taken once
    bool first = Signal_TakeQuitRequest(), again = Signal_TakeQuitRequest();
    char answer = !took && first && !again ? 'y' : 'n';
    (void)!write(ready[1], &answer, 1);
    for (;;) pause();
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(fs::exists(root / "tree"));
  EXPECT_FALSE(fs::exists(root / "exported.dat"));
  EXPECT_TRUE(fs::exists(root / "kept.dat"));
  EXPECT_TRUE(fs::exists(root / "outside.txt"));  // a link inside goes as a link
  fs::remove_all(root);
}

}  // namespace
