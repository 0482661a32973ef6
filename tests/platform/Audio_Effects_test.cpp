// The chain's own processing, offline: tails, seamless loops and refused parameters.
#include "platform/audio/Audio_Effects.h"

#include <gtest/gtest.h>

#include "tests/media/Sound_Signal.h"

namespace {

// 0.3 s of silence but for a tone in its last 50 ms.
TAudioSamples LateBurst() {
  TAudioSamples s;
  s.channels.push_back(std::vector<float>(static_cast<size_t>(0.25 * kRate)));
  auto tone = Sound_Sine(440, 0.05);
  s.channels[0].insert(s.channels[0].end(), tone.begin(), tone.end());
  return s;
}

const std::vector<TAudioEffectStage> kEcho = {{TAudioEffect::Echo, TAudioEcho{50, 0, 100, 100, 0}}};

TEST(AudioEffects, APlayOnceKeepsTheTailAndNoMore) {
  TAudioSamples out = Audio_Effects_Render(LateBurst(), kEcho, false);
  // The echo of the burst ends 100 ms after it.
  EXPECT_NEAR(static_cast<double>(out.Frames()) / kRate, 0.4, 0.005);
  EXPECT_NEAR(Sound_Rms(out.channels[0], 0.355, 0.395), 0.25 / std::sqrt(2.0), 0.02);
}

TEST(AudioEffects, ALoopCarriesTheTailIntoItsStart) {
  TAudioSamples out = Audio_Effects_Render(LateBurst(), kEcho, true);
  EXPECT_EQ(out.Frames(), LateBurst().Frames());
  // The echo of the previous time round.
  EXPECT_NEAR(Sound_Rms(out.channels[0], 0.055, 0.095), 0.25 / std::sqrt(2.0), 0.02);
  EXPECT_LT(Sound_Rms(out.channels[0], 0.11, 0.24), 1e-6);
}

TEST(AudioEffects, AStereoEchoWithPanDelaySwapsSides) {
  TAudioSamples in;
  in.channels = {Sound_Sine(440, 0.05), std::vector<float>(static_cast<size_t>(0.05 * kRate))};
  TAudioSamples out =
      Audio_Effects_Render(in, {{TAudioEffect::Echo, TAudioEcho{100, 50, 100, 100, 1}}}, false);
  // First echo on the left, the next, fed back across, on the right.
  EXPECT_GT(Sound_Rms(out.channels[0], 0.105, 0.145), 0.3);
  EXPECT_LT(Sound_Rms(out.channels[1], 0.105, 0.145), 1e-6);
  EXPECT_GT(Sound_Rms(out.channels[1], 0.205, 0.245), 0.15);
}

TEST(AudioEffects, ValuesOutsideTheirRangesAreRefused) {
  struct Case {
    TAudioEffect effect;
    TAudioEffectParams params;
    bool valid;
  };
  for (const Case& c : {
           Case{TAudioEffect::Chorus, TAudioModDelay{50, 10, 25, 1.1f, 1, 16, 3}, true},
           Case{TAudioEffect::Flanger, TAudioModDelay{50, 10, 25, 1.1f, 1, 16, 3}, false},
           Case{TAudioEffect::Chorus, TAudioModDelay{50, 10, 25, 1.1f, 1, 16, 5}, false},
           Case{TAudioEffect::Echo, TAudioEcho{NAN, 50, 500, 500, 0}, false},
           Case{TAudioEffect::Echo, TAudioGargle{20, 0}, false},
           Case{TAudioEffect::Reverb, TAudioReverb{0, 0, 1000, 1}, false},
           Case{TAudioEffect::Distortion, std::monostate{}, true},
       })
    EXPECT_EQ(Audio_Effect_Valid(c.effect, c.params), c.valid);
}

TEST(AudioGain, HundredthsOfADecibelNeverAmplify) {
  struct Case {
    double hundredths;
    float gain;
  };
  for (const Case& c : {Case{0, 1}, Case{-600, 0.501187f}, Case{-2000, 0.1f}, Case{500, 1},
                        Case{-9999, 1.0001e-5f}, Case{-10000, 0}, Case{-20000, 0}, Case{NAN, 0}})
    EXPECT_NEAR(Audio_Gain(c.hundredths), c.gain, 1e-6) << c.hundredths;
}

}  // namespace
