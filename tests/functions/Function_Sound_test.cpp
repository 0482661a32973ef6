// The sound, CD and command-string built-ins: what they ask of the sound engine (on the recording
// device) and of the command strings (on a fake), and the error of a missing sound.
#include <gmock/gmock.h>

#include "media/Media_Context.h"
#include "media/Sound_DirectX.h"
#include "platform/audio/Audio_Testing.h"
#include "platform/mci/MCI_Testing.h"
#include "run/World_Context.h"
#include "runner/resources/Sound_Main.h"
#include "tests/functions/Function_Test.h"
#include "tests/media/Sound_Signal.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Puts a recorder in place of the audio device and a fake behind the command strings, so a test
// compares the calls made instead of listening. Both are members and end with the fixture, so
// TearDown has to take them out again.
class FunctionSound : public FunctionTest {
 protected:
  void SetUp() override {
    FunctionTest::SetUp();
    Audio_Test_SetDevice(&device);
    MCI_Test_SetBackend(&mci);
    // This reference is used only until the next AddEmpty below.
    CSound& s = *World().Sound_List.Get(
        World().Sound_List.AddEmpty());  // sound 0: a normal sound, not loaded
    s.s_kind = 0;
    std::vector<uint8_t> wav = Sound_Wav({Sound_Sine(440, 0.01)});
    s.s_sound = std::make_unique<CStream>();
    s.s_sound->Write(wav.data(), wav.size());
    World().Sound_List.Delete(World().Sound_List.AddEmpty());  // sound 1: deleted
    SND_Init(nullptr, 1);
    // Drops what starting the engine recorded, so each test begins with an empty list.
    device.Take();
  }
  void TearDown() override {
    World().Sound_List.Clear();
    // The engine is reset while the recorder and the fake are still installed.
    Media_Reset();
    Audio_Test_SetDevice(nullptr);
    MCI_Test_SetBackend(nullptr);
    FunctionTest::TearDown();
  }
  // The device calls of the program, after sound 0 got its slot (path 1, segment 2).
  std::vector<std::string> Calls(const std::string& text) {
    // Asking about sound 0 makes the engine load it. Those calls are then thrown away, so only the
    // calls of the text itself are returned.
    Run("sound_isplaying(0)");
    device.Take();
    EXPECT_EQ(RunReport(text), "0") << text;
    return device.Take();
  }
  TAudioRecorder device;
  TMciFake mci;
};

TEST_F(FunctionSound, AMissingSoundIsReportedAndNothingHappens) {
  // A deleted sound, a negative index and one past the end all give the same error.
  for (const char* text :
       {"sound_play(2)", "sound_loop(-1)", "sound_stop(1)", "sound_volume(1, 0)",
        "sound_effect_set(7, 1)", "sound_3d_set_sound_cone(1, 0, 0, 1, 1, 2, 3)"})
    EXPECT_EQ(RunReport(text), "0 !Sound does not exist.") << text;
  // sound_isplaying is the exception: it answers 0 and reports nothing.
  EXPECT_EQ(RunReport("return sound_isplaying(1) + sound_isplaying(5)"), "0");
  EXPECT_THAT(device.Take(), IsEmpty());
}

TEST_F(FunctionSound, SoundsAreLoadedOnFirstUseAndShapedWithRoundedArguments) {
  EXPECT_EQ(RunReport("sound_loop(0.4)"), "0");
  // The index 0.4 rounds to sound 0. Loading creates the path and then the segment, which fixes
  // the numbers 1 and 2 seen in later calls.
  EXPECT_THAT(device.Take(), ElementsAre("path 1 create stereo", "segment 2 create 926 bytes",
                                         "path 1 volume 0 fade 0", "path 1 pan 0",
                                         "segment 2 play path 1 loop secondary"));
  EXPECT_EQ(Run("return sound_isplaying(0)"), "1");
  // Volume 0 to 1 is spread evenly over -9600 to 0, so 0.5 gives -4800. The effect 8.5 rounds to
  // the even 8.
  struct {
    const char* text;
    const char* call;
  } cases[] = {
      {"sound_fade(0, 0, 1000.4)", "path 1 volume -9600 fade 1000"},
      {"sound_volume(0, 0.5)", "path 1 volume -4800 fade 0"},
      {"sound_pan(0, 1)", "path 1 pan 10000"},
      {"sound_effect_set(0, 8.5)", "path 1 effects gargle"},
      {"sound_stop(0)", "segment 2 stop"},
  };
  for (const auto& c : cases) EXPECT_THAT(Calls(c.text), ElementsAre(c.call)) << c.text;
  EXPECT_THAT(Calls("sound_effect_set(0, 8) sound_effect_gargle(0, 20.5, 1.5)"),
              ElementsAre("path 1 effects gargle", "path 1 gargle 20 2"));
  // The master volume reaches down to -10000, lower than a single sound's -9600.
  EXPECT_THAT(Calls("sound_global_volume(0) sound_background_tempo(2)"),
              ElementsAre("master volume -10000", "master tempo 2"));
}

TEST_F(FunctionSound, CdBuiltInsSendTheirCommandsWithRoundedNumbers) {
  mci.replies["status cdaudio media present"] = {"true"};
  mci.replies["status cdaudio number of tracks"] = {"10"};
  mci.replies["status cdaudio mode"] = {"playing"};
  // The factors keep the answers apart: 1 + 10 * 10 + 1000 = 1101.
  EXPECT_EQ(Run("return cd_present() + cd_number() * 10 + cd_playing() * 1000"), "1101");
  mci.commands.clear();
  Run("cd_play(2.5, 3.5)");
  // The tracks round to 2 and 4, and playing ends where the track after the last begins, so the
  // command says 5.
  EXPECT_EQ(mci.commands.back(), "play cdaudio from 2 to 5");
  mci.commands.clear();
  EXPECT_EQ(Run("return cd_track_length(0)"), "0");
  // Track 0 gives a length of 0 without a question to the device beyond opening it.
  EXPECT_THAT(mci.commands, ElementsAre("open cdaudio"));
}

TEST_F(FunctionSound, MciCommandGivesTheReplyOrNothing) {
  mci.replies["status cdaudio mode"] = {"stopped"};
  // Replies of 254 and 255 characters mark the limit: the first comes back whole, the second not
  // at all, rather than cut short.
  mci.replies["info cdaudio identity"] = {std::string(254, '7')};
  mci.replies["info cdaudio product"] = {std::string(255, '7')};
  EXPECT_EQ(Run("return MCI_command('status cdaudio mode')"), "'stopped'");
  EXPECT_EQ(Run("return string_length(MCI_command('info cdaudio identity'))"), "254");
  EXPECT_EQ(Run("return MCI_command('info cdaudio product')"), "''");  // too long for the reply
  MCI_Test_SetBackend(nullptr);
  EXPECT_EQ(Run("return MCI_command('open waveaudio')"),
            "''");  // a device this system does not have
}

}  // namespace
