// What the engine plays, recorded by OpenAL Soft's wave writer and measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "media/Media_Context.h"
#include "tests/media/Sound_Fixture.h"

namespace {

using SoundOutput = SoundWaveTest;

const double kToneRms = 0.5 / std::sqrt(2.0);  // of a sine of amplitude 0.5

// RMS of consecutive windows between two times.
std::vector<double> Windows(const std::vector<float>& s, double from, double to, double width) {
  std::vector<double> rms;
  for (double t = from; t + width <= to; t += width) rms.push_back(Sound_Rms(s, t, t + width));
  return rms;
}

TEST_F(SoundOutput, AToneSoundsForItsLength) {
  Start();
  int32_t s = Load({Sound_Sine(440, 0.5)});
  SND_Play(s, false);
  EXPECT_TRUE(SND_IsPlaying(s));
  Sound_Wait(0.8);
  EXPECT_FALSE(SND_IsPlaying(s));
  TAudioSamples out = Recorded();
  for (const auto& ch : out.channels) {
    EXPECT_NEAR(Sound_Rms(ch, 0.05, 0.45), kToneRms, 0.03);
    EXPECT_NEAR(Sound_End(ch), 0.5, 0.02);
  }
}

TEST_F(SoundOutput, PanLeftSilencesTheRightChannel) {
  Start();
  int32_t s = Load({Sound_Sine(440, 0.4)});
  SND_SetPan(s, -1);
  SND_Play(s, false);
  Sound_Wait(0.6);
  TAudioSamples out = Recorded();
  EXPECT_NEAR(Sound_Rms(out.channels[0], 0.05, 0.35), kToneRms, 0.03);
  EXPECT_LT(Sound_Rms(out.channels[1], 0, 0.5), 1e-4);
}

TEST_F(SoundOutput, PlaysOfANormalSoundOverlap) {
  Start();
  int32_t s = Load({Sound_Noise(0.5, 0.3)});
  SND_Play(s, false);
  Sound_Wait(0.2);
  SND_Play(s, false);
  Sound_Wait(0.7);
  TAudioSamples out = Recorded();
  const auto& left = out.channels[0];
  double single = Sound_Rms(left, 0.02, 0.15);
  std::vector<double> w = Windows(left, 0, 1, 0.05);
  // Two unrelated stretches of noise add up to sqrt(2) times the level of one.
  EXPECT_GT(*std::max_element(w.begin(), w.end()), 1.3 * single);
  EXPECT_GT(Sound_End(left), 0.65);
}

TEST_F(SoundOutput, MusicReplacesMusic) {
  Start();
  int32_t a = Load({Sound_Sine(440, 1.2)}, 1);
  int32_t b = Load({Sound_Sine(660, 1.2)}, 1);
  SND_Play(a, false);
  Sound_Wait(0.3);
  SND_Play(b, false);
  EXPECT_FALSE(SND_IsPlaying(a));
  Sound_Wait(0.8);
  TAudioSamples out = Recorded();
  const auto& left = out.channels[0];
  EXPECT_GT(Sound_Tone(left, 0.05, 0.25, 440), 0.4);
  EXPECT_LT(Sound_Tone(left, 0.6, 1.0, 440), 0.01);
  EXPECT_GT(Sound_Tone(left, 0.6, 1.0, 660), 0.4);
}

TEST_F(SoundOutput, AMidiFileSounds) {
  Start();
  int32_t s = SND_Sample_LoadFromStream(Sound_Stream(Sound_Midi({60})), 1);
  ASSERT_GE(s, 0);
  EXPECT_EQ(Media().SND_Samples[s].kind, 1);
  SND_Play(s, false);
  Sound_Wait(0.8);
  TAudioSamples out = Recorded();
  EXPECT_GT(Sound_Rms(out.channels[0], 0, 0.4), 0.01);
  EXPECT_GT(Sound_Tone(out.channels[0], 0.05, 0.4, 261.6), 0.005);  // middle C
}

// The tempo doubled while the first note (a second long) plays: the second note (G, 392 Hz)
// comes once what was queued at the old tempo has played, well before its time at the old
// tempo, and no sooner than a change heard at once would bring it.
TEST_F(SoundOutput, TheTempoChangesMidiAsItPlays) {
  Start();
  int32_t s = SND_Sample_LoadFromStream(Sound_Stream(Sound_Midi({60, 67}, 192)), 1);
  SND_Play(s, false);
  ASSERT_TRUE(Sound_WaitHeard(s, 0.1));
  const double at =
      static_cast<double>(Audio_Test_PlayedFrames(Media().SND_Samples[s].segment)) / kRate;
  SND_SetTempo(2);
  Sound_WaitEnd(s);
  TAudioSamples out = Recorded();
  double start = -1;
  for (double t = 0; t < 2 && start < 0; t += 0.005)
    if (Sound_Tone(out.channels[0], t, t + 0.02, 392) > 0.01) start = t;
  ASSERT_GT(start, 0) << "the second note was not heard";
  EXPECT_GT(start, at + (1 - at) / 2 - 0.02);
  EXPECT_LT(start, 1 - 0.2);
}

TEST_F(SoundOutput, AFadeLowersTheVolumeToSilenceOverItsTime) {
  Start();
  int32_t s = Load({Sound_Sine(440, 1.0)});
  SND_Play(s, false);
  SND_SetVolume(s, 400, 0);
  Sound_Wait(1.1);
  TAudioSamples out = Recorded();
  const auto& left = out.channels[0];
  double early = Sound_Rms(left, 0, 0.03), middle = Sound_Rms(left, 0.1, 0.13);
  EXPECT_GT(early, 0.1);
  EXPECT_LT(middle, early * 0.7);
  EXPECT_GT(middle, 1e-3);
  EXPECT_LT(Sound_Rms(left, 0.5, 0.9), 1e-4);
}

// Measured from where the sound was when the effect was set, on a device rendered on request in
// steps of a game's frame, so that no busy machine can move the change: the tone goes on
// unbroken up to the change, the change is heard within 50 ms, and the sound ends where it would
// have without it.
TEST(SoundTakeover, EffectsSetWhileASoundPlaysTakeOverWhereItIs) {
  Media_Reset();
  ASSERT_TRUE(Audio_Test_OpenLoopback(kRate));
  SND_Init(nullptr, 1);
  int32_t s = SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav({Sound_Sine(440, 1.0)})), 0);
  SND_Play(s, false);
  std::vector<float> left;
  auto render = [&left] {
    constexpr int32_t kStep = kRate / 60;
    std::vector<float> block(2 * kStep);
    Audio_Test_Render(block.data(), kStep);
    for (int32_t i = 0; i < kStep; i++) left.push_back(block[2 * static_cast<size_t>(i)]);
  };
  while (left.size() < static_cast<size_t>(0.4 * kRate)) render();
  const double at =
      static_cast<double>(Audio_Test_PlayedFrames(Media().SND_Samples[s].segment)) / kRate;
  SND_SetEffects(s, 8);  // gargle, as a square wave: 25 ms of full level, then 25 ms of silence
  SND_Effect_Gargle(s, 20, 1);
  while (SND_IsPlaying(s) && left.size() < static_cast<size_t>(2 * kRate)) render();
  double silent = -1;  // the first silence of the gargle
  for (double t = at; t < 1 && silent < 0; t += 0.001)
    if (Sound_Rms(left, t, t + 0.005) < 0.01) silent = t;
  ASSERT_GT(silent, 0) << "the effect was not heard";
  EXPECT_LT(silent - 0.025 - at, 0.050);
  EXPECT_LT(Sound_LongestGap(left, 0.005, silent - 0.002), 0.001);
  EXPECT_NEAR(Sound_Rms(left, 0.05, at), kToneRms, 0.03);
  EXPECT_NEAR(Sound_End(left), 1.0, 0.03);  // not started again
  Media_Reset();
}

