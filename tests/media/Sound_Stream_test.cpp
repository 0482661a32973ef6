// Sounds streamed as they play, recorded by OpenAL Soft's wave writer (or rendered offline) and
// measured on the recording: no gaps while the game keeps the machine busy, gapless loops, a
// stop that silences at once, and memory that stays bounded however long a sound is.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "media/Media_Context.h"
#include "tests/media/Sound_Fixture.h"

namespace {

using SoundStream = SoundWaveTest;

// Keeps the main thread busy, pumping no messages, as a game's long step does, until the
// slot's sound has been heard for the given time.
void BusyUntilHeard(int32_t slot, double seconds) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  volatile double x = 1;
  while (Audio_Test_PlayedFrames(Media().SND_Samples[slot].segment) < seconds * kRate &&
         std::chrono::steady_clock::now() < give_up)
    for (int i = 0; i < 20000; i++) x = std::sqrt(x + 1);
}

// A sound held from start to end, and how it is loaded and waited for.
struct RStreamCase {
  const char* name;
  std::function<std::vector<uint8_t>()> bytes;
  int32_t kind;
  double seconds;
  bool pump;  // no thread of the sound layer's own: the message pump tops the queues up
};

void PrintTo(const RStreamCase& c, std::ostream* os) { *os << c.name; }

const RStreamCase kStreamCases[] = {
    // An organ (program 19) holds its notes at full level.
    {"Midi",
     [] {
       return Sound_Midi({60, 64, 67}, 96, 19);
     },
     1, 1.5, false},
    {"Mp3",
     [] {
       return Sound_Encoded({Sound_Sine(440, 3.0)}, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
     },
     0, 3.0, false},
    // Long enough not to be decoded whole.
    {"WavFromThePump",
     [] {
       return Sound_Wav({Sound_Noise(3.5, 0.3, 1), Sound_Noise(3.5, 0.3, 2)});
     },
     0, 3.5, true},
};

class SoundStreamCase : public SoundWaveTest, public testing::WithParamInterface<RStreamCase> {
 protected:
  void TearDown() override {
    SoundWaveTest::TearDown();
    Audio_Test_RefillFromPump(false);
  }
};

TEST_P(SoundStreamCase, GoesOnWithoutAGapWhileTheGameIsBusy) {
  const RStreamCase& c = GetParam();
  std::vector<uint8_t> bytes = c.bytes();
  ASSERT_FALSE(bytes.empty());
  Audio_Test_RefillFromPump(c.pump);
  Start();
  // The message pump, on this thread, keeps time as the writer's mixer does.
  if (c.pump) Sound_RealTime(true);
  int32_t s = SND_Sample_LoadFromStream(Sound_Stream(bytes), c.kind);
  ASSERT_GE(s, 0);
  SND_Play(s, false);
  if (c.pump)
    ASSERT_TRUE(Sound_WaitHeard(s, c.seconds - 0.1));
  else
    BusyUntilHeard(s, c.seconds - 0.1);
  Sound_WaitEnd(s);
  TAudioSamples out = Recorded();
  const auto& left = out.channels[0];
  EXPECT_NEAR(Sound_End(left), c.seconds, 0.1);
  EXPECT_LT(Sound_LongestGap(left, 0.05, c.seconds - 0.1), 0.005);
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundStreamCase, testing::ValuesIn(kStreamCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(SoundStream, AStreamedSoundLoopsWithoutAGap) {
  Start();
  const double length = 3.5;  // stereo: too long to be decoded whole
  int32_t s = Load({Sound_Noise(length, 0.3, 1), Sound_Noise(length, 0.3, 2)});
  SND_Play(s, true);
  ASSERT_TRUE(Sound_WaitHeard(s, length + 1));
  SND_Stop(s);
  TAudioSamples out = Recorded();
  const auto& left = out.channels[0];
  EXPECT_LT(Sound_LongestGap(left, 0.05, length + 0.9), 0.002);
  // The second time round is the sound again from its start, right after its end.
  const size_t period = static_cast<size_t>(length * kRate);
  ASSERT_GT(left.size(), kRate * 9 / 10 + period);
  double difference = 0;
  for (size_t i = 0; i < kRate * 9 / 10; i++)
    difference = std::max(difference, static_cast<double>(std::fabs(left[period + i] - left[i])));
  EXPECT_LT(difference, 1e-3);
}

TEST_F(SoundStream, SoundStopSilencesWithinOneBuffer) {
  Start();
  int32_t s = Load({Sound_Noise(3.5, 0.3, 1), Sound_Noise(3.5, 0.3, 2)});
  SND_Play(s, false);
  ASSERT_TRUE(Sound_WaitHeard(s, 0.5));
  const int64_t at = Audio_Test_PlayedFrames(Media().SND_Samples[s].segment);
  SND_Stop(s);
  EXPECT_FALSE(SND_IsPlaying(s));
  Sound_Wait(0.2);
  TAudioSamples out = Recorded();
  // OpenAL's mixer takes sources in updates of 1024 frames.
  EXPECT_LT(Sound_End(out.channels[0]) * kRate - static_cast<double>(at), 1024 + 64);
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Memory this process uses, in bytes: what it keeps resident, or under AddressSanitizer (whose
// shadow and quarantine of freed blocks are resident too) what it holds allocated.
double MemoryInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
#endif
}

// Rendered offline: a minute of the held note of the slowest MIDI file and of a long MP3, each
// holding little more than its file's bytes once loaded and no more than a synthesiser and a few
// blocks while it plays.
TEST(SoundMemory, ALongSoundHoldsOnlyWhatItIsAboutToPlay) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    double loaded, playing;  // most bytes above the memory before the load
  };
  std::vector<Case> cases = {
      {"midi", Sound_MidiHeldNote(), 1e6, 30e6},
      {"mp3", Sound_Encoded({Sound_Noise(20, 0.3)}, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III), 2e6,
       4e6},
  };
  for (const Case& c : cases) {
    Media_Reset();
    ASSERT_TRUE(Audio_Test_OpenLoopback(kRate));
    SND_Init(nullptr, 1);
    const double before = MemoryInUse();
    int32_t s = SND_Sample_LoadFromStream(Sound_Stream(c.bytes), 1);
    ASSERT_GE(s, 0) << c.name;
    EXPECT_LT(MemoryInUse() - before, c.loaded) << c.name;
    SND_Play(s, true);
    std::vector<float> block(2 * 4096);
    double most = 0;
    for (int frames = 0; frames < 60 * kRate; frames += 4096) {
      Audio_Test_Render(block.data(), 4096);
      most = std::max(most, MemoryInUse() - before);
    }
    EXPECT_TRUE(SND_IsPlaying(s)) << c.name;
    EXPECT_LT(most, c.playing) << c.name;
  }
  Media_Reset();
}

}  // namespace
