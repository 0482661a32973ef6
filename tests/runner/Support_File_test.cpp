/*
 * Tests the temp folder functions and the program launcher against the real file system. A fixture
 * gives each test a fresh scratch folder under /tmp, with an exe folder inside it where
 * tempdir.txt may lie. Most tests make a temp folder through File_InitTempDirFrom or
 * File_MakeTempDirIn, ask File_GetTempDir where it is and then look at the disk. The current temp
 * folder is state that the File_ functions share, so the teardown removes it before the scratch
 * folder goes. Where names are random, the tests seed the shared generator and work out the names
 * beforehand.
 */
#include "runner/foundation/Support_File.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/window/Window.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Random.h"

namespace fs = std::filesystem;

namespace {

// lstat does not follow links, so a dangling link counts as existing; stat would report it as
// missing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string Read(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Lists everything below root that is not a directory. The iterator does not enter linked
// directories by default, and is_directory follows links, so a link to a folder is neither listed
// nor descended into.
std::set<std::string> FilesUnder(const std::string& root) {
  std::set<std::string> files;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) files.insert(e.path().string());
  return files;
}

// Sets environment variables for the life of the object and restores them afterwards.
class EnvScope {
 public:
  void Set(const char* name, std::optional<std::string> value) {
    const char* old = std::getenv(name);
    // The old text is copied at once because a later setenv may invalidate the pointer that getenv
    // gave. A variable that was unset is kept as nullopt, which is restored differently from an
    // empty one.
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    Apply(name, value);
  }
  ~EnvScope() {
    // Undone in reverse order, so a name set twice ends with the value it had before the first
    // Set.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) Apply(it->first, it->second);
  }

 private:
  static void Apply(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  // The names are kept as plain pointers and must outlive the object, as string literals do.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/file_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    scratch = pattern;
    exe = scratch + "/exe";
    fs::create_directory(exe);
  }
  void TearDown() override {
    // This comes first because the temp folder may lie directly in /tmp, where deleting scratch
    // would not reach it.
    File_RemoveTempDir();
    fs::remove_all(scratch);
  }
  // The directory names the next draws of the generator give, from the given seed.
  std::vector<std::string> NextNames(uint32_t seed, const std::string& prefix, int count,
                                     const std::string& suffix = "") {
    RFoundation& f = Foundation();
    f.Random_Seed = seed;
    std::vector<std::string> names;
    for (int i = 0; i < count; i++)
      names.push_back(prefix + std::to_string(Random_Below(100000)) + suffix);
    // Rewinds the generator, so the code under test draws the same numbers again in the same
    // order.
    f.Random_Seed = seed;
    return names;
  }
  std::string scratch, exe;
};

}  // namespace

// The first line of tempdir.txt wins over TMPDIR, and neither the carriage return nor the second
// line may end up in the path. The games/tmp folders do not exist beforehand and are made on the
// way; removal takes the run's own folder and leaves the base.
TEST_F(FileTest, TempDirTxtNamesTheBase) {
  EnvScope env;
  env.Set("TMPDIR", scratch);
  std::string base = scratch + "/games/tmp";
  Write(exe + "/tempdir.txt", base + "\r\nsecond line\n");

  File_InitTempDirFrom(exe);
  std::string dir = File_GetTempDir();
  EXPECT_TRUE(std::regex_match(dir, std::regex(base + "/cv_ttt_[0-9]{1,5}"))) << dir;
  struct stat st;
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask drops the sticky bit, which is checked apart: the full mode of a held folder is
  // 01700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(st.st_mode & S_ISVTX);  // the mark of a folder that its run holds locked

  File_RemoveTempDir();
  EXPECT_FALSE(Exists(dir));
  EXPECT_TRUE(Exists(base));
}

