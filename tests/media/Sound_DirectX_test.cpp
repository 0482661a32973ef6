// The sound engine's routines against the recording device: what each asks of the device.
#include "media/Sound_DirectX.h"

#include <gmock/gmock.h>

#include "media/Media_Context.h"
#include "tests/media/Sound_Fixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using SoundEngine = SoundRecorderTest;

// A sound count above 0 opens the device inside SND_Init and sets the master volume straight
// after, to the same 1000 that SND_SetGlobalVolume(1) gives. With nothing loaded, shutdown asks
// the device for its close alone.
TEST_F(SoundEngine, StartsOnceForAGameWithSoundsAtFullGlobalVolume) {
  SND_Init(nullptr, 3);
  EXPECT_THAT(device.Take(), ElementsAre("open", "master volume 1000"));
  EXPECT_TRUE(SND_Shutdown());
  EXPECT_THAT(device.Take(), ElementsAre("close"));
}

// A count of 0 puts the opening off until the first load, so a game that loads no sound leaves the
// device untouched. That load must open the device and set the master volume before it creates its
// own path and segment.
TEST_F(SoundEngine, AGameWithoutSoundsStartsAtItsFirstLoad) {
  SND_Init(nullptr, 0);
  EXPECT_THAT(device.Take(), IsEmpty());
  SND_Play(0, false);  // never starts the engine
  EXPECT_FALSE(SND_IsPlaying(0));
  EXPECT_THAT(device.Take(), IsEmpty());
  EXPECT_EQ(SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)})), 0), 0);
  // Paths and segments take their numbers from one running count, in order of creation: the first
  // sound gets path 1 and segment 2, the next path 3 and segment 4. Adding or moving a load in a
  // test shifts the numbers its expected calls must name.
  EXPECT_THAT(device.Take(), ElementsAre("open", "master volume 1000", "path 1 create stereo",
                                         "segment 2 create 8864 bytes"));
}

// The loads give kind 0 path 1 and segment 2, kind 1 path 3 and segment 4, kind 2 path 5 and
// segment 6. Kind 1 plays as primary, the others as secondary; "loop" follows the second argument
// of SND_Play.
TEST_F(SoundEngine, KindsGetTheirPathAndPlay) {
  Start();
  auto data = Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)}));
  EXPECT_EQ(SND_Sample_LoadFromStream(data, 0), 0);
  EXPECT_EQ(SND_Sample_LoadFromStream(data, 1), 1);
  EXPECT_EQ(SND_Sample_LoadFromStream(data, 2), 2);
  device.Take();
  SND_Play(0, false);
  SND_Play(1, true);
  SND_Play(2, false);
  EXPECT_THAT(device.Take(),
              ElementsAre("segment 2 play path 1 secondary", "segment 4 play path 3 loop primary",
                          "segment 6 play path 5 secondary"));
  EXPECT_TRUE(SND_IsPlaying(1));
  SND_StopAll();
  EXPECT_FALSE(SND_IsPlaying(1));
  EXPECT_THAT(device.Take(), ElementsAre("segment 2 stop", "segment 4 stop", "segment 6 stop"));
  // Freeing sends its own stop, although SND_StopAll has just stopped this segment, and then gives
  // up the segment before the path it played on.
  SND_Sample_Free(2);
  EXPECT_THAT(device.Take(), ElementsAre("segment 6 stop", "segment 6 free", "path 5 free"));
}

// Kind 1 gets a stereo path, as kind 0 does. Kind 2 gets a 3d path, which the SND_3D settings
// need.
TEST_F(SoundEngine, PathKindsByKind) {
  Start();
  auto data = Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)}));
  SND_Sample_LoadFromStream(data, 1);
  SND_Sample_LoadFromStream(data, 2);
  EXPECT_THAT(device.Take(), ElementsAre("path 1 create stereo", "segment 2 create 8864 bytes",
                                         "path 3 create 3d", "segment 4 create 8864 bytes"));
}

