// The debugger window's commands over a game held in memory, answered by scripted answers as
// when no one can see the window.
#include <SDL2/SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "code/Script_Context.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "run/IO_Main.h"
#include "run/Object_Lists.h"
#include "run/Run_Main.h"
#include "run/World_Context.h"
#include "tests/platform/Print_Server.h"
#include "tests/windows/Debug_Test.h"
#include "windows/Debug_Text.h"
#include "windows/Windows_Context.h"

namespace fs = std::filesystem;

namespace {

// Kept at file level because Bump is a plain function and cannot reach the fixture. A test that
// sets it must put it back to 0, or later steps are slow as well.
int step_delay_ms = 0;  // how long each step takes beyond its work

// bump(): one more global n.
void Bump(CInstance*, CInstance*, int32_t, RValue*, RValue&) {
  // The delay falls inside the step itself, so timers can come due before the step has finished.
  if (step_delay_ms > 0) SDL_Delay(static_cast<Uint32>(step_delay_ms));
  RValue n;
  const int32_t id = Code_Variable_GetId("n");
  Variable_GetGlobal(id, 0, n);
  Variable_SetGlobal(id, 0, Code_Real(n.val + 1));
}

class DebugForm_ : public DebugTest {
 protected:
  // The object gets two events: its step adds one to the global n, so N() tells how many steps
  // ran, and its game end appends "game end " to World_Log. The base class sets up first because
  // the code below uses its room and world.
  void SetUp() override {
    DebugTest::SetUp();
    Code_Function_Add("bump", Bump, 0);
    obj = AddObject();
    World().Object_List.Get(obj)->o_spriteindex = -1;
    AddActions(obj, 3, 0, FunctionAction("bump"));  // step
    AddActions(obj, 7, 3, TagAction("game end "));  // game end
    // Has to follow AddActions, because the lists are built from the events the objects have at
    // this moment.
    Object_BuildEventLists();
    room->AddInstance(0, 0, obj);
    // Bump reads n before writing it, so n needs a value before the first step.
    Variable_SetGlobal(Code_Variable_GetId("n"), 0, Code_Real(0));
    World().Run_AutomaticDraw = false;
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    dir =
        fs::temp_directory_path() / ("debug_form_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would otherwise bring old files into
    // the test.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The rows were built from this test's object, so they are emptied before the base class tears
    // down.
    for (auto& rows : World().Object_EventList) rows.clear();
    fs::remove_all(dir);
    DebugTest::TearDown();
  }

  static double N() {
    RValue n;
    Variable_GetGlobal(Code_Variable_GetId("n"), 0, n);
    return n.val;
  }
  static bool Enabled(TDebugForm::TAction a) { return Windows().DebugForm->ui_commands[a].enabled; }
  // Opened in binary mode so that \r\n reaches the comparison unchanged on every platform.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Looks the pointer up on each call. It must not be used once a test has deleted the debugger
  // window.
  TDebugForm& form() { return *Windows().DebugForm; }
  int32_t obj = 0;
  fs::path dir;
};

TEST_F(DebugForm_, ActionsAreEnabledByTheGameState) {
  RWorld& w = World();
  struct RState {
    bool running, paused;
    const char* enabled;  // Run, Pause, Step, Restart, Stop as 1 or 0
  };
  // A running game can be paused, restarted or stopped. A paused one can be run, stepped,
  // restarted or stopped. Without a game all five are off.
  const RState states[] = {{false, false, "00000"}, {true, false, "01011"}, {true, true, "10111"}};
  for (const RState& s : states) {
    w.Run_Running = s.running;
    w.Run_Paused = s.paused;
    form().UpdateTheActions();
    std::string enabled;
    // Relies on the five actions following one another in the enum in the order of the digits.
    for (int a = TDebugForm::Action_Run; a <= TDebugForm::Action_Stop; a++)
      enabled += Enabled(static_cast<TDebugForm::TAction>(a)) ? '1' : '0';
    EXPECT_EQ(enabled, s.enabled) << s.running << s.paused;
    // The commands from Watch_Add onward do not depend on the game and stay enabled in all three
    // states.
    for (int a = TDebugForm::Action_Watch_Add; a < TDebugForm::Action_Count; a++)
      EXPECT_TRUE(Enabled(static_cast<TDebugForm::TAction>(a)));
  }
  w.Run_Running = w.Run_Paused = false;
}

TEST_F(DebugForm_, APausedGameStepsOnceAndTheWatchFollows) {
  RWorld& w = World();
  // Lands in row 1, the row that Value(1) reads below.
  form().WatchGrid.AddWatch("global.n");
  w.Run_Running = true;
  w.Run_Paused = true;
  form().Execute(TDebugForm::Action_Step);
  EXPECT_EQ(N(), 1);
  EXPECT_EQ(Value(1), "1") << "the step refreshes the debugger";
  form().Execute(TDebugForm::Action_Step);
  EXPECT_EQ(Value(1), "2");
  EXPECT_EQ(Windows().DebugForm->ui_status[1], "1 inst");

  w.Run_Paused = false;  // a running loop is not stepped from outside
  form().Execute(TDebugForm::Action_Step);
  EXPECT_EQ(N(), 2);
  // Pausing also updates the actions at once: no separate UpdateTheActions is needed.
  form().Execute(TDebugForm::Action_Pause);
  EXPECT_TRUE(w.Run_Paused);
  EXPECT_TRUE(Enabled(TDebugForm::Action_Run));
  EXPECT_FALSE(Enabled(TDebugForm::Action_Pause));

  // The game is still paused, so the step runs and n becomes 3, but the watch keeps showing the 2
  // of the last refresh.
  w.Runner_DebugMode = false;  // outside debug mode the step leaves the debugger alone
  form().Execute(TDebugForm::Action_Step);
  EXPECT_EQ(N(), 3);
  EXPECT_EQ(Value(1), "2");
  w.Run_Running = w.Run_Paused = false;
}

TEST_F(DebugForm_, ClosingEndsAPausedGameAndLeavesARunningOneGoing) {
  RWorld& w = World();
  form().Show();
  w.Run_Running = true;
  w.Run_Paused = false;
  form().FormClose();
  EXPECT_TRUE(w.Run_Running);
  EXPECT_FALSE(form().Visible());
  // The game end event would have written to the log, so an empty log shows that it did not run.
  EXPECT_EQ(World_Log, "");

  form().Show();
  w.Run_Paused = true;
  // A paused game has no running loop to finish it, so closing must end it before returning.
  form().FormClose();
  EXPECT_FALSE(w.Run_Running);
  EXPECT_EQ(World_Log, "game end ") << "the game-end event ran at once";
  w.Run_CurrentRoom = nullptr;
}

TEST_F(DebugForm_, TheGameWindowsKeyCombinationsCallTheDebugger) {
  RWorld& w = World();
  ASSERT_TRUE(Window_InitVideo());
  TWindow game;
  IO_Init(&game);
  ASSERT_NE(game.NativeHandle(), nullptr);
  // Sends a key down and a key up to the game window. The modifiers go through SDL's global state,
  // as the event's own modifier field stays 0, so the messages must be pumped before that state is
  // cleared.
  auto press = [&](SDL_Keycode key, int modifiers) {
    SDL_SetModState(static_cast<SDL_Keymod>(modifiers));
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = game.NativeId();
      e.key.keysym.sym = key;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      SDL_PushEvent(&e);
    }
    Window_PumpMessages();
    SDL_SetModState(KMOD_NONE);
  };
  w.Run_Running = true;
  w.Run_Paused = false;
  press(SDLK_p, KMOD_LCTRL);  // without Alt: only a key
  EXPECT_FALSE(w.Run_Paused);
  press(SDLK_p, KMOD_LCTRL | KMOD_LALT);
  EXPECT_TRUE(w.Run_Paused);
  EXPECT_EQ(IO_GetLastKey(), 'P') << "the game sees the key as well";
  // The previous key paused the game, which is what lets this one step it.
  press(SDLK_s, KMOD_LCTRL | KMOD_LALT);
  EXPECT_EQ(N(), 1);
  // Queued before the key press, because the code box opens and takes its answer while the
  // messages are pumped.
  Answers("global.n = 40");
  press(SDLK_e, KMOD_LCTRL);
  EXPECT_EQ(N(), 40);

