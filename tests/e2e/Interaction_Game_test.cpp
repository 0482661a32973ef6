// Packed games that talk with the player: boxes, menus and the game information answered
// through RUNNER_DIALOG_ANSWERS, the high-score table kept in the registry across runs, and
// joystick, mouse and close-button input that a preloaded library makes from keys the game
// sends itself (tests/e2e/input_fixture).
#include <algorithm>
#include <fstream>
#include <string>

#include "tests/e2e/Pack_Fixture.h"

namespace {

// PackGame must come before RunWith, which starts the game.exe that packing leaves in dir. A test
// may call RunWith several times on one pack: the runs share dir, so report files and the config
// folder carry over from one run to the next.
class InteractionGame : public PackFixture {
 protected:
  // RunWith points XDG_CONFIG_HOME at this folder, so what a game stores there outlives the run
  // yet stays inside the test's own directory.
  void SetUp() override {
    PackFixture::SetUp();
    fs::create_directories(dir / "config");
  }
  // A game of one object in one room; events is the object's event list.
  PackResult PackGame(const std::string& events, const std::string& extra = "") {
    // extra is spliced in between game_id and objects, so it must be empty or hold top-level JSON
    // members that end with a comma; without the comma the JSON is malformed. events is pasted as
    // it stands and may hold several event objects separated by commas.
    return Pack(R"({"game_id": 77, )" + extra + R"(
        "objects": [{"name": "obj", "events": [)" +
                events + R"(]}],
        "rooms": [{"name": "rm", "width": 64, "height": 64,
                   "instances": [{"object": "obj", "x": 0, "y": 0}]}]})");
  }
  // Runs the packed game headless with the answers and, when asked, the input fixture.
  PackResult RunWith(const std::string& answers, bool fixture = false) {
    // The answers stand between single quotes in a shell command, so they can't contain a single
    // quote themselves. Commas separate one answer from the next.
    std::string env = "env XDG_CONFIG_HOME='" + (dir / "config").string() +
                      "' SDL_VIDEODRIVER=offscreen TMPDIR='" + (dir / "tmp").string() +
                      "' RUNNER_DIALOG_ANSWERS='" + answers + "'";
    // The preload is an argument of env, so it takes effect for the programs env starts and not
    // for the shell. AddressSanitizer refuses to start when another library is loaded ahead of its
    // runtime; verify_asan_link_order=0 turns that check off, and the shell appends whatever
    // options the caller already had.
    if (fixture)
      env += std::string(" LD_PRELOAD='") + INPUT_FIXTURE_FILE +
             "' ASAN_OPTIONS=verify_asan_link_order=0:${ASAN_OPTIONS:-}";
    // The game runs inside dir, so relative names such as report.txt land where the tests read
    // them. A game that waits for input that never comes is killed after 60 seconds, and its
    // nonzero exit code then fails the test.
    return Shell("cd '" + dir.string() + "' && " + env + " timeout -s KILL 60 ./game.exe");
  }
  // The code goes into a JSON string without escaping, so it must not hold double quotes,
  // backslashes or line breaks; the games quote their strings with single quotes instead.
  static std::string Create(const std::string& code) {
    return R"({"type": "create", "actions": [{"code": ")" + code + R"("}]})";
  }
};

// Writes text to report.txt (code of the game).
const char* const kReport =
    "f = file_text_open_write('report.txt') file_text_write_string(f, r) file_text_close(f) ";

TEST_F(InteractionGame, BoxesMenusAndInformationTakeTheScriptedAnswers) {
  // The calls take the answers in order: two questions, a string, two integers, two menus and the
  // three-button box use up all eight. show_message and show_info come last, with no answer left,
  // and must still let the game reach game_end.
  PackResult pack = PackGame(
      Create("r = string(show_question('Ready?')) + '|' + string(show_question('Again?')) "
             "r += '|' + get_string('Your name?', 'x') + '|' + string(get_integer('Age?', 5)) "
             "r += '|' + string(get_integer('Age?', 6.6)) "
             "r += '|' + string(show_menu('New|-|Open|Quit', -1)) + '|' + string(show_menu('a|b', "
             "2.5)) "
             "r += '|' + string(show_message_ext('Pick', 'One', '', '&Three')) "
             "show_message(2.5) show_info() " +
             std::string(kReport) + "game_end()"),
      R"("game_information": {"text": "{\\rtf1 Press {\\b Space}\\par to jump}", "caption": "Help"},)");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = RunWith("Yes,No,Ann,42,abc,Open,,Three");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // "abc" is no integer, so the default 6.6 comes back rounded to 7. Open gives 1 because New is 0
  // and the separator takes no number. The empty answer gives the menu's default, 2.50, and
  // "Three" matches the third button although its label is written "&Three".
  EXPECT_EQ(Read(dir / "report.txt"), "1|0|Ann|42|7|1|2.50|3");
  // Boxes and their answers are echoed to the error output behind a caption in brackets; most of
  // the searches start at the closing bracket and so don't depend on the caption. The RTF arrives
  // as plain text, with \par turned into a line break.
  for (const char* shown :
       {"] Ready?", "] -> Yes", "] -> No", "] Your name?", "] -> Ann", "[menu] New|-|Open|Quit",
        "[menu] -> Open", "] 2.50", "[Help] Press Space\nto jump"})
    EXPECT_NE(run.err.find(shown), std::string::npos) << shown << " in\n" << run.err;
}

TEST_F(InteractionGame, F1ShowsTheGameInformation) {
  // The game never calls show_info, so the text can come from nothing but F1. The alarm leaves
  // three steps for the key to be handled before the game ends. The raw string needs the delimiter
  // J because game_end()" contains the sequence that would close a plain one.
  PackResult pack =
      PackGame(Create("keyboard_key_press(vk_f1) alarm[0] = 3") + "," +
                   R"J({"type": "alarm", "number": 0, "actions": [{"code": "game_end()"}]})J",
               R"("game_information": {"text": "Read me", "caption": "About"},)");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = RunWith("");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("[About] Read me"), std::string::npos) << run.err;
}

// The game information packed from a file with its window settings; the mistakes in the section
// are refused with their JSON path.
TEST_F(InteractionGame, TheGameInformationComesFromAFile) {
  // The temporary stream closes at the end of the statement, so the file is complete before
  // PackGame reads it.
  std::ofstream(dir / "game" / "help.rtf") << "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0\\fs30 "
                                              "Caf\\'e9 {\\i rules}\\par\\pard\\qc two\\par}";
  PackResult pack = PackGame(Create("show_info() game_end()"),
                             R"("game_information": {"file": "help.rtf", "caption": "Rules", )"
                             R"("width": 300, "height": 200, "modal": false, "color": 255},)");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = RunWith("");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The font table and the formatting words vanish, and the RTF escape \'e9 becomes the two UTF-8
  // bytes C3 A9.
  EXPECT_NE(run.err.find("[Rules] Caf\xC3\xA9 rules\ntwo"), std::string::npos) << run.err;

  const struct {
    const char* section;
    const char* message;
  } mistakes[] = {
      {R"({"text": "a", "file": "help.rtf"})",
       "/game_information/file: give the text or a file, not both"},
      {R"({"file": "none.rtf"})", "/game_information/file: cannot read the file"},
      {R"({"width": 0})", "/game_information/width: expected an integer from 1 to 100000"},
      {R"({"left": -2})", "/game_information/left: expected an integer from -1 to 100000"},
      {R"({"colour": 1})", "/game_information/colour: not a field"},
      {R"([])", "/game_information: expected an object"}};
  for (const auto& m : mistakes) {
    // The successful pack above left a game.exe; unless it is removed, the check that a refused
    // pack writes none would find the old one.
    fs::remove(dir / "game.exe");
    PackResult r =
        PackGame(Create("game_end()"), std::string(R"("game_information": )") + m.section + ",");
    EXPECT_EQ(r.exit_code, 2) << m.section;
    EXPECT_NE(r.err.find(m.message), std::string::npos) << m.section << "\n" << r.err;
    EXPECT_FALSE(fs::exists(dir / "game.exe"));
  }
}

// Each run adds its score: through the table's own name entry, or asked for by
// highscore_add_current; the table keeps the ten best, in order, between runs.
TEST_F(InteractionGame, TheHighScoreTableKeepsTheTenBestAcrossRuns) {
  // Even scores go through highscore_show and odd ones through highscore_add_current, so the list
  // below exercises both ways into the same table.
  PackResult pack = PackGame(Create(
      "f = file_text_open_read('score.txt') score = file_text_read_real(f) file_text_close(f) "
      "if (score mod 2 == 0) highscore_show(score) else highscore_add_current() "
      "r = '' for (i = 1; i <= 10; i += 1) r += highscore_name(i) + '=' + "
      "string(highscore_value(i)) + ';' " +
      std::string(kReport) + "game_end()"));
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  const int scores[] = {40, 15, 90, 7, 60, 33, 120, 2, 75, 51, 10, 99};
  for (int s : scores) {
    std::ofstream(dir / "score.txt") << s;
    // The name repeats the score, P40 for 40, so a row that paired a name with the wrong value
    // would show in the report.
    PackResult run = RunWith("P" + std::to_string(s));
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  // The first ten scores fill the table. Then 10 pushes out 2, and 99 pushes out 7, which leaves
  // these ten. Each run overwrites report.txt, so this is the table as the last run saw it.
  EXPECT_EQ(Read(dir / "report.txt"),
            "P120=120;P99=99;P90=90;P75=75;P60=60;P51=51;P40=40;P33=33;P15=15;P10=10;");
  // A score below the tenth asks for no name and changes nothing.
  std::ofstream(dir / "score.txt") << 3;
  // 3 is odd, so it takes the highscore_add_current way, and it is below the lowest entry, 10. The
  // answer "Nobody" is there to be taken if a name were asked for after all, and would then appear
  // in the table.
  PackResult run = RunWith("Nobody");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("Please provide your name"), std::string::npos) << run.err;
  EXPECT_EQ(Read(dir / "report.txt"),
            "P120=120;P99=99;P90=90;P75=75;P60=60;P51=51;P40=40;P33=33;P15=15;P10=10;");
  EXPECT_TRUE(fs::exists(dir / "config" / "runner" / "registry"));
}

TEST_F(InteractionGame, AVirtualJoystickAnswersQueriesAndFiresEvents) {
  // F10 is the key that makes the fixture supply the joystick, and io_handle takes in that input
  // within the create event; without it the queries that follow would run before the joystick is
  // there. The mouse events need later steps, so they are counted until the alarm and reported in
  // a second file.
  PackResult pack =
      PackGame(Create("global.left = 0 global.b2 = 0 keyboard_key_press(vk_f10) io_handle() "
                      "r = string(joystick_exists(1)) + '|' + joystick_name(1) + '|' + "
                      "string(joystick_axes(1)) "
                      "r += '|' + string(joystick_buttons(1)) + '|' + string(joystick_has_pov(1)) "
                      "r += '|' + string(joystick_direction(1)) + '|' + string(joystick_xpos(1)) "
                      "r += '|' + string(joystick_check_button(1, 2)) + '|' + "
                      "string(joystick_check_button(1, 1)) "
                      "r += '|' + string(joystick_pov(1)) + '|' + string(joystick_exists(2)) "
                      "r += '|' + string(joystick_direction(2)) " +
                      std::string(kReport) + "alarm[0] = 3") +
               R"J(, {"type": "mouse", "number": 16, "actions": [{"code": "global.left += 1"}]},
             {"type": "mouse", "number": 22, "actions": [{"code": "global.b2 += 1"}]},
             {"type": "alarm", "number": 0, "actions": [{"code": "r = string(global.left > 0) + ',' + string(global.b2 > 0) f = file_text_open_write('events.txt') file_text_write_string(f, r) file_text_close(f) game_end()"}]})J");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = RunWith("", true);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Direction 100 goes with an x position of -1. Button 2 is down and button 1 is not. The second
  // joystick doesn't exist, yet asking for its direction still answers, with 101.
  EXPECT_EQ(Read(dir / "report.txt"), "1|Fixture Pad|6|16|1|100|-1|1|0|90|0|101");
  // The counters are compared with zero, so it doesn't matter in how many steps the events fired.
  EXPECT_EQ(Read(dir / "events.txt"), "1,1");
}

TEST_F(InteractionGame, TheCloseButtonPerformsItsEventWhenItIsNotEscape) {
  // Nothing else in this game writes report.txt or ends it, so a close request that missed the
  // event would leave no report or run into the time limit.
  PackResult pack =
      PackGame(Create("keyboard_key_press(vk_f12)") +
                   R"(, {"type": "other", "number": 30, "actions": [{"code": "r = 'closed' )" +
                   kReport + R"J( game_end()"}]})J",
               R"("settings": {"closeasesc": false},)");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = RunWith("", true);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Read(dir / "report.txt"), "closed");
}