TEST_F(SoundEngine, FreedSlotsAreReusedFirst) {
  Start();
  auto data = Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)}));
  for (int i = 0; i < 3; i++) EXPECT_EQ(SND_Sample_LoadFromStream(data, 0), i);
  SND_Sample_Free(1);
  SND_Sample_Free(1);  // a free slot: nothing
  SND_Sample_Free(7);  // beyond the table: nothing
  device.Take();
  // The sound takes the freed slot 1 although its kind differs from the slot's former sound. Slots
  // are reused but device numbers are not: the three loads used up 1 to 6, so this one gets path 7
  // and segment 8.
  EXPECT_EQ(SND_Sample_LoadFromStream(data, 2), 1);
  EXPECT_THAT(device.Take(), ElementsAre("path 7 create 3d", "segment 8 create 8864 bytes"));
  // Slots 0 to 2 are all in use again, so the table grows by one.
  EXPECT_EQ(SND_Sample_LoadFromStream(data, 0), 3);
  EXPECT_EQ(SND_SampleCount(), 4);
  SND_Sample_FreeAll();
  EXPECT_EQ(SND_SampleCount(), 0);
}

// One row of a mapping test: the argument given to the setter and the one device call it must
// cause. A missing or an additional call fails the row as well.
struct RMapping {
  double value;
  const char* call;
};

// round(v * 9600) - 9600, kept within -9600..0.
TEST_F(SoundEngine, VolumeMapping) {
  Start();
  SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)})), 0);
  device.Take();
  // Traced for 0.25: 0.25 * 9600 = 2400, less 9600 is -7200. The argument 2 would give 9600 and is
  // cut to 0. NAN is a case of its own, since it compares false with both limits and a plain clamp
  // would let it through; it must end as the lowest volume.
  for (const RMapping& m : std::vector<RMapping>{{0, "path 1 volume -9600 fade 0"},
                                                 {1, "path 1 volume 0 fade 0"},
                                                 {0.5, "path 1 volume -4800 fade 0"},
                                                 {0.25, "path 1 volume -7200 fade 0"},
                                                 {2, "path 1 volume 0 fade 0"},
                                                 {-1, "path 1 volume -9600 fade 0"},
                                                 {NAN, "path 1 volume -9600 fade 0"}}) {
    SND_SetVolume(0, 0, m.value);
    EXPECT_THAT(device.Take(), ElementsAre(m.call)) << m.value;
  }
  // The second argument reaches the device as the fade, unchanged, beside the mapped volume.
  SND_SetVolume(0, 1000, 0);
  EXPECT_THAT(device.Take(), ElementsAre("path 1 volume -9600 fade 1000"));
}

// round(pan * 10000), halves to even, kept within -10000..10000.
TEST_F(SoundEngine, PanMapping) {
  Start();
  SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)})), 0);
  device.Take();
  // 0.00125 is the tie that tells the rounding modes apart: 12.5 goes to the even 12, where
  // rounding halves up would give 13.
  for (const RMapping& m : std::vector<RMapping>{{-1, "path 1 pan -10000"},
                                                 {1, "path 1 pan 10000"},
                                                 {0, "path 1 pan 0"},
                                                 {0.00125, "path 1 pan 12"},
                                                 {-0.5, "path 1 pan -5000"},
                                                 {3, "path 1 pan 10000"},
                                                 {-3, "path 1 pan -10000"}}) {
    SND_SetPan(0, m.value);
    EXPECT_THAT(device.Take(), ElementsAre(m.call)) << m.value;
  }
}

// round(v * 11000 - 10000) within -10000..1000.
TEST_F(SoundEngine, GlobalVolumeMapping) {
  Start();
  // The scale reaches above zero: 1 gives 11000 - 10000 = 1000, and 0.5 gives 5500 - 10000 =
  // -4500. The argument 2 would give 12000 and is cut to 1000.
  for (const RMapping& m : std::vector<RMapping>{{1, "master volume 1000"},
                                                 {0, "master volume -10000"},
                                                 {2, "master volume 1000"},
                                                 {0.5, "master volume -4500"},
                                                 {-1, "master volume -10000"}}) {
    SND_SetGlobalVolume(m.value);
    EXPECT_THAT(device.Take(), ElementsAre(m.call)) << m.value;
  }
}