// The sources are tried in the order of the fields: tempdir.txt, TMPDIR, temp, tmp, and at last
// /tmp. An empty value counts as absent, so the third row passes over TMPDIR and takes B.
TEST_F(FileTest, BaseFromEnvironmentInOrder) {
  using O = std::optional<std::string>;
  std::string a = scratch + "/A", b = scratch + "/B", c = scratch + "/C";
  struct Case {
    bool empty_file;
    O tmpdir, temp, tmp;
    std::string base;
  } cases[] = {
      {true, a, b, c, a},  // an empty first line names no base
      {false, a, b, c, a},
      {false, "", b, c, b},
      {false, std::nullopt, std::nullopt, c, c},
      {false, std::nullopt, std::nullopt, std::nullopt, "/tmp"},
  };
  for (const auto& k : cases) {
    EnvScope env;
    env.Set("TMPDIR", k.tmpdir);
    env.Set("temp", k.temp);
    env.Set("tmp", k.tmp);
    fs::remove(exe + "/tempdir.txt");
    // The second line names C while the row expects A, so reading past the empty first line would
    // show up as a wrong base.
    if (k.empty_file) Write(exe + "/tempdir.txt", "\n" + c + "\n");
    File_InitTempDirFrom(exe);
    EXPECT_EQ(fs::path(File_GetTempDir()).parent_path().string(), k.base);
    EXPECT_TRUE(fs::is_directory(File_GetTempDir()));
    File_RemoveTempDir();
  }
}

// A path below a plain file cannot become a folder whatever rights the test runs with, so the
// failure is certain even for root.
TEST_F(FileTest, FallsBackToTmpWhenBaseCannotBeMade) {
  Write(scratch + "/plain", "not a folder");
  std::string bad = scratch + "/plain/sub";
  EXPECT_FALSE(File_MakeTempDirIn(bad));
  EXPECT_EQ(fs::path(File_GetTempDir()).parent_path().string(), bad);  // kept even so

  Write(exe + "/tempdir.txt", bad + "\n");
  // The same base now comes from tempdir.txt, and the start-up moves on to /tmp instead of keeping
  // a folder that does not exist.
  File_InitTempDirFrom(exe);
  EXPECT_EQ(fs::path(File_GetTempDir()).parent_path().string(), "/tmp");
  EXPECT_TRUE(fs::is_directory(File_GetTempDir()));
}

TEST_F(FileTest, ExistingNamesAreNeverTakenOver) {
  // The seed makes the first three candidates known: a link to a folder takes the first, a plain
  // file the second, and the third is free. The search must pass over both without touching them.
  auto names = NextNames(12345, scratch + "/cv_ttt_", 3);
  // Two equal draws would leave fewer names to collide with, so the seed itself is checked here.
  ASSERT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);
  fs::create_directory(scratch + "/outside");
  fs::create_directory_symlink(scratch + "/outside", names[0]);
  Write(names[1], "a file");

  EXPECT_TRUE(File_MakeTempDirIn(scratch));
  EXPECT_EQ(File_GetTempDir(), names[2]);
  EXPECT_TRUE(fs::is_symlink(names[0]));
  EXPECT_EQ(Read(names[1]), "a file");
}

