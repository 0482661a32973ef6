// Packed games call built-ins with counts, steps, lengths, numbers and names no game needs: each
// call returns (the game ends within its time limit) with the answer the built-in gives, and
// secure mode keeps every written file in the game's folder. Errors are not shown; error_last
// holds the last one with its context.
#include <cstdlib>
#include <string>

#include "runner/foundation/BM32_Bitmap.h"
#include "tests/e2e/Pack_Fixture.h"

namespace {

class AbsurdArgumentsGame : public PackFixture {
 protected:
  // Packs a game of one room holding the controller at (100, 300) and a solid box behind it at
  // (60, 300), both 16 x 16, with a second room rm_b and a path; code runs in the controller's
  // create event (or its draw event), and ends the game. The game runs in the folder "run" of
  // the test's folder, so that names outside its own folder stay in the test's.
  void PackAndRun(const std::string& code, const char* event = "create") {
    ASSERT_TRUE(TBitmap32(16, 16, 0xFF0000FF).SaveToImageFile((dir / "game" / "box.png").string()));
    PackResult pack = Pack(R"({"game_id": 31, "settings": {"showerrors": false},
        "sprites": [{"name": "spr_box", "images": ["box.png"]}],
        "paths": [{"name": "pth", "points": [[0, 0, 100]]}],
        "objects": [{"name": "obj_run", "sprite": "spr_box", "events": [{"type": ")" +
                           std::string(event) + R"(", "actions": [{"code": ")" + code + R"("}]}]},
                    {"name": "obj_t", "sprite": "spr_box", "solid": true}],
        "rooms": [{"name": "rm_a", "width": 640, "height": 480,
                   "instances": [{"object": "obj_run", "x": 100, "y": 300}, {"object": "obj_t", "x": 60, "y": 300}]},
                  {"name": "rm_b"}]})");
    ASSERT_EQ(pack.exit_code, 0) << pack.err;
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "run");
    run = Shell("cd '" + (dir / "run").string() + "' && " + limit + "env XDG_CONFIG_HOME='" +
                (dir / "config").string() + "' SDL_VIDEODRIVER=offscreen TMPDIR='" +
                (dir / "tmp").string() + "' timeout -s KILL 120 ../game.exe");
  }
  PackResult run{};
  std::string limit;  // shell commands run before the game, such as a ulimit
};

// Writes s to report.txt and ends the game.
constexpr const char* kReport =
    "f = file_text_open_write('report.txt'); file_text_write_string(f, s); "
    "file_text_close(f); game_end();";

}  // namespace

TEST_F(AbsurdArgumentsGame, CountsStepsAndLengthsWithoutEnd) {
  PackAndRun(
      std::string(
          "move_contact_all(2.5, 2147483647); s = string(x > 2000000000) + ';'; x = 100; y = 300; "
          "s += string_repeat(0, power(10, 308)) + string_repeat('', power(10, 308)) + "
          "power(10, 308) * '' + ';'; "
          "s += string(mp_linear_path(power(10, -308), obj_t, power(10, -308), rm_b, -power(10, "
          "308))); "
          "s += string(mp_linear_path_object(pth, 0, power(10, 308), 4294967296, 1)); "
          "s += string(mp_potential_path(pth, 100, -power(10, 308), 4, 2, false)); "
          "s += string(mp_potential_path_object('*', 4294967296, 0, 4, 2, obj_t)); "
          "x = power(10, 308); s += string(mp_linear_path(pth, 0, 0, power(10, 300), false)); "
          "s += ';' + string(x == power(10, 308)) + ',' + string(y); ") +
      kReport);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The short straight path to (1, 0) is found; the others are not.
  EXPECT_EQ(Read(dir / "run" / "report.txt"), "1;;10000;1,300");
}

