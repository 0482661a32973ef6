// The file built-ins against hostile names and files and hard conditions: line breaks in INI
// names and values, rewrites cut by SIGKILL or a full disk, 64-bit positions, lines without end,
// two writers of the registry at once, and secure mode's rule for links out of the game's folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "code/Script_Context.h"
#include "run/World_Context.h"
#include "tests/SmallDisk.h"
#include "tests/functions/File_Fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A small file system on the folder "disk" of the test's folder while it lives.
class SmallDisk {
 public:
  // The folder must exist before it can be mounted on, so mounted_ is set in the body, after the
  // folder is made. A failed mount is kept as false rather than reported, and the tests then skip.
  SmallDisk(const fs::path& folder, size_t bytes) : path_(folder / "disk") {
    fs::create_directory(path_);
    mounted_ = SmallDisk_Mount(path_.string(), bytes);
  }
  // Unmounts only what was mounted. In the tests the object is a local, so this runs before the
  // fixture is torn down, also when the test leaves early.
  ~SmallDisk() {
    if (mounted_) SmallDisk_Unmount(path_.string());
  }
  bool Mounted() const { return mounted_; }
  // Leaves a file named filler on the disk; removing that file gives the room back.
  void Fill() const { SmallDisk_Fill(path_.string()); }

 private:
  fs::path path_;
  bool mounted_;
};

// Each line break in a section, key or value becomes one space: the file keeps one section line
// and one key line, and the same names find the key again.
TEST_F(FileFunctions, IniLineBreaksBecomeSpaces) {
  // section, key and value are script expressions, not plain texts, so that chr(10) and chr(13)
  // can put the breaks in.
  struct Row {
    const char *section, *key, *value;
    const char* file;  // what the file holds afterwards
  };
  // A CR LF pair counts as one break: in the second row the key becomes "k [evil] x", with one
  // space at each break. In the third row the last chr(13) ends the value, so a space stays at its
  // end.
  const Row rows[] = {
      {"'s' + chr(10) + '[evil]' + chr(10) + 'k'", "'key'", "'v'", "[s [evil] k]\nkey=v\n"},
      {"'s'", "'k' + chr(13) + chr(10) + '[evil]' + chr(13) + 'x'", "'v'", "[s]\nk [evil] x=v\n"},
      {"'s'", "'key'", "'v' + chr(10) + '[evil]' + chr(13) + chr(10) + 'x=1' + chr(13)",
       "[s]\nkey=v [evil] x=1 \n"},
      {"'a' + chr(13) + 'b'", "'k' + chr(10) + 'evil=1'", "'v'", "[a b]\nk evil=1=v\n"},
  };
  for (const Row& row : rows) {
    // The expected text is the whole file, so nothing may be left from the row before.
    fs::remove(folder / "i.ini");
    const std::string names = std::string(row.section) + ", " + row.key;
    // The key is read with the same unconverted names it was written with. The default 'none'
    // would come back if the names were converted on writing but not on reading.
    EXPECT_EQ(RunReport("ini_open('i.ini') ini_write_string(" + names + ", " + row.value +
                        ") "
                        "return ini_read_string(" +
                        names + ", 'none') != 'none'"),
              "1")
        << names;
    RunReport("ini_close()");
    std::string text = Read(folder / "i.ini");
    // Only pairs are turned into plain line feeds, so a lone CR that got into the file still shows
    // up as a difference.
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
    EXPECT_EQ(text, row.file) << names;
    // The sum is 0 only if neither the section nor the key hidden in the names and values came
    // into being.
    EXPECT_EQ(
        RunReport("ini_open('i.ini') return ini_section_exists('evil') + ini_key_exists('s', 'x')"),
        "0")
        << names;
    RunReport("ini_close()");
  }
  // Written with CR LF in the key and read with LF alone: both give the key "n m", so the 2 is
  // found.
  RunReport(
      "ini_open('i.ini') ini_write_real('a' + chr(10) + 'b', 'n' + chr(13) + chr(10) + 'm', 2) "
      "ini_close()");
  EXPECT_EQ(
      RunReport(
          "ini_open('i.ini') return ini_read_real('a' + chr(10) + 'b', 'n' + chr(10) + 'm', 0)"),
      "2");
}