// A cone aimed at the listener is heard; one aimed away leaves the sound at its outside volume
// (silence here).
TEST_F(SoundOutput, AConeIsHeardOnlyFromInside) {
  Start();
  int32_t s = Load({Sound_Sine(440, 0.3)}, 2);
  SND_3D_SetPosition(s, 0, 0, 5);
  SND_3D_SetCone(s, 0, 0, -1, 30, 60, 0);
  SND_Play(s, false);
  Sound_WaitEnd(s);
  SND_3D_SetCone(s, 0, 0, 1, 30, 60, 0);
  SND_Play(s, false);
  Sound_Wait(0.5);
  TAudioSamples out = Recorded();
  const auto& left = out.channels[0];
  EXPECT_GT(Sound_Rms(left, 0.05, 0.25), 0.01);
  EXPECT_LT(Sound_Rms(left, 0.35, 1.0), 1e-4);
}

TEST_F(SoundOutput, DistanceAttenuatesAsTheInverseDistance) {
  Start();
  int32_t s = Load({Sound_Sine(440, 0.3)}, 2);
  SND_3D_SetPosition(s, 0, 0, 1);
  SND_Play(s, false);
  Sound_WaitEnd(s);
  SND_3D_SetPosition(s, 0, 0, 4);
  SND_Play(s, false);
  Sound_Wait(0.45);
  TAudioSamples out = Recorded();
  const auto& left = out.channels[0];
  double near = Sound_Rms(left, 0.05, 0.25);
  double start = 0.32 + Sound_Onset(std::vector<float>(
                            left.begin() + static_cast<ptrdiff_t>(0.32 * kRate), left.end()));
  double far = Sound_Rms(left, start + 0.03, start + 0.23);
  EXPECT_NEAR(far / near, 0.25, 0.03);
}