// Runs in children of the test make their folders in scratch: one ends without removing its
// folder (as a killed run does), one keeps running. A start-up removes the first one's folder
// alone: not the running one's, not its own, not folders of another naming or unmarked (as older
// runners made them), and not a link.
TEST_F(FileTest, AStartUpRemovesTheFoldersOfRunsThatHaveEnded) {
  // Each child sends the name of its folder through this pipe, since the parent cannot see what
  // the child's copy of the state holds.
  int made[2];
  ASSERT_EQ(pipe(made), 0);
  // Forks a child and returns once its line has arrived, so the folder and the file in it are in
  // place before the parent goes on.
  auto run = [&](bool ends) {
    const pid_t pid = fork();
    if (pid == 0) {
      const bool ok =
          File_MakeTempDirIn(scratch) &&
          File_WriteTempFile("sub", "left.txt", reinterpret_cast<const uint8_t*>("x"), 1);
      // On failure the added exclamation mark makes a path that does not exist, and the parent's
      // directory check then fails.
      const std::string line = File_GetTempDir() + (ok ? "\n" : "!\n");
      (void)!write(made[1], line.data(), line.size());
      // pause sleeps until a signal comes; the parent later sends SIGKILL, which leaves the child
      // no chance to tidy up.
      if (!ends) pause();
      // _exit skips exit handlers and static destructors copied from the parent, so nothing
      // registered there runs in the child.
      _exit(0);
    }
    std::string line;
    char c;
    while (read(made[0], &c, 1) == 1 && c != '\n') line += c;
    return std::make_pair(pid, line);
  };
  const auto [ended, ended_dir] = run(true);
  const auto [running, running_dir] = run(false);
  // The first child must be gone before the start-up looks for folders whose runs have ended.
  waitpid(ended, nullptr, 0);
  ASSERT_TRUE(fs::is_directory(ended_dir + "/sub")) << ended_dir;
  ASSERT_TRUE(fs::is_directory(running_dir + "/sub")) << running_dir;
  // Near misses: 123456 has six digits, 1x ends in a letter and outside is named differently.
  // These get the mark below, so only their names can spare them; cv_ttt_7 has a fitting name but
  // no mark.
  for (const char* name : {"/cv_ttt_123456", "/cv_ttt_1x", "/cv_ttt_7", "/outside"})
    fs::create_directories(scratch + name + "/sub");
  chmod((scratch + "/cv_ttt_123456").c_str(), 01700);
  chmod((scratch + "/cv_ttt_1x").c_str(), 01700);
  chmod((scratch + "/outside").c_str(), 01700);
  // This link has a fitting name and leads to a marked folder, so following it would cost the
  // folder behind it.
  fs::create_directory_symlink(scratch + "/outside", scratch + "/cv_ttt_8");

  EnvScope env;
  env.Set("TMPDIR", scratch);
  // There is no tempdir.txt in exe here, so the base comes from TMPDIR and the start-up looks
  // through scratch.
  File_InitTempDirFrom(exe);
  EXPECT_FALSE(Exists(ended_dir));
  EXPECT_TRUE(fs::is_directory(running_dir + "/sub"));
  EXPECT_TRUE(fs::is_directory(File_GetTempDir()));
  for (const char* name : {"/cv_ttt_123456", "/cv_ttt_1x", "/cv_ttt_7", "/outside/sub"})
    EXPECT_TRUE(fs::is_directory(scratch + name)) << name;
  EXPECT_TRUE(fs::is_symlink(scratch + "/cv_ttt_8"));

  // Once the running one ends, the next start-up removes its folder too.
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  File_RemoveEndedTempDirs(scratch);
  EXPECT_FALSE(Exists(running_dir));
  EXPECT_TRUE(fs::is_directory(File_GetTempDir()));
  close(made[0]);
  close(made[1]);
}

// The folder is filled with what could lead a recursive delete astray: nested and empty folders, a
// read-only file, and links to a folder, to a file and to nothing. All of it must go while the
// link targets stay.
TEST_F(FileTest, RemoveDeletesEverythingAndFollowsNoLinks) {
  std::string outside = scratch + "/outside";
  fs::create_directories(outside + "/deep");
  Write(outside + "/keep.txt", "k");
  Write(outside + "/deep/keep2.txt", "k");
  Write(scratch + "/keep_file.txt", "k");

  ASSERT_TRUE(File_MakeTempDirIn(scratch + "/base"));
  std::string dir = File_GetTempDir();
  fs::create_directories(dir + "/sub/sub2/empty");
  Write(dir + "/sound.wav", "x");
  Write(dir + "/sub/a.txt", "x");
  Write(dir + "/sub/sub2/b.txt", "x");
  Write(dir + "/readonly.txt", "x");
  // Deleting a file needs write permission on its folder and not on the file, so mode 0400 must
  // not stop the removal.
  chmod((dir + "/readonly.txt").c_str(), 0400);
  fs::create_directory_symlink(outside, dir + "/to_outside");
  fs::create_directory_symlink(outside, dir + "/sub/to_outside");
  fs::create_symlink(scratch + "/keep_file.txt", dir + "/to_file");
  fs::create_symlink(scratch + "/nowhere", dir + "/dangling");
  auto kept = FilesUnder(outside);

  File_RemoveTempDir();
  EXPECT_FALSE(Exists(dir));
  EXPECT_EQ(FilesUnder(outside), kept);
  EXPECT_EQ(Read(scratch + "/keep_file.txt"), "k");
}