// Raised to 0.01, lowered to 100.
TEST_F(SoundEngine, TempoMapping) {
  Start();
  // The lower limit also catches negative arguments: -4 becomes 0.01, so the device is not handed
  // a zero or backward tempo.
  for (const RMapping& m : std::vector<RMapping>{{1, "master tempo 1"},
                                                 {0.5, "master tempo 0.5"},
                                                 {0.001, "master tempo 0.01"},
                                                 {-4, "master tempo 0.01"},
                                                 {1000, "master tempo 100"}}) {
    SND_SetTempo(m.value);
    EXPECT_THAT(device.Take(), ElementsAre(m.call)) << m.value;
  }
}

// Outside volume round(v * 10000 - 10000) within -10000..0; a negative minimum distance is 0.
TEST_F(SoundEngine, ThreeDimensionalSettingsOfA3DSound) {
  Start();
  SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)})), 2);
  device.Take();
  // Position and velocity go through as given. Of the two distances only the minimum is corrected,
  // -5 to 0, while the maximum of 100 stays.
  SND_3D_SetPosition(0, 1, 2, 3);
  SND_3D_SetVelocity(0, -1, 0, 0.5);
  SND_3D_SetDistance(0, -5, 100);
  SND_3D_SetDistance(0, 2, 50);
  EXPECT_THAT(device.Take(), ElementsAre("path 1 position 1 2 3", "path 1 velocity -1 0 0.5",
                                         "path 1 distance 0 100", "path 1 distance 2 50"));
  // Only the last argument is mapped, for example 0.5 * 10000 - 10000 = -5000; the direction 0 0 1
  // and the angles 30 and 90 pass unchanged.
  for (const RMapping& m : std::vector<RMapping>{{0, "path 1 cone 0 0 1 30 90 -10000"},
                                                 {1, "path 1 cone 0 0 1 30 90 0"},
                                                 {0.5, "path 1 cone 0 0 1 30 90 -5000"},
                                                 {2, "path 1 cone 0 0 1 30 90 0"},
                                                 {-1, "path 1 cone 0 0 1 30 90 -10000"}}) {
    SND_3D_SetCone(0, 0, 0, 1, 30, 90, m.value);
    EXPECT_THAT(device.Take(), ElementsAre(m.call)) << m.value;
  }
}

// A setting that does not fit is dropped without a device call. Slot 0 has a stereo path, so the
// 3D settings miss it; slot 1 is of kind 3 and takes no volume, pan or effects; slot 5 lies beyond
// the table of two.
TEST_F(SoundEngine, SettingsGoOnlyToTheKindsThatHaveThem) {
  Start();
  auto data = Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)}));
  SND_Sample_LoadFromStream(data, 0);                                   // slot 0, path 1
  SND_Sample_LoadFromFile(File("music.mid", {'M', 'T', 'h', 'd'}), 3);  // slot 1
  device.Take();
  SND_3D_SetPosition(0, 1, 2, 3);
  SND_3D_SetCone(0, 0, 0, 1, 30, 90, 1);
  SND_SetVolume(1, 0, 0.5);
  SND_SetPan(1, 0.5);
  SND_SetEffects(1, 1);
  SND_SetVolume(5, 0, 0.5);
  EXPECT_THAT(device.Take(), IsEmpty());
}