  // The game is still paused, so if the combination still worked n would become 41.
  w.Runner_DebugMode = false;
  press(SDLK_s, KMOD_LCTRL | KMOD_LALT);
  EXPECT_EQ(N(), 40);
  IO_Clear();
  w.Run_Running = w.Run_Paused = false;
}

TEST_F(DebugForm_, WatchesAreEditedThroughTheirBoxes) {
  // Answers are separated by commas and taken one per box. The first five serve the two adds, the
  // change of row 2, the double click and the last change, in that order.
  Answers("global.n,,1/3,2.5,,left over");
  form().Execute(TDebugForm::Action_Watch_Add);
  form().Execute(TDebugForm::Action_Watch_Add);  // an empty answer adds nothing
  // The heading row, one watch and the empty row at the end.
  EXPECT_EQ(form().WatchGrid.RowCount(), 3);
  EXPECT_EQ(Value(1), "0") << "adding refreshes";
  form().WatchGrid.Row = 2;  // the empty row: changing it adds
  form().Execute(TDebugForm::Action_Watch_Change);
  EXPECT_EQ(form().WatchGrid.Cells(0, 2), "1/3");
  // A fraction is shown with ten decimals, while 2.5 further down is shown with two.
  EXPECT_EQ(Value(2), "0.3333333333");
  form().WatchGrid.Row = 1;
  form().WatchGridDblClick();  // a double click changes the selected watch
  EXPECT_EQ(form().WatchGrid.Cells(0, 1), "2.5");
  EXPECT_EQ(Value(1), "2.50");
  form().Execute(TDebugForm::Action_Watch_Change);  // an empty answer is accepted
  EXPECT_EQ(form().WatchGrid.Cells(0, 1), "");
  // The selection stays on row 1, so deleting the blank watch moves 1/3 up into it and the next
  // delete removes that.
  form().Execute(TDebugForm::Action_Watch_Delete);
  EXPECT_EQ(form().WatchGrid.Cells(0, 1), "1/3");
  form().Execute(TDebugForm::Action_Watch_Delete);
  EXPECT_EQ(form().WatchGrid.RowCount(), 2);
  form().Execute(TDebugForm::Action_Watch_Delete);  // nothing left but the empty row
  EXPECT_EQ(form().WatchGrid.RowCount(), 2);
}

TEST_F(DebugForm_, WatchListsAreSavedAndLoadedThroughTheDialogs) {
  form().WatchGrid.AddWatch("global.n");
  form().WatchGrid.AddWatch("1/3");
  const std::string file = (dir / "watches").string();
  Answers(file);  // without an extension: ".txt" is added
  form().Execute(TDebugForm::Action_Watch_Save);
  // One watch per line, each ended by \r\n. The empty row of the grid is not written.
  EXPECT_EQ(Read(file + ".txt"), "global.n\r\n1/3\r\n");

  form().WatchGrid.ClearWatches();
  Answers(file + ".txt," + (dir / "missing.txt").string());
  form().Execute(TDebugForm::Action_Watch_Load);
  form().Execute(TDebugForm::Action_Watch_Load);  // a file that does not exist is refused
  // The second load was refused and left the watches of the first in place.
  EXPECT_EQ(form().WatchGrid.SaveWatches(), "global.n\r\n1/3\r\n");
  EXPECT_EQ(Value(2), "0.3333333333") << "loading refreshes";

  // Makes the grid differ from the file, so the file shows whether it was overwritten.
  form().WatchGrid.DeleteWatch(1);
  // Each save takes two answers, the name and then the reply to the question. "No" leaves both
  // lines in the file, and "Yes" leaves 1/3 alone.
  Answers(file + ".txt,No," + file + ".txt,Yes");  // saving over it asks first
  form().Execute(TDebugForm::Action_Watch_Save);
  EXPECT_EQ(Read(file + ".txt"), "global.n\r\n1/3\r\n");
  form().Execute(TDebugForm::Action_Watch_Save);
  EXPECT_EQ(Read(file + ".txt"), "1/3\r\n");

  // The folder does not exist, so the file cannot be created. The message goes to standard error,
  // which is captured for the check.
  Answers((dir / "no_folder" / "w.txt").string());
  testing::internal::CaptureStderr();
  form().Execute(TDebugForm::Action_Watch_Save);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot create file"), std::string::npos);
}

TEST_F(DebugForm_, CodeIsExecutedQuietlyAndOfferedAgain) {
  Answers("global.n += 2");
  form().Execute(TDebugForm::Action_Execute_Code);
  EXPECT_EQ(N(), 2);
  // The code adds 2 once more, which takes n from 2 to 4.
  form().Execute(TDebugForm::Action_Execute_Code);  // no answer: the last code as it stands
  EXPECT_EQ(N(), 4);
  EXPECT_EQ(form().LastCode, "global.n += 2");

  Answers("global.n = nothing_known + 1");  // fails at run time: nothing is reported
  form().Execute(TDebugForm::Action_Execute_Code);
  EXPECT_EQ(Script().Code_ErrorLast, "");
  EXPECT_EQ(N(), 4);

  // Unlike a failure at run time, a compile error is reported, on standard error. Nothing of the
  // code runs, so n stays 4.
  Answers("global.n = (");
  testing::internal::CaptureStderr();
  form().Execute(TDebugForm::Action_Execute_Code);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("] COMPILE ERROR"), std::string::npos) << err;
  EXPECT_EQ(N(), 4);
}