// A rewrite killed at any point leaves the old file or the new one, never a part.
TEST_F(FileFunctions, IniRewriteKilledLeavesAWholeFile) {
  // More than 2 MiB, so that a rewrite takes long enough for a kill to fall inside it.
  std::string big = "[big]\r\n";
  for (int i = 0; big.size() < (2u << 20); i++)
    big += "key" + std::to_string(i) + "=" + std::string(90, 'x') + "\r\n";
  Write(folder / "big.ini", big);
  // The built-ins write the file once before it is copied into a, so that the comparison text has
  // the form the rewrites give it.
  RunReport("ini_open('big.ini') ini_write_string('s', 'k', 'A') ini_close()");
  const std::string a = Read(folder / "big.ini");
  const size_t at = a.find("k=A");
  ASSERT_NE(at, std::string::npos);
  // The three whole files differ in one byte: the value stands two places after the start of
  // "k=A".
  std::string b = a, c = a;
  b[at + 2] = 'B';
  c[at + 2] = 'C';

  // The kills fall anywhere within the loading and the first few rewrites.
  const auto start = Clock::now();
  // Measures one loading with two rewrites and doubles it, so the delays suit the speed of the
  // machine.
  RunReport(
      "ini_open('big.ini') ini_write_string('s', 'k', 'A') ini_write_string('s', 'k', 'A') "
      "ini_close()");
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start) * 2;
  // The fixed seed gives the same series of random numbers in each run; the delays still vary with
  // the measured span.
  std::mt19937 random(41);
  for (int kill_no = 0; kill_no < 25; kill_no++) {
    const pid_t pid = fork();
    // The child never leaves this loop by itself. It alternates C and B so that each rewrite
    // changes the text.
    if (pid == 0) {
      RunReport("ini_open('big.ini')");
      for (int i = 0;; i++)
        RunReport(i % 2 ? "ini_write_string('s', 'k', 'B')" : "ini_write_string('s', 'k', 'C')");
    }
    ASSERT_GT(pid, 0);
    // Adding one makes the full span a possible delay and keeps the divisor above zero.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (span.count() + 1)));
    kill(pid, SIGKILL);
    // Waits until the child is gone, so that the file is not read while it is still being written.
    waitpid(pid, nullptr, 0);
    const std::string now = Read(folder / "big.ini");
    // Any of the three may be found: a kill during loading leaves what the round before had
    // written.
    ASSERT_TRUE(now == a || now == b || now == c)
        << "kill " << kill_no << ": " << now.size() << " bytes";
    for (const auto& e : fs::directory_iterator(folder))  // what the killed writer left
      if (e.path().extension() == ".tmp") fs::remove(e.path());
  }
}

