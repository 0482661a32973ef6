// MIDI files that hold no sound or are malformed, looped on the OpenAL device rendered offline:
// they play as silence or are refused, with bounded work and memory, and a song that sounds
// still loops.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/audio/Audio_Midi_File.h"
#include "tests/media/Sound_Fixture.h"

namespace {

// A MIDI file: the header (format 1, the given number of tracks, 96 ticks a beat) and the
// given track chunks, each with the length it claims.
struct RChunk {
  std::vector<uint8_t> bytes;
  uint32_t length;
};
std::vector<uint8_t> MidiFile(uint16_t tracks, const std::vector<RChunk>& chunks) {
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  file.insert(file.end(), {static_cast<uint8_t>(tracks >> 8), static_cast<uint8_t>(tracks), 0, 96});
  for (const RChunk& c : chunks) {
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    for (int shift = 24; shift >= 0; shift -= 8)
      file.push_back(static_cast<uint8_t>(c.length >> shift));
    file.insert(file.end(), c.bytes.begin(), c.bytes.end());
  }
  return file;
}
RChunk Track(std::vector<uint8_t> bytes) {
  const auto length = static_cast<uint32_t>(bytes.size());
  return {std::move(bytes), length};
}
const std::vector<uint8_t> kEndOnly = {0x00, 0xFF, 0x2F, 0x00};

// The 22 bytes of a song of one track that holds only its end.
std::vector<uint8_t> EmptySong() { return MidiFile(1, {Track(kEndOnly)}); }

// Seconds of the device's output, rendered offline; the peak of the samples.
float RenderPeak(double seconds) {
  constexpr int32_t kStep = 1024;
  std::vector<float> block(2 * kStep);
  float peak = 0;
  for (double done = 0; done < seconds; done += static_cast<double>(kStep) / kRate) {
    Audio_Test_Render(block.data(), kStep);
    for (float v : block) peak = std::max(peak, std::fabs(v));
  }
  return peak;
}

class SoundMidi : public testing::Test {
 protected:
  void SetUp() override {
    Media_Reset();
    ASSERT_TRUE(Audio_Test_OpenLoopback(kRate));
    SND_Init(nullptr, 1);
  }
  void TearDown() override { Media_Reset(); }
};

TEST_F(SoundMidi, AnEmptySongLoopsAsSilence) {
  int32_t s = SND_Sample_LoadFromStream(Sound_Stream(EmptySong()), 1);
  ASSERT_GE(s, 0);
  SND_Play(s, true);
  EXPECT_LT(RenderPeak(3), 1e-6f);
  EXPECT_TRUE(SND_IsPlaying(s));
  // Played once, it ends.
  SND_Play(s, false);
  RenderPeak(5);
  EXPECT_FALSE(SND_IsPlaying(s));
}

// A half-second note looped: heard again in every round.
TEST_F(SoundMidi, ASongLoopsFromItsStartAgain) {
  int32_t s = SND_Sample_LoadFromStream(Sound_Stream(Sound_Midi({60}, 96, 19)), 1);
  ASSERT_GE(s, 0);
  SND_Play(s, true);
  RenderPeak(0.6);
  for (int round = 0; round < 3; round++) {
    EXPECT_GT(RenderPeak(0.4), 0.01f) << round;
    RenderPeak(0.1);
  }
  EXPECT_TRUE(SND_IsPlaying(s));
}

TEST(MidiFile, FilesBeyondTheBoundsAreRefused) {
  double seconds = -1;
  EXPECT_TRUE(Audio_Midi_Length(EmptySong().data(), EmptySong().size(), seconds));
  EXPECT_EQ(seconds, 0);
  const std::vector<RChunk> most(kMidiMaxTracks, Track(kEndOnly));
  std::vector<uint8_t> file = MidiFile(kMidiMaxTracks, most);
  EXPECT_TRUE(Audio_Midi_Length(file.data(), file.size(), seconds));
  file = MidiFile(kMidiMaxTracks + 1, most);
  EXPECT_FALSE(Audio_Midi_Length(file.data(), file.size(), seconds)) << "the header's count";
  std::vector<RChunk> more = most;
  more.push_back(Track(kEndOnly));
  file = MidiFile(1, more);
  EXPECT_FALSE(Audio_Midi_Length(file.data(), file.size(), seconds)) << "the chunks";
  file = MidiFile(1, {Track(std::vector<uint8_t>(kMidiMaxBytes, 0))});
  EXPECT_FALSE(Audio_Midi_Length(file.data(), file.size(), seconds)) << "the bytes";
}

#if !defined(__SANITIZE_ADDRESS__)
// Hostile songs, each loaded and looped for ten seconds of output in a child held to 2.6 GB of
// address space: it ends of itself (refused or played), with no crash and no hang.
TEST(SoundMidiHostile, SongsThatCannotBePlayedLoopWithBoundedWork) {
  std::vector<uint8_t> garbage = {0x00, 0x90, 0x3C, 0x64};
  for (int i = 0; i < 4000; i++) garbage.insert(garbage.end(), {0x00, 0x3C, 0x00, 0x7F, 0x81});
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> songs = {
      {"empty", EmptySong()},
      {"huge track length", MidiFile(1, {{kEndOnly, 0xFFFFFFF0u}})},
      {"running-status garbage", MidiFile(1, {Track(garbage)})},
      {"data before any status", MidiFile(1, {Track({0x00, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00})})},
      {"65,535 tracks", MidiFile(65535, std::vector<RChunk>(65535, Track(kEndOnly)))},
      {"65,535 tracks named", MidiFile(65535, {Track(kEndOnly)})},
  };
  for (const auto& [name, bytes] : songs) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const rlimit cap{2600ull << 20, 2600ull << 20};
      setrlimit(RLIMIT_AS, &cap);
      alarm(300);  // a hang ends the child, which the parent sees
      Media_Reset();
      if (!Audio_Test_OpenLoopback(kRate)) _exit(3);
      SND_Init(nullptr, 1);
      int32_t s = SND_Sample_LoadFromStream(Sound_Stream(bytes), 1);
      if (s >= 0) SND_Play(s, true);
      RenderPeak(10);
      Media_Reset();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << name << ": status " << status
        << (WIFSIGNALED(status) ? ", signal " + std::to_string(WTERMSIG(status)) : "");
  }
}
#endif

}  // namespace