TEST_F(DebugForm_, TheRoomSpeedIsAskedAsAWholeNumber) {
  room->r_speed = 30;
  Answers("15");
  form().Execute(TDebugForm::Action_Speed);
  EXPECT_EQ(room->r_speed, 15);
  // Neither a word nor a fraction is a whole number. Each of the two calls takes one answer and
  // leaves the speed at 15.
  Answers("fast,2.5");
  form().Execute(TDebugForm::Action_Speed);
  form().Execute(TDebugForm::Action_Speed);
  EXPECT_EQ(room->r_speed, 15);
}

TEST_F(DebugForm_, LocalWindowsFollowAnIdOrAnObject) {
  CInstance* twelve = AddNamed("obj_ball", 5, 0);
  // Gives the instance a known id for the answer "12" to refer to.
  twelve->i_id = 12;
  CInstance* second = AddNamed("obj_ball", 7, 0);
  Answers("12,obj_ball");
  form().Execute(TDebugForm::Action_Show_Local);
  form().Execute(TDebugForm::Action_Show_Local);
  ASSERT_EQ(form().LocalInfoCount, 2);
  // The references stay on slots 0 and 1, so by_id shows the new contents when slot 0 is used
  // again below.
  RInfoRec& by_id = form().LocalInfo[0];
  RInfoRec& by_name = form().LocalInfo[1];
  EXPECT_EQ(by_id.localvarid, 12);
  // A window follows either an id or a name. One that follows an id has this filler as its name,
  // and one that follows a name has -1 as its id.
  EXPECT_EQ(by_id.localvarname, "##########");
  EXPECT_EQ(by_id.LocalInfoForm->Caption(), "Local Variables for 12");
  EXPECT_EQ(by_name.localvarid, -1);
  EXPECT_EQ(by_name.localvarname, "obj_ball");
  // The first 22 characters are the label, the padding, the digit and the \r. The instance at x 5
  // comes first because it was added first.
  EXPECT_EQ(by_name.LocalInfoForm->ui_text.substr(0, 22), "x:                  5\r");

  // A marked instance no longer counts. The window for id 12 has nothing left to show, while the
  // one for obj_ball moves on to the second ball, at x 7.
  twelve->SetMarked(true);
  Debug_Update();
  EXPECT_EQ(by_id.LocalInfoForm->ui_text, "NO SUCH INSTANCE EXISTS");
  EXPECT_EQ(by_name.LocalInfoForm->ui_text.substr(0, 22), "x:                  7\r");
  second->SetMarked(true);
  Debug_Update();
  EXPECT_EQ(by_name.LocalInfoForm->ui_text, "NO SUCH INSTANCE EXISTS");

  by_id.LocalInfoForm->CloseBtnClick();  // a hidden window is used again
  Answers("obj_wall");
  form().Execute(TDebugForm::Action_Show_Local);
  EXPECT_EQ(form().LocalInfoCount, 2);
  EXPECT_EQ(by_id.LocalInfoForm->Caption(), "Local Variables for obj_wall");
  // The old id 12 must be cleared with the reuse, or the window would go on following it.
  EXPECT_EQ(by_id.localvarid, -1);
}

