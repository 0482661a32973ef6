// A packed game plays its sound resources through the sound built-ins, recorded by OpenAL Soft's
// wave writer: plays of a sound overlap, looping music goes on past its length, new music
// replaces the playing music, pan and stop take effect. Without a sound device the game runs
// silently after one message. The game's steps come late on a busy machine while the writer
// keeps time, so each change is looked for where the recording shows it, not at a fixed time.
#include <algorithm>
#include <cmath>

#include "platform/audio/Audio_Decode.h"
#include "tests/e2e/Pack_Fixture.h"
#include "tests/media/Sound_Signal.h"

namespace {

class SoundGame : public PackFixture {
 protected:
  void WriteSound(const std::string& name, const std::vector<float>& samples) {
    std::vector<uint8_t> bytes = Sound_Wav({samples});
    std::ofstream(dir / "game" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // A noise hit, two tunes and an object whose alarms play them: at 0 s and 0.2 s the hit,
  // at 1 s tune A looping, at 2 s tune B looping on the left only, at 3 s B stops, at 3.3 s the
  // report and the end.
  PackResult PackPlayer() {
    WriteSound("hit.wav", Sound_Noise(1.5, 0.3));  // long enough to overlap on a busy machine
    WriteSound("a.wav", Sound_Sine(440, 0.5));
    WriteSound("b.wav", Sound_Sine(660, 0.5));
    return Pack(R"json({
      "settings": {"showerrors": false},
      "sounds": [{"name": "snd_hit", "file": "hit.wav"},
                 {"name": "mus_a", "file": "a.wav", "kind": 1},
                 {"name": "mus_b", "file": "b.wav", "kind": 1, "preload": false}],
      "objects": [{"name": "obj_player", "events": [
        {"type": "create", "actions": [{"code":
          "sound_play(snd_hit) alarm[0] = 6 sound_play(99) global.missing = error_last global.none = sound_isplaying(99)"}]},
        {"type": "alarm", "number": 0, "actions": [{"code":
          "sound_play(snd_hit) global.hit = sound_isplaying(snd_hit) alarm[1] = 24"}]},
        {"type": "alarm", "number": 1, "actions": [{"code": "sound_loop(mus_a) alarm[2] = 30"}]},
        {"type": "alarm", "number": 2, "actions": [{"code":
          "sound_pan(mus_b, -1) sound_loop(mus_b) global.a = sound_isplaying(mus_a) global.b = sound_isplaying(mus_b) alarm[3] = 30"}]},
        {"type": "alarm", "number": 3, "actions": [{"code":
          "sound_stop(mus_b) global.stopped = sound_isplaying(mus_b) alarm[4] = 9"}]},
        {"type": "alarm", "number": 4, "actions": [{"code":
          "f = file_text_open_write('report.txt') file_text_write_string(f, string(global.hit) + string(global.a) + string(global.b) + string(global.stopped) + string(global.none) + '|' + string(string_pos('Sound does not exist.', global.missing) > 0)) file_text_close(f) game_end()"}]}]}],
      "rooms": [{"name": "rm_sound", "speed": 30,
                 "instances": [{"object": "obj_player", "x": 0, "y": 0}]}]})json");
  }

  // Runs the packed game with OpenAL Soft's driver list (and its wave writer's file).
  PackResult RunWith(const std::string& drivers) {
    std::ofstream(dir / "alsoft.conf") << "[general]\ndrivers=" << drivers
                                       << "\n[wave]\nfile=" << (dir / "out.wav").string() << "\n";
    return Shell("cd '" + dir.string() + "' && env ALSOFT_CONF='" + (dir / "alsoft.conf").string() +
                 "' ALSOFT_DRIVERS=" + drivers + " SDL_VIDEODRIVER=offscreen TMPDIR='" +
                 (dir / "tmp").string() + "' ./game.exe");
  }
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

}  // namespace

// The first time from `from` on at which the tone is heard (over 20 ms windows), or -1.
double ToneFrom(const std::vector<float>& s, double from, double frequency) {
  const double length = static_cast<double>(s.size()) / kRate;
  for (double t = from; t + 0.02 <= length; t += 0.005)
    if (Sound_Tone(s, t, t + 0.02, frequency) > 0.35) return t;
  return -1;
}

TEST_F(SoundGame, PlaysItsSoundsAndMusicThroughTheBuiltIns) {
  PackResult pack = PackPlayer();
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = RunWith("wave");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The hit plays; A was replaced by B, B stopped; a missing sound plays nothing and says so.
  EXPECT_EQ(Read(dir / "report.txt"), "10100|1");

  TAudioSamples out;
  ASSERT_TRUE(Audio_DecodeFile((dir / "out.wav").string(), out));
  ASSERT_EQ(out.channels.size(), 2u);
  std::vector<float>& left = out.channels[0];
  std::vector<float>& right = out.channels[1];
  const double onset = Sound_Onset(left);
  ASSERT_GE(onset, 0) << "nothing was heard";
  for (auto* ch : {&left, &right})
    ch->erase(ch->begin(), ch->begin() + static_cast<ptrdiff_t>(onset * kRate));

  // The second hit starts 6 steps into the first one's one and a half seconds: two unrelated
  // stretches of the noise add up to about sqrt(2) times one somewhere in them.
  const double single = Sound_Rms(left, 0.02, 0.15);
  EXPECT_GT(single, 0.1);
  double most = 0;
  for (double t = 0.15; t + 0.1 <= 1.5; t += 0.05)
    most = std::max(most, Sound_Rms(left, t, t + 0.1));
  EXPECT_GT(most, 1.25 * single);
  // Tune A, half a second long, loops on both sides until B replaces it a second of steps later.
  const double a = ToneFrom(left, 0, 440), b = ToneFrom(left, 0, 660);
  ASSERT_GT(a, 0) << "tune A was not heard";
  ASSERT_GT(b, a + 0.8) << "tune B came too soon";
  for (auto* ch : {&left, &right}) {
    EXPECT_GT(Sound_Tone(*ch, a + 0.1, a + 0.4, 440), 0.35);
    EXPECT_GT(Sound_Tone(*ch, a + 0.55, a + 0.75, 440), 0.35);  // past its length: looping
  }
  // Tune B, from its start to its stop (a second of steps), on the left only; A is gone.
  const double b_end = Sound_End(left);
  ASSERT_GT(b_end, b + 0.7) << "tune B did not loop";
  EXPECT_GT(Sound_Tone(left, b + 0.1, b_end - 0.1, 660), 0.35);
  EXPECT_LT(Sound_Tone(right, b + 0.1, b_end - 0.1, 660), 0.02);
  EXPECT_LT(Sound_Tone(left, b + 0.1, b_end - 0.1, 440), 0.02);
  EXPECT_LT(Sound_Rms(right, b + 0.1, b_end), 0.005);
  // Stopped: silence from then to the end of the recording, a fraction of a second later.
  const double length = static_cast<double>(left.size()) / kRate;
  ASSERT_GT(length, b_end + 0.1) << "the recording ends with the tune";
  EXPECT_LT(Sound_Rms(left, b_end + 0.02, length), 0.005);
}

TEST_F(SoundGame, WithoutASoundDeviceTheGameRunsSilentlyAfterOneMessage) {
  PackResult pack = PackPlayer();
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = RunWith("no_such_driver");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Count(run.err, "No sound device detected. Sounds might not play."), 1u) << run.err;
  EXPECT_EQ(Read(dir / "report.txt"), "00000|1");
}

// The 22 bytes of a song whose one track holds only its end, looped: the game goes on stepping,
// the song plays as silence, and the first termination signal ends the game.
TEST_F(SoundGame, AnEmptySongLoopedPlaysAsSilenceAndTheGameEndsOnTheFirstSignal) {
  const std::vector<uint8_t> song = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0,    1,    0,
                                     96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
  std::ofstream(dir / "m.mid", std::ios::binary)
      .write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
  ASSERT_EQ(Pack(R"json({"settings": {"showerrors": false},
      "objects": [{"name": "obj", "events": [
        {"type": "create", "actions": [{"code":
          "s = sound_add('m.mid', 1, true) sound_loop(s) alarm[0] = 30"}]},
        {"type": "alarm", "number": 0, "actions": [{"code":
          "f = file_text_open_write('running.txt') file_text_write_string(f, string(sound_isplaying(s))) file_text_close(f)"}]}]}],
      "rooms": [{"name": "rm", "speed": 30, "instances": [{"object": "obj"}]}]})json")
                .exit_code,
            0)
      << Read(dir / "err.txt");
  std::ofstream(dir / "alsoft.conf")
      << "[general]\ndrivers=wave\n[wave]\nfile=" << (dir / "out.wav").string() << "\n";
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  const std::string drivers = std::getenv("ALSOFT_DRIVERS") ? std::getenv("ALSOFT_DRIVERS") : "";
  setenv("ALSOFT_DRIVERS", "wave", 1);
  pid_t pid = Start();
  unsetenv("ALSOFT_CONF");
  setenv("ALSOFT_DRIVERS", drivers.c_str(), 1);
  ASSERT_GT(pid, 0);
  // The file is made one statement before its text is written: wait for the text.
  const auto written = [&] { return !Read(dir / "running.txt").empty(); };
  for (int i = 0; i < 2400 && !written(); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_TRUE(written()) << "the game stopped stepping";
  const int status = Stop(pid, SIGTERM);
  ASSERT_NE(status, -1) << "the game outlived the signal";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Read(dir / "running.txt"), "1") << "the loop ended";
  TAudioSamples out;
  ASSERT_TRUE(Audio_DecodeFile((dir / "out.wav").string(), out));
  EXPECT_GT(out.Frames(), static_cast<size_t>(kRate / 2));
  float peak = 0;
  for (const auto& ch : out.channels)
    for (float v : ch) peak = std::max(peak, std::fabs(v));
  EXPECT_LT(peak, 1e-4f);
}