TEST_F(AbsurdArgumentsGame, IniNumbersBeyondTheRealsAndFoldersAsFiles) {
  PackAndRun(
      std::string(
          "f = file_text_open_write('nines.txt'); file_text_write_string(f, string_repeat('9', "
          "400)); "
          "file_text_close(f); f = file_text_open_read('nines.txt'); v = file_text_read_real(f); "
          "file_text_close(f); "
          "ini_open('values.ini'); ini_write_real('n', 'big', v); ini_write_real('n', 'small', "
          "-v); "
          "ini_write_real('n', 'none', v - v); ini_close(); "
          "ini_open('..'); s = ini_read_string('a', 'b', 'empty') + ','; ini_close(); "
          "s += string(file_text_open_read('..')) + ',' + string(file_bin_open('..', 0)) + ',' + "
          "error_last + ';'; ") +
      kReport);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string ini = Read(dir / "run" / "values.ini");
  EXPECT_NE(ini.find("big=INF"), std::string::npos) << ini;
  EXPECT_NE(ini.find("small=-INF"), std::string::npos) << ini;
  EXPECT_NE(ini.find("none=NAN"), std::string::npos) << ini;
  const std::string report = Read(dir / "run" / "report.txt");
  EXPECT_EQ(report.substr(0, 12), "empty,-1,-1,") << report;
  EXPECT_NE(report.find("Error opening binary file.;"), std::string::npos) << report;
}

TEST_F(AbsurdArgumentsGame, SecureModeKeepsScreenshotsInTheGamesFolder) {
  ASSERT_TRUE(WriteSecureModePreferences());
  const std::string outside = (dir / "outside_abs.bmp").string();
  PackAndRun(std::string("screen_save('../outside_shot.bmp'); s = error_last + ';'; "
                         "screen_save_part('") +
                 outside +
                 "', 0, 0, 8, 8); s += error_last + ';'; "
                 "screen_save('inside.bmp'); s += string(file_exists('inside.bmp')); " +
                 kReport,
             "draw");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(fs::exists(dir / "outside_shot.bmp"));
  EXPECT_FALSE(fs::exists(outside));
  const std::string report = Read(dir / "run" / "report.txt");
  EXPECT_NE(report.find("In secure mode you cannot save screen to file ../outside_shot.bmp;"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("In secure mode you cannot save screen to file " + outside + ";"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.back(), '1') << report;
}

// Window geometry past what the window system takes is held to it wherever it enters: the mouse
// mapping, present and the collision shapes then compute without overflowing.
TEST_F(AbsurdArgumentsGame, WindowGeometryBeyondTheWindowSystem) {
  PackAndRun(std::string("window_set_rectangle(2147483648, 100002, 32000, 0.5); s = string(mouse_x "
                         ">= -1000000) + ','; "
                         "window_set_position(2147483648, 1); s += string(window_mouse_get_x() >= "
                         "-1000000) + ','; "
                         "s += string(collision_circle(power(10, -308), 1, 2147483649, 'ab', 1000, "
                         "4294967296)) + ','; "
                         "window_set_region_scale(9223372036854775807, 0); window_set_rectangle(0, "
                         "0, 2147483647, 0); "
                         "screen_redraw(); s += string(window_get_width() <= 32767); ") +
             kReport);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Read(dir / "run" / "report.txt"), "1,1,-4,1");
}

#if !defined(__SANITIZE_ADDRESS__)
// Game code that takes more memory than the runner may have gets the error report and the
// runner ends with status 1, not a signal. The test holds the game to 1 GB (the runner keeps
// a lower limit than its own share of the machine); the address sanitizer maps far more.
TEST_F(AbsurdArgumentsGame, RunningOutOfMemoryEndsInTheErrorReport) {
  limit = "ulimit -d 1000000 && ";
  PackAndRun(
      "for (i = 0; i < 32000; i += 1) for (j = 0; j < 32000; j += 1) a[i, j] = 1; game_end();");
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("Unexpected error occured when running the game."), std::string::npos)
      << run.err;
}
#endif
