// The media player on OpenAL Soft (its silent null device).
#include "platform/audio/Audio_MediaPlayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/Audio.h"
#include "tests/media/Sound_Signal.h"

namespace {

namespace fs = std::filesystem;

TEST(MediaPlayer, PlaysOneFileThroughAndReportsItsLength) {
  // The device is opened before any player exists and closed after the inner block has destroyed
  // it.
  ASSERT_TRUE(Audio_Device().Open());
  fs::path file = fs::temp_directory_path() / ("player_" + std::to_string(getpid()) + ".wav");
  auto bytes = Sound_Wav({Sound_Sine(440, 0.3)});
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  {
    TMediaPlayer player;
    EXPECT_EQ(player.Mode(), TMPModes::NotReady);
    // Playing before a file has been opened throws instead of doing nothing.
    EXPECT_THROW(player.Play(), EMediaPlayerError);
    player.FileName = file.string();
    player.Open();
    // Length is in milliseconds, so 0.3 s of sound gives 300.
    EXPECT_EQ(player.Length(), 300);
    EXPECT_EQ(player.Mode(), TMPModes::Stopped);
    player.Play();
    EXPECT_EQ(player.Mode(), TMPModes::Playing);
    player.Stop();
    EXPECT_EQ(player.Mode(), TMPModes::Stopped);
    // Goes back to the start, so that the second Play runs through the whole file and must reach
    // Stopped without a call to Stop.
    player.Rewind();
    player.Play();
    // Played to its end: 0.3 s of sound, waited for up to 10 s, as a busy machine mixes late.
    for (int i = 0; i < 1000 && player.Mode() == TMPModes::Playing; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(player.Mode(), TMPModes::Stopped);
    // A failed Open must also drop the file opened before it: the player ends up NotReady, not
    // Stopped with the old sound.
    player.FileName = (fs::temp_directory_path() / "no such file.wav").string();
    EXPECT_THROW(player.Open(), EMediaPlayerError);
    EXPECT_EQ(player.Mode(), TMPModes::NotReady);
  }
  fs::remove(file);
  Audio_Device().Close();
}

}  // namespace
