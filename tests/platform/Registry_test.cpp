/*
 * Checks a store of typed values under key paths, kept as one file and one lock file for each root
 * written to, in a folder found through XDG_CONFIG_HOME. The fixture points that variable at a
 * fresh temporary folder before each test and puts it back afterwards, so a test starts with an
 * empty store and leaves the user's own alone. Values go in through the write functions and are
 * read back; two tests also put lines or files into the folder by hand, for which a first write
 * must have made it.
 */
#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr TRegistryRoot kUser = TRegistryRoot::CurrentUser;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/registry_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // An unset variable is remembered as an empty one and put back so; Registry_Folder takes an
    // empty one as not set and uses .config in the home folder.
    saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    fs::remove_all(folder);
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      names.push_back(fs::relative(e.path(), folder));
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path folder;
  std::string saved;
};

TEST_F(RegistryTest, RoundTripsOfEveryKind) {
  // Names and values with every byte the store must carry: blanks, breaks, '%', '=' and non-ASCII.
  const std::string odd = "a b\r\n%41=\t\xC3\xA9\x7F";
  const std::string key = "\\Software\\Corvane\\12";
  ASSERT_TRUE(Registry_WriteString(kUser, key, "name", "Ann"));
  // The same odd text serves as name and value. Its "%41" shows whether '%' itself is escaped: if
  // it were not, decoding percent codes would give back "A".
  ASSERT_TRUE(Registry_WriteString(kUser, key, odd, odd));
  ASSERT_TRUE(Registry_WriteString(kUser, key, "empty", ""));
  // 0.1 has no exact binary form, so the == below holds only if the store keeps enough digits to
  // restore the same double.
  ASSERT_TRUE(Registry_WriteReal(kUser, key, "score", 0.1));
  ASSERT_TRUE(Registry_WriteReal(kUser, key, "negative", -1e300));
  ASSERT_TRUE(Registry_WriteInteger(kUser, key, "flag", -7));

  std::string s = "unchanged";
  double d = 5;
  int32_t i = 0;
  EXPECT_TRUE(Registry_ReadString(kUser, key, "NAME", s) && s == "Ann");
  EXPECT_TRUE(Registry_ReadString(kUser, key, odd, s) && s == odd);
  EXPECT_TRUE(Registry_ReadString(kUser, key, "empty", s) && s.empty());
  // Names of keys and values are matched without regard to case, and a backslash at either end of
  // a path makes no difference.
  EXPECT_TRUE(Registry_ReadReal(kUser, "software\\CORVANE\\12\\", "score", d) && d == 0.1);
  EXPECT_TRUE(Registry_ReadReal(kUser, key, "negative", d) && d == -1e300);
  EXPECT_TRUE(Registry_ReadInteger(kUser, key, "flag", i) && i == -7);

  // Wrong types, missing values and missing keys fail and leave the output alone.
  s = "kept";
  d = 5;
  EXPECT_FALSE(Registry_ReadReal(kUser, key, "name", d));
  EXPECT_FALSE(Registry_ReadString(kUser, key, "score", s));
  EXPECT_FALSE(Registry_ReadInteger(kUser, key, "score", i));
  EXPECT_FALSE(Registry_ReadString(kUser, key, "missing", s));
  EXPECT_FALSE(Registry_ReadString(kUser, "\\Software\\Other", "name", s));
  EXPECT_EQ(s, "kept");
  EXPECT_EQ(d, 5);

  // A value written again takes the new type.
  ASSERT_TRUE(Registry_WriteString(kUser, key, "score", "text"));
  // One name holds one value: writing the string replaced the real instead of standing beside it.
  EXPECT_FALSE(Registry_ReadReal(kUser, key, "score", d));
  EXPECT_TRUE(Registry_ReadString(kUser, key, "score", s) && s == "text");
}

TEST_F(RegistryTest, KeysAndRoots) {
  EXPECT_FALSE(Registry_KeyExists(kUser, "A\\B"));
  // The doubled backslash counts as one, and creating C creates A and A\B on the way, but C is
  // found only under its full path.
  EXPECT_TRUE(Registry_CreateKey(kUser, "\\A\\\\B\\C\\"));
  for (const char* key : {"A", "a\\b", "\\A\\B\\C", "A\\B\\C\\"})
    EXPECT_TRUE(Registry_KeyExists(kUser, key)) << key;
  EXPECT_FALSE(Registry_KeyExists(kUser, "A\\C"));
  EXPECT_FALSE(Registry_ValueExists(kUser, "A\\B", "v"));
  Registry_WriteString(kUser, "A\\B", "v", "x");
  EXPECT_TRUE(Registry_ValueExists(kUser, "a\\B", "V"));

  // Each root is its own store.
  std::string s;
  EXPECT_FALSE(Registry_KeyExists(TRegistryRoot::LocalMachine, "A"));
  Registry_WriteString(TRegistryRoot::LocalMachine, "A\\B", "v", "machine");
  EXPECT_TRUE(Registry_ReadString(kUser, "A\\B", "v", s) && s == "x");
  EXPECT_TRUE(Registry_ReadString(TRegistryRoot::LocalMachine, "A\\B", "v", s) && s == "machine");
}

