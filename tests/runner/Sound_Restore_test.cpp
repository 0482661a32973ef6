// Sound resources and the sound engine, on the recording device: preparing hands preloaded sounds
// their slots with their effects, volume and pan; a discarded sound comes back on its next use;
// a sound the engine cannot load from memory plays from one temporary file.
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <utility>

#include "media/Media_Context.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_File.h"
#include "runner/resources/Sound_Main.h"
#include "tests/media/Sound_Fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class SoundRestore : public SoundRecorderTest {
 protected:
  void SetUp() override {
    SoundRecorderTest::SetUp();
    ASSERT_TRUE(File_MakeTempDirIn(dir.string()));
  }
  void TearDown() override {
    World().Sound_List.Clear();
    File_RemoveTempDir();
    SoundRecorderTest::TearDown();
  }
  // A sound of the list with the bytes of a short WAV file (or none).
  static CSound& Add(int32_t kind, bool preload, bool data = true) {
    CSound& s = *World().Sound_List.Get(World().Sound_List.AddEmpty());
    s.s_kind = kind;
    s.s_preload = preload;
    s.s_extension = ".wav";
    if (data) {
      std::vector<uint8_t> bytes = Sound_Wav({Sound_Sine(440, 0.01)});
      s.s_sound = std::make_unique<CStream>();
      s.s_sound->Write(bytes.data(), bytes.size());
    }
    return s;
  }
};

TEST_F(SoundRestore, PreparingGivesPreloadedSoundsTheirSlotsWithTheirSettings) {
  Start();
  CSound& loud = Add(0, true);
  loud.s_effects = 3;
  loud.s_volume = 0.5;
  loud.s_pan = -0.25;
  CSound& later = Add(1, false);
  CSound& empty = Add(0, true, false);
  EXPECT_TRUE(Sound_PrepareAll());
  EXPECT_EQ(loud.s_soundid, 0);
  EXPECT_THAT(device.Take(), ElementsAre("path 1 create stereo", "segment 2 create 926 bytes",
                                         "path 1 effects chorus echo", "path 1 volume -4800 fade 0",
                                         "path 1 pan -2500"));
  EXPECT_EQ(later.s_soundid, -1);
  EXPECT_EQ(later.GetSoundId(), 1);  // on first use
  EXPECT_THAT(device.Take(), ElementsAre("path 3 create stereo", "segment 4 create 926 bytes",
                                         "path 3 volume 0 fade 0", "path 3 pan 0"));
  EXPECT_EQ(empty.GetSoundId(), -1);  // nothing to play
  EXPECT_THAT(device.Take(), IsEmpty());
}

TEST_F(SoundRestore, ADiscardedSoundComesBackWithItsSettings) {
  Start();
  CSound& s = Add(2, true);
  s.s_volume = 0;
  s.Prepare();
  device.Take();
  s.Restore();  // has its slot: nothing more
  EXPECT_THAT(device.Take(), IsEmpty());
  s.Discard();
  EXPECT_EQ(s.s_soundid, -1);
  EXPECT_THAT(device.Take(), ElementsAre("segment 2 stop", "segment 2 free", "path 1 free"));
  EXPECT_EQ(s.GetSoundId(), 0);  // the freed slot, anew
  EXPECT_THAT(device.Take(), ElementsAre("path 3 create 3d", "segment 4 create 926 bytes",
                                         "path 3 volume -9600 fade 0", "path 3 pan 0"));
  EXPECT_NE(s.s_sound, nullptr);
}

TEST_F(SoundRestore, ASoundTheEngineCannotLoadPlaysFromOneTemporaryFile) {
  Start();
  device.fail_segments = true;
  CSound& s = Add(0, true);
  s.s_extension = "../x.mid";  // only the extension's own letters name the file
  const std::string bytes(reinterpret_cast<const char*>(s.s_sound->Memory()),
                          size_t(s.s_sound->Size()));
  s.Prepare();
  EXPECT_EQ(s.s_kind, 3);
  EXPECT_EQ(s.s_sound, nullptr);
  ASSERT_EQ(fs::path(s.s_fname).parent_path(), fs::path(File_GetTempDir()));
  EXPECT_EQ(fs::path(s.s_fname).extension(), ".mid");
  std::ifstream in(s.s_fname, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  const std::string file = s.s_fname;
  const int32_t slot = s.s_soundid;
  EXPECT_GE(slot, 0);
  SND_Play(slot, false);
  EXPECT_TRUE(SND_IsPlaying(slot));
  s.Discard();
  EXPECT_GE(s.GetSoundId(), 0);
  EXPECT_EQ(s.s_fname, file);
  EXPECT_EQ(std::distance(fs::directory_iterator(File_GetTempDir()), fs::directory_iterator()), 1);
}

// However the list lets a playing sound go, its slot goes with it and the sound stops.
TEST_F(SoundRestore, ASoundTheListLetsGoFreesItsSlot) {
  const std::string other = File("other.wav");
  const std::pair<const char*, std::function<void(int32_t)>> ways[] = {
      {"the list cleared", [](int32_t) { World().Sound_List.Clear(); }},
      {"the sound deleted", [](int32_t i) { World().Sound_List.Delete(i); }},
      {"another sound stored in its place",
       [](int32_t i) { World().Sound_List.Store(i, std::make_unique<CSound>()); }},
      {"replaced from a file",
       [&](int32_t i) { ASSERT_TRUE(Sound_ReplaceFromFile(i, other, 0, false)); }},
  };
  Start();
  for (const auto& [way, let_go] : ways) {
    CSound& s = Add(0, true);
    s.Prepare();
    const int32_t slot = s.s_soundid;
    ASSERT_GE(slot, 0) << way;
    SND_Play(slot, true);
    device.Take();
    let_go(World().Sound_List.Count() - 1);
    EXPECT_THAT(device.Take(), ElementsAre(testing::EndsWith(" stop"), testing::EndsWith(" free"),
                                           testing::EndsWith(" free")))
        << way;
    EXPECT_FALSE(Media().SND_Samples[slot].inuse) << way;
    EXPECT_FALSE(SND_IsPlaying(slot)) << way;
  }
}

TEST_F(SoundRestore, ClearingASoundAfterTheEngineStoppedLeavesTheEngineStopped) {
  Start();
  CSound& s = Add(0, true);
  s.Prepare();
  ASSERT_GE(s.s_soundid, 0);
  SND_Shutdown();
  device.Take();
  World().Sound_List.Clear();
  EXPECT_THAT(device.Take(), IsEmpty());
  EXPECT_EQ(Media().SND_Performance, nullptr);
}

}  // namespace