TEST_F(DebugForm_, AtMostAHundredLocalWindows) {
  std::string answers;
  // Answers 0 to 100 are one more than the limit, so the last request must not add a window.
  for (int i = 0; i < 101; i++) answers += std::to_string(i) + ",";
  Answers(answers);
  for (int i = 0; i < 101; i++) form().Execute(TDebugForm::Action_Show_Local);
  EXPECT_EQ(form().LocalInfoCount, 100);
  EXPECT_EQ(form().LocalInfo[99].localvarid, 99);
}

TEST_F(DebugForm_, InformationWindowsAreShownAndSaved) {
  Variable_SetGlobal(Code_Variable_GetId("lives_left"), 0, Code_Real(3));
  form().Execute(TDebugForm::Action_Show_Global);
  form().Execute(TDebugForm::Action_Show_Instances);
  TDebugInfoForm& globals = *form().GlobalInfoForm;
  EXPECT_TRUE(globals.Visible());
  EXPECT_EQ(globals.Caption(), "Global Variables");
  // The window's text is compared with a fresh one, which holds as long as no variable changes in
  // between.
  EXPECT_EQ(globals.ui_text, Debug_GlobalsText());
  EXPECT_EQ(form().InstanceInfoForm->Caption(), "All Instances");
  EXPECT_EQ(form().InstanceInfoForm->ui_text, Debug_InstancesText());

  Answers((dir / "globals.txt").string());
  globals.SaveBtnClick();
  EXPECT_EQ(Read(dir / "globals.txt"), globals.ui_text);

  // Closing hides the window but keeps its text. The variable then goes from 3 to 2, so the old
  // text and a fresh one differ.
  globals.CloseBtnClick();
  Variable_SetGlobal(Code_Variable_GetId("lives_left"), 0, Code_Real(2));
  Debug_Update();  // a hidden window is not refreshed
  EXPECT_NE(globals.ui_text, Debug_GlobalsText());
}