// A write that finds the disk full reports it and leaves the file as it was.
TEST_F(FileFunctions, FullDiskWritesReportAndKeepTheOldFile) {
  SmallDisk disk(folder, 256 << 10);
  if (!disk.Mounted()) GTEST_SKIP() << "no file system of the test's own here";
  std::string ini = "[s]\r\nold=1\r\n";
  // The file ends just over 100 KiB, well within the disk's 256 KiB, so it is the filler that
  // leaves no room for the rewrite.
  while (ini.size() < (100u << 10))
    ini += "k" + std::to_string(ini.size()) + "=" + std::string(60, 'v') + "\r\n";
  Write(folder / "disk/g.ini", ini);
  Write(folder / "disk/t.txt", "kept");
  disk.Fill();

  EXPECT_EQ(
      RunReport("ini_open('disk/g.ini') ini_write_string('s', 'new', string_repeat('v', 20000))"),
      "0 !Error writing to file.");
  EXPECT_EQ(Read(folder / "disk/g.ini"), ini);
  // The INI file stays open after the failed write, and its old values can still be read.
  EXPECT_EQ(RunReport("return ini_read_string('s', 'old', '')"), "'1'");
  // Closing comes while the disk is still full, and it must not harm the old file either.
  RunReport("ini_close()");
  EXPECT_EQ(Read(folder / "disk/g.ini"), ini);

  // From here the scripts fill the disk themselves: g.ini takes over 100 KiB, so 200000 more bytes
  // do not fit in 262144. The 100000 line ends are two bytes each and come to the same 200000.
  fs::remove(folder / "disk/filler");
  // The binary loop goes on only while the position equals the count of bytes written, so it stops
  // at the first byte that fails instead of failing thousands of times.
  const Case writes[] = {
      {"f = file_text_open_append('disk/t.txt') file_text_write_string(f, string_repeat('x', "
       "200000)) "
       "file_text_close(f)",
       "0 !Error writing to file."},
      {"f = file_text_open_write('disk/w.txt') file_text_write_string(f, string_repeat('x', "
       "200000))",
       "0 !Error writing to file."},
      {"f = file_text_open_write('disk/w.txt') repeat (100000) file_text_writeln(f)",
       "0 !Error writing to file."},
      {"file_open_write('disk/w.txt') file_write_string(string_repeat('x', 300000))",
       "0 !Error writing to file."},
      {"f = file_bin_open('disk/b.bin', 1) i = 0 "
       "while (i < 300000 && file_bin_position(f) == i) { file_bin_write_byte(f, 1) i += 1 } "
       "file_bin_close(f)",
       "0 !Error writing byte."},
  };
  for (const Case& c : writes) {
    EXPECT_EQ(RunReport(c.text), c.result) << c.text;
    // A script that ended in an error may have left its file open; f still holds its number from
    // that script.
    RunReport("file_close() file_text_close(f) file_bin_close(f)");
    // Gives the room back for the next case. t.txt stays, for the check after the loop.
    for (const char* name : {"w.txt", "b.bin"}) fs::remove(folder / "disk" / name);
  }
  // An append is not all or nothing as an INI rewrite is: the old text stays and a part of the new
  // may follow. How much fits is not fixed, so five characters are compared.
  EXPECT_EQ(Read(folder / "disk/t.txt").substr(0, 5), "keptx");
}