// Each room start reports an error and restarts the room (at once, at the highest room speed); the
// error box is ignored 600 times and then answered Abort, after which not one more room start or
// step runs.
TEST_F(InteractionGame, AbortEndsTheGameAtOnceWhateverCameBefore) {
  // The globals are set up on the first start alone, since the create event runs again after each
  // restart. Event 3 of type other writes the report as the game ends, so it must still run after
  // Abort.
  PackResult pack = PackGame(
      Create("if (!variable_global_exists('starts')) { global.starts = 0 global.steps = 0 } "
             "room_speed = 9999 global.starts += 1 show_error('again', false) room_restart()") +
      R"(, {"type": "step", "actions": [{"code": "global.steps += 1"}]},
          {"type": "other", "number": 3, "actions": [{"code":
            "r = string(global.starts) + '|' + string(global.steps) )" +
      kReport + R"("}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  std::string answers;
  for (int i = 0; i < 600; i++) answers += "Ignore,";
  PackResult run = RunWith(answers + "Abort");
  // The log holds hundreds of error boxes, so a failure prints no more than its last 2000
  // characters.
  EXPECT_EQ(run.exit_code, 1) << run.err.substr(run.err.size() > 2000 ? run.err.size() - 2000 : 0);
  // 600 ignored boxes and the aborted one make 601 starts. The step count stays 0 because each
  // restart comes before the room's first step.
  EXPECT_EQ(Read(dir / "report.txt"), "601|0");
}

// Keys sent headless type into keyboard_string as typed keys do, and count as held until they are
// sent up; Num Lock follows its key.
TEST_F(InteractionGame, SentKeysTypeTheirCharacters) {
  // The direct checks run in the same event as the keys they ask about, so a sent key must count
  // as held at once. keyboard_string is read two steps later, from the alarm.
  PackResult pack = PackGame(
      Create("keyboard_key_press(vk_shift) keyboard_key_press(ord('H')) "
             "keyboard_key_release(ord('H')) keyboard_key_release(vk_shift) "
             "keyboard_key_press(ord('I')) d = keyboard_check_direct(ord('I')) "
             "keyboard_key_release(ord('I')) u = keyboard_check_direct(ord('I')) "
             "keyboard_key_press(vk_backspace) keyboard_key_release(vk_backspace) "
             "keyboard_key_press(ord('J')) keyboard_key_release(ord('J')) "
             "keyboard_set_numlock(true) alarm[0] = 2") +
      R"J(, {"type": "alarm", "number": 0, "actions": [{"code": "r = keyboard_string + '|' + string(d) + string(u) + '|' + string(keyboard_get_numlock()) )J" +
      kReport + R"J( game_end()"}]})J");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = RunWith("");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Read(dir / "report.txt"), "Hj|10|1");
}

