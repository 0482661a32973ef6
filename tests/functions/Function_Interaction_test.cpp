// The interaction built-ins without a visible window: boxes print and take
// scripted answers, splashes print or report their failures (videos and web
// pages never reach the desktop's opener), and the keyboard, mouse and joystick
// queries answer from the input state (no joystick attached).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/shell/Shell.h"
#include "platform/ui/UI_Context.h"
#include "run/IO_Main.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_PNG.h"
#include "tests/functions/Function_Test.h"
#include "windows/Help_Main.h"
#include "windows/Run_Score.h"
#include "windows/Runner_Splash.h"
#include "windows/Windows_Context.h"

namespace fs = std::filesystem;

namespace {

// Runs scripts in a temporary folder of its own and compares their answer, their reported error or
// what they print. RUNNER_DIALOG_ANSWERS holds the answers for the dialogs, separated by commas
// and used up from left to right. The environment, the opener, the working folder and secure mode
// belong to the whole process, so TearDown has to restore them for the next test.
class InteractionFunctions : public FunctionTest {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array, and it is
    // copied to folder only after the call.
    char pattern[] = "/tmp/interaction_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    old_cwd = fs::current_path();
    fs::current_path(folder);
    fs::create_directory(folder / "config");
    // Points the user's configuration folder into the test folder, so whatever is stored there is
    // deleted with it and the real settings stay untouched.
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    World().Runner_GameId = 4343;
    Windows_Reset();
    FunctionTest::SetUp();
    IO_Clear();
  }
  void TearDown() override {
    unsetenv("RUNNER_DIALOG_ANSWERS");
    Shell_SetOpener("xdg-open");
    World().Run_SecureMode = false;
    Help_Clear();
    // Steps out of the folder before it is deleted, as the working folder must still exist for the
    // next test.
    fs::current_path(old_cwd);
    fs::remove_all(folder);
    unsetenv("XDG_CONFIG_HOME");
    FunctionTest::TearDown();
  }
  // The result and what the runner printed to standard error meanwhile.
  std::string RunPrinted(const std::string& code, std::string& printed) {
    // GoogleTest allows one capture of standard error at a time, so RunPrinted must not be called
    // while another capture is open.
    testing::internal::CaptureStderr();
    std::string result = RunReport(code);
    printed = testing::internal::GetCapturedStderr();
    return result;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path folder, old_cwd;
};

TEST_F(InteractionFunctions, MessageTextOfValues) {
  // Whole numbers print without decimals and others with two, where -0.125 becomes -0.12. Twelve
  // digits of a whole number are still written out, while a fraction of that order switches to the
  // exponent form. A # starts a new line unless a backslash stands before it. The "] " in the
  // expected text is the end of the caption, so the message has to begin right after it.
  const Case cases[] = {{"show_message(3)", "] 3\n"},
                        {"show_message(2.5)", "] 2.50\n"},
                        {"show_message(-0.125)", "] -0.12\n"},
                        {"show_message('two#lines \\# kept')", "] two\nlines # kept\n"},
                        {"show_message(123456789012)", "] 123456789012\n"},
                        {"show_message(12345678901.5)", "] 1.23E+10\n"}};
  for (const Case& c : cases) {
    std::string printed;
    RunPrinted(c.text, printed);
    EXPECT_NE(printed.find(c.result), std::string::npos) << c.text << " printed\n" << printed;
  }
}

TEST_F(InteractionFunctions, QuestionsAndInputsTakeTheScriptedAnswers) {
  // Five answers for the five dialogs that follow. The third is empty but still counts as an
  // answer, so get_string gives '' and not its default 'x'.
  setenv("RUNNER_DIALOG_ANSWERS", "No,Yes,,12abc,-7", 1);
  EXPECT_EQ(RunReport("return show_question('a')"), "0");
  EXPECT_EQ(RunReport("return show_question('b')"), "1");
  EXPECT_EQ(RunReport("return get_string('c', 'x')"), "''");
  EXPECT_EQ(RunReport("return get_integer('d', 2.5)"),
            "2");  // not a number: the default, rounded to even
  // Takes the last answer, so every dialog after this one falls back to its default.
  EXPECT_EQ(RunReport("return get_integer('e', 0)"), "-7");
  // No answer left: the first button ("Yes"), the default text, the menu's
  // default.
  EXPECT_EQ(RunReport("return show_question('f')"), "1");
  EXPECT_EQ(RunReport("return get_string('g', 'kept')"), "'kept'");
  EXPECT_EQ(RunReport("return show_menu('a|b', 1.5)"),
            "1.5");  // nothing chosen: def unrounded
}

TEST_F(InteractionFunctions, HighscoreAddCurrentAsksOnlyWhenTheScoreReachesRankTen) {
  RWorld& w = World();
  // Fills all ten places: p1 with 100 up to p10 with 1000. The best score comes first, so rank 10
  // is p1 with 100.
  ASSERT_EQ(RunReport("highscore_clear() for (i = 1; i <= 10; i += 1) "
                      "highscore_add('p' + string(i), 100 * i)"),
            "0");
  // One answer for each time the name is asked. If the equal score did not ask, "Equal" would
  // still be waiting and would be used for the score of 150.
  setenv("RUNNER_DIALOG_ANSWERS", "Equal,Better", 1);
  std::string printed;
  w.Run_Score = 100;  // equal to rank 10: asked, not added
  RunPrinted("highscore_add_current()", printed);
  EXPECT_NE(printed.find("You reached a place in the highscore table.\nPlease "
                         "provide your name."),
            std::string::npos)
      << printed;
  // The name p1 followed directly by its value 100.
  EXPECT_EQ(RunReport("return highscore_name(10) + string(highscore_value(10))"), "'p1100'");
  w.Run_Score = 150;
  RunPrinted("highscore_add_current()", printed);
  // 150 beats the 100 of p1, which drops out of the table.
  EXPECT_EQ(RunReport("return highscore_name(10) + string(highscore_value(10))"), "'Better150'");
  // Rank 10 now holds 150, so 99 cannot reach it and no name is asked for.
  w.Run_Score = 99;
  RunPrinted("highscore_add_current()", printed);
  EXPECT_EQ(printed.find("Please provide"), std::string::npos) << printed;
  // Ranks outside 1 to 10 answer with the name of an empty place.
  EXPECT_EQ(RunReport("return highscore_name(0) + '|' + highscore_name(11)"),
            "'<nobody>|<nobody>'");
}

TEST_F(InteractionFunctions, SplashesPrintOrReportTheirFailures) {
  RWindows& w = Windows();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // splash opens it.
  std::ofstream("intro.txt") << "Once upon a time";
  std::string printed;
  EXPECT_EQ(RunPrinted("splash_set_caption('Intro') splash_set_main(0) return "
                       "splash_show_text('intro.txt', 0)",
                       printed),
            "0");
  EXPECT_NE(printed.find("[Intro] Once upon a time"), std::string::npos) << printed;
  const Case failures[] = {
      {"return splash_show_text('none.txt', 0)", "0 !Text file not found."},
      {"return show_text('none.txt', 0, 0, 0)", "0 !Text file not found."},
      {"return splash_show_image('none.png', 0)", "0 !Image file not found."},
      {"return show_image('none.png', 1, 0)", "0 !Image file not found."},
      {"return splash_show_video('none.mpg', 0)", "0 !Video file not found (or name too long)."},
      {"return show_video('none.mpg', 0, 0)", "0 !Video file not found (or name too long)."}};
  // Missing files are reported as errors and the script still goes on to answer 0, which is why
  // each result has both parts.
  for (const Case& c : failures) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
  // show_text changes the splash settings for later splashes.
  EXPECT_TRUE(w.Splash_Main);
  // Left by the last row above: show_video got 0 as its second argument, which undid the
  // fullscreen that show_image had asked for.
  EXPECT_FALSE(w.Splash_Fullscreen);
  // The file is missing here as well, yet the settings change: the 1 turns fullscreen on and
  // Splash_Main off, and 255 becomes the colour.
  RunReport("return show_text('none.txt', 1, 255, 0)");
  EXPECT_TRUE(w.Splash_Fullscreen);
  EXPECT_FALSE(w.Splash_Main);
  EXPECT_EQ(w.Splash_Color, 255u);
}

// Names as games for Windows write them: backslashes between folders, letters in another case.
TEST_F(InteractionFunctions, SplashesFindTheGamesFilesAsItWritesTheirNames) {
  RUI& u = UI();
  // The names on disk mix capitals and small letters, and no script below spells them the same
  // way.
  fs::create_directory("Media");
  std::ofstream("Media/Intro.TXT") << "Once upon a time";
  // Six pixels for a picture 3 wide and 2 high, a size the last check can recognise.
  const TColor32 pixels[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0};
  ASSERT_TRUE(BM32_PNG_SaveToFile("Media/Title.Png", pixels, 3, 2));
  // A text splash prints what is in the file, which proves it was read. A picture prints its name
  // just as the script wrote it, so that line alone does not prove the picture was loaded.
  const Case shown[] = {
      {"splash_set_caption('Text') return splash_show_text('media\\INTRO.txt', 0)",
       "[Text] Once upon a time"},
      {"splash_set_caption('Show') return show_text('MEDIA\\intro.txt', 0, 0, 0)",
       "[Show] Once upon a time"},
      {"splash_set_caption('Image') return splash_show_image('media\\title.png', 0)",
       "[Image] media\\title.png"},
      {"splash_set_caption('Full') return show_image('MEDIA\\TITLE.PNG', 1, 0)",
       "[Full] MEDIA\\TITLE.PNG"},
      {"splash_set_caption('Action') return action_splash_text('Media\\intro.txt')",
       "[Action] Once upon a time"},
      {"splash_set_caption('Picture') return action_splash_image('media\\Title.png')",
       "[Picture] media\\Title.png"}};
  for (const Case& c : shown) {
    // Returns the splash settings to their start, so that fullscreen from one row does not reach
    // the next. Each row also sets its own caption, which ties the printed line to that row.
    Windows_Reset();
    std::string printed;
    EXPECT_EQ(RunPrinted(c.text, printed), "0") << c.text;
    EXPECT_NE(printed.find(c.result), std::string::npos) << c.text << " printed\n" << printed;
  }
  // The picture itself was read, at its size.
  ASSERT_NE(u.SplashForm, nullptr);
  EXPECT_EQ(u.SplashForm->Content, TSplashForm::TContent::Image);
  EXPECT_EQ(u.SplashForm->SplashImage.picture->width, 3);
}

TEST_F(InteractionFunctions, VideosAndWebPagesNeverReachTheDesktopsOpener) {
  // This script takes the place of the desktop's opener and notes every call, with the number of
  // arguments and the first of them, in opened.txt.
  const fs::path opener = folder / "opener.sh";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '"
                        << (folder / "opened.txt").string() << "'\n";
  // Without the right to execute, the script could never run, and the missing opened.txt at the
  // end would prove nothing.
  fs::permissions(opener, fs::perms::owner_all);
  Shell_SetOpener(opener.string());
  // Videos play in the splash window: one that cannot be played fails, and no opener sees it.
  std::ofstream("my clip; rm -rf x.mpg") << "not really";
  // The file exists but is no video, and it gives the same message as a missing one. The space and
  // the semicolon in its name would split it into several commands if it were pasted into a shell
  // line.
  EXPECT_EQ(RunReport("return splash_show_video('my clip; rm -rf x.mpg', 1)"),
            "0 !Video file not found (or name too long).");
  // This file exists too, so it is the length of 127 characters that makes the call fail.
  std::ofstream(std::string(127, 'v')) << "a name too long";
  EXPECT_EQ(RunReport("return splash_show_video('" + std::string(127, 'v') + "', 0)"),
            "0 !Video file not found (or name too long).");
  // A web page shows in the splash window, which prints its address where no one sees it.
  testing::internal::CaptureStderr();
  // The address holds a space and $(d), and both must come out in the print unchanged.
  EXPECT_EQ(RunReport("return splash_show_web('https://example.org/a b?c=$(d)', 0)"), "0");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("] https://example.org/a b?c=$(d)"),
            std::string::npos);
  World().Run_SecureMode = true;
  // Secure mode refuses the page with an error and still answers 0.
  EXPECT_EQ(RunReport("return splash_show_web('https://example.org/secure', 0)"),
            "0 !In secure mode you cannot open webpages.");
  usleep(200000);  // what an opener started by mistake would have written by now
  EXPECT_FALSE(fs::exists(folder / "opened.txt"));
}

