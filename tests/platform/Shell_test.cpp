/*
 * Runs the command-line splitter, process spawning and target opening against real programs and
 * small /bin/sh scripts. A ShellTest case works in a scratch directory of its own: the child
 * writes there what it was given, and the test reads that back after the child has ended. The
 * opener is a setting of the whole process, so the fixture puts xdg-open back after each case.
 */
#include "platform/shell/Shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/shell_test_XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array, and it holds
    // the directory's name only after this call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch = pattern;
  }
  void TearDown() override {
    Shell_SetOpener("xdg-open");
    fs::remove_all(scratch);
  }
  std::string Read(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  void WriteScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
  }
  // Waits for the child's end (at most 5 s) and returns its exit code.
  int Wait(int pid) {
    // No exit code can be -100, so a child still running after 500 polls of 10 ms fails the
    // caller's comparison.
    int code = -100;
    for (int i = 0; i < 500 && !Shell_ChildEnded(pid, &code); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return code;
  }
  std::string scratch;
};

}  // namespace

// Backslashes count only in front of a quote: an even run is halved and the quote opens or closes
// a quoted part, an odd run leaves a literal quote. Two before a quote give one backslash, three
// give a backslash and a quote.
TEST(ShellSplit, WindowsCommandLineRules) {
  using V = std::vector<std::string>;
  struct Case {
    const char* line;
    V args;
  } cases[] = {
      {"", {}},
      {" \t ", {}},
      {"  prog", {"prog"}},
      {"prog a  b\t c  ", {"prog", "a", "b", "c"}},
      // The program name is literal: quotes end it, backslashes are plain.
      {R"("/my games/run me" x)", {"/my games/run me", "x"}},
      {R"("C:\dir\" x)", {R"(C:\dir\)", "x"}},
      {R"("a"b c)", {"a", "b", "c"}},
      {R"(p "a b" c)", {"p", "a b", "c"}},
      {R"(p a"b c"d)", {"p", "ab cd"}},
      {R"(p "")", {"p", ""}},
      {R"(p "" x "")", {"p", "", "x", ""}},
      {R"(p a\\b \\\\)", {"p", R"(a\\b)", R"(\\\\)"}},
      {R"(p a\"b)", {"p", R"(a"b)"}},
      {R"(p a\\"b c")", {"p", R"(a\b c)"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p "a\\" b)", {"p", R"(a\)", "b"}},
      {R"(p "a \"q\" b")", {"p", R"(a "q" b)"}},
      {R"(p C:\dir\ x)", {"p", R"(C:\dir\)", "x"}},
      {R"(p "open ended)", {"p", "open ended"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Shell_SplitCommandLine(c.line), c.args) << c.line;
}

TEST_F(ShellTest, SpawnRunsInDirectoryAndReportsExitCode) {
  int pid = Shell_Spawn({"sh", "-c", "pwd > out.txt; exit 3"}, scratch);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), 3);
  EXPECT_EQ(Read(scratch + "/out.txt"), scratch + "\n");

  // A program that cannot be run and a directory that cannot be entered are told by Spawn's own
  // result, not by a child's exit code.
  EXPECT_EQ(Shell_Spawn({"/no/such/program"}, ""), -1);
  EXPECT_EQ(Shell_Spawn({"sh", "-c", "true"}, scratch + "/missing"), -1);
  EXPECT_EQ(Shell_Spawn({}, ""), -1);
}

TEST_F(ShellTest, ChildInheritsNoOtherHandles) {
  int fd = open((scratch + "/held").c_str(), O_CREAT | O_WRONLY, 0600);  // no O_CLOEXEC
  ASSERT_GE(fd, 3);
  // The shell looks in its own descriptor table, so test exits with 1 when the descriptor did not
  // come along.
  int pid = Shell_Spawn({"sh", "-c", "test -e /proc/self/fd/" + std::to_string(fd)}, "");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), 1);
  close(fd);
}

TEST_F(ShellTest, OpenPassesTargetAsOneArgument) {
  std::string record = scratch + "/record.txt";
  WriteScript(
      scratch + "/opener",
      "{ echo \"$#\"; pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > " + record + "\n");
  Shell_SetOpener(scratch + "/opener");
  struct Case {
    std::string target, arg;
  } cases[] = {
      {"http://example.com/a b?x=1&y=2", "http://example.com/a b?x=1&y=2"},
      {"my file; touch pwned $(touch pwned) `touch pwned` \"q\".txt",
       "my file; touch pwned $(touch pwned) `touch pwned` \"q\".txt"},
      {"-x", "./-x"},
  };
  for (const auto& c : cases) {
    // Without this, a record left by the case before could pass for this one's.
    fs::remove(record);
    EXPECT_TRUE(Shell_Open(c.target, scratch)) << c.target;
    EXPECT_EQ(Read(record), "1\n" + scratch + "\n" + c.arg + "\n") << c.target;
  }
  // The script runs in scratch, so a target expanded by a shell would have left the file there.
  EXPECT_FALSE(fs::exists(scratch + "/pwned"));
  EXPECT_FALSE(Shell_Open("", scratch));

  WriteScript(scratch + "/refuser", "exit 2\n");
  Shell_SetOpener(scratch + "/refuser");
  EXPECT_FALSE(Shell_Open("missing.txt", scratch));
  Shell_SetOpener(scratch + "/no-such-opener");
  EXPECT_FALSE(Shell_Open("doc.txt", scratch));
}
