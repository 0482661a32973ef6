/*
 * Runs short scripts on the file, INI, registry, program and disk built-ins and compares the
 * report each gives, then looks at what is on the disk. A report holds the returned value, with
 * strings in quotes, and after " !" the error, so one text states both. Variables, open files, the
 * registry root and secure mode outlast a script. Tests therefore close files and put settings
 * back between cases, and some tables must run in their order because a case uses what an earlier
 * one wrote.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "code/Script_Context.h"
#include "functions/Function_File.h"
#include "platform/registry/Registry.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/DataNew_Main.h"
#include "tests/functions/File_Fixture.h"

namespace fs = std::filesystem;

namespace {

// A call with NAME as its file name, run with a plain name and with a name holding a folder,
// with secure mode off and on. Rows that refuse every name in secure mode say so.
TEST_F(FileFunctions, SecureModeMatrix) {
  // In code and refusal NAME stands for the name under test. In secure mode with_path is refused
  // in each row, plain only where refuses_plain is set.
  struct Row {
    const char* code;
    const char* plain;
    const char* with_path;
    bool refuses_plain;
    const char* refusal;  // followed by the name (or its own ending)
  };
  // The rows that delete from an INI file use o.ini, which holds section s with key k, so there is
  // a change to write. The rename to NAME takes c.txt, which the set-up does not create, because a
  // rename does not replace a file.
  const Row rows[] = {
      {"return file_text_open_write('NAME')", "a.txt", "sub\\a.txt", false,
       "In secure mode you cannot write file NAME"},
      {"return file_text_open_append('NAME')", "a.txt", "sub/a.txt", false,
       "In secure mode you cannot append to file NAME"},
      {"file_open_write('NAME')", "a.txt", "sub\\a.txt", false,
       "In secure mode you cannot write file NAME"},
      {"file_open_append('NAME')", "a.txt", "sub\\a.txt", false,
       "In secure mode you cannot append to file NAME"},
      {"return file_bin_open('NAME', 1)", "a.txt", "sub\\a.txt", false,
       "In secure mode you cannot write file NAME"},
      {"return file_bin_open('NAME', 2)", "a.txt", "sub\\a.txt", false,
       "In secure mode you cannot write file NAME"},
      // Reading does not write, but opening a missing file creates it.
      {"return file_bin_open('NAME', 0)", "new.bin", "sub\\new.bin", false,
       "In secure mode you cannot write file NAME"},
      {"file_delete('NAME')", "a.txt", "sub\\a.txt", false,
       "In Secure mode you cannot delete file NAME"},
      {"file_rename('NAME', 'b.txt')", "a.txt", "sub\\a.txt", false,
       "In Secure mode you cannot rename file NAME into b.txt"},
      {"file_rename('b.txt', 'NAME')", "c.txt", "sub\\c.txt", false,
       "In Secure mode you cannot rename file b.txt into NAME"},
      {"file_copy('NAME', 'b.txt')", "a.txt", "sub\\a.txt", false,
       "In Secure mode you cannot copy file NAME to b.txt"},
      {"directory_create('NAME')", "d", "sub\\d", false,
       "In Secure mode you cannot create directory NAME"},
      {"ini_open('NAME') ini_write_string('s', 'k', 'v')", "a.ini", "sub\\a.ini", false,
       "In secure mode you cannot write file NAME"},
      {"ini_open('NAME') ini_write_real('s', 'k', 1)", "a.ini", "sub\\a.ini", false,
       "In secure mode you cannot write file NAME"},
      {"ini_open('NAME') ini_key_delete('s', 'k')", "o.ini", "sub\\o.ini", false,
       "In secure mode you cannot write file NAME"},
      {"ini_open('NAME') ini_section_delete('s')", "o.ini", "sub\\o.ini", false,
       "In secure mode you cannot write file NAME"},
      {"execute_program('NAME', '', 0)", "true", "/bin/true", true,
       "In Secure mode you cannot execute program NAME"},
      {"registry_write_string_ext('NAME', 'v', 'x')", "Key", "Key\\Sub", true,
       "In Secure mode you cannot write registry entries in NAME"},
      {"registry_write_real_ext('NAME', 'v', 1)", "Key", "Key\\Sub", true,
       "In Secure mode you cannot write registry entries in NAME"},
      // Only creating the missing key is a write.
      {"return registry_exists_ext('NAME', 'v')", "Key", "Key\\Sub", true,
       "In Secure mode you cannot write registry entries in NAME"},
  };
  // Looks for NAME from the start after each replacement, so the name put in must not hold NAME
  // itself.
  auto with = [](std::string text, const std::string& name) {
    for (size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, name);
    return text;
  };
  for (const Row& row : rows) {
    for (bool secure : {false, true}) {
      for (bool path : {false, true}) {
        // The run before may have left files open. Their slots are freed so that the openers find
        // room; errors from closing unopened files do not matter here.
        RunReport("file_close() ini_close() file_text_close(1) file_text_close(2)");
        for (int slot = 1; slot <= 32; slot++)
          RunReport("file_bin_close(" + std::to_string(slot) + ")");
        // registry_exists_ext creates the key it asks for, so without this the later runs of that
        // row would find the key and have nothing to create.
        fs::remove_all(Registry_Folder());
        // Writes the files anew, since the calls before may have deleted, renamed or overwritten
        // them. The text is a valid INI file for the rows that need one.
        for (const char* f : {"a.txt", "b.txt", "sub/a.txt", "o.ini", "sub/o.ini"})
          Write(folder / f, "[s]\nk=1\n");
        // new.bin has to be missing: opening it for reading counts as a write only when it must be
        // created.
        fs::remove(folder / "new.bin");
        fs::remove(folder / "sub/new.bin");
        const std::string name = path ? row.with_path : row.plain;
        World().Run_SecureMode = secure;
        // Taken after the set-up and just before the call, so that a difference can only come from
        // the call.
        auto before = Snapshot();
        // Drops errors the closing calls may have left.
        Script().Code_ErrorLast.clear();
        std::string result = RunReport(with(row.code, name));
        // Of the four runs, the two with secure mode off are never refused. With it on, the name
        // with a folder is refused, and the plain one only if the row says so.
        const bool refused = secure && (path || row.refuses_plain);
        const std::string context = with(row.code, name) + (secure ? " (secure)" : "");
        if (refused) {
          EXPECT_NE(result.find(" !" + with(row.refusal, name)), std::string::npos)
              << context << ": " << result;
          // A refusal has to come before the first change: the files must be just as they were.
          EXPECT_EQ(Snapshot(), before) << context;
          // Where a refused call returns a negative number, it must be exactly -1, followed by the
          // error.
          if (result[0] == '-') {
            EXPECT_EQ(result.substr(0, 3), "-1 ") << context;
          }
        } else {
          EXPECT_EQ(result.find('!'), std::string::npos) << context << ": " << result;
        }
      }
    }
  }
  // Outside the table: calls that stay allowed in secure mode, and execute_shell, which is refused
  // even for a plain name.
  World().Run_SecureMode = true;
  Write(folder / "sub/old.bin", "x");
  EXPECT_EQ(RunReport("return file_bin_open('sub\\old.bin', 0) > 0"),
            "1");  // reading an existing file
  EXPECT_EQ(RunReport("return file_exists('sub\\a.txt')"), "1");
  EXPECT_EQ(RunReport("return execute_shell('x.txt', '')"),
            "0 !In Secure mode you cannot execute program x.txt");
  RunReport("registry_write_string('own', 'yes')");  // the game's own key stays writable
  EXPECT_EQ(RunReport("return registry_read_string('own')"), "'yes'");
}

// Secure mode comes on only when Warning is stored and not 0 and CorvaneRunning is not 0. A
// missing CorvaneRunning counts like 1, as the second case shows; a missing Warning leaves secure
// mode off.
TEST_F(FileFunctions, SecureModeFromPreferences) {
  const char* key = "\\Software\\Corvane\\Version 8.1\\Preferences";
  struct Case {
    int warning, running;  // -1: value missing
    bool secure;
  };
  const Case cases[] = {{-1, -1, false}, {1, -1, true}, {1, 1, true},
                        {1, 0, false},   {0, 1, false}, {-1, 1, false}};
  for (const Case& c : cases) {
    // Empties the registry, so that a value from the case before does not pass for a missing one.
    fs::remove_all(Registry_Folder());
    Registry_CreateKey(TRegistryRoot::CurrentUser, key);
    if (c.warning >= 0)
      Registry_WriteInteger(TRegistryRoot::CurrentUser, key, "Warning", c.warning);
    if (c.running >= 0)
      Registry_WriteInteger(TRegistryRoot::CurrentUser, key, "CorvaneRunning", c.running);
    // The preferences are read in this call, so it is repeated after each change of the registry.
    Function_RegisterAll();
    EXPECT_EQ(World().Run_SecureMode, c.secure) << c.warning << " " << c.running;
  }
}

// Text files and binary files each have 32 slots, numbered from 1 in the order of opening. A
// closed slot is the next one given out, and opening a 33rd file fails.
TEST_F(FileFunctions, ThirtyTwoSlots) {
  for (const char* open : {"file_text_open_write", "file_bin_open"}) {
    // The binary opener takes a mode as second argument, here 1 for writing; the text opener takes
    // the name alone.
    const std::string mode = std::string(open) == "file_bin_open" ? ", 1)" : ")";
    for (int i = 1; i <= 32; i++)
      ASSERT_EQ(RunReport("return " + std::string(open) + "('f" + std::to_string(i) + "'" + mode),
                std::to_string(i));
    EXPECT_EQ(RunReport("return " + std::string(open) + "('f33'" + mode),
              "-1 !Cannot open another file (maximum exceeded).");
    // The limit is checked before the file is created, so the refused call leaves nothing on the
    // disk.
    EXPECT_FALSE(fs::exists(folder / "f33"));
    // Closes the slot in both kinds, so that the same line serves both openers. With 5 as the one
    // free slot, the next open must return 5.
    RunReport("file_text_close(5) file_bin_close(5)");
    EXPECT_EQ(RunReport("return " + std::string(open) + "('again'" + mode), "5");
    for (int i = 1; i <= 32; i++)
      RunReport("file_text_close(" + std::to_string(i) + ") file_bin_close(" + std::to_string(i) +
                ")");
  }
}

// Reads a number and then the rest of the line, shown as "number|rest". The character that ends
// the number is consumed: of "3 4" the blank is gone and "4" is left, and of "1.2.3" the second
// point is gone. A line break is not consumed.
TEST_F(FileFunctions, TextNumberReader) {
  const Case cases[] = {
      {" -12.5abc", "-12.5|bc"},  // the first letter is consumed
      {"3 4", "3|4"},
      {"1.2.3", "1.2|3"},
      {"\r\nnext", "0|"},  // an empty line: the break stays
      {"1,5", "1.5|"},
      {"\t 7\r\n8", "7|"},
      {"2. 5", "2.5|"},  // blanks after the mark count as before a first digit
      {"--4x", "-4|"},
      {"1.23", "1.23|"},  // the nearest real, not 1 + 0.2 + 0.03
      {"0.30000000000000000000009", "0.3|"},
      {"", "0|"},
  };
  for (const Case& c : cases) {
    Write(folder / "n.txt", c.text);
    // Only the rest of the line is returned here; the number stays in v for the next script.
    std::string rest = RunReport(
        "f = file_text_open_read('n.txt') v = file_text_read_real(f) "
        "t = file_text_read_string(f) file_text_close(f) return t");
    // The report puts the string in quotes, so its first and last characters are cut off: 'bc'
    // becomes bc.
    EXPECT_EQ(RunReport("return v") + "|" + rest.substr(1, rest.size() - 2), c.result) << c.text;
  }
  Write(folder / "n.txt", "5\r\n6\n7");
  // One number carries five results: 5, 6 and 7 give 567, the end of line after the 5 adds 1000
  // and the end of file adds 10000, in all 11567. The lines end once with CR LF and once with LF,
  // and both must count as line ends.
  EXPECT_EQ(RunReport("file_open_read('n.txt') a = file_read_real() e = file_eoln() file_readln() "
                      "b = file_read_real() file_readln() c = file_read_real() "
                      "return a * 100 + b * 10 + c + e * 1000 + file_eof() * 10000"),
            "11567");
}

// A number is written with a space before it. A whole number has no decimals, others have six, cut
// and not rounded; what is cut to nothing, like 0.0000004, is written as a plain 0.
TEST_F(FileFunctions, TextNumberWriter) {
  const Case cases[] = {
      {"1.25", " 1.250000"},         {"3", " 3"},
      {"-0.5", " -0.500000"},        {"0.0000004", " 0"},  // below a millionth
      {"1.9999999", " 1.999999"},                          // truncated, not rounded
      {"3000000000", " 3000000000"}, {"-7", " -7"},
  };
  for (const Case& c : cases) {
    RunReport(std::string("f = file_text_open_write('w.txt') file_text_write_real(f, ") + c.text +
              ")");
    EXPECT_EQ(Read(folder / "w.txt"), c.result) << c.text;  // on disk while the file is open
    RunReport("file_text_close(f)");
  }
  // Appending goes on after the line break, which is written as CR LF.
  RunReport(
      "f = file_text_open_write('w.txt') file_text_write_string(f, 'ab') file_text_writeln(f) "
      "file_text_close(f) f = file_text_open_append('w.txt') file_text_write_string(f, 'c') "
      "file_text_close(f)");
  EXPECT_EQ(Read(folder / "w.txt"), "ab\r\nc");
  // The built-ins without a file number write numbers the same way: the space in "x 2" comes from
  // the number and not from the string.
  RunReport("file_open_write('s.txt') file_write_string('x') file_write_real(2) file_writeln()");
  EXPECT_EQ(Read(folder / "s.txt"), "x 2\r\n");
}

TEST_F(FileFunctions, TextFileErrors) {
  // The last line has no break, so the second file_text_readln has to stop at the end of the file.
  Write(folder / "r.txt", "line one\r\nline two");
  // A missing file gives -1 without an error, a folder gives -1 with one. Closing slot 33, which
  // does not exist, is an error, while closing the unused slot 7 is not. A second file_open_read
  // simply starts reading again from the first line.
  const Case cases[] = {
      {"return file_text_open_read('missing.txt')", "-1"},
      {"return file_text_open_read('.')", "-1 !Error opening file for reading."},
      {"f = file_text_open_read('r.txt') return file_text_read_string(f) + '/' + "
       "string(file_text_eoln(f))",
       "'line one/1'"},
      {"f = file_text_open_read('r.txt') file_text_readln(f) file_text_readln(f) return "
       "file_text_eof(f)",
       "1"},
      {"f = file_text_open_read('r.txt') file_text_write_string(f, 'x')",
       "0 !File is not opened for writing."},
      {"f = file_text_open_write('w.txt') return file_text_read_string(f)",
       "0 !File is not opened for reading."},
      {"return file_text_eof(0)", "0 !File is not opened for reading."},
      {"file_text_close(33)", "0 !Trying to close unexisting text file."},
      {"file_text_close(7)", "0"},
      {"return file_read_string()", "0 !File not opened for reading."},
      {"return file_eof()", "0 !File is not opened for reading."},
      {"file_writeln()", "0 !File not opened for writing."},
      {"file_open_read('missing.txt') return file_eof()", "0 !File is not opened for reading."},
      {"file_open_read('r.txt') file_open_read('r.txt') return file_read_string()", "'line one'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunReport(c.text), c.result) << c.text;
    // Frees the slots, because a case that stopped at an error did not close its file.
    RunReport("file_close() file_text_close(1) file_text_close(2)");
  }
}

TEST_F(FileFunctions, BinaryFiles) {
  // Mode 0 creates a missing file: slot 1 and size 0 give 1 * 10 + 0 = 10.
  EXPECT_EQ(RunReport("f = file_bin_open('new.bin', 0) return f * 10 + file_bin_size(f)"), "10");
  EXPECT_TRUE(fs::exists(folder / "new.bin"));
  RunReport("file_bin_close(f)");
  // The cases run in order on one b.bin. 322 is stored as its low byte, 322 - 256 = 66, so the
  // file holds 65 and 66. The second case reads that 66 at position 1: 66 * 1000 + 2 * 10 + 2 =
  // 66022.
  const Case cases[] = {
      {"f = file_bin_open('b.bin', 1) file_bin_write_byte(f, 65) file_bin_write_byte(f, 322) "
       "return file_bin_position(f)",
       "2"},
      {"f = file_bin_open('b.bin', 2) file_bin_seek(f, 1) a = file_bin_read_byte(f) "
       "return a * 1000 + file_bin_size(f) * 10 + file_bin_position(f)",
       "66022"},
      {"f = file_bin_open('b.bin', 0) file_bin_seek(f, 2) return file_bin_read_byte(f)",
       "0 !Error reading byte."},
      {"f = file_bin_open('b.bin', 0) return file_bin_write_byte(f, 1)", "0 !Error writing byte."},
      {"f = file_bin_open('b.bin', 0) file_bin_rewrite(f)", "0 !Error rewriting file."},
      {"f = file_bin_open('b.bin', 1) return file_bin_read_byte(f)", "0 !Error reading byte."},
      {"return file_bin_read_byte(0)", "0 !File is not opened."},
      {"file_bin_close(3)", "0 !Trying to close unopened file."},
      {"file_bin_rewrite(40)", "0 !Trying to rewrite unopened file."},
      {"f = file_bin_open('b.bin', 2) file_bin_seek(f, -1)", "0 !Error seeking."},
      {"return file_bin_open('.', 2)", "-1 !Error opening binary file."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunReport(c.text), c.result) << c.text;
    RunReport("file_bin_close(f)");
  }
  // Still both bytes, although later cases opened the file for writing and tried to rewrite it in
  // mode 0: opening in mode 1 does not empty a file, and the refused calls changed nothing.
  EXPECT_EQ(Read(folder / "b.bin"), "AB");
  // The rewrite empties the whole file, not just the part after position 1.
  RunReport(
      "f = file_bin_open('b.bin', 2) file_bin_seek(f, 1) file_bin_rewrite(f) file_bin_close(f)");
  EXPECT_EQ(Read(folder / "b.bin"), "");
}

// A name finds an existing file or folder whatever its case, and a backslash separates folders
// like a slash. A new file goes into the folder found that way, so no second folder "data" appears
// beside "Data".
TEST_F(FileFunctions, CaseInsensitiveNamesAndBackslashes) {
  Write(folder / "Data/Save.TXT", "kept");
  const Case cases[] = {
      {"return file_exists('data\\save.txt')", "1"},
      {"return file_exists('Data/Save.TXT')", "1"},
      {"return file_exists('data')", "0"},  // a directory is not a file
      {"return directory_exists('DATA')", "1"},
      {"f = file_text_open_read('DATA\\SAVE.txt') return file_text_read_string(f)", "'kept'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunReport(c.text), c.result) << c.text;
    RunReport("file_text_close(1)");
  }
  RunReport(
      "f = file_text_open_write('data\\New.txt') file_text_write_string(f, 'n') "
      "file_text_close(f)");
  EXPECT_EQ(Read(folder / "Data/New.txt"), "n");  // new names keep their case, in the found folder
  // Source and target each name the folder in another case; both must end up in the one folder
  // "Data".
  RunReport(
      "file_copy('DATA\\save.txt', 'data\\copy.txt') file_rename('data\\copy.txt', "
      "'data\\moved.txt')");
  EXPECT_EQ(Read(folder / "Data/moved.txt"), "kept");
  RunReport("file_delete('data\\SAVE.TXT')");
  EXPECT_FALSE(fs::exists(folder / "Data/Save.TXT"));
  // Creates both levels in one call, although "a" did not exist before.
  RunReport("directory_create('data\\a\\b')");
  EXPECT_TRUE(fs::is_directory(folder / "Data/a/b"));
}

// Renaming onto an existing name leaves both files as they are, whereas copying onto it replaces
// the content.
TEST_F(FileFunctions, RenameNeverReplaces) {
  Write(folder / "a.txt", "a");
  Write(folder / "b.txt", "b");
  RunReport("file_rename('a.txt', 'b.txt')");
  EXPECT_EQ(Read(folder / "b.txt"), "b");
  EXPECT_TRUE(fs::exists(folder / "a.txt"));
  RunReport("file_copy('a.txt', 'b.txt')");  // copying does
  EXPECT_EQ(Read(folder / "b.txt"), "a");
}

TEST_F(FileFunctions, SearchAndAttributes) {
  // Covers the kinds that the search tells apart: names in either case, another ending, a name
  // hidden by its leading dot, and below a folder whose name also matches *.txt.
  for (const char* f : {"b.TXT", "a.txt", "c.dat", ".hidden.txt"}) Write(folder / f, "x");
  fs::create_directory(folder / "sub.txt");
  Write(folder / "sub.txt/inner.txt", "x");
  // Joins the first result and those of file_find_next until an empty string comes. The limit of
  // ten keeps a search that never ends from hanging the test.
  auto all = [this](const std::string& first) {
    std::string out = RunReport("return " + first);
    for (int i = 0; i < 10; i++) {
      std::string next = RunReport("return file_find_next()");
      if (next == "''") break;
      out += " " + next;
    }
    return out;
  };
  // The second argument adds kinds to the plain files: 2 the hidden ones, 16 the folders. With 0
  // neither .hidden.txt nor the folder sub.txt is found.
  EXPECT_EQ(all("file_find_first('*.txt', 0)"), "'a.txt' 'b.TXT'");
  EXPECT_EQ(all("file_find_first('*.TXT', 2)"), "'.hidden.txt' 'a.txt' 'b.TXT'");
  EXPECT_EQ(all("file_find_first('*.txt', 16)"), "'a.txt' 'b.TXT' 'sub.txt'");
  EXPECT_EQ(all("file_find_first('SUB.TXT\\*', 0)"), "'inner.txt'");
  EXPECT_EQ(all("file_find_first('?.dat', 0)"), "'c.dat'");
  EXPECT_EQ(all("file_find_first('*.none', 0)"), "''");
  // The search had b.TXT still to give, so the empty string afterwards shows that closing dropped
  // it.
  RunReport("file_find_first('*.txt', 0) file_find_close()");
  EXPECT_EQ(RunReport("return file_find_next()"), "''");

  // Without any write permission the file counts as read-only, which is attribute 1.
  chmod((folder / "c.dat").c_str(), 0444);
  // The answer is 1 or 0 and not the attribute's own number: asking for 32 gives 1. A missing file
  // gives -1, so it can be told from a file without the attribute.
  const Case cases[] = {
      {"return file_attributes('missing', 63)", "-1"},
      {"return file_attributes('c.dat', 1)", "1"},
      {"return file_attributes('a.txt', 1)", "0"},
      {"return file_attributes('a.txt', 32)", "1"},
      {"return file_attributes('SUB.txt', 16)", "1"},
      {"return file_attributes('.hidden.txt', 2)", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

// These built-ins work on the text of the name alone, and none of the files exists. A colon ends
// the drive part even without a backslash, and a dot counts as the start of an extension only
// after the last separator, so "my.dir\save" has none and gets ".bak" added.
TEST_F(FileFunctions, FileNames) {
  const Case cases[] = {
      {"return filename_name('C:\\games\\save.dat')", "'save.dat'"},
      {"return filename_name('C:save.dat')", "'save.dat'"},
      {"return filename_path('C:\\games\\save.dat')", "'C:\\games\\'"},
      {"return filename_dir('C:\\games\\save.dat')", "'C:\\games'"},
      {"return filename_dir('C:\\save.dat')", "'C:\\'"},  // the root keeps its backslash
      {"return filename_dir('/home/a.txt')", "'/home'"},
      {"return filename_dir('save.dat')", "''"},
      {"return filename_drive('C:\\games\\save.dat')", "'C:'"},
      {"return filename_drive('\\\\server\\share\\dir\\f.txt')", "'\\\\server\\share'"},
      {"return filename_drive('games\\f.txt')", "''"},
      {"return filename_ext('C:\\my.games\\save')", "''"},
      {"return filename_ext('save.tar.gz')", "'.gz'"},
      {"return filename_ext('save.')", "'.'"},
      {"return filename_change_ext('a\\save.dat', '.bak')", "'a\\save.bak'"},
      {"return filename_change_ext('my.dir\\save', '.bak')", "'my.dir\\save.bak'"},
      {"return filename_change_ext('save.dat', '')", "'save'"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(FileFunctions, IniFiles) {
  // The numbers try both decimal marks and exponents: 1,5E2 is 150 and -1E-2 is -0.01. The blanks
  // around Ann are dropped on reading.
  Write(folder / "g.ini", "[Scores]\nhigh=1,5E2\nsmall=-1E-2\nword=abc\nmixed=12x\nname= Ann \n");
  // The default is given only for a missing key: "word" exists but holds no number, so it reads as
  // 0 and not 7. In the sums the second question counts ten, so 1 means that the first exists and
  // the second does not.
  const Case cases[] = {
      {"return ini_read_real('scores', 'HIGH', 0)", "150"},
      {"return ini_read_real('Scores', 'small', 0)", "-0.01"},
      {"return ini_read_real('Scores', 'missing', 2.5)", "2.5"},
      {"return ini_read_real('Scores', 'word', 7)", "0"},
      {"return ini_read_real('Scores', 'mixed', 7)", "12"},
      {"return ini_read_string('SCORES', 'name', 'x')", "'Ann'"},
      {"return ini_read_string('Scores', 'none', 'x')", "'x'"},
      {"return ini_key_exists('scores', 'word') + ini_key_exists('scores', 'none') * 10", "1"},
      {"return ini_section_exists('SCORES') + ini_section_exists('other') * 10", "1"},
  };
  // Opened under another case than the file has; the changes below must still land in g.ini.
  RunReport("ini_open('G.INI')");
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;

  // Every change is on disk before the built-in returns.
  RunReport(
      "ini_write_real('Scores', 'tenth', 0.1) ini_write_real('Scores', 'big', "
      "100000000000000000000) "
      "ini_write_real('Scores', 'tiny', -0.0000015) ini_write_real('New', 'k', 1/3)");
  // Read before ini_close on purpose. The lines show the number format: at most 15 digits, so 1/3
  // ends after 15 threes, and an exponent for very large and very small numbers.
  std::string text = Read(folder / "g.ini");
  for (const char* line : {"tenth=0.1\n", "big=1E20\n", "tiny=-1.5E-6\n", "k=0.333333333333333\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
  // The names are given in another case than in the file, and both deletions must find them.
  RunReport("ini_key_delete('scores', 'word') ini_section_delete('new')");
  text = Read(folder / "g.ini");
  EXPECT_EQ(text.find("word"), std::string::npos);
  EXPECT_EQ(text.find("[New]"), std::string::npos);
  // Closing and opening again makes sure the value comes from the file and not from what was held
  // in memory.
  EXPECT_EQ(RunReport("ini_close() ini_open('g.ini') return ini_read_real('Scores', 'tenth', 0)"),
            "0.1");

  RunReport("ini_close() ini_open('fresh.ini') ini_close()");
  EXPECT_FALSE(fs::exists(folder / "fresh.ini"));  // nothing to write back
  // No INI file is open at this point. Reading, writing and deleting each have their own wording
  // of the error.
  const Case closed[] = {
      {"return ini_read_string('a', 'b', 'c')", "0 !Trying to read from undefined INI file"},
      {"return ini_section_exists('a')", "0 !Trying to read from undefined INI file"},
      {"ini_write_real('a', 'b', 1)", "0 !Trying to write to undefined INI file"},
      {"ini_key_delete('a', 'b')", "0 !Trying to change undefined INI file"},
  };
  for (const Case& c : closed) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

// Numbers no real holds are written in the general format's words, and read back as none.
TEST_F(FileFunctions, IniNumbersBeyondTheReals) {
  // 400 nines are far beyond the largest real, about 1.8E308, so reading them gives infinity.
  Write(folder / "nines.txt", std::string(400, '9'));
  RunReport(
      "f = file_text_open_read('nines.txt') global.v = file_text_read_real(f) file_text_close(f)");
  // Infinity minus itself gives the value that is no number. Reading 'big' back gives 0 and not
  // the default 5, because the key exists but INF holds no digits.
  EXPECT_EQ(RunReport("ini_open('n.ini') ini_write_real('n', 'big', global.v) "
                      "ini_write_real('n', 'small', -global.v) ini_write_real('n', 'none', "
                      "global.v - global.v) "
                      "return ini_read_real('n', 'big', 5)"),
            "0");
  const std::string text = Read(folder / "n.ini");
  for (const char* line : {"big=INF\n", "small=-INF\n", "none=NAN\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
}

// A folder named as a file is read as no file, never as its contents.
TEST_F(FileFunctions, FoldersAreNotFiles) {
  fs::create_directory(folder / "sub");
  // What comes back depends on the built-in: an INI file on a folder acts as an empty one without
  // an error, while the text and binary openers report that they failed.
  const Case cases[] = {
      {"ini_open('..') return ini_read_string('a', 'b', 'none')", "'none'"},
      {"ini_open('sub') return ini_section_exists('a')", "0"},
      {"return file_text_open_read('sub')", "-1 !Error opening file for reading."},
      {"file_open_read('sub')", "0 !Error opening file for reading."},
      {"return file_bin_open('sub', 0)", "-1 !Error opening binary file."},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(FileFunctions, IniRealText) {
  // Reading stops at the first character that does not fit: a second point in "2.5.1", a second e
  // in "1e2e3". An exponent without digits, as in "3E", is ignored, and a text that does not begin
  // as a number is 0.
  const std::pair<const char*, double> cases[] = {
      {"1,5E2", 150},
      {"-1E-2", -0.01},
      {"", 0},
      {"x1", 0},
      {"2.5.1", 2.5},
      {"1e2e3", 100},
      {"-.5", -0.5},
      {"3E", 3},
      {"1E-0", 1},
      {"0.25", 0.25},
      {"0.75", 0.75},
      {"1.23", 1.23},
      {"0.3", 0.3},  // scaled once: the nearest real
      {"0.1000000000000000000000001", 0.1},
  };
  // EXPECT_DOUBLE_EQ allows a few units in the last place; these must be exact.
  for (const char* text : {"0.75", "1.23", "0.3", "123.456"})
    EXPECT_EQ(File_IniTextToReal(text), std::strtod(text, nullptr)) << text;
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(File_IniTextToReal(text), value) << text;
}

TEST_F(FileFunctions, Registry) {
  // The cases run in order and use the values of earlier ones. Names ignore case, so both
  // questions in the seventh case count: 1 + 10 = 11. A value keeps its type, and reading it as
  // the other type gives 0 or an empty string.
  const Case cases[] = {
      {"return registry_read_string('name')", "''"},
      {"return registry_exists('name')", "0"},
      {"registry_write_string('name', 'Ann') return registry_read_string('name')", "'Ann'"},
      {"registry_write_real('score', 0.1) return registry_read_real('score')", "0.1"},
      {"return registry_read_real('name')", "0"},  // a string is not read as a real
      {"return registry_read_string('score')", "''"},
      {"return registry_exists('NAME') + registry_exists('score') * 10", "11"},
      {"registry_write_real_ext('Soft\\Other', 'x', -2.5) return "
       "registry_read_real_ext('soft\\other', 'X')",
       "-2.5"},
      {"registry_set_root(1) return registry_read_real_ext('Soft\\Other', 'x')", "0"},
      {"registry_write_string_ext('Soft', 'm', 'lm') registry_set_root(0) "
       "return registry_read_string_ext('Soft', 'm')",
       "''"},
      {"registry_set_root(1) return registry_read_string_ext('Soft', 'm')", "'lm'"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
  // The last case left root 1 chosen, and the choice outlasts the script; the checks below look
  // under the current user.
  RunReport("registry_set_root(0)");

  // Reading leaves a missing key missing; asking whether a value exists creates it.
  World().Runner_GameId = 77;
  const TRegistryRoot user = TRegistryRoot::CurrentUser;
  // The new game number gives the game a key of its own that does not exist yet, so these reads
  // would show it if they created one.
  RunReport("registry_read_string('a') registry_read_real('a')");
  EXPECT_FALSE(Registry_KeyExists(user, "\\Software\\Corvane\\77"));
  RunReport("registry_exists('a')");
  EXPECT_TRUE(Registry_KeyExists(user, "\\Software\\Corvane\\77"));
  // The _ext form takes its key straight from the root, without the path of the game's own key,
  // and creates it too.
  EXPECT_EQ(RunReport("return registry_exists_ext('New\\Key', 'v')"), "0");
  EXPECT_TRUE(Registry_KeyExists(user, "New\\Key"));
}

TEST_F(FileFunctions, Programs) {
  // The double quotes keep the whole command as one argument for sh. The last argument 1 makes the
  // call wait; without it out.txt might not be written yet when it is read.
  EXPECT_EQ(RunReport("execute_program('sh', '-c \"echo hi > out.txt\"', 1)"), "0");
  EXPECT_EQ(Read(folder / "out.txt"), "hi\n");  // waited for
  EXPECT_EQ(RunReport("execute_program('no-such-program-here', '', 1)"),
            "0 !Cannot execute no-such-program-here");
  EXPECT_EQ(RunReport("return parameter_string(0)"), "'" + Runner_ExePath() + "'");
  // An index beyond the last parameter gives an empty string and no error, and so does an unset
  // environment variable below.
  EXPECT_EQ(RunReport("return parameter_string(1000)"), "''");
  setenv("FILE_TEST_VALUE", "v 1", 1);
  EXPECT_EQ(RunReport("return environment_get_variable('FILE_TEST_VALUE')"), "'v 1'");
  EXPECT_EQ(RunReport("return environment_get_variable('FILE_TEST_UNSET')"), "''");
}

// A disk is named by its letter in either case, with or without what follows it; no name or an
// empty one also gives a disk. An unknown letter gives -1. The amounts differ between machines, so
// the cases only compare them.
TEST_F(FileFunctions, DiskSpace) {
  const Case cases[] = {
      {"return disk_free() > 0", "1"},
      {"return disk_free('') > 0", "1"},
      {"return disk_size('c') >= disk_free('C:\\')", "1"},
      {"return disk_free('Q')", "-1"},
      {"return disk_size('q:\\')", "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(FileFunctions, IncludedFiles) {
  RWorld& w = World();
  // Built by hand as loading a game would leave it: one integer as data, which is four bytes and
  // explains the sizes checked below. s_freedata is off because the data is exported more than
  // once.
  auto file = std::make_unique<CDataFile>();
  file->s_filename = "inc.txt";
  file->s_exists = true;
  file->s_store = true;
  file->s_data = std::make_unique<CStream>();
  file->s_data->WriteInteger(7);
  file->s_exportaction = 2;
  file->s_freedata = false;
  // The list takes over the entry and file is empty afterwards, so the last check goes through the
  // list.
  w.DataFile_List.push_back(std::move(file));
  EXPECT_EQ(RunReport("export_include_file('none')"), "0 !Trying to export non-existing file.");
  RunReport(
      "export_include_file('inc.txt') export_include_file_location('inc.txt', 'Out\\copy.txt')");
  EXPECT_EQ(Read(folder / "inc.txt").size(), 4u);
  EXPECT_FALSE(fs::exists(folder / "Out/copy.txt"));  // no such folder: nothing is created
  // Created as "out" while the script says "Out": the export has to find the folder whatever its
  // case.
  fs::create_directory(folder / "out");
  RunReport("export_include_file_location('inc.txt', 'Out\\copy.txt')");
  EXPECT_EQ(Read(folder / "out/copy.txt").size(), 4u);
  w.Run_SecureMode = true;
  // Even a plain name in the game's own folder is refused when a location is given.
  EXPECT_EQ(RunReport("export_include_file_location('inc.txt', 'x.txt')"),
            "0 !In secure mode you cannot export a file to a location.");
  w.Run_SecureMode = false;
  EXPECT_EQ(RunReport("discard_include_file('none')"), "0 !Trying to discard non-existing file.");
  RunReport("discard_include_file('inc.txt')");
  // Discarding drops the data but keeps the entry in the list, otherwise back() would have nothing
  // to return here.
  EXPECT_FALSE(w.DataFile_List.back()->HasData());
  DataFile_Clear();
}

}  // namespace