TEST_F(SoundEngine, EffectBitsInChainOrder) {
  Start();
  SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)})), 0);
  device.Take();
  SND_SetEffects(0, 512);  // no effect of the engine's: nothing
  EXPECT_THAT(device.Take(), IsEmpty());
  // 511 sets all nine effect bits. In the next call 512 is ignored beside known bits, and 64 and
  // 1, the seventh and first bits, name the chain's first and fifth effects, so bit order is not
  // chain order. An argument of 0 empties the chain, whereas 512 alone leaves it as it was.
  SND_SetEffects(0, 511);
  SND_SetEffects(0, 512 | 64 | 1);
  SND_SetEffects(0, 0);
  EXPECT_THAT(device.Take(),
              ElementsAre("path 1 effects chorus echo flanger gargle equalizer reverb compressor "
                          "distortion environmental_reverb",
                          "path 1 effects chorus equalizer", "path 1 effects none"));
}

TEST_F(SoundEngine, EffectParametersGoUnchangedToEffectsInTheChain) {
  Start();
  SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)})), 0);
  SND_Effect_Chorus(0, 50, 10, 25, 1.1, 1, 16, 3);  // no chorus yet: nothing
  device.Take();
  // These bits put the seven effects set below into the chain; a parameter call reaches the device
  // only while its effect is there.
  SND_SetEffects(0, 1 | 2 | 4 | 8 | 16 | 32 | 64);
  device.Take();
  SND_Effect_Chorus(0, 50, 10, 25, 1.1, 1, 16, 3);
  SND_Effect_Flanger(0, 40, 100, -50, 0.25, 0, 2, 2);
  SND_Effect_Echo(0, 30, 50, 250, 500, 1);
  SND_Effect_Gargle(0, 20, 1);
  SND_Effect_Equalizer(0, 4000, 12, -15);
  SND_Effect_Reverb(0, -3, -6, 1500, 0.5);
  SND_Effect_Compressor(0, 3, 10, 200, -20, 3, 4);
  SND_Effect_Compressor(0, 3, 10, 200, -20, 3, 400);  // out of its range: handed on all the same
  EXPECT_THAT(
      device.Take(),
      ElementsAre("path 1 chorus 50 10 25 1.1 1 16 3", "path 1 flanger 40 100 -50 0.25 0 2 2",
                  "path 1 echo 30 50 250 500 1", "path 1 gargle 20 1",
                  "path 1 equalizer 4000 12 -15", "path 1 reverb -3 -6 1500 0.5",
                  "path 1 compressor 3 10 200 -20 3 4", "path 1 compressor 3 10 200 -20 3 400"));
}

TEST_F(SoundEngine, ASoundTheDeviceRefusesFallsBackToTheMediaPlayer) {
  RMedia& m = Media();
  Start();
  device.fail_segments = true;
  // From memory: refused, the slot given back (the caller writes a file and loads that).
  EXPECT_EQ(SND_Sample_LoadFromStream(Sound_Stream({'x', 'y'}), 0), -1);
  // The path is created before the segment, so a refused segment must also give its path back.
  EXPECT_THAT(device.Take(),
              ElementsAre("path 1 create stereo", "segment create 2 bytes failed", "path 1 free"));
  // The count is of slots in the table, free ones included: the refused load leaves slot 0 behind,
  // marked unused, and the file load below takes it.
  EXPECT_EQ(SND_SampleCount(), 1);
  EXPECT_FALSE(m.SND_Samples[0].inuse);
  // From a file: a slot of kind 3 playing that file.
  std::string name = File("tune.xyz", {'x', 'y'});
  EXPECT_EQ(SND_Sample_LoadFromFile(name, 0), 0);
  EXPECT_EQ(m.SND_Samples[0].kind, 3);
  EXPECT_EQ(m.SND_Samples[0].fname, name);
  // The fallback needs a file that exists; a missing one is refused with -1 and does not become a
  // kind 3 slot.
  EXPECT_EQ(SND_Sample_LoadFromFile((dir / "missing.wav").string(), 0), -1);
  EXPECT_EQ(SND_Sample_LoadFromStream(Sound_Stream({'x'}), 3), -1);  // kind 3 from memory
  // No path for the sound: the same.
  device.fail_segments = false;
  device.fail_paths = true;
  device.Take();
  EXPECT_EQ(SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)})), 2), -1);
  EXPECT_EQ(SND_Sample_LoadFromFile(File("a.wav"), 2), 1);
  EXPECT_EQ(m.SND_Samples[1].kind, 3);
  // There is one failed path for each of the two loads and no segment call, since a sound without
  // a path goes no further.
  EXPECT_THAT(device.Take(), ElementsAre("path create 3d failed", "path create 3d failed"));
}

