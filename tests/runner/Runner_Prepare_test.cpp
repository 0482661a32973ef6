// Preparing a game held in memory: the steps' failure texts and what a prepared game has.
#include "runner/application/Runner_Prepare.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "functions/Function_Main.h"
#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Texture.h"
#include "graphics/device/Graphics_Window.h"
#include "media/Media_Context.h"
#include "media/Sound_DirectX.h"
#include "platform/audio/Audio_Testing.h"
#include "run/IO_Main.h"
#include "run/World_Context.h"
#include "runner/application/Application_Context.h"
#include "runner/application/Runner_Form.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Extension_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/Trigger_Main.h"
#include "runner/script/Constant_Main.h"
#include "tests/media/Sound_Signal.h"
#include "tests/run/Event_Records.h"

namespace {

// Each test fills the shared lists through the Add helpers and then calls Prepare. The helpers
// store source text only; compiling it is left to Runner_PrepareGame, so bad code shows up as a
// failing step and not while the test sets up.
class RunnerPrepare : public testing::Test {
 protected:
  void SetUp() override {
    RFoundation& f = Foundation();
    f.ROptions.showerrors = false;
    f.ROptions.logerrors = false;
    Application().RunnerForm = &form;
    // The form only hosts the game window here: its start timer, which would load a game, must
    // not fire in the middle of a test that runs longer than its interval on a busy machine.
    form.StartTimer.SetEnabled(false);
  }
  // Undoes what the helpers and a preparation leave in the shared contexts. Some tests also call
  // it between their cases, followed by SetUp, so it must work on a fixture that has prepared
  // nothing yet.
  void TearDown() override {
    Script().Constant_Names.clear();
    Script().Constant_Values.clear();
    Script().Constant_Count = 0;
    World().Trigger_List.Clear();
    World().Script_List.Clear();
    World().Object_List.Clear();
    World().Background_List.Clear();
    Extension_Clear();
    Device_Reset();
    Application_Reset();
    Display_RestoreMode();
    unsetenv("RUNNER_DIALOG_ANSWERS");
    Script().Code_Aborting = false;
    World().Run_PendingRoomChange = Run_RoomChangeNone;
    Foundation_Reset();
  }

  // Runs the preparation; what the message boxes said.
  std::string Prepare(bool& ok) {
    // The message boxes' texts arrive on standard error here, which is why capturing it around the
    // call is enough to read them.
    testing::internal::CaptureStderr();
    ok = Runner_PrepareGame();
    return testing::internal::GetCapturedStderr();
  }

  static void AddConstant(const std::string& name, const std::string& value) {
    // Names, values and the count belong together: an entry is complete only when all three have
    // grown by one.
    Script().Constant_Names.push_back(name);
    Script().Constant_Values.push_back(value);
    Script().Constant_Count++;
  }
  static void AddTrigger(const std::string& condition) {
    // AddEmpty returns the new slot's index, which Get turns into the trigger to fill.
    CTrigger& t = *World().Trigger_List.Get(World().Trigger_List.AddEmpty());
    t.i_name = "tr_test";
    t.i_condition = condition;
  }
  // A package with one script function of that code.
  static void AddExtensionFunction(const std::string& code) {
    CExtensionFile& file = World().Extension_Packages.emplace_back().s_includes.emplace_back();
    file.s_kind = ekScript;
    CExtensionFunction& f = file.s_functions.emplace_back();
    f.s_name = f.s_extname = "ext_f";
    f.s_script = code;
    // Comes last, because the numbering has to see the function that was just added.
    Extension_NumberFunctions();
  }
  static void AddScript(const std::string& code) {
    World().Script_List.Get(World().Script_List.AddEmpty())->s_text = code;
  }
  static void AddObject(const std::string& step_code) {
    TestObject o;
    // One event, 3 with sub-number 0, holds a single code action. The object is written as a
    // record and read back, so it takes the same way in as an object from a game file.
    o.events = {{3, 0, {CodeAction(step_code)}}};
    CStream record = Written(WriteObject, o);
    ASSERT_TRUE(World().Object_List.Get(World().Object_List.AddEmpty())->LoadFromStream(record));
  }