// The engine's z axis points into the screen, in front of the listener: heard from the front
// speakers of a four-speaker device rendered offline.
TEST(SoundSpace, TheEnginesZAxisPointsIntoTheScreen) {
  Media_Reset();
  ASSERT_TRUE(Audio_Test_OpenLoopback(kRate, 4));
  SND_Init(nullptr, 1);
  int32_t s = SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav({Sound_Sine(440, 1.0)})), 2);
  for (double z : {5.0, -5.0}) {
    SND_3D_SetPosition(s, 0, 0, z);
    SND_Play(s, false);
    std::vector<float> quad(4 * kRate / 5);
    Audio_Test_Render(quad.data(), kRate / 5);
    SND_Stop(s);
    double front = 0, back = 0;
    for (size_t i = 0; i < quad.size(); i += 4) {
      front += quad[i] * quad[i] + quad[i + 1] * quad[i + 1];
      back += quad[i + 2] * quad[i + 2] + quad[i + 3] * quad[i + 3];
    }
    if (z > 0)
      EXPECT_GT(front, 4 * back);
    else
      EXPECT_GT(back, 4 * front);
  }
  Media_Reset();
}

// Each effect, alone on a sound, against what the dry sound would be.
struct REffectCase {
  const char* name;
  int32_t bits;
  std::function<void(int32_t)> set;  // the effect's parameters
  std::function<std::vector<float>()> input;
  std::function<void(const std::vector<float>&)> check;  // the recorded left channel
  double seconds;
};

void PrintTo(const REffectCase& c, std::ostream* os) { *os << c.name; }