TEST_F(RegistryTest, KeyPathsStayInsideTheStore) {
  // Key paths are data: no folders or files are made from them, and no temporary file is left;
  // beside each root's file stays its lock file.
  Registry_WriteString(kUser, "..\\..\\..\\escape", "v", "x");
  Registry_WriteString(kUser, "/tmp/escape/", "v", "x");
  Registry_WriteReal(TRegistryRoot::Users, "Key", "v", 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{
                         "runner", "runner/registry", "runner/registry/HKEY_CURRENT_USER",
                         "runner/registry/HKEY_CURRENT_USER.lock", "runner/registry/HKEY_USERS",
                         "runner/registry/HKEY_USERS.lock"}));
  std::string s;
  EXPECT_TRUE(Registry_ReadString(kUser, "..\\..\\..\\escape", "v", s) && s == "x");
  EXPECT_TRUE(Registry_ReadString(kUser, "/tmp/escape/", "v", s) && s == "x");
}

TEST_F(RegistryTest, FolderFollowsTheConfigurationHome) {
  EXPECT_EQ(Registry_Folder(), folder.string() + "/runner/registry");
  setenv("XDG_CONFIG_HOME", "", 1);
  const char* home = std::getenv("HOME");
  EXPECT_EQ(Registry_Folder(), std::string(home ? home : "") + "/.config/runner/registry");
}

TEST_F(RegistryTest, DamagedLinesAreSkipped) {
  Registry_WriteString(kUser, "K", "good", "1");
  {
    // Appending needs the folder and file that the write above made. The block closes the stream,
    // which flushes the lines before the store is read.
    std::ofstream out(folder / "runner/registry/HKEY_CURRENT_USER", std::ios::app);
    out << "s bad %zz\nnonsense line\nb half abc\n";
  }
  std::string s;
  EXPECT_TRUE(Registry_ReadString(kUser, "K", "good", s) && s == "1");
  EXPECT_FALSE(Registry_ValueExists(kUser, "K", "bad"));
  EXPECT_FALSE(Registry_ValueExists(kUser, "K", "half"));
  Registry_WriteString(kUser, "K", "next", "2");  // the store stays writable
  EXPECT_TRUE(Registry_ReadString(kUser, "K", "next", s) && s == "2");
}

// What writers killed while writing left: the temporaries of processes that have ended (and of
// this one, which writes nothing at the time) go; those of running processes, and files of other
// names, stay. A root that someone holds locked is not touched.
TEST_F(RegistryTest, TemporariesThatKilledWritersLeftAreRemoved) {
  ASSERT_TRUE(Registry_WriteString(kUser, "K", "v", "1"));
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  // Reaping the child is what makes its process number free; until then a dead child still counts
  // as an existing process.
  waitpid(ended, nullptr, 0);
  const pid_t running = fork();
  if (running == 0) {
    pause();
    _exit(0);
  }
  const fs::path store = folder / "runner/registry";
  const std::string user = "HKEY_CURRENT_USER.", users = "HKEY_USERS.";
  // A temporary is named by root, process number and a further number, as in
  // HKEY_USERS.1234-2.tmp; the names in kept either break that form or belong to the running
  // child.
  const std::string gone[] = {user + std::to_string(ended) + "-1.tmp",
                              user + std::to_string(getpid()) + "-7.tmp",
                              users + std::to_string(ended) + "-2.tmp"};
  const std::string kept[] = {user + std::to_string(running) + "-1.tmp",
                              user + std::to_string(ended) + ".tmp",
                              user + std::to_string(ended) + "-1-2.tmp",
                              user + "x" + std::to_string(ended) + "-1.tmp",
                              "HKEY_CURRENT_USER",
                              "notes.txt"};
  for (const std::string& name : gone) std::ofstream(store / name) << "part";
  // Append mode creates the missing files but leaves the content of HKEY_CURRENT_USER whole; plain
  // opening would empty it and lose the value read at the end.
  for (const std::string& name : kept) std::ofstream(store / name, std::ios::app) << "";
  // Someone writes the other users' root now.
  const int users_lock = open((store / "HKEY_USERS.lock").c_str(), O_RDWR | O_CREAT, 0600);
  // A flock lock belongs to the opening of the file, not to the process, so this one stands
  // against another opening here just as another process's would.
  ASSERT_EQ(flock(users_lock, LOCK_EX), 0);
  Registry_RemoveLeftTemporaries();
  EXPECT_FALSE(fs::exists(store / gone[0]));
  EXPECT_FALSE(fs::exists(store / gone[1]));
  EXPECT_TRUE(fs::exists(store / gone[2]));
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(store / name)) << name;
  // Closing releases the lock, since the running child was forked before the file was opened and
  // holds no copy of the descriptor.
  close(users_lock);
  Registry_RemoveLeftTemporaries();
  EXPECT_FALSE(fs::exists(store / gone[2]));
  std::string s;
  EXPECT_TRUE(Registry_ReadString(kUser, "K", "v", s) && s == "1");
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
}

}  // namespace