  TRunnerForm form;
};

}  // namespace

TEST_F(RunnerPrepare, TheFirstFailingStepShowsItsTextAndNothingLaterRuns) {
  // A case with not_reached holds two faults in different steps. Only the earlier one may be
  // reported: a bad constant together with a bad script gives the constants' text and never the
  // scripts'.
  struct Case {
    const char* what;
    void (*make)();
    const char* message;
    const char* not_reached = nullptr;
  } cases[] = {
      {"bad extension function and bad constant",
       [] {
         AddExtensionFunction("x = (1");
         AddConstant("LIMIT", "3 +");
       },
       "Failed to prepare extension packages.", "Failed to define the constants."},
      {"bad constant", [] { AddConstant("LIMIT", "3 +"); }, "Failed to define the constants."},
      {"bad trigger", [] { AddTrigger("return (1"); }, "Failed to prepare triggers."},
      {"bad script", [] { AddScript("x = = 2"); }, "Failed to compile the scripts."},
      {"bad object action", [] { AddObject("y = ;"); },
       "Failed to compile the actions in the objects."},
      {"bad constant and bad script",
       [] {
         AddConstant("LIMIT", "3 +");
         AddScript("x = = 2");
       },
       "Failed to define the constants.", "Failed to compile the scripts."},
  };
  for (const Case& c : cases) {
    // Every case needs empty lists, as a fault left from the case before could stop the
    // preparation at an earlier step than the one meant. SetUp then attaches the form again.
    TearDown();
    SetUp();
    c.make();
    bool ok = true;
    std::string said = Prepare(ok);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.what << "\n" << said;
    if (c.not_reached) {
      EXPECT_EQ(said.find(c.not_reached), std::string::npos) << c.what;
    }
    // Graphics come after all compiling steps, so no failure in this table may leave a device
    // behind.
    EXPECT_EQ(Device().GR_D3D_Device, nullptr) << c.what << ": graphics started after a failure";
  }
}

TEST_F(RunnerPrepare, CompileErrorIsReportedBeforeTheFailureText) {
  // SetUp switched error reports off; with them on, the compiler's own report appears as well as
  // the step's failure text.
  Foundation().ROptions.showerrors = true;
  AddObject("y = ;");
  bool ok = true;
  std::string said = Prepare(ok);
  EXPECT_FALSE(ok);
  size_t report = said.find("Error in code at line 1");
  ASSERT_NE(report, std::string::npos) << said;
  // Both texts are in one captured string, so the smaller position is the one that was shown
  // first.
  EXPECT_LT(report, said.find("Failed to compile the actions in the objects."));
}

TEST_F(RunnerPrepare, APreparedGameHasItsGraphicsTexturesAndInput) {
  RWorld& w = World();
  RDevice& d = Device();
  AddConstant("LIMIT", "3 + 4");
  AddConstant("RUN", "abs(-LIMIT)");  // known only by running it
  // The constant RUN calls abs, so the function table has to be filled before the preparation. It
  // is cleared first so that registering starts from an empty table.
  Code_Function_Clear();
  Function_RegisterAll();
  AddScript("return argument0 * LIMIT");
  AddObject("x += LIMIT");
  CBackground& back = *w.Background_List.Get(w.Background_List.AddEmpty());
  back.CreateColor(4, 4, 0x0000FF);
  // The background exists before any device does and has no texture; the check after the
  // preparation shows that the textures are made then.
  EXPECT_EQ(back.GetTexture(), -1);  // no device yet
  Foundation().ROptions.interpolate = true;
  bool ok = false;
  std::string said = Prepare(ok);
  ASSERT_TRUE(ok) << said;
  EXPECT_NE(d.GR_D3D_Device, nullptr);
  EXPECT_EQ(d.GR_Window_Form, &form);
  EXPECT_TRUE(GR_D3D_Get_Texture_Interpolation());
  EXPECT_TRUE(GR_Texture_Exists(back.GetTexture()));
  EXPECT_NE(w.IO_Callback, nullptr);
  RValue limit;
  ASSERT_TRUE(Code_Constant_Find("LIMIT", limit));
  // LIMIT is 3 + 4, so 7. RUN is abs(-7), also 7, and it can only come out right if LIMIT was
  // defined before it.
  EXPECT_EQ(limit.val, 7);
  ASSERT_TRUE(Code_Constant_Find("RUN", limit));
  EXPECT_EQ(limit.val, 7);
  EXPECT_NE(w.Script_List.Get(0)->s_code, nullptr);
}