TEST_F(SoundEngine, NoDeviceShowsOneMessageAndTheGameGoesOnSilently) {
  device.fail_open = true;
  testing::internal::CaptureStderr();
  SND_Init(nullptr, 2);
  EXPECT_TRUE(Media().SND_Disabled);
  EXPECT_EQ(SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)})), 0), -1);
  // Once SND_Init has failed, even a file load is refused, with no fallback to the media player.
  EXPECT_EQ(SND_Sample_LoadFromFile(File("a.wav"), 0), -1);
  SND_SetGlobalVolume(1);
  SND_SetTempo(2);
  SND_SetSearchDirectory("/tmp");
  SND_Play(0, false);
  EXPECT_FALSE(SND_IsPlaying(0));
  EXPECT_TRUE(SND_Shutdown());
  std::string err = testing::internal::GetCapturedStderr();
  const std::string message = "No sound device detected. Sounds might not play.";
  EXPECT_NE(err.find(message), std::string::npos);
  // The first and last places of the message agree, so it was shown exactly once. The single "open
  // failed" below likewise shows that none of the later calls tried the device again.
  EXPECT_EQ(err.find(message), err.rfind(message));
  EXPECT_THAT(device.Take(), ElementsAre("open failed"));
}

TEST_F(SoundEngine, AFailedLazyStartInAFileLoadGivesASlotThatNeverPlays) {
  device.fail_open = true;
  testing::internal::CaptureStderr();
  SND_Init(nullptr, 0);
  std::string name = File("a.wav");
  // Here the device fails to open during the load itself, and the file still gets a slot, of kind
  // 3. After a failed start in SND_Init the same call returns -1.
  EXPECT_EQ(SND_Sample_LoadFromFile(name, 0), 0);
  EXPECT_EQ(Media().SND_Samples[0].kind, 3);
  SND_Play(0, false);
  EXPECT_FALSE(SND_IsPlaying(0));
  testing::internal::GetCapturedStderr();
  EXPECT_THAT(device.Take(), ElementsAre("open failed"));
}

// The multimedia file names the media player takes.
TEST_F(SoundEngine, APlayerFileNameOf127CharactersIsTooLong) {
  Start();
  std::string base = (dir / "").string();
  // The folder with its trailing separator, the filler and the 4 characters of ".wav" make up the
  // length: a folder of 60 characters takes 62 letters for 126. The subtraction is unsigned, so
  // the folder may have at most 122 characters.
  std::string name126 = File(std::string(126 - base.size() - 4, 'a') + ".wav");
  std::string name127 = File(std::string(127 - base.size() - 4, 'b') + ".wav");
  ASSERT_EQ(name126.size(), 126u);
  ASSERT_EQ(name127.size(), 127u);
  int32_t s126 = SND_Sample_LoadFromFile(name126, 3);
  int32_t s127 = SND_Sample_LoadFromFile(name127, 3);
  device.Take();
  testing::internal::CaptureStderr();
  // Loading accepts the long name; the length is checked at play, before the player is asked for
  // anything.
  SND_Play(s127, false);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Music file name too long for player."), std::string::npos);
  EXPECT_THAT(device.Take(), IsEmpty());
  SND_Play(s126, false);
  EXPECT_THAT(device.Take(), ElementsAre("player open " + name126, "player rewind", "player play"));
  EXPECT_TRUE(SND_IsPlaying(s126));
}

