// Videos made by ffmpeg in the test's folder: their size, length and pictures at chosen
// positions, their sound as a stream of the sound output, and plays held, sought and ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/Audio_Testing.h"
#include "platform/video/Video.h"
#include "platform/video/Video_Sound.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// Compares the red, green and blue bytes one by one and ignores the top byte. The clip is coded
// with loss, so each may be off by up to 24: a red of 0xE7 still counts as 0xFF, 0xE6 does not.
bool Near(uint32_t pixel, uint32_t colour) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) > 24) return false;
  return true;
}

class VideoFile : public testing::Test {
 protected:
  // Makes the clips once for all the tests, since they are only read. If the command fails, made
  // stays false and SetUp skips each test.
  static void SetUpTestSuite() {
    folder = fs::temp_directory_path() / ("video_test_" + std::to_string(getpid()));
    fs::create_directories(folder);
    // Two seconds of 160 x 120 at 25 pictures a second: red, then blue from 1 s on, over a tone.
    made = std::system(("cd '" + folder.string() +
                        "' && ffmpeg -loglevel error -y -f lavfi -i color=c=red:s=160x120:d=1:r=25 "
                        "-f lavfi -i color=c=blue:s=160x120:d=1:r=25 -f lavfi -i sine=f=440:d=2 "
                        "-filter_complex '[0][1]concat=n=2:v=1:a=0[v]' -map '[v]' -map 2 "
                        "-c:v mpeg4 -q:v 2 -c:a pcm_s16le clip.avi && "
                        "ffmpeg -loglevel error -y -f lavfi -i sine=f=440:d=1 tone.ogg")
                           .c_str()) == 0;
    // Has a video's extension but no video in it, so Open has to judge by the content.
    std::ofstream(folder / "text.avi") << "not a video";
  }
  static void TearDownTestSuite() { fs::remove_all(folder); }
  void SetUp() override {
    if (!made) GTEST_SKIP() << "ffmpeg is not installed";
    // The recorder takes the place of the sound device and notes the calls as lines of text. It is
    // a member of the fixture, so TearDown must unhook it before it is destroyed.
    Audio_Test_SetDevice(&device);
  }
  void TearDown() override { Audio_Test_SetDevice(nullptr); }

  static std::string File(const char* name) { return (folder / name).string(); }
  // The colour in the middle of the picture the video shows now.
  static uint32_t Middle(TVideo& video) {
    auto picture = video.Picture();
    // Without a picture the answer is white, which is Near neither red nor blue, so the colour
    // checks fail instead of crashing.
    if (!picture) return 0xFFFFFFFF;
    // Pixels lie row after row: at 160 x 120 the middle is 60 * 160 + 80 = 9680. The mask drops
    // the top byte.
    return picture->pixels[size_t(picture->height / 2) * size_t(picture->width) +
                           size_t(picture->width / 2)] &
           0xFFFFFF;
  }

  static inline fs::path folder;
  static inline bool made = false;
  TAudioRecorder device;
};

}  // namespace

TEST_F(VideoFile, OpensWithItsSizeLengthAndRate) {
  TVideo video;
  ASSERT_TRUE(video.Open(File("clip.avi")));
  EXPECT_TRUE(video.HasPicture());
  EXPECT_EQ(video.Width(), 160);
  EXPECT_EQ(video.Height(), 120);
  EXPECT_NEAR(double(video.LengthMs()), 2000, 50);
  EXPECT_DOUBLE_EQ(video.FrameRate(), 25);
  EXPECT_EQ(device.Take()[0], "segment 1 create source");

  TVideo tone;
  ASSERT_TRUE(tone.Open(File("tone.ogg")));  // sound alone
  EXPECT_FALSE(tone.HasPicture());
  EXPECT_EQ(tone.Picture(), nullptr);
  EXPECT_NEAR(double(tone.LengthMs()), 1000, 30);

  TVideo none;
  EXPECT_FALSE(none.Open(File("text.avi")));
  EXPECT_FALSE(none.Open(File("missing.avi")));
  EXPECT_FALSE(none.IsOpen());
}

TEST_F(VideoFile, ShowsThePictureOfThePosition) {
  TVideo video;
  ASSERT_TRUE(video.Open(File("clip.avi")));
  // The positions jump back as well as forward over the change at 1000 ms, so a video that could
  // only decode onwards would show the wrong colour. At 40 ms a picture, 1960 is where the last of
  // the 50 begins.
  struct {
    int64_t at;
    uint32_t colour;
  } cases[] = {{0, kRed}, {500, kRed}, {1500, kBlue}, {200, kRed}, {1960, kBlue}, {0, kRed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    video.Seek(c.at);
    EXPECT_EQ(video.PositionMs(), c.at);
    EXPECT_TRUE(Near(Middle(video), c.colour)) << std::hex << Middle(video);
  }
}

TEST_F(VideoFile, PlaysHoldsAndEnds) {
  TVideo video;
  ASSERT_TRUE(video.Open(File("clip.avi")));
  device.Take();
  video.Seek(1000);
  video.Play(1500);
  EXPECT_TRUE(video.Playing());
  video.Stop();
  EXPECT_FALSE(video.Playing());
  EXPECT_GE(video.PositionMs(), 1000);
  video.Seek(video.LengthMs());
  video.Play();  // at its end: nothing to play
  EXPECT_FALSE(video.Playing());
  video.Seek(0);
  video.Play(0, true);
  EXPECT_TRUE(video.Playing());
  std::vector<std::string> plays;
  for (const std::string& call : device.Take())
    if (call.find(" play ") != std::string::npos) plays.push_back(call.substr(call.find("from")));
  // Only two plays reach the device: the one asked for at the end of the clip must not appear
  // between them.
  EXPECT_EQ(plays, (std::vector<std::string>{"from 1000 to 1500", "from 0 to 0 loop"}));
}

TEST_F(VideoFile, ItsSoundStreamsFromAnyPoint) {
  TAudioSource source;
  ASSERT_TRUE(Video_Sound_Source(File("clip.avi"), source));
  EXPECT_EQ(source.rate, 44100);
  EXPECT_EQ(source.channels, 1);
  EXPECT_NEAR(source.seconds, 2, 0.05);
  std::vector<float> plane(4096);
  float* planes[2] = {plane.data(), nullptr};
  // Reads the stream to its end, where Read gives 0, and returns the number of frames. The peak
  // check makes sure that these hold sound and not silence of the right length.
  auto count = [&](TAudioStream& stream) {
    size_t frames = 0, n = 0;
    float peak = 0;
    while ((n = stream.Read(planes, plane.size())) > 0) {
      frames += n;
      for (size_t i = 0; i < n; i++) peak = std::max(peak, std::abs(plane[i]));
    }
    EXPECT_GT(peak, 0.05f);
    return frames;
  };
  auto whole = source.open(false);
  ASSERT_TRUE(whole);
  // Two seconds at 44100 frames a second are 88200; the 1200 allowed either way are about 27 ms.
  EXPECT_NEAR(double(count(*whole)), 88200, 1200);
  auto late = source.open(false);
  EXPECT_EQ(late->Skip(66150), 66150u);  // 1.5 s
  // After the skip, 88200 - 66150 = 22050 frames are left.
  EXPECT_NEAR(double(count(*late)), 22050, 1200);
  auto part = Audio_Stream_Range([&] { return source.open(false); }, 500, 750, false);
  // 250 ms of 44100 frames a second are 11025, and here the count must be exact, as both ends lie
  // inside the clip.
  EXPECT_EQ(count(*part), 11025u);
}
