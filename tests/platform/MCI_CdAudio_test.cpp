// The "cdaudio" device of the command strings on a drive played by the test.
#include "platform/mci/MCI_CdAudio.h"

#include <gtest/gtest.h>

#include "platform/mci/MCI_Testing.h"

namespace {

constexpr int32_t F = kCD_FramesPerSecond;

// Three tracks: 0:02:00, 3:00:00 and 7:30:00, lead-out at 10:00:00.
struct FakeDrive : TCdDrive {
  TCdState state = TCdState::Stopped;
  int32_t position = 0;
  // The range of the last Play, in frames; -1 until there is one.
  int32_t from = -1, to = -1;
  TCdState State() override { return state; }
  // The fourth start is the lead-out, which ends track 3. Only NoDisc makes this fail: with the
  // tray open the table still reads, so the refusals expected then have to come from the device.
  bool ReadToc(TCdToc& toc) override {
    toc.first = 1;
    toc.starts = {2 * F, 180 * F, 450 * F, 600 * F};
    return state != TCdState::NoDisc;
  }
  // Stays where the test puts it; playing does not move it.
  int32_t Position() override { return position; }
  bool Play(int32_t f, int32_t t) override {
    from = f, to = t, state = TCdState::Playing;
    return true;
  }
  bool Pause() override { return Become(TCdState::Paused); }
  bool Resume() override { return Become(TCdState::Playing); }
  bool Stop() override { return Become(TCdState::Stopped); }
  bool OpenTray() override { return Become(TCdState::TrayOpen); }
  bool CloseTray() override { return Become(TCdState::Stopped); }
  bool Become(TCdState s) {
    state = s;
    return true;
  }
};

class CdAudio : public testing::Test {
 protected:
  // The device owns the drive its factory makes, and drive_ only observes it. drive_ is
  // initialised after device and is null until the factory runs, so tests call Open() before
  // drive().
  CdAudio() : device([this] { return std::unique_ptr<TCdDrive>(drive_ = new FakeDrive); }) {}
  // Folds result and reply into one string, so that success with an empty reply differs from a
  // failure.
  std::string Send(const std::string& command) {
    std::string reply;
    return device.Send(command, reply) ? reply : "(failed)";
  }
  void Open() { ASSERT_EQ(Send("open cdaudio"), ""); }
  FakeDrive& drive() { return *drive_; }
  TMciCdAudio device;
  FakeDrive* drive_ = nullptr;
};

TEST_F(CdAudio, OpensOnceAndAnswersOnlyWhenOpen) {
  EXPECT_EQ(Send("status cdaudio media present"), "(failed)");
  Open();
  EXPECT_EQ(Send("open cdaudio"), "(failed)");  // already open
  EXPECT_EQ(Send("STATUS CDAUDIO MEDIA PRESENT"), "true");
  EXPECT_EQ(Send("status cdaudio number of tracks"), "3");
  EXPECT_EQ(Send("status cdaudio mode"), "stopped");
  EXPECT_EQ(Send("status waveaudio mode"), "(failed)");
  EXPECT_EQ(Send("close cdaudio"), "");
  EXPECT_EQ(Send("status cdaudio mode"), "(failed)");
}

TEST_F(CdAudio, PositionsAndLengthsInEachTimeFormat) {
  Open();
  drive().state = TCdState::Playing;
  // 180 s + 123 s = 303 s from the start of the disc, and 40 frames.
  drive().position = 180 * F + (2 * 60 + 3) * F + 40;  // track 2, 2:03 and 40 frames in
  struct Case {
    const char* format;
    const char* position;
    const char* length;
    const char* track2;
  };
  // "tmsf" counts from the start of the track, "msf" and "ms" from the start of the disc: 303 s is
  // 5:03, and 40 of 75 frames are 533 ms, cut to whole ones. The length runs from the first track
  // to the lead-out, 600 - 2 = 598 s; track 2 lasts 450 - 180 = 270 s. Lengths have no track
  // field, even in "tmsf".
  for (const Case& c :
       {Case{"tmsf", "02:02:03:40", "09:58:00", "04:30:00"},
        Case{"msf", "05:03:40", "09:58:00", "04:30:00"}, Case{"ms", "303533", "598000", "270000"},
        Case{"milliseconds", "303533", "598000", "270000"}}) {
    EXPECT_EQ(Send(std::string("set cdaudio time format ") + c.format + " wait"), "");
    EXPECT_EQ(Send("status cdaudio position"), c.position) << c.format;
    EXPECT_EQ(Send("status cdaudio length wait"), c.length) << c.format;
    EXPECT_EQ(Send("status cdaudio length track 2"), c.track2) << c.format;
  }
  // The lead-out has an entry among the starts but is no track.
  EXPECT_EQ(Send("status cdaudio length track 4"), "(failed)");
}

TEST_F(CdAudio, PlayFromToAndSeek) {
  Open();
  Send("set cdaudio time format tmsf");
  EXPECT_EQ(Send("play cdaudio from 2 to 3"), "");
  EXPECT_EQ(drive().from, 180 * F);
  // "to 3" stops where track 3 begins, so only track 2 plays.
  EXPECT_EQ(drive().to, 450 * F);
  EXPECT_EQ(Send("play cdaudio from 2:1:15"), "");
  // 1:15 into track 2 is 75 s past its start; without "to", play runs to the lead-out.
  EXPECT_EQ(drive().from, 180 * F + 75 * F);
  EXPECT_EQ(drive().to, 600 * F);
  EXPECT_EQ(Send("play cdaudio from 9"), "(failed)");  // no such track
  EXPECT_EQ(Send("pause cdaudio"), "");
  EXPECT_EQ(Send("status cdaudio mode"), "paused");
  EXPECT_EQ(Send("play cdaudio"), "");  // resumes
  EXPECT_EQ(Send("status cdaudio mode"), "playing");
  Send("set cdaudio time format ms");
  EXPECT_EQ(Send("seek cdaudio to 60000"), "");
  EXPECT_EQ(Send("status cdaudio mode"), "stopped");
  // The fake drive's own position is still 0, so this answer is the sought place, kept by the
  // device.
  EXPECT_EQ(Send("status cdaudio position"), "60000");
  EXPECT_EQ(Send("play cdaudio"), "");  // from where it was sought
  EXPECT_EQ(drive().from, 60 * F);
  EXPECT_EQ(Send("play cdaudio from x"), "(failed)");
}

TEST_F(CdAudio, DoorAndNoDisc) {
  Open();
  EXPECT_EQ(Send("set cdaudio door open"), "");
  EXPECT_EQ(Send("status cdaudio mode"), "open");
  // An open tray counts as no medium, and the track count fails with it.
  EXPECT_EQ(Send("status cdaudio media present"), "false");
  EXPECT_EQ(Send("status cdaudio number of tracks"), "(failed)");
  EXPECT_EQ(Send("set cdaudio door closed"), "");
  EXPECT_EQ(Send("status cdaudio media present"), "true");
}

TEST(CdAudioNoDrive, EveryCommandFails) {
  // A factory that yields no drive makes the open fail, and later commands find nothing open.
  TMciCdAudio device([] { return std::unique_ptr<TCdDrive>(); });
  std::string reply;
  EXPECT_FALSE(device.Send("open cdaudio", reply));
  EXPECT_FALSE(device.Send("status cdaudio media present", reply));
}

TEST(MciSendString, AReplyThatDoesNotFitIsDropped) {
  TMciFake fake;
  fake.replies["status cdaudio position"] = {"01:02:03:04"};
  MCI_Test_SetBackend(&fake);
  // The reply has 11 characters and needs a 12th place for the terminator; with 11 it is dropped
  // whole, not cut.
  EXPECT_EQ(MCI_SendString("status cdaudio position", 12), "01:02:03:04");
  EXPECT_EQ(MCI_SendString("status cdaudio position", 11), "");
  // The fake is local to this test, so the backend is reset before it goes.
  MCI_Test_SetBackend(nullptr);
}

}  // namespace
