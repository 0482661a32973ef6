/*
 * Tests the path of an error from its report to its effects: the recorded text, the window, the
 * log file, and whether the game ends. It also checks the event names that runtime errors quote.
 * The tests share global contexts (script, world, options and UI), so the fixture resets them
 * before each test and scripted answers stand in for the user's clicks. Once Code_Aborting is set,
 * further reports are dropped, so tests that report several errors must clear it or keep it from
 * being set.
 */
#include "code/Code_Error.h"

#include <SDL2/SDL_clipboard.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "code/Script_Context.h"
#include "platform/ui/ErrorForm.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UI_Context.h"
#include "platform/window/Window.h"
#include "run/Event_Name.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "runner/resources/Trigger_Main.h"
#include "tests/code/Code_World.h"

namespace {

// Compared with the line the error window puts above each message, so its length of 43 must match.
const std::string kSeparator(43, '_');

// Objects obj_wall and obj_player, time line tl_intro, trigger trg_door and an empty trigger slot.
void FillLists() {
  // The order of the appends matters: obj_wall becomes object 0 and obj_player object 1, and the
  // expected texts rely on these indexes.
  RWorld& w = World();
  w.Object_List.Clear();
  w.Object_List.Append(std::make_unique<CObject>(), "obj_wall");
  w.Object_List.Append(std::make_unique<CObject>(), "obj_player");
  w.TimeLine_List.Clear();
  w.TimeLine_List.Append(std::make_unique<CTimeLine>(), "tl_intro");
  w.Trigger_List.Clear();
  auto door = std::make_unique<CTrigger>();
  door->i_name = "trg_door";
  w.Trigger_List.Append(std::move(door), "");
  // A slot without a trigger, for which Trigger_GetName returns "<Deleted>".
  w.Trigger_List.Append(nullptr, "");
}

void ClearLists() {
  RWorld& w = World();
  w.Object_List.Clear();
  w.TimeLine_List.Clear();
  w.Trigger_List.Clear();
}

class ErrorReport : public CodeTest {
 protected:
  void SetUp() override {
    RFoundation& f = Foundation();
    RUI& u = UI();
    CodeTest::SetUp();
    World_Reset();
    FillLists();
    Script().Code_ErrorLast.clear();
    Script().Code_ErrorOccurred = false;
    Script().Code_Aborting = false;
    // Makes the next logged error start the file afresh instead of appending to it.
    Script().Code_ErrorLogFirst = true;
    // With all three options off a non-fatal report only records its text; each test turns on what
    // it needs.
    f.ROptions.showerrors = false;
    f.ROptions.logerrors = false;
    f.ROptions.aborterrors = false;
    // The form is created once and kept in the UI context, so lines left by an earlier test must
    // be cleared from its memo.
    if (!u.ErrorForm) u.ErrorForm = new TErrorForm;
    u.ErrorForm->ClearBtnClick();
    Answers("");
  }
  void TearDown() override {
    Answers("");
    ClearLists();
  }
  // Scripts the answers of the headless error window, forgetting any left over.
  static void Answers(const char* list) {
    // The variable is emptied before the drain so that the loop takes only answers left from an
    // earlier list. Setting the new list first would let the loop use it up.
    setenv("RUNNER_DIALOG_ANSWERS", "", 1);
    while (UI_NextScriptedAnswer()) {
    }
    setenv("RUNNER_DIALOG_ANSWERS", list, 1);
  }
};

TEST(EventName, Texts) {
  FillLists();
  // The meaning of number depends on type: an alarm, an object index, a key code, a trigger index
  // and so on. Object 2 lies just past the two that exist and gives "<undefined>". A normal step
  // has an empty prefix, so its text starts with a space.
  struct Case {
    int32_t type, number;
    const char* text;
  } cases[] = {
      {0, 0, "Create Event"},
      {1, 0, "Destroy Event"},
      {2, 11, "Alarm Event for alarm 11"},
      {3, 0, " Step Event"},
      {3, 1, "Begin Step Event"},
      {3, 2, "End Step Event"},
      {3, 3, "<unknown> Step Event"},
      {4, 0, "Collision Event with object obj_wall"},
      {4, 1, "Collision Event with object obj_player"},
      {4, 2, "Collision Event with object <undefined>"},
      {5, 37, "Keyboard Event for <Left> Key"},
      {5, 65, "Keyboard Event for A-key Key"},
      {5, 48, "Keyboard Event for 0-key Key"},
      {5, 100, "Keyboard Event for Keypad 4 Key"},
      {5, 106, "Keyboard Event for Keypad * Key"},
      {5, 113, "Keyboard Event for F2 Key"},
      {5, 108, "Keyboard Event for <unknown> Key"},
      {9, 1, "Key Press Event for <any key> Key"},
      {10, 34, "Key Release Event for <Page Down> Key"},
      {6, 0, "Mouse Event for Left Button"},
      {6, 12, "Mouse Event for <unknown>"},
      {6, 19, "Mouse Event for Joystick 1 Down"},
      {6, 20, "Mouse Event for <unknown>"},
      {6, 21, "Mouse Event for Joystick 1 Button 1"},
      {6, 43, "Mouse Event for Joystick 2 Button 8"},
      {6, 58, "Mouse Event for Glob Middle Released"},
      {6, 61, "Mouse Event for Mouse Wheel Down"},
      {7, 7, "Other Event: Animation End"},
      {7, 25, "Other Event: User Defined 15"},
      {7, 30, "Other Event: Close Button"},
      {7, 47, "Other Event: Outside View 7"},
      {7, 50, "Other Event: Boundary View 0"},
      {7, 26, "Other Event: <unknown>"},
      {8, 0, "Draw Event"},
      {11, 0, "Trigger Event: trg_door"},
      {11, 1, "Trigger Event: <Deleted>"},
      {12, 0, "<Unknown Event>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Event_DisplayName(c.type, c.number), c.text) << c.type << " " << c.number;
  ClearLists();
}

TEST_F(ErrorReport, RuntimeTextNamesActionEventAndObject) {
  RWorld& w = World();
  // Actions are counted from 0 but shown from 1, so action 2 reads "action number 3". With type
  // 100000 the object field is a time line index and number is the step. Object 7 does not exist
  // and shows as "<undefined>". The two spaces in "of  Step Event" come from the leading space of
  // that event's name.
  struct Case {
    int32_t object, type, number, action;
    bool fatal;
    const char* text;
  } cases[] = {
      {1, 3, 0, 2, false,
       "ERROR in\r\naction number 3\r\nof  Step Event\r\nfor object obj_player:\r\n\r\nmsg"},
      {0, 4, 1, 0, true,
       "FATAL ERROR in\r\naction number 1\r\nof Collision Event with object obj_player\r\n"
       "for object obj_wall:\r\n\r\nmsg"},
      {0, 100000, 30, 4, false,
       "ERROR in\r\naction number 5\r\nat time step 30\r\nof time line tl_intro:\r\n\r\nmsg"},
      {7, 0, 0, 0, false,
       "ERROR in\r\naction number 1\r\nof Create Event\r\nfor object <undefined>:\r\n\r\nmsg"},
  };
  for (const Case& c : cases) {
    // The fatal case leaves this set, and the report after it would then be dropped.
    Script().Code_Aborting = false;
    w.Run_EventObject = c.object;
    w.Run_EventType = c.type;
    w.Run_EventNumber = c.number;
    w.Run_EventAction = c.action;
    Code_Error_Runtime("msg", c.fatal);
    EXPECT_EQ(Script().Code_ErrorLast, c.text);
    EXPECT_EQ(Script().Code_Aborting, c.fatal);
  }
}

TEST_F(ErrorReport, UnshownNonFatalErrorOnlyRecords) {
  Code_Error_Report("first", false);
  EXPECT_EQ(Script().Code_ErrorLast, "first");
  EXPECT_TRUE(Script().Code_ErrorOccurred);
  EXPECT_FALSE(Script().Code_Aborting);
  EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeNone);
  // With showerrors off the message does not reach the window's memo either.
  EXPECT_TRUE(UI().ErrorForm->ErrorMemo.empty());
}

// Headless the window prints the message and its answer and takes the scripted one.
TEST_F(ErrorReport, WindowAnswersDecideWhetherTheGameGoesOn) {
  RFoundation& f = Foundation();
  RUI& u = UI();
  f.ROptions.showerrors = true;
  // The game should end whenever the chosen answer is Abort. Ignore works only while the button is
  // offered, so a fatal error, or aborterrors turning each error into one, ends in Abort despite
  // the scripted Ignore.
  struct Case {
    const char* answers;
    bool fatal, aborterrors;
    const char* printed;  // the chosen answer
    bool ends;
  } cases[] = {
      {"Ignore", false, false, "-> Ignore", false}, {"Abort", false, false, "-> Abort", true},
      {"", false, false, "-> Abort", true},       // the default button
      {"Ignore", true, false, "-> Abort", true},  // no Ignore button for a fatal error
      {"Ignore", false, true, "-> Abort", true},  // every error is fatal
  };
  for (const Case& c : cases) {
    // Both are left set by a case that ends the game; the reset lets the next case report at all
    // and start with no room change pending.
    Script().Code_Aborting = false;
    World().Run_PendingRoomChange = Run_RoomChangeNone;
    f.ROptions.aborterrors = c.aborterrors;
    Answers(c.answers);
    testing::internal::CaptureStderr();
    Code_Error_Report("line one\r\nline two", c.fatal);
    std::string printed = testing::internal::GetCapturedStderr();
    // The message's CR LF is printed as a plain line feed, while Code_ErrorLast keeps it
    // unchanged.
    EXPECT_NE(printed.find("[Error Messages] line one\nline two\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find(std::string("[Error Messages] ") + c.printed + "\n"), std::string::npos)
        << c.answers << ": " << printed;
    EXPECT_EQ(Script().Code_Aborting, c.ends) << c.answers;
    EXPECT_EQ(World().Run_PendingRoomChange, c.ends ? Run_RoomChangeFatal : Run_RoomChangeNone)
        << c.answers;
    EXPECT_EQ(Script().Code_ErrorLast, "line one\r\nline two");
  }
  EXPECT_TRUE(Application_Terminated());
  // the memo keeps every message: a blank line, the separator, then its lines without line feeds
  std::vector<std::string> one{"", kSeparator, "line one", "line two"};
  // Each of the five reports adds four lines, so the memo holds 20.
  ASSERT_EQ(u.ErrorForm->ErrorMemo.size(), 4 * std::size(cases));
  EXPECT_EQ(
      std::vector<std::string>(u.ErrorForm->ErrorMemo.begin(), u.ErrorForm->ErrorMemo.begin() + 4),
      one);
}

// What is shown and whether the game ends are the application's: the report asks its hook and
// follows the answer.
TEST_F(ErrorReport, TheApplicationsHookDecidesWhatEnds) {
  // The hooks are global, so the installed ones are kept here and put back at the end for later
  // tests.
  const RErrorWorld installed = Code_Error_World;
  // Static, so that the lambdas can reach them without a capture. Statics outlive the test, hence
  // the explicit reset.
  static std::vector<std::string> shown;
  static bool ended;
  shown.clear();
  ended = false;
  Code_Error_World.show = [](const std::string& message, bool fatal) {
    shown.push_back(message + (fatal ? " (fatal)" : ""));
    // A true answer ends the game. Returning the opposite of fatal shows that the report follows
    // the hook and not its own flag: the fatal message goes on and the non-fatal one ends.
    return !fatal;
  };
  Code_Error_World.end = [] { ended = true; };
  Code_Error_Report("goes on", true);
  EXPECT_FALSE(Script().Code_Aborting);
  EXPECT_FALSE(ended);
  EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeNone);
  Code_Error_Report("ends", false);
  EXPECT_TRUE(Script().Code_Aborting);
  EXPECT_TRUE(ended);
  EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeFatal);
  EXPECT_EQ(shown, (std::vector<std::string>{"goes on (fatal)", "ends"}));
  Code_Error_World = installed;
}

TEST_F(ErrorReport, NothingIsReportedAfterAFatalError) {
  RUI& u = UI();
  Foundation().ROptions.showerrors = true;
  Code_Error_Report("fatal", true);
  // Emptying the memo between the two reports means any line found at the end could only come from
  // the second.
  u.ErrorForm->ClearBtnClick();
  Code_Error_Report("later", false);
  EXPECT_EQ(Script().Code_ErrorLast, "fatal");
  EXPECT_TRUE(u.ErrorForm->ErrorMemo.empty());
}

TEST_F(ErrorReport, LogFileStartsAgainEachRun) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test programs running at the same time out of each other's
  // folder.
  fs::path dir = fs::temp_directory_path() / ("errorlog-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path previous = fs::current_path();
  // The log is opened by its bare name, so the working directory decides where it goes.
  fs::current_path(dir);
  auto read = [] {
    std::ifstream f("game_errors.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  Foundation().ROptions.logerrors = true;
  Code_Error_Report("one\r\ntwo", false);
  Code_Error_Report("three", false);
  // Each message is followed by three CR LF pairs, and the second report is appended to the first.
  EXPECT_EQ(read(), "one\r\ntwo\r\n\r\n\r\nthree\r\n\r\n\r\n");
  Script().Code_ErrorLogFirst = true;  // a new run
  Code_Error_Report("four", false);
  EXPECT_EQ(read(), "four\r\n\r\n\r\n");
  // a log that cannot be written is skipped; the error is still recorded
  fs::remove("game_errors.log");
  // A directory with the log's name makes opening the file for writing fail.
  fs::create_directory("game_errors.log");
  Code_Error_Report("five", false);
  EXPECT_EQ(Script().Code_ErrorLast, "five");
  // Leave the folder before it is removed, so that the process does not stay in a deleted
  // directory.
  fs::current_path(previous);
  fs::remove_all(dir);
}

TEST_F(ErrorReport, CopyAndClear) {
  RUI& u = UI();
  Foundation().ROptions.showerrors = true;
  // One answer for each report. Without the first Ignore the default Abort would end the game and
  // the second message would be dropped.
  Answers("Ignore,Ignore");
  testing::internal::CaptureStderr();
  // A lone carriage return also splits a message, so this one fills two memo lines.
  Code_Error_Report("a\rb", false);
  Code_Error_Report("c", false);
  testing::internal::GetCapturedStderr();
  u.ErrorForm->CopyBtnClick();
  // The clipboard needs SDL's video, so the copied text is checked only when that starts.
  if (Window_InitVideo()) {
    char* text = SDL_GetClipboardText();
    // The memo's lines joined by line feeds, with none after the last; the leading one comes from
    // the blank line before the first separator.
    EXPECT_EQ(std::string(text), "\n" + kSeparator + "\na\nb\n\n" + kSeparator + "\nc");
    // SDL hands over ownership of the text, which must be freed with its own function.
    SDL_free(text);
  }
  u.ErrorForm->ClearBtnClick();
  EXPECT_TRUE(u.ErrorForm->ErrorMemo.empty());
}

// A failed run of action code: the interpreter's text inside the action's context.
class RuntimeReport : public WorldTest {};

TEST_F(RuntimeReport, FailedActionCodeIsReportedInItsContext) {
  RWorld& w = World();
  RFoundation& f = Foundation();
  f.ROptions.showerrors = false;
  f.ROptions.logerrors = false;
  f.ROptions.aborterrors = false;
  Script().Code_Aborting = false;
  FillLists();
  // Object 0, event 7 with number 4 and action 1 should appear as obj_wall, Room Start and action
  // number 2.
  w.Run_EventObject = 0;
  w.Run_EventType = 7;
  w.Run_EventNumber = 4;
  w.Run_EventAction = 1;
  // The carriage return separates two lines. Nothing assigns c, yet the code compiles, because an
  // unknown variable is noticed only when the line runs.
  CCode code("a = 1\rb = c", false);
  ASSERT_TRUE(code.Compile());
  RValue result;
  EXPECT_FALSE(Code_Execute_Report(AsInstance(self), AsInstance(other), &code, result));
  EXPECT_EQ(
      Script().Code_ErrorLast,
      "ERROR in\r\naction number 2\r\nof Other Event: Room Start\r\nfor object obj_wall:\r\n\r\n"
      "Error in code at line 2:\r   b = c\r      ^\rat position 5: Unknown variable c");
  ClearLists();
  // Code_Execute_Report has dealt with the error, so none is left pending, and a non-fatal one
  // does not abort.
  EXPECT_FALSE(Script().Code_ErrorPending);
  EXPECT_FALSE(Script().Code_Aborting);
  f.ROptions.showerrors = true;
}

// The shown line runs between the carriage returns around the error: a line feed alone ends a
// line for the line number and the column but not for the shown text, and the feed of a CR LF
// pair is the shown line's first column.
TEST_F(RuntimeReport, TheShownLineLiesBetweenCarriageReturns) {
  RFoundation& f = Foundation();
  f.ROptions.showerrors = f.ROptions.logerrors = f.ROptions.aborterrors = false;
  struct Case {
    const char* code;
    const char* text;
  };
  const Case cases[] = {
      {"a = 1\rb = c\rd = 2",
       "Error in code at line 2:\r   b = c\r      ^\rat position 5: Unknown variable c"},
      {"a = 1\nb = c\nd = 2",
       "Error in code at line 2:\r   a = 1\nb = c\nd = 2\r      ^\rat position 5: Unknown variable "
       "c"},
      {"a = 1\nb = nope2 + 1",
       "Error in code at line 2:\r   a = 1\nb = nope2 + 1\r      ^\rat position 5: Unknown "
       "variable "
       "nope2"},
      {"a = 1\r\nb = 2\nc = q\rd = 2",
       "Error in code at line 3:\r   \nb = 2\nc = q\r      ^\rat position 5: Unknown variable q"},
      {"a = 1\r\nb = c\r\nd = 2",
       "Error in code at line 2:\r   \nb = c\r       ^\rat position 6: Unknown variable c"},
  };
  for (const Case& c : cases) {
    CCode code(c.code, false);
    ASSERT_TRUE(code.Compile());
    RValue result;
    EXPECT_FALSE(Code_Execute(AsInstance(self), AsInstance(other), &code, result));
    EXPECT_EQ(Script().Code_ErrorText, c.text) << c.code;
    // Code_Execute is called directly here, without the reporting step, so the test clears the
    // pending error before the next case.
    Script().Code_ErrorPending = false;
  }
  f.ROptions.showerrors = true;
}

}  // namespace
