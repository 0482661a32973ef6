// MCI_command on media files: a table of command strings against a WAV file and a MIDI file
// that the test writes, played through the sound engine on OpenAL Soft, with the reply each
// must give.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "media/Media_Context.h"
#include "media/Sound_DirectX.h"
#include "tests/functions/Function_Test.h"
#include "tests/media/Sound_Signal.h"

namespace fs = std::filesystem;

namespace {

class FunctionMci : public FunctionTest {
 protected:
  void SetUp() override {
    FunctionTest::SetUp();
    folder = fs::temp_directory_path() / ("mci_test_" + std::to_string(getpid()));
    fs::create_directories(folder);
    previous = fs::current_path();
    fs::current_path(folder);
    Write("tone.wav", Sound_Wav({Sound_Sine(440, 10)}));          // 10 s
    Write("song.mid", Sound_Midi({60, 62, 64, 65}, 480, 0, 96));  // 4 notes of 2.5 s
  }
  void TearDown() override {
    Run("MCI_command('close all')");
    Media_Reset();
    fs::current_path(previous);
    fs::remove_all(folder);
    FunctionTest::TearDown();
  }
  static void Write(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The replies, each command after the one before.
  void Expect(const std::vector<std::pair<std::string, std::string>>& table) {
    for (const auto& [command, reply] : table)
      EXPECT_EQ(RunReport("return MCI_command('" + command + "')"), "'" + reply + "'") << command;
  }
  fs::path folder, previous;
};

}  // namespace

TEST_F(FunctionMci, AWaveFileOpensPlaysAndAnswers) {
  Expect({
      {"open tone.wav type waveaudio alias snd", "1"},
      {"status snd mode", "stopped"},
      {"status snd length", "10000"},
      {"status snd ready", "true"},
      {"set snd time format samples", ""},
      {"status snd time format", "samples"},
      {"status snd length", "441000"},
      {"seek snd to 22050", ""},
      {"status snd position", "22050"},
      {"set snd time format ms wait", ""},
      {"status snd position", "500"},
      {"set snd time format frames", ""},  // no pictures: refused
      {"status snd time format", "milliseconds"},
      {"play snd", ""},
      {"status snd mode", "playing"},
      {"pause snd", ""},
      {"status snd mode", "paused"},
      {"resume snd", ""},
      {"status SND mode", "playing"},
      {"stop snd", ""},
      {"status snd mode", "stopped"},
      {"play snd from 9900 wait", ""},
      {"status snd mode", "stopped"},
      {"status snd position", "10000"},
      {"play snd from 200 to 300 wait", ""},
      {"status snd position", "300"},
      {"seek snd to end", ""},
      {"status snd position", "10000"},
      {"play snd repeat", ""},  // at its end: a repeat starts again from nothing
      {"seek snd to start", ""},
      {"play snd repeat", ""},
      {"status snd mode", "playing"},
      {"status snd volume", ""},  // not a status item here
      {"close snd", ""},
      {"status snd mode", ""},     // closed
      {"open \"TONE.WAV\"", "1"},  // the game's file names, any case; named by the file; 1 is free
      {"status tone.wav length", "10000"},
  });
}

TEST_F(FunctionMci, AMidiFileOpensAsASequencer) {
  Expect({
      {"open song.mid alias music", "1"},
      {"status music length", "10000"},
      {"set music time format samples", ""},  // synthesised: no samples of its own
      {"status music time format", "milliseconds"},
      {"play music", ""},
      {"status music mode", "playing"},
      {"stop music", ""},
      {"status music mode", "stopped"},
      {"play music from 9800 wait", ""},
      {"status music position", "10000"},
      {"status music mode", "stopped"},
      {"close music", ""},
  });
}

TEST_F(FunctionMci, CommandsThatFailAnswerNothing) {
  Expect({
      {"open tone.wav alias snd", "1"},
      {"open song.mid alias snd", ""},  // the name is taken
      {"open missing.wav alias x", ""},
      {"open tone.wav type cdplayer alias y", ""},
      {"open tone.wav alias z frobnicate", ""},
      {"frobnicate snd", ""},
      {"play nothing", ""},
      {"play snd from", ""},
      {"play snd from -5", ""},
      {"seek snd to here", ""},
      {"set snd door open", ""},
      {"status snd", ""},
      {"close all", ""},
      {"status snd mode", ""},
  });
}
