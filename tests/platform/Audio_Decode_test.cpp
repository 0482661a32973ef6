// Sound files of every format the layer reads, decoded.
#include "platform/audio/Audio_Decode.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/media/Sound_Signal.h"

namespace {

namespace fs = std::filesystem;

// A stereo file written by libsndfile: 440 Hz left, 880 Hz right, 0.5 s; empty when libsndfile
// cannot write the format.
std::vector<uint8_t> Written(int format, const char* extension) {
  // The process id keeps test programs running at the same time from writing to the same file.
  fs::path path =
      fs::temp_directory_path() / ("audio_decode_" + std::to_string(getpid()) + extension);
  // libsndfile expects the fields that are not set below to be zero.
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = format;
  if (!sf_format_check(&info)) return {};
  SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return {};
  auto left = Sound_Sine(440, 0.5), right = Sound_Sine(880, 0.5);
  std::vector<float> frames;
  // libsndfile takes the channels interleaved, left then right for each frame, and sf_writef_float
  // counts frames, not single samples; hence left.size() below.
  for (size_t i = 0; i < left.size(); i++) frames.insert(frames.end(), {left[i], right[i]});
  sf_writef_float(sf, frames.data(), static_cast<sf_count_t>(left.size()));
  // Closing completes the file, so it must come before the bytes are read back.
  sf_close(sf);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  fs::remove(path);
  return bytes;
}

TEST(AudioDecode, EachFormatGivesItsChannels) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    TAudioFormat format;
  };
  std::vector<Case> cases = {
      {"wav", Sound_Wav({Sound_Sine(440, 0.5), Sound_Sine(880, 0.5)}), TAudioFormat::Sampled},
      {"ogg", Written(SF_FORMAT_OGG | SF_FORMAT_VORBIS, ".ogg"), TAudioFormat::Sampled},
      {"flac", Written(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ".flac"), TAudioFormat::Sampled},
      {"mp3", Written(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, ".mp3"), TAudioFormat::Mp3},
  };
  for (const Case& c : cases) {
    // A format that cannot be written counts as a failure rather than a silent skip, but the loop
    // goes on so that the remaining formats are still checked.
    if (c.bytes.empty()) {
      ADD_FAILURE() << c.name << ": libsndfile cannot write it here";
      continue;
    }
    EXPECT_EQ(Audio_Format(c.bytes.data(), c.bytes.size()), c.format) << c.name;
    TAudioSamples s;
    ASSERT_TRUE(Audio_Decode(c.bytes.data(), c.bytes.size(), s)) << c.name;
    EXPECT_EQ(s.rate, kRate) << c.name;
    ASSERT_EQ(s.channels.size(), 2u) << c.name;
    EXPECT_NEAR(static_cast<double>(s.Frames()) / kRate, 0.5, 0.06) << c.name;  // MP3 pads
    // The tones are measured from 0.1 to 0.4 s, clear of both ends, where a lossy codec may pad or
    // smear the sound. The last check looks for the right channel's 880 Hz on the left, which
    // would reveal swapped or blended channels.
    EXPECT_NEAR(Sound_Tone(s.channels[0], 0.1, 0.4, 440), 0.5, 0.05) << c.name;
    EXPECT_NEAR(Sound_Tone(s.channels[1], 0.1, 0.4, 880), 0.5, 0.05) << c.name;
    EXPECT_LT(Sound_Tone(s.channels[0], 0.1, 0.4, 880), 0.02) << c.name;
  }
}

TEST(AudioDecode, MoreThanTwoChannelsAreMixedDownToTwo) {
  // The expected levels are those of averaging alternate channels. Left takes the first and third,
  // (0.4 + 0.4) / 2 = 0.4, and right takes the second and the silent fourth, (0.4 + 0) / 2 = 0.2.
  auto bytes = Sound_Wav({Sound_Sine(440, 0.2, 0.4), Sound_Sine(880, 0.2, 0.4),
                          Sound_Sine(440, 0.2, 0.4), std::vector<float>(8820)});
  TAudioSamples s;
  ASSERT_TRUE(Audio_Decode(bytes.data(), bytes.size(), s));
  ASSERT_EQ(s.channels.size(), 2u);
  EXPECT_NEAR(Sound_Tone(s.channels[0], 0, 0.2, 440), 0.4, 0.01);
  EXPECT_NEAR(Sound_Tone(s.channels[1], 0, 0.2, 880), 0.2, 0.01);
}

TEST(AudioDecode, BytesThatAreNoSoundAreRefused) {
  TAudioSamples s;
  // The cases go from no bytes at all, through headers that break off early, to a long run of one
  // value. The same s is passed to each, and it must still hold no frames at the end.
  std::vector<std::vector<uint8_t>> cases = {{},
                                             {'R', 'I'},
                                             {'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6},
                                             {'M', 'T', 'h', 'd', 0, 0},
                                             {0xFF, 0xFB, 0x00, 0x00, 0x00},
                                             std::vector<uint8_t>(1000, 0x55)};
  for (const auto& bytes : cases) EXPECT_FALSE(Audio_Decode(bytes.data(), bytes.size(), s));
  EXPECT_EQ(s.Frames(), 0u);
}

// Checks only that a sound font is found; no MIDI is decoded here.
TEST(AudioDecode, MidiNeedsTheGeneralMidiSoundFont) { EXPECT_FALSE(Audio_SoundFont().empty()); }

}  // namespace
