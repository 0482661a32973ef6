// The chain's own processing, block by block: state that carries over from one block to the
// next, tails, and refused parameters.
#include "platform/audio/Audio_Effects.h"

#include <gtest/gtest.h>

#include "tests/media/Sound_Signal.h"

namespace {

std::vector<TAudioEffectStage> AllProcessed() {
  std::vector<TAudioEffectStage> chain;
  // Takes every effect whose value lies below EnvironmentalReverb, so one added before it in the
  // enum joins the block test by itself, and one added after it does not.
  for (int k = 0; k < static_cast<int>(TAudioEffect::EnvironmentalReverb); k++) {
    auto kind = static_cast<TAudioEffect>(k);
    chain.push_back({kind, Audio_Effect_Defaults(kind)});
  }
  return chain;
}

// The channels through a new chain, in blocks of the given sizes taken in turn.
std::vector<std::vector<float>> Through(const std::vector<TAudioEffectStage>& stages,
                                        std::vector<std::vector<float>> channels,
                                        const std::vector<size_t>& blocks) {
  // One chain serves all the blocks, as its delay lines and filters must carry over from one to
  // the next. The channels were passed by value and are processed in place, so the caller's input
  // stays unchanged.
  TAudioEffectChain chain(stages, kRate, static_cast<int>(channels.size()));
  for (size_t at = 0, k = 0; at < channels[0].size(); k++) {
    // With sizes 512, 1, 77, 1000 and 3 the blocks end at 512, 513, 590, 1590 and 1593, then 512
    // comes round again; the last block is cut to what remains. The list must not be empty, nor
    // hold only zeros, or the loop could not advance.
    size_t n = std::min(blocks[k % blocks.size()], channels[0].size() - at);
    // There is room for two planes, so callers pass one or two channels.
    float* planes[2] = {channels[0].data() + at,
                        channels.size() > 1 ? channels[1].data() + at : nullptr};
    chain.Process(planes, n);
    at += n;
  }
  return channels;
}

TEST(AudioEffects, BlocksOfAnySizeGiveTheSameSound) {
  const std::vector<std::vector<float>> in = {Sound_Noise(0.5, 0.3, 1), Sound_Noise(0.5, 0.3, 2)};
  const auto whole = Through(AllProcessed(), in, {in[0].size()});
  // The odd sizes put block edges at many different places, and any state lost at an edge would
  // part this result from the single-block one.
  const auto pieces = Through(AllProcessed(), in, {512, 1, 77, 1000, 3});
  for (size_t c = 0; c < 2; c++) {
    ASSERT_EQ(whole[c].size(), pieces[c].size());
    double worst = 0;
    for (size_t i = 0; i < whole[c].size(); i++)
      worst = std::max(worst, static_cast<double>(std::fabs(whole[c][i] - pieces[c][i])));
    EXPECT_LT(worst, 1e-6) << "channel " << c;
  }
}

TEST(AudioEffects, NewParametersKeepWhatTheStageHolds) {
  // A burst, then new echo settings before its echo is due: the echo still comes, at the
  // new mix.
  std::vector<float> s = Sound_Sine(440, 0.05);
  s.resize(static_cast<size_t>(0.3 * kRate));
  TAudioEffectChain chain({{TAudioEffect::Echo, TAudioEcho{50, 0, 100, 100, 0}}}, kRate, 1);
  float* first[1] = {s.data()};
  // At 0.07 s the 0.05 s burst has gone in completely, but its echo, 100 ms late, has not begun to
  // come out.
  const size_t half = static_cast<size_t>(0.07 * kRate);
  chain.Process(first, half);
  chain.Set(TAudioEffect::Echo, TAudioEcho{100, 0, 100, 100, 0});
  // Continues in the same buffer where the first call stopped, so the chain sees one unbroken
  // sound.
  float* rest[1] = {s.data() + half};
  chain.Process(rest, s.size() - half);
  // The echo lasts from 0.1 to 0.15 s and is measured just inside that. A sine of amplitude 0.5
  // has an RMS of 0.5 / sqrt(2), about 0.354, which is the burst at full strength.
  EXPECT_NEAR(Sound_Rms(s, 0.105, 0.145), 0.5 / std::sqrt(2.0), 0.02);
}

TEST(AudioEffects, AStereoEchoWithPanDelaySwapsSides) {
  std::vector<std::vector<float>> in = {Sound_Sine(440, 0.05),
                                        std::vector<float>(static_cast<size_t>(0.05 * kRate))};
  // Silence up to 0.3 s leaves room for both echoes, the second of which ends at 0.25 s.
  for (auto& ch : in) ch.resize(static_cast<size_t>(0.3 * kRate));
  auto out = Through({{TAudioEffect::Echo, TAudioEcho{100, 50, 100, 100, 1}}}, in, {512});
  // First echo on the left, the next, fed back across, on the right.
  EXPECT_GT(Sound_Rms(out[0], 0.105, 0.145), 0.3);
  EXPECT_LT(Sound_Rms(out[1], 0.105, 0.145), 1e-6);
  // A feedback of 50 halves the second echo to amplitude 0.25, an RMS of about 0.177; the first
  // has about 0.354.
  EXPECT_GT(Sound_Rms(out[1], 0.205, 0.245), 0.15);
}

TEST(AudioEffects, TheTailIsHowLongTheChainRingsOn) {
  struct Case {
    std::vector<TAudioEffectStage> chain;
    double seconds;
  };
  for (const Case& c : {
           // An echo without feedback rings for its longer delay, and the tails of the stages add
           // up: 300 ms of echo and 4 ms of compressor make 0.304 s. With a feedback of 100 the
           // echo would never fade, so the tail stops at 20 s.
           Case{{{TAudioEffect::Echo, TAudioEcho{50, 0, 100, 100, 0}}}, 0.1},
           Case{{{TAudioEffect::Gargle, TAudioGargle{20, 0}}}, 0},
           Case{{{TAudioEffect::Echo, TAudioEcho{50, 0, 100, 300, 0}},
                 {TAudioEffect::Compressor, TAudioCompressor{0, 10, 200, -20, 3, 4}}},
                0.304},
           Case{{{TAudioEffect::Echo, TAudioEcho{50, 100, 2000, 2000, 0}}}, 20},  // cut short
       }) {
    TAudioEffectChain chain(c.chain, kRate, 2);
    EXPECT_NEAR(chain.Tail(), c.seconds, 1e-6);
  }
  // A stage with only the environmental reverb leaves the chain with nothing to process.
  EXPECT_TRUE(
      TAudioEffectChain({{TAudioEffect::EnvironmentalReverb, std::monostate{}}}, kRate, 2).Empty());
}

TEST(AudioEffects, ValuesOutsideTheirRangesAreRefused) {
  struct Case {
    TAudioEffect effect;
    TAudioEffectParams params;
    bool valid;
  };
  // The first two cases hold the same values, so the ranges depend on the effect and not just on
  // the parameter type. Parameters of another effect's type are refused too, and so is NaN, which
  // compares false with any bound.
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
  // The gain is 10^(hundredths / 2000), so -600 gives 10^-0.3, about 0.501. Values above 0 are
  // held at 1. From -10000 down the result has to be a true 0: the formula would give 1e-5 there,
  // which the tolerance of 1e-6 tells apart.
  for (const Case& c : {Case{0, 1}, Case{-600, 0.501187f}, Case{-2000, 0.1f}, Case{500, 1},
                        Case{-9999, 1.0001e-5f}, Case{-10000, 0}, Case{-20000, 0}, Case{NAN, 0}})
    EXPECT_NEAR(Audio_Gain(c.hundredths), c.gain, 1e-6) << c.hundredths;
}

}  // namespace