// Places far past the 32-bit range are rounded as integer arguments are, and the lines spread
// from them without overflowing.
TEST_F(InteractionFunctions, HighscoreDrawnFromPlacesBeyondTheRange) {
  // 2147483647 is the largest 32-bit integer, so any step to the next line would leave the range,
  // and 10 to the power 308 is close to the largest double. No pixels are compared; the answer 1
  // shows that both calls returned and nothing was reported.
  EXPECT_EQ(RunReport("draw_highscore(2147483647, power(10, 308), 100002, 2147483649) "
                      "draw_highscore(-power(10, 308), -2147483649, power(10, 308), "
                      "-power(10, 308)) return 1"),
            "1");
}

TEST_F(InteractionFunctions, KeyboardAndMouseQueries) {
  // With nothing held, the code for "no key" (0) answers 1 and the code for "any key" (1) answers
  // 0. For the mouse, 0 is "no button" and -1 is "any button". Codes outside the range, such as
  // key 300 or button 4, answer 0 and are not an error.
  const Case idle[] = {
      {"return keyboard_check(0)", "1"},     {"return keyboard_check(1)", "0"},
      {"return keyboard_check(300)", "0"},   {"return keyboard_check(-1)", "0"},
      {"return mouse_check_button(0)", "1"}, {"return mouse_check_button(-1)", "0"},
      {"return mouse_check_button(4)", "0"}, {"return mouse_wheel_up()", "0"}};
  for (const Case& c : idle) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
  IO::TCallback input;  // the game window's handlers
  // Calls the handlers directly, so the input state changes as it would for a real key or button,
  // without a window or events.
  input.FormKeyDown('A', false);
  input.FormMouseDown(2);
  // The codes for "none" and "any" now give the opposite answers, while key B and button 4 stay at
  // 0.
  const Case held[] = {{"return keyboard_check(0)", "0"},
                       {"return keyboard_check(1)", "1"},
                       {"return keyboard_check(ord('A'))", "1"},
                       {"return keyboard_check_pressed(ord('A'))", "1"},
                       {"return keyboard_check(ord('B'))", "0"},
                       {"return mouse_check_button(-1)", "1"},
                       {"return mouse_check_button(0)", "0"},
                       {"return mouse_check_button(2)", "1"},
                       {"return mouse_check_button_pressed(2)", "1"},
                       {"return mouse_check_button(4)", "0"}};
  for (const Case& c : held) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
  // The key map: B acts as A; unset, every key is itself again.
  EXPECT_EQ(RunReport("keyboard_set_map(ord('B'), ord('A')) return "
                      "keyboard_get_map(ord('B'))"),
            "65");
  // 66 is the code of B itself, where the mapping gave 65, the code of A.
  EXPECT_EQ(RunReport("keyboard_unset_map() return keyboard_get_map(ord('B'))"), "66");
  // Both answers are turned into text before they are joined, so each 0 can be seen; added as
  // numbers they would give a single 0.
  EXPECT_EQ(RunReport("keyboard_clear(ord('A')) mouse_clear(2) "
                      "return string(keyboard_check(ord('A'))) + "
                      "string(mouse_check_button(2))"),
            "'00'");
  // The line above released A, so another key has to be down for io_clear to have something to
  // clear.
  input.FormKeyDown('C', false);
  EXPECT_EQ(RunReport("io_clear() return keyboard_check(1)"), "0");
}