TEST_F(RunnerPrepare, ADesktopOfAnotherDepthAsksToSwitch) {
  struct Case {
    const char* answer;
    bool ok;
    int depth_after;
  } cases[] = {{"Yes", true, 16}, {"No", false, 24}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // 24 bits is neither of the two accepted depths, so the preparation has to ask before it can
    // start graphics.
    ASSERT_TRUE(Display_SetColorDepth(24));
    int width = Display_GetWidth(), frequency = Display_GetFrequency();
    // The answer is taken from this variable instead of a user. Yes changes the depth to 16 and
    // goes on; No leaves it at 24 and the preparation fails.
    setenv("RUNNER_DIALOG_ANSWERS", c.answer, 1);
    bool ok = !c.ok;
    std::string said = Prepare(ok);
    EXPECT_EQ(ok, c.ok) << c.answer << said;
    EXPECT_NE(said.find("This application requires 16-bit or 32-bit color mode. Should I switch "
                        "to a valid color mode?"),
              std::string::npos)
        << said;
    EXPECT_EQ(Display_GetColorDepth(), c.depth_after) << c.answer;
    // The switch may change the depth only; size and frequency stay as they were.
    EXPECT_EQ(Display_GetWidth(), width);
    EXPECT_EQ(Display_GetFrequency(), frequency);
    EXPECT_EQ(Device().GR_D3D_Device != nullptr, c.ok) << c.answer;
  }
}

TEST_F(RunnerPrepare, TheSoundEngineStartsWithTheGamesSoundsAndStopsWhenGraphicsFail) {
  RWorld& w = World();
  // Records the calls made to the audio device, so their order can be checked without any sound
  // hardware.
  TAudioRecorder device;
  Audio_Test_SetDevice(&device);
  for (const char* answer : {"Yes", "No"}) {
    TearDown();
    SetUp();
    CSound& s = *w.Sound_List.Get(w.Sound_List.AddEmpty());
    s.s_kind = 0;
    s.s_sound = std::make_unique<CStream>();
    std::vector<uint8_t> wav = Sound_Wav({Sound_Sine(440, 0.01)});
    s.s_sound->Write(wav.data(), wav.size());
    // Again forces the question about the depth, here as a simple way to make graphics succeed or
    // fail after the sound engine has started.
    ASSERT_TRUE(Display_SetColorDepth(24));
    setenv("RUNNER_DIALOG_ANSWERS", answer, 1);
    bool ok = false;
    Prepare(ok);
    const bool graphics = std::string(answer) == "Yes";
    EXPECT_EQ(ok, graphics);
    // The device is opened whatever the answer, and the sound has id 0 in both cases: sound is up
    // before graphics are tried.
    EXPECT_EQ(device.calls.front(), "open") << answer;
    EXPECT_EQ(s.s_soundid, 0) << answer;
    // After No the last call must be close and the engine gone; after Yes both stay up.
    EXPECT_EQ(device.calls.back() == "close", !graphics) << answer;
    EXPECT_EQ(Media().SND_Performance != nullptr, graphics) << answer;
    // TearDown touches neither the engine nor the sound list, so both are put back here before the
    // next answer is tried.
    SND_Shutdown();
    w.Sound_List.Clear();
    device.Take();
  }
  // The recorder is a local object, so the pointer to it must be withdrawn before the test
  // returns.
  Audio_Test_SetDevice(nullptr);
}