TEST_F(DebugForm_, PrintSendsTheInformationToThePrinterChosen) {
  // The test needs a real print server, so it is skipped where the tools are absent.
  if (!TPrintServer::Installed()) GTEST_SKIP() << "cupsd or lpadmin is not installed";
  TPrintServer server;
  ASSERT_TRUE(server.Start());
  // With two printers, finding the job at Desk shows that the answer decided where it went.
  ASSERT_TRUE(server.AddPrinter("Hall", true));
  // The resolution is fixed because the margin is counted in dots: 200 / 300 of an inch times 72
  // points gives the 48 looked for below.
  ASSERT_TRUE(server.AddPrinter("Desk", false, "-o printer-resolution-default=300dpi"));
  Variable_SetGlobal(Code_Variable_GetId("lives_left"), 0, Code_Real(3));
  form().Execute(TDebugForm::Action_Show_Global);
  Answers("Desk");
  form().GlobalInfoForm->PrintBtnClick();
  std::string document, title;
  ASSERT_TRUE(server.Job("Desk", document, title));
  EXPECT_EQ(title, "Debug Information");
  // Lines of the window's text 200 dots (48 points at 300 dots per inch) from the page's left.
  for (const char* line : {"(score:              0) 48.00 ", "(lives_left:         3) 48.00 "})
    EXPECT_NE(document.find(line), std::string::npos) << line;
}