TEST_F(InteractionFunctions, AMissingJoystickGivesTheDefaults) {
  // Not every default is 0: the direction is 101, the point of view is -1 and the name is empty.
  // Number 7 names no joystick and gets the same answer as number 1.
  const Case cases[] = {{"return joystick_exists(1)", "0"},
                        {"return joystick_exists(2)", "0"},
                        {"return joystick_direction(1)", "101"},
                        {"return joystick_direction(7)", "101"},
                        {"return joystick_name(2)", "''"},
                        {"return joystick_axes(1)", "0"},
                        {"return joystick_buttons(1)", "0"},
                        {"return joystick_has_pov(1)", "0"},
                        {"return joystick_check_button(1, 1)", "0"},
                        {"return joystick_xpos(1)", "0"},
                        {"return joystick_vpos(2)", "0"},
                        {"return joystick_pov(1)", "-1"}};
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

// Names typed into the dialogs keep their UTF-8 bytes; a relative file name is taken from the
// current folder, which the dialogs leave as it was.
TEST_F(InteractionFunctions, DialogsAnswerColoursAndUtf8Names) {
  // Seven answers for the seven rows below, in the same order. "Cancel" becomes -1 for a colour
  // and '' for a file name. The bytes above 0x7F are UTF-8 for accented letters and the euro sign.
  setenv("RUNNER_DIALOG_ANSWERS",
         "16711935,Cancel,R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.txt,Cancel,/tmp/Ordner \xC3\xA4,,"
         "Bilder",
         1);
  const std::string here = fs::current_path().string();
  // The null result marks the row whose answer contains the temporary folder and so cannot be a
  // constant; the loop builds it.
  const Case cases[] = {
      {"return get_color(255)", "16711935"},
      {"return get_color(255)", "-1"},
      {"return get_open_filename('Text|*.txt', '')", nullptr},
      {"return get_save_filename('Text|*.txt', 'a.txt')", "''"},
      {"return get_directory('')", "'/tmp/Ordner \xC3\xA4'"},
      {"return get_directory_alt('Where?', '/tmp')", "''"},  // an empty answer chooses none
      {"return get_directory_alt('Where?', '')", "'Bilder'"}};
  for (const Case& c : cases) {
    // The file name was typed without a folder and comes back with the current one in front. The
    // folder name "Bilder" in the last row is returned just as typed.
    const std::string expected =
        c.result ? c.result : "'" + here + "/R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC.txt'";
    EXPECT_EQ(RunReport(c.text), expected) << c.text;
  }
  EXPECT_EQ(fs::current_path().string(), here);
}

TEST_F(InteractionFunctions, GameInformationFromAFile) {
  // In the RTF the braces and \b only make a word bold and vanish from the printed text, while
  // \par becomes a line break.
  std::ofstream("help.rtf") << "{\\rtf1 Use {\\b arrows}\\par and Space}";
  EXPECT_EQ(RunReport("return load_info('help.rtf')"), "1");
  EXPECT_EQ(RunReport("return load_info('missing.rtf')"), "0");
  // A folder can carry the name of a help file; loading it must answer 0, like a missing file.
  fs::create_directory("folder.rtf");
  EXPECT_EQ(RunReport("return load_info('folder.rtf')"), "0");
  std::string printed;
  // Runs after two failed loads and still expects the text of help.rtf, so a failed load must
  // leave the earlier information in place.
  RunPrinted("show_info()", printed);
  EXPECT_NE(printed.find("] Use arrows\nand Space"), std::string::npos) << printed;
}

}  // namespace