TEST_F(InteractionGame, WaitsEndOnSynthesizedInput) {
  // k takes keyboard_lastkey right after the first wait, because the F11 sent later is a key as
  // well. F11 makes the fixture produce the mouse press that ends mouse_wait; a wait that missed
  // its input would hang until the time limit.
  PackResult pack =
      PackGame(Create("keyboard_key_press(vk_space) keyboard_wait() k = keyboard_lastkey "
                      "keyboard_key_release(vk_space) mouse_check_button(mb_any) "
                      "keyboard_key_press(vk_f11) mouse_wait() "
                      "r = string(k) + '|' + string(mouse_lastbutton) " +
                      std::string(kReport) + "game_end()"));
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = RunWith("", true);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // 32 is the code of the space key, and 1 the mouse button the fixture pressed.
  EXPECT_EQ(Read(dir / "report.txt"), "32|1");
}

}  // namespace

// Every route to the desktop's opener or to a program: without secure mode each one reaches a
// stand-in opener or program on the PATH, and in secure mode none does. The videos and the
// splash's web page, played in the splash window, reach neither.
TEST_F(InteractionGame, InSecureModeNoRouteReachesTheOpenerOrAProgram) {
  fs::create_directories(dir / "bin");
  for (const char* name : {"xdg-open", "recorder"}) {
    std::ofstream(dir / "bin" / name)
        << "#!/bin/sh\necho \"" << name << " $*\" >> '" << (dir / "called.txt").string() << "'\n";
    fs::permissions(dir / "bin" / name, fs::perms::owner_all);
  }
  std::ofstream(dir / "clip.avi") << "not a video";
  std::ofstream(dir / "page.html") << "<p>a page</p>";
  // Eight routes run in one event with game_end after them, so a route that stops the code or
  // never returns keeps the game from ending normally.
  PackResult pack =
      PackGame(Create("show_video('clip.avi', 0, 0) splash_show_video('clip.avi', 0) "
                      "action_show_video('clip.avi', 0, 0) splash_show_web('page.html', 0) "
                      "action_webpage('page.html') action_splash_web('page.html', 1) "
                      "execute_shell('page.html', '') execute_program('recorder', 'run', true) "
                      "game_end()"),
               R"("settings": {"showerrors": false},)");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  const std::string path = "PATH='" + (dir / "bin").string() + ":'\"$PATH\" ";
  auto run = [&] {
    return Shell("cd '" + dir.string() + "' && " + path + "env XDG_CONFIG_HOME='" +
                 (dir / "config").string() + "' SDL_VIDEODRIVER=offscreen TMPDIR='" +
                 (dir / "tmp").string() + "' timeout -s KILL 60 ./game.exe");
  };

  PackResult open = run();
  ASSERT_EQ(open.exit_code, 0) << open.err;
  const std::string called = Read(dir / "called.txt");
  // The three videos and splash_show_web stay in the game's window; action_webpage,
  // action_splash_web, execute_shell and execute_program make the four lines.
  EXPECT_EQ(std::count(called.begin(), called.end(), '\n'), 4) << called;
  EXPECT_NE(called.find("xdg-open page.html"), std::string::npos) << called;
  EXPECT_NE(called.find("recorder run"), std::string::npos) << called;
  EXPECT_EQ(called.find("clip.avi"), std::string::npos) << called;

  fs::remove(dir / "called.txt");
  ASSERT_TRUE(WriteSecureModePreferences());
  PackResult secure = run();
  // The same packed game runs again with just the preferences changed. A refused route must let
  // the code go on to game_end, or this exit code would not be 0.
  ASSERT_EQ(secure.exit_code, 0) << secure.err;
  EXPECT_FALSE(fs::exists(dir / "called.txt")) << Read(dir / "called.txt");
}
