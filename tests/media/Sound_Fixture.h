#pragma once
// The sound engine from its state at load, on the recording device or on OpenAL Soft's wave
// writer.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media/Media_Context.h"
#include "media/Sound_DirectX.h"
#include "platform/audio/Audio_Decode.h"
#include "platform/audio/Audio_Testing.h"
#include "platform/stream/MemoryStream.h"
#include "platform/window/Window.h"
#include "tests/media/Sound_Signal.h"

namespace fs = std::filesystem;

inline std::shared_ptr<const TMemoryStream> Sound_Stream(const std::vector<uint8_t>& bytes) {
  auto stream = std::make_shared<TMemoryStream>();
  stream->Write(bytes.data(), bytes.size());
  return stream;
}

// Pumps messages (the engine's timers) for the given time.
inline void Sound_Wait(double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    Window_PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Pumps messages until the slot's sound has been heard for the given time (time on the device's
// own clock, not the wall clock's); false when it stopped first.
inline bool Sound_WaitHeard(int32_t slot, double seconds) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    int64_t heard = Audio_Test_PlayedFrames(Media().SND_Samples[slot].segment);
    if (heard < 0) return false;
    if (heard >= static_cast<int64_t>(seconds * kRate)) return true;
    Window_PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Pumps messages until the slot's sound has played out.
inline void Sound_WaitEnd(int32_t slot) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (SND_IsPlaying(slot) && std::chrono::steady_clock::now() < give_up) {
    Window_PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The engine on the recording device.
class SoundRecorderTest : public testing::Test {
 protected:
  void SetUp() override {
    Media_Reset();
    Audio_Test_SetDevice(&device);
    dir =
        fs::temp_directory_path() / ("sound_test_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    Media_Reset();
    Audio_Test_SetDevice(nullptr);
    fs::remove_all(dir);
  }
  // A sound file in the test folder.
  std::string File(const std::string& name,
                   const std::vector<uint8_t>& bytes = Sound_Wav({Sound_Sine(440, 0.1)})) {
    fs::path p = dir / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  // Started engine, calls so far forgotten.
  void Start() {
    SND_Init(nullptr, 1);
    device.Take();
  }
  TAudioRecorder device;
  fs::path dir;
};

// Points OpenAL Soft at its wave writer for the whole process; removed at exit.
struct WaveFolder {
  WaveFolder() : path(fs::temp_directory_path() / ("sound_wave_" + std::to_string(getpid()))) {
    fs::create_directories(path);
    std::ofstream(path / "alsoft.conf")
        << "[general]\ndrivers=wave\n[wave]\nfile=" << (path / "out.wav").string() << "\n";
    setenv("ALSOFT_CONF", (path / "alsoft.conf").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
  }
  ~WaveFolder() {
    std::error_code error;
    fs::remove_all(path, error);
  }
  fs::path path;
};

// Runs the calling thread at the lowest real-time priority, or as an ordinary thread again, where
// the system allows it; threads it starts meanwhile take its priority.
inline void Sound_RealTime(bool on) {
  sched_param priority{};
  priority.sched_priority = on ? sched_get_priority_min(SCHED_RR) : 0;
  pthread_setschedparam(pthread_self(), on ? SCHED_RR : SCHED_OTHER, &priority);
}

// The engine on OpenAL Soft writing everything it plays into a WAV file. The writer is chosen
// once per process (OpenAL Soft reads its configuration once), so every test of the process
// shares the file; each opening of the device starts it anew.
class SoundWaveTest : public testing::Test {
 protected:
  void SetUp() override {
    Media_Reset();
    Window_Init();
    static const WaveFolder folder;
    wave = folder.path / "out.wav";
  }
  void TearDown() override {
    Media_Reset();
    Sound_RealTime(false);
  }

  // Starts the engine. The writer's mixer, started with the device, runs at real-time priority
  // where the system allows it, as a sound device's mixer does: one left behind by a busy machine
  // would mix its backlog at once, faster than any queue is topped up.
  static void Start() {
    Sound_RealTime(true);
    SND_Init(nullptr, 1);
    Sound_RealTime(false);
  }
  // A sound of the engine, loaded from a WAV file in memory.
  static int32_t Load(const std::vector<std::vector<float>>& channels, int32_t kind = 0) {
    return SND_Sample_LoadFromStream(Sound_Stream(Sound_Wav(channels)), kind);
  }
  // Stops the engine and reads what the device played, from its first sound on (time 0).
  TAudioSamples Recorded() {
    SND_Shutdown();
    TAudioSamples out;
    EXPECT_TRUE(Audio_DecodeFile(wave.string(), out));
    EXPECT_EQ(out.channels.size(), 2u);
    double left = Sound_Onset(out.channels[0]), right = Sound_Onset(out.channels[1]);
    double onset = left < 0 ? right : right < 0 ? left : std::min(left, right);
    if (onset > 0)
      for (auto& ch : out.channels)
        ch.erase(ch.begin(), ch.begin() + static_cast<ptrdiff_t>(onset * kRate));
    return out;
  }
  fs::path wave;
};