// Moves the registry onto the small disk through XDG_CONFIG_HOME and writes one value while there
// is room. After the disk is full, new values must be reported as failed and the first must still
// be readable.
TEST_F(FileFunctions, FullDiskRegistryWritesReportAndKeepTheOldValues) {
  SmallDisk disk(folder, 64 << 10);
  if (!disk.Mounted()) GTEST_SKIP() << "no file system of the test's own here";
  setenv("XDG_CONFIG_HOME", (folder / "disk").c_str(), 1);
  RunReport("registry_write_string('name', 'Ann')");
  disk.Fill();
  EXPECT_EQ(RunReport("registry_write_string('other', string_repeat('x', 9000))"),
            "0 !Error writing to file.");
  EXPECT_EQ(RunReport("registry_write_real_ext('Soft', 'v', 2)"), "0 !Error writing to file.");
  // The value that failed reads as an empty string, so the sum is just 'Ann'.
  EXPECT_EQ(RunReport("return registry_read_string('name') + registry_read_string('other')"),
            "'Ann'");
  // A failed write must also take its temporary file away, or it would go on using room on a full
  // disk.
  for (const auto& e : fs::recursive_directory_iterator(folder / "disk"))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// 4294967297 is 2^32 + 1, which a 32-bit position would turn into 1, where the byte 8 stands. The
// write there must leave that byte alone and make the file 4294967298 bytes long.
TEST_F(FileFunctions, BinaryPositionsAre64Bit) {
  EXPECT_EQ(
      RunReport(
          "f = file_bin_open('big.bin', 2) file_bin_write_byte(f, 7) file_bin_write_byte(f, 8) "
          "file_bin_seek(f, 4294967297) file_bin_write_byte(f, 9) "
          "return string(file_bin_position(f)) + ' ' + string(file_bin_size(f))"),
      "'4294967298 4294967298'");
  // Reading both places tells them apart: 8 * 1000 + 9 = 8009.
  EXPECT_EQ(RunReport("file_bin_seek(f, 1) a = file_bin_read_byte(f) file_bin_seek(f, 4294967297) "
                      "return a * 1000 + file_bin_read_byte(f)"),
            "8009");
  // -0.6 is refused like -1 and not cut to 0; 2^63 is one more than a signed 64-bit number holds.
  for (const char* position : {"-1", "-0.6", "power(2, 63)"})
    EXPECT_EQ(RunReport(std::string("file_bin_seek(f, ") + position + ")"), "0 !Error seeking.")
        << position;
  RunReport("file_bin_close(f)");
}

// A line without end, from a device or a file of NUL bytes, ends the read with its error.
TEST_F(FileFunctions, LinesWithoutEndEndTheRead) {
  {
    const int fd = open((folder / "nul.bin").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);  // 1 GiB of NUL bytes, kept sparse
    close(fd);
  }
  // The number reader passes over blanks before the first digit, so a very long run of them is a
  // line without end for it, although the file is finite.
  Write(folder / "blanks.txt", std::string((64u << 20) + 10, ' '));
  const Case cases[] = {
      {"f = file_text_open_read('/dev/zero') return file_text_read_string(f)",
       "0 !Error reading string."},
      {"f = file_text_open_read('/dev/zero') file_text_readln(f)", "0 !Error reading line."},
      {"f = file_text_open_read('nul.bin') return file_text_read_string(f)",
       "0 !Error reading string."},
      {"f = file_text_open_read('nul.bin') file_text_readln(f)", "0 !Error reading line."},
      {"f = file_text_open_read('blanks.txt') return file_text_read_real(f)",
       "0 !Error reading real."},
      {"file_open_read('/dev/zero') return file_read_string()", "0 !Error reading string."},
      {"file_open_read('nul.bin') file_readln()", "0 !Error reading line."},
  };
  for (const Case& c : cases) {
    const auto start = Clock::now();
    EXPECT_EQ(RunReport(c.text), c.result) << c.text;
    // Within a second on a machine at rest; far more leaves room for a busy one.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << c.text;
    // The error ended the script before it could close its file.
    RunReport("file_close() file_text_close(f)");
  }
  // Lines within the bound are read whole.
  Write(folder / "long.txt", std::string(20u << 20, 'a') + "\r\nb");
  // 20 << 20 is 20971520, the length without the line break; the 'b' shows that file_text_readln
  // then went on to the next line.
  EXPECT_EQ(
      RunReport(
          "f = file_text_open_read('long.txt') s = file_text_read_string(f) file_text_readln(f) "
          "return string(string_length(s)) + file_text_read_string(f)"),
      "'20971520b'");
}

// Two programs writing the game's registry key at once each keep their last value.
TEST_F(FileFunctions, TwoWritersOfTheRegistryKeepEachOthersValues) {
  pid_t writers[2];
  // Both children are started before either is waited for, so that their writes overlap.
  for (int w = 0; w < 2; w++) {
    writers[w] = fork();
    if (writers[w] == 0) {
      for (int i = 0; i < 300; i++)
        RunReport("registry_write_real('v" + std::to_string(w) + "', " + std::to_string(i) + ")");
      // _exit leaves without the test's own clean-up, which belongs to the parent. The exit code
      // carries the child's last script error back as 1.
      _exit(Script().Code_ErrorLast.empty() ? 0 : 1);
    }
  }
  for (pid_t pid : writers) {
    // Starts at -1 so that a failed waitpid cannot pass for a normal exit with code 0.
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
  }
  // Each writer ends with 299. One that wrote the key back from an outdated reading would undo the
  // other's newer value.
  EXPECT_EQ(
      RunReport("return string(registry_read_real('v0')) + ' ' + string(registry_read_real('v1'))"),
      "'299 299'");
}

// In secure mode no write follows a symbolic link out of the game's folder; a link that stays
// in it is followed. Without secure mode links are followed wherever they lead.
TEST_F(FileFunctions, SecureModeWritesFollowNoLinkOutOfTheFolder) {
  RWorld& w = World();
  // A sibling of the test's folder, since a folder inside it would not count as outside.
  const fs::path outside = folder.string() + "_outside";
  fs::create_directories(outside);
  Write(outside / "target.txt", "kept");
  Write(folder / "real.txt", "inside");
  Write(folder / "a.txt", "copied");
  fs::create_symlink(outside / "target.txt", folder / "link.txt");
  // Its target does not exist, so a write that followed it would create a file outside.
  fs::create_symlink(outside / "missing.txt", folder / "dangling.txt");
  fs::create_symlink("real.txt", folder / "inside.txt");
  // The INI rows carry their write in the open part, because the refusal comes from the write and
  // not from ini_open.
  struct Row {
    const char* open;   // refused
    const char* write;  // what follows an open that is allowed
    const char* refusal;
  };
  const Row rows[] = {
      {"f = file_text_open_write('NAME')", "file_text_write_string(f, 'x') file_text_close(f)",
       "In secure mode you cannot write file NAME"},
      {"f = file_text_open_append('NAME')", "file_text_write_string(f, 'x') file_text_close(f)",
       "In secure mode you cannot append to file NAME"},
      {"file_open_write('NAME')", "file_write_string('x') file_close()",
       "In secure mode you cannot write file NAME"},
      {"file_open_append('NAME')", "file_write_string('x') file_close()",
       "In secure mode you cannot append to file NAME"},
      {"f = file_bin_open('NAME', 1)", "file_bin_write_byte(f, 120) file_bin_close(f)",
       "In secure mode you cannot write file NAME"},
      {"f = file_bin_open('NAME', 2)", "file_bin_write_byte(f, 120) file_bin_close(f)",
       "In secure mode you cannot write file NAME"},
      {"ini_open('NAME') ini_write_string('s', 'k', 'x')", "ini_close()",
       "In secure mode you cannot write file NAME"},
      {"ini_open('NAME') ini_write_real('s', 'k', 1)", "ini_close()",
       "In secure mode you cannot write file NAME"},
      {"file_copy('a.txt', 'NAME')", "", "In Secure mode you cannot copy file a.txt to NAME"},
      {"m = d3d_model_create() d3d_model_block(m, 0, 0, 0, 1, 1, 1, 1, 1) d3d_model_save(m, "
       "'NAME')",
       "d3d_model_destroy(m)", "In secure mode you cannot save model to file NAME"},
      {"game_save('NAME')", "", "In secure mode you cannot save game to file NAME"},
  };
  // Searches from the start after each replacement, so a name that itself held NAME would never
  // end the loop.
  auto with = [](std::string text, const std::string& name) {
    for (size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, name);
    return text;
  };
  // Cuts the value off the report: "-1 !text" gives "text", and a report without an error gives an
  // empty string.
  auto message = [](const std::string& report) {
    const size_t at = report.find(" !");
    return at == std::string::npos ? std::string() : report.substr(at + 2);
  };
  for (const Row& row : rows) {
    const std::string both = std::string(row.open) + " " + row.write;
    w.Run_SecureMode = true;
    for (const char* name : {"link.txt", "dangling.txt"}) {
      EXPECT_EQ(message(RunReport(with(row.open, name))), with(row.refusal, name))
          << with(row.open, name);
      // Closes before the files are checked, so that a write made on closing would be noticed too.
      RunReport("ini_close()");
      EXPECT_EQ(Read(outside / "target.txt"), "kept") << with(row.open, name);
      EXPECT_FALSE(fs::exists(outside / "missing.txt")) << with(row.open, name);
    }
    EXPECT_EQ(message(RunReport(with(both, "inside.txt"))), "") << row.open;
    EXPECT_NE(Read(folder / "real.txt"), "inside") << row.open;
    // The write must go through the link. Replacing the link with a new file would also change
    // what the name reads as, but would leave a plain file here.
    EXPECT_TRUE(fs::is_symlink(folder / "inside.txt")) << row.open;
    // Puts the old text back; otherwise the next row's check for a change would pass without a
    // write.
    Write(folder / "real.txt", "inside");

    // With secure mode off the same calls must reach the file outside and keep the link as a link.
    w.Run_SecureMode = false;
    EXPECT_EQ(message(RunReport(with(both, "link.txt"))), "") << row.open;
    EXPECT_NE(Read(outside / "target.txt"), "kept") << row.open;
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt")) << row.open;
    Write(outside / "target.txt", "kept");
  }
  // Reading through a link stays allowed.
  w.Run_SecureMode = true;
  EXPECT_EQ(RunReport("f = file_text_open_read('link.txt') return file_text_read_string(f)"),
            "'kept'");
  RunReport("file_text_close(f)");
  // This folder lies beside the fixture's folder, so the test removes it itself.
  fs::remove_all(outside);
}

}  // namespace