std::vector<float> Concat(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<float> Burst(double seconds, double total) {
  return Concat(Sound_Sine(440, seconds),
                std::vector<float>(static_cast<size_t>((total - seconds) * kRate)));
}

// Large swings of the level over short windows: a modulated signal (a sine alone has none).
void Modulated(const std::vector<float>& s, double width, double lowest) {
  std::vector<double> w = Windows(s, 0.1, 0.8, width);
  double high = *std::max_element(w.begin(), w.end()), low = *std::min_element(w.begin(), w.end());
  EXPECT_GT(high, 0.1);
  EXPECT_LT(low, lowest * high);
}

const REffectCase kEffectCases[] = {
    {"Chorus", 1, [](int32_t s) { SND_Effect_Chorus(s, 50, 100, 0, 5, 1, 10, 2); },
     [] { return Sound_Sine(1000, 1.0, 0.4); },
     [](const std::vector<float>& s) { Modulated(s, 0.002, 0.5); }, 1.2},
    {"Echo", 2, [](int32_t s) { SND_Effect_Echo(s, 50, 0, 200, 200, 0); },
     [] { return Burst(0.05, 0.5); },
     [](const std::vector<float>& s) {
       EXPECT_LT(Sound_Rms(s, 0.08, 0.18), 0.005);  // silence, then the delayed copy at half level
       EXPECT_NEAR(Sound_Rms(s, 0.205, 0.245), kToneRms / 2, 0.03);
     },
     0.8},
    {"Flanger", 4, [](int32_t s) { SND_Effect_Flanger(s, 50, 100, 0, 5, 1, 2, 2); },
     [] { return Sound_Sine(1000, 1.0, 0.4); },
     [](const std::vector<float>& s) { Modulated(s, 0.002, 0.5); }, 1.2},
    {"Gargle", 8, [](int32_t s) { SND_Effect_Gargle(s, 20, 1); },
     [] { return Sound_Sine(440, 1.0); },
     [](const std::vector<float>& s) { Modulated(s, 0.005, 0.1); }, 1.2},
    {"Equalizer", 64, [](int32_t s) { SND_Effect_Equalizer(s, 4000, 12, -15); },
     [] {
       auto low = Sound_Sine(500, 0.6, 0.25), high = Sound_Sine(4000, 0.6, 0.25);
       for (size_t i = 0; i < low.size(); i++) low[i] += high[i];
       return low;
     },
     [](const std::vector<float>& s) {
       EXPECT_NEAR(Sound_Tone(s, 0.1, 0.5, 500), 0.25, 0.03);            // the other band stays
       EXPECT_NEAR(Sound_Tone(s, 0.1, 0.5, 4000), 0.25 * 0.178, 0.015);  // -15 dB
     },
     0.8},
    {"Reverb", 16, [](int32_t s) { SND_Effect_Reverb(s, 0, 0, 1000, 0.5); },
     [] { return Burst(0.1, 1.0); },
     [](const std::vector<float>& s) { EXPECT_GT(Sound_Rms(s, 0.3, 0.5), 1e-3); }, 1.2},
    {"Compressor", 32, [](int32_t s) { SND_Effect_Compressor(s, 0, 1, 50, -30, 20, 0); },
     [] { return Concat(Sound_Sine(440, 0.3, 0.9), Sound_Sine(440, 0.3, 0.05)); },
     [](const std::vector<float>& s) {
       // 25 dB between the parts before, much less after.
       double loud = Sound_Rms(s, 0.1, 0.25), quiet = Sound_Rms(s, 0.42, 0.55);
       EXPECT_GT(quiet, 0);
       EXPECT_LT(loud / quiet, 3);
     },
     0.8},
    {"Distortion", 128, nullptr, [] { return Sound_Sine(440, 0.6); },
     [](const std::vector<float>& s) {
       double fundamental = Sound_Tone(s, 0.1, 0.5, 440);
       EXPECT_GT(fundamental, 0.005);
       EXPECT_GT(Sound_Tone(s, 0.1, 0.5, 1320) / fundamental, 0.2);  // the third harmonic
     },
     0.8},
    {"EnvironmentalReverb", 256, nullptr, [] { return Burst(0.1, 1.0); },
     [](const std::vector<float>& s) {
       EXPECT_NEAR(Sound_Rms(s, 0.02, 0.08), kToneRms, 0.05);
       EXPECT_GT(Sound_Rms(s, 0.3, 0.6), 1e-3);
     },
     1.3},
};

class SoundEffect : public SoundWaveTest, public testing::WithParamInterface<REffectCase> {};

TEST_P(SoundEffect, ChangesTheSignalAsItsKindShould) {
  const REffectCase& c = GetParam();
  Start();
  int32_t s = Load({c.input()});
  SND_SetEffects(s, c.bits);
  if (c.set) c.set(s);
  SND_Play(s, false);
  Sound_Wait(c.seconds);
  TAudioSamples out = Recorded();
  c.check(out.channels[0]);
}

INSTANTIATE_TEST_SUITE_P(Effects, SoundEffect, testing::ValuesIn(kEffectCases),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
