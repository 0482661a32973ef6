// A packed game writes a text file and an INI file in its create event, reads them back under
// names of other case and with backslashes, reports what it read in a third file and ends.
#include "tests/e2e/Pack_Fixture.h"

using FileGame = PackFixture;

TEST_F(FileGame, WritesAndReadsBackATextAndAnIniFile) {
  // A backslash passes through two levels of escaping: four in this literal are two in the JSON
  // and one in the game's code. The read values are multiplied so that they print as whole
  // numbers, 0.75 * 100 = 75 and 2.5 * 10 = 25.
  const char* code =
      "directory_create('Out') "
      "f = file_text_open_write('Out\\\\notes.txt') "
      "file_text_write_string(f, 'hello') file_text_writeln(f) file_text_write_real(f, 2.5) "
      "file_text_close(f) "
      "ini_open('settings.ini') ini_write_real('game', 'volume', 0.75) "
      "ini_write_string('game', 'name', 'Ann') ini_close() "
      "ini_open('SETTINGS.INI') v = ini_read_real('Game', 'Volume', 0) "
      "n = ini_read_string('GAME', 'NAME', '') ini_close() "
      "f = file_text_open_read('out\\\\NOTES.txt') t = file_text_read_string(f) "
      "file_text_readln(f) "
      "r = file_text_read_real(f) e = file_text_eof(f) file_text_close(f) "
      "f = file_text_open_write('report.txt') "
      "file_text_write_string(f, t + '|' + n + '|' + string(v * 100) + '|' + string(r * 10) + '|' "
      "+ string(e)) "
      "file_text_close(f) game_end()";
  // The code is placed inside a JSON string, so it has to keep to single quotes.
  PackResult pack = Pack(std::string(R"({"game_id": 12,
      "objects": [{"name": "obj_files", "events": [{"type": "create", "actions": [{"code": ")") +
                         code + R"("}]}]}],
      "rooms": [{"name": "rm_files", "width": 32, "height": 32,
                 "instances": [{"object": "obj_files", "x": 0, "y": 0}]}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  fs::create_directories(dir / "config");
  // A game that does not end is killed after 60 seconds, which gives a status other than 0 instead
  // of a hanging test.
  PackResult run = Shell("cd '" + dir.string() + "' && env XDG_CONFIG_HOME='" +
                         (dir / "config").string() + "' SDL_VIDEODRIVER=offscreen TMPDIR='" +
                         (dir / "tmp").string() + "' timeout -s KILL 60 ./game.exe");
  ASSERT_EQ(run.exit_code, 0) << run.err;

  EXPECT_EQ(Read(dir / "report.txt"), "hello|Ann|75|25|1");
  // The file keeps the case it was created with. A line ends in CR LF, and a real is written with
  // a leading blank and six decimals.
  EXPECT_EQ(Read(dir / "Out" / "notes.txt"), "hello\r\n 2.500000");
  std::string ini = Read(dir / "settings.ini");
  EXPECT_NE(ini.find("volume=0.75"), std::string::npos) << ini;
  EXPECT_NE(ini.find("name=Ann"), std::string::npos) << ini;
}