TEST_F(FileTest, DeleteTreeOutsideTheTempDirDeletesNoFiles) {
  ASSERT_TRUE(File_MakeTempDirIn(scratch));
  std::string dir = File_GetTempDir();
  std::string outside = scratch + "/outside";
  std::string sibling = dir + "0";  // shares the temp dir's name as a prefix
  for (const auto& root : {outside, sibling}) {
    fs::create_directories(root + "/sub/empty");
    Write(root + "/f.txt", "x");
    Write(root + "/sub/g.txt", "x");
  }
  fs::create_directory_symlink(outside, dir + "/link");
  auto kept_outside = FilesUnder(outside), kept_sibling = FilesUnder(sibling);

  // These paths lie outside or only look as if they were inside: a name that begins alike, a way
  // out through .. and a link. With a trailing slash the system resolves the link to its target,
  // so both spellings are tried.
  for (const auto& path : {outside, sibling, dir + "/../outside", dir + "/link", dir + "/link/",
                           dir + "/link/sub", scratch + "/outside/f.txt"}) {
    File_DeleteTree(path);
    EXPECT_EQ(FilesUnder(outside), kept_outside) << path;
    EXPECT_EQ(FilesUnder(sibling), kept_sibling) << path;
  }
  EXPECT_TRUE(fs::is_symlink(dir + "/link"));

  // Inside the temp dir a subtree goes entirely.
  fs::create_directories(dir + "/tree/sub");
  Write(dir + "/tree/sub/h.txt", "x");
  File_DeleteTree(dir + "/tree");
  EXPECT_FALSE(Exists(dir + "/tree"));
}

// The first candidate is a file and the second a dangling link, which a check that follows links
// would take for free. The third comes back as a bare name, and creating the file is left to the
// caller.
TEST_F(FileTest, TempFileNameIsUnusedAndNotCreated) {
  ASSERT_TRUE(File_MakeTempDirIn(scratch));
  std::string dir = File_GetTempDir();
  auto names = NextNames(777, dir + "/a", 3, ".wav");
  ASSERT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);
  Write(names[0], "taken");
  fs::create_symlink(scratch + "/nowhere", names[1]);

  std::string name = File_MakeTempFileName(".wav");
  EXPECT_EQ(name, names[2]);
  EXPECT_TRUE(std::regex_match(name, std::regex(dir + "/a[0-9]{1,5}\\.wav")));
  EXPECT_FALSE(Exists(name));
}

TEST_F(FileTest, RunProgramPassesArgumentsAndDirectory) {
  std::string tools = scratch + "/my tools", work = scratch + "/work";
  fs::create_directories(tools);
  fs::create_directories(work);
  std::string script = tools + "/show args.sh";
  // The script writes its working folder and then each argument in brackets, which makes empty
  // arguments and wrongly split words visible.
  std::ofstream(script) << "#!/bin/sh\npwd > out.txt\nfor a in \"$@\"; do printf '[%s]\\n' "
                           "\"$a\" >> out.txt; done\n";
  chmod(script.c_str(), 0755);

  for (const auto& program : {script, "\"" + script + "\""}) {
    // Removed so that the quoted round cannot pass on the output of the unquoted one.
    fs::remove(work + "/out.txt");
    EXPECT_TRUE(File_RunProgram(program, R"(one "two three" a\"b "" C:\dir\)", work, true));
    EXPECT_EQ(Read(work + "/out.txt"), work + "\n[one]\n[two three]\n[a\"b]\n[]\n[C:\\dir\\]\n")
        << program;
  }
}

TEST_F(FileTest, RunProgramWaitsWhilePumpingMessages) {
  ASSERT_TRUE(Window_Init());
  int fired = 0;
  TTimer timer(20, true, [&] { fired++; });
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(File_RunProgram("/bin/sh", "-c \"sleep 0.3\"", "", true));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
  // A wait of 300 ms with a pump every 50 ms leaves room for about six firings, and three are
  // enough to pass.
  EXPECT_GE(fired, 3);  // a pump every 50 ms

  start = std::chrono::steady_clock::now();
  // Without waiting, the call must return long before the one-second sleep is over.
  EXPECT_TRUE(File_RunProgram("/bin/sh", "-c \"sleep 1\"", "", false));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// Each failure to start must come back as false. /bin/sh itself exists, so the third row fails on
// its missing working folder alone.
TEST_F(FileTest, RunProgramFailsWhenItCannotStart) {
  struct Case {
    std::string program, directory;
  } cases[] = {
      {"/no/such/program", ""},
      {"no_such_program_on_path", ""},
      {"/bin/sh", scratch + "/missing"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(File_RunProgram(c.program, "-c true", c.directory, true)) << c.program;
}