// A sparse gigabyte added as a sound under a 2.6 GB address-space cap: refused as a file that
// cannot be loaded, unread, and the game goes on.
TEST_F(SoundGame, AGigabyteFileIsRefusedAsASoundUnread) {
  ASSERT_EQ(Pack(R"json({"settings": {"showerrors": false},
      "objects": [{"name": "obj", "events": [{"type": "create", "actions": [{"code":
        "s = sound_add('big.wav', 0, true) f = file_text_open_write('report.txt') file_text_write_string(f, string(s) + ',' + string(sound_exists(0))) file_text_close(f) game_end()"}]}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}]})json")
                .exit_code,
            0)
      << Read(dir / "err.txt");
  std::ofstream(dir / "big.wav").close();
  fs::resize_file(dir / "big.wav", uintmax_t{1} << 30);
#if defined(__SANITIZE_ADDRESS__)
  const std::string cap;  // the sanitizer's shadow memory needs more address space than that
#else
  const std::string cap = "ulimit -v 2662400 && ";
#endif
  PackResult run =
      Shell("cd '" + dir.string() + "' && " + cap + "env ALSOFT_DRIVERS=null " +
            "SDL_VIDEODRIVER=offscreen TMPDIR='" + (dir / "tmp").string() + "' ./game.exe");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Read(dir / "report.txt"), "-1,0");
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}