TEST_F(SoundEngine, ALoopingMultimediaFileRestartsAfterItsLength) {
  RMedia& m = Media();
  Window_Init();
  Start();
  device.player_length = 60;
  int32_t a = SND_Sample_LoadFromFile(File("a.mid"), 3);
  SND_Play(a, true);
  EXPECT_TRUE(m.SND_LoopTimer->Enabled());
  // The timer's interval is the player's reported length, so the restart falls due when the file
  // has run out.
  EXPECT_EQ(m.SND_LoopTimer->Interval(), 60);
  device.Take();
  // The timer's first restart, however late a busy machine lets it come.
  std::vector<std::string> calls;
  // Sound_Wait pumps the messages that run the timer. Take empties the recorder each time, so the
  // calls are gathered here until the restart's two have come; it rewinds and plays without
  // opening the file again.
  for (int i = 0; i < 1000 && calls.size() < 2; i++) {
    Sound_Wait(0.01);
    for (std::string& call : device.Take()) calls.push_back(std::move(call));
  }
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "player rewind");
  EXPECT_EQ(calls[1], "player play");
  SND_Stop(a);
  EXPECT_FALSE(m.SND_LoopTimer->Enabled());
  EXPECT_THAT(device.Take(), ElementsAre("player stop"));
}

// The multimedia files share one player. Starting b must also switch off a's loop timer, or that
// timer would go on restarting the player under b.
TEST_F(SoundEngine, AnotherMultimediaFileTakesThePlayerOver) {
  Start();
  int32_t a = SND_Sample_LoadFromFile(File("a.mid"), 3);
  int32_t b = SND_Sample_LoadFromFile(File("b.mid"), 3);
  SND_Play(a, true);
  SND_Play(b, false);
  EXPECT_FALSE(Media().SND_LoopTimer->Enabled());
  EXPECT_FALSE(SND_IsPlaying(a));
  EXPECT_TRUE(SND_IsPlaying(b));
  device.Take();
  SND_Stop(a);  // a no longer has the player: b plays on
  EXPECT_THAT(device.Take(), IsEmpty());
  EXPECT_TRUE(SND_IsPlaying(b));
  SND_Stop(b);
  EXPECT_THAT(device.Take(), ElementsAre("player stop"));
}

TEST_F(SoundEngine, APlayerFileThatCannotBePlayedPlaysNothing) {
  Start();
  std::string name = File("gone.mid");
  int32_t a = SND_Sample_LoadFromFile(name, 3);
  device.fail_player = true;  // the player's error is swallowed
  SND_Play(a, true);
  EXPECT_FALSE(SND_IsPlaying(a));
  // The loop was asked for, but a failed open must leave the timer off.
  EXPECT_FALSE(Media().SND_LoopTimer->Enabled());
  fs::remove(name);
  // fail_player is still set, so a second attempt would record another failed open; the single one
  // expected shows that the missing file is noticed before the player is asked.
  SND_Play(a, false);  // the file went away: nothing
  EXPECT_THAT(device.Take(), ElementsAre("player open " + name + " failed"));
}

TEST_F(SoundEngine, ShutdownFreesEverySlot) {
  Start();
  SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav({Sound_Sine(440, 0.1)})), 0);
  SND_Sample_LoadFromFile(File("a.mid"), 3);
  SND_Play(1, false);
  device.Take();
  EXPECT_TRUE(SND_Shutdown());
  // Slots are freed in order, each segment before its path, and the player is stopped, all before
  // the device closes; the player itself is closed last. Segment 2 gets a stop although it was not
  // played.
  EXPECT_THAT(device.Take(), ElementsAre("segment 2 stop", "segment 2 free", "path 1 free",
                                         "player stop", "close", "player close"));
  EXPECT_EQ(SND_SampleCount(), 0);
  EXPECT_EQ(Media().SND_MediaPlayer, nullptr);
  EXPECT_TRUE(SND_Shutdown());  // not started: nothing
}

}  // namespace