TEST_F(DebugForm_, MessagesGoToTheMessagesWindow) {
  RWindows& w = Windows();
  testing::internal::CaptureStderr();
  Debug_ShowMessage("first");
  Debug_ShowMessage("second");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Messages] first\n[Messages] second\n");
  // The first message created the window, since no command has opened it yet.
  ASSERT_TRUE(form().MessageInfoForm);
  EXPECT_FALSE(form().MessageInfoForm->Visible()) << "messages do not show the window";
  EXPECT_EQ(form().MessageInfoForm->ui_text, "first\r\nsecond\r\n");
  // Showing the window keeps the messages collected while it was hidden.
  form().Execute(TDebugForm::Action_Show_Messages);
  EXPECT_TRUE(form().MessageInfoForm->Visible());
  EXPECT_EQ(form().MessageInfoForm->ui_text, "first\r\nsecond\r\n");

  delete w.DebugForm;  // without the debugger window only standard error (a file here) shows them
  // The pointer must be null after the delete, because Debug_ShowMessage and the teardown go by
  // it.
  w.DebugForm = nullptr;
  testing::internal::CaptureStderr();
  Debug_ShowMessage("plain");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "plain\n");
}

TEST_F(DebugForm_, ScriptedAnswersPressTheButtonsTheyName) {
  RWorld& w = World();
  form().Show();  // headless: nothing is drawn
  form().WatchGrid.AddWatch("global.n");
  Debug_Update();
  w.Run_Running = true;
  w.Run_Paused = false;
  // A tick of the timer looks at the next answer and takes it when it names a button. "OK" names
  // none, so it stays in the queue and holds back "Pause" behind it.
  Answers("OK,Pause");
  form().Timer1Timer();
  EXPECT_FALSE(w.Run_Paused) << "an answer for a box is left for it";
  // Takes "OK" out of the queue as a box would, which brings "Pause" to the front for the next
  // tick.
  EXPECT_EQ(UI_NextScriptedAnswer(), "OK");
  testing::internal::CaptureStderr();
  form().Timer1Timer();
  EXPECT_TRUE(w.Run_Paused);
  // Steps longer than the refresh tick: the refresh inside a step takes no next command.
  step_delay_ms = 80;
  // The second "Step" is still queued while the first step runs for 80 ms and the refresh timer
  // comes due. If it were taken there, one step would start inside another and n would not be 1
  // after the first pump.
  Answers("Step,Step");
  form().Timer1Timer();
  EXPECT_EQ(N(), 0) << "the step waits for its own timer";
  // Pumping the messages runs the step's timer, and with it the step.
  Window_PumpMessages();
  EXPECT_EQ(N(), 1);
  form().Timer1Timer();
  Window_PumpMessages();
  // The variable outlives this test, so the delay is switched off again.
  step_delay_ms = 0;
  // Each command is logged before the watches it refreshes, and n rises by one per step, from 0
  // after the pause to 2.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[Debug Information] -> Pause\n[Debug Information] global.n: 0\n"
            "[Debug Information] -> Step\n[Debug Information] global.n: 1\n"
            "[Debug Information] -> Step\n[Debug Information] global.n: 2\n");
  w.Run_Running = w.Run_Paused = false;
}

}  // namespace
