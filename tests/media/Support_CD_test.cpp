// The CD routines' command sequences against a fake command-string backend.
#include "media/Support_CD.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/mci/MCI_CdDrive.h"
#include "platform/mci/MCI_Testing.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// A disc of ten tracks, stopped at 02:03:15:40.
class CDTest : public testing::Test {
 protected:
  void SetUp() override {
    // The fake answers by exact command text, so a routine that words a query differently misses
    // the reply set here.
    MCI_Test_SetBackend(&fake);
    fake.replies["status cdaudio media present"] = {"true"};
    fake.replies["status cdaudio number of tracks"] = {"10"};
    fake.replies["status cdaudio mode"] = {"stopped"};
    // Track 2, 3 minutes, 15 seconds, 40 frames: the tmsf form, which the tests for track and
    // track position take apart.
    fake.replies["status cdaudio position"] = {"02:03:15:40"};
  }
  // The backend points at a member of this fixture, so it has to be unset before the fixture is
  // destroyed.
  void TearDown() override { MCI_Test_SetBackend(nullptr); }
  // The other replies stay set, so a routine that skipped the media test would still find ten
  // tracks and give itself away.
  void NoDisc() { fake.replies["status cdaudio media present"] = {"false"}; }
  TMciFake fake;
};

const char* kOpen = "open cdaudio";
const char* kPresent = "status cdaudio media present";
// Commands are compared as whole strings: the same command without "wait", which ends the two
// position setters, is a different one and is spelled out there.
const char* kTmsf = "set cdaudio time format tmsf wait";

TEST_F(CDTest, PlayTracks) {
  struct Case {
    int first, last;
    const char* play;  // nullptr: no play command
  };
  // The end of a play command is exclusive, so track 3 alone is "from 3 to 4". A range reaching
  // the disc's last track, 10, has no "to"; a first track of 0 is raised to 1; a range that runs
  // backwards plays nothing.
  for (const Case& c : {Case{3, 3, "play cdaudio from 3 to 4"}, Case{3, 10, "play cdaudio from 3"},
                        Case{0, 2, "play cdaudio from 1 to 3"}, Case{4, 3, nullptr}}) {
    fake.commands.clear();
    CD_Play(c.first, c.last);
    std::vector<std::string> expected = {kOpen, kPresent, kTmsf};
    if (c.play) {
      // What CD_TrackCount sends when called alone: its own open, then the open and media query of
      // the disc test, then the count. The backwards range ends before this.
      for (const char* s : {kOpen, kOpen, kPresent, "status cdaudio number of tracks"})
        expected.push_back(s);
      expected.push_back(c.play);
    }
    EXPECT_THAT(fake.commands, ElementsAreArray(expected)) << c.first << " " << c.last;
  }
}

// Track 0 is refused before the count is asked for, while track 11 is refused only once the count
// of 10 is known.
TEST_F(CDTest, TrackLengthOfNoTrackAsksNothingMore) {
  EXPECT_EQ(CD_TrackLength(0), 0);
  EXPECT_THAT(fake.commands, ElementsAre(kOpen));
  fake.commands.clear();
  EXPECT_EQ(CD_TrackLength(11), 0);
  EXPECT_THAT(fake.commands,
              ElementsAre(kOpen, kOpen, kOpen, kPresent, "status cdaudio number of tracks"));
}

TEST_F(CDTest, TrackLength) {
  fake.replies["status cdaudio length track 4"] = {"245067"};
  EXPECT_EQ(CD_TrackLength(4), 245067);
  // Milliseconds are set just for the length query, and tmsf is put back afterwards.
  EXPECT_THAT(fake.commands,
              ElementsAre(kOpen, kOpen, kOpen, kPresent, "status cdaudio number of tracks",
                          "set cdaudio time format milliseconds wait", kOpen, kPresent,
                          "status cdaudio length track 4", kTmsf));
}

TEST_F(CDTest, Positions) {
  // The track and the 40 frames are left out: 180000 + 15000 = 195000 ms.
  EXPECT_EQ(CD_TrackPosition(), 3 * 60000 + 15 * 1000);
  EXPECT_THAT(fake.commands, ElementsAre(kOpen, kTmsf, kOpen, kPresent, "status cdaudio position"));
  fake.commands.clear();
  // The same query as for the track position, read for its first field instead.
  EXPECT_EQ(CD_CurrentTrack(), 2);
  EXPECT_THAT(fake.commands, ElementsAre(kOpen, kTmsf, kOpen, kPresent, "status cdaudio position"));
  fake.commands.clear();
  fake.replies["status cdaudio position"] = {"123456"};
  EXPECT_EQ(CD_Position(), 123456);
  EXPECT_THAT(fake.commands, ElementsAre(kOpen, "set cdaudio time format milliseconds wait", kOpen,
                                         kPresent, "status cdaudio position", kTmsf));
  fake.commands.clear();
  fake.replies["status cdaudio length wait"] = {"3600000"};
  EXPECT_EQ(CD_Length(), 3600000);
  EXPECT_THAT(fake.commands, ElementsAre(kOpen, "set cdaudio time format ms wait", kOpen, kPresent,
                                         "status cdaudio length wait", kTmsf));
}

TEST_F(CDTest, SetTrackPositionOnTrackTwo) {
  // The target is built from the current track, 2, and whole seconds: 75500 ms gives 2:1:15, and
  // the half second is dropped.
  CD_SetTrackPosition(75500);  // 1 minute 15.5 seconds
  EXPECT_THAT(fake.commands,
              ElementsAre(kOpen, kPresent, kOpen, kTmsf, kOpen, kPresent, "status cdaudio position",
                          kTmsf, kOpen, kOpen, kPresent, "status cdaudio mode",
                          "seek cdaudio to 2:1:15", "set cdaudio time format tmsf"));
  fake.commands.clear();
  fake.replies["status cdaudio mode"] = {"playing"};
  CD_SetTrackPosition(75500);
  // The move is the last command but one, since the time format is set after it. A playing disc is
  // moved with "play from", a stopped one with "seek".
  EXPECT_EQ(fake.commands[fake.commands.size() - 2], "play cdaudio from 2:1:15");
}

TEST_F(CDTest, SetPosition) {
  // A position on the whole disc needs no track lookup: the milliseconds go into the command
  // unchanged.
  CD_SetPosition(90000);
  EXPECT_THAT(fake.commands,
              ElementsAre(kOpen, kPresent, "set cdaudio time format milliseconds wait", kOpen,
                          kOpen, kPresent, "status cdaudio mode", "seek cdaudio to 90000",
                          "set cdaudio time format tmsf"));
  fake.commands.clear();
  fake.replies["status cdaudio mode"] = {"playing"};
  CD_SetPosition(90000);
  EXPECT_EQ(fake.commands[fake.commands.size() - 2], "play cdaudio from 90000");
}

TEST_F(CDTest, ModeQueries) {
  struct Case {
    std::deque<std::string> modes;
    bool playing, paused;
  };
  // Stopped counts as paused, and "open" is neither. In the case of two replies, CD_IsPlaying uses
  // up "playing" and CD_IsPaused then finds "stopped", so both are true.
  for (const Case& c : {Case{{"playing"}, true, false}, Case{{"paused"}, false, true},
                        Case{{"stopped"}, false, true}, Case{{"playing", "stopped"}, true, true},
                        Case{{"open"}, false, false}}) {
    fake.replies["status cdaudio mode"] = c.modes;
    EXPECT_EQ(CD_IsPlaying(), c.playing) << c.modes.front();
    EXPECT_EQ(CD_IsPaused(), c.paused) << c.modes.front();
  }
  fake.commands.clear();
  fake.replies["status cdaudio mode"] = {"open"};
  CD_IsPaused();  // asks twice: paused, else stopped
  EXPECT_THAT(fake.commands,
              ElementsAre(kOpen, kOpen, kPresent, "status cdaudio mode", "status cdaudio mode"));
}

TEST_F(CDTest, PlainCommands) {
  struct Case {
    std::function<void()> call;
    std::vector<std::string> commands;
  };
  // Only the transport commands test for a disc first; opening, closing and the door commands do
  // without.
  std::vector<Case> cases = {
      {CD_Init, {"close cdaudio", kOpen}},
      {CD_Stop, {kOpen, kPresent, "stop cdaudio"}},
      {CD_Pause, {kOpen, kPresent, "pause cdaudio"}},
      {CD_Resume, {kOpen, kPresent, "play cdaudio"}},
      {CD_OpenDoor, {kOpen, "set cdaudio door open"}},
      {CD_CloseDoor, {kOpen, "set cdaudio door closed"}},
      {[] { EXPECT_TRUE(CD_Present()); }, {kOpen, kPresent}},
      {[] { EXPECT_EQ(CD_TrackCount(), 10); },
       {kOpen, kOpen, kPresent, "status cdaudio number of tracks"}},
  };
  for (size_t i = 0; i < cases.size(); i++) {
    fake.commands.clear();
    cases[i].call();
    EXPECT_THAT(fake.commands, ElementsAreArray(cases[i].commands)) << i;
  }
}

TEST_F(CDTest, WithoutADiscNothingIsAskedAfterTheMediaTest) {
  NoDisc();
  EXPECT_FALSE(CD_Present());
  EXPECT_EQ(CD_TrackCount(), 0);
  EXPECT_FALSE(CD_IsPlaying());
  EXPECT_FALSE(CD_IsPaused());
  EXPECT_EQ(CD_CurrentTrack(), 0);
  EXPECT_EQ(CD_TrackPosition(), 0);
  EXPECT_EQ(CD_Length(), 0);
  EXPECT_EQ(CD_Position(), 0);
  CD_Play(1, 3);
  CD_Stop();
  CD_Pause();
  CD_Resume();
  CD_SetPosition(1000);
  CD_SetTrackPosition(1000);
  // The list holds the commands of all the calls above. The prefix test lets through each spelling
  // of the time format command, which some routines send before they test for a disc.
  for (const std::string& c : fake.commands)
    EXPECT_TRUE(c == kOpen || c == kPresent || c.rfind("set cdaudio time format", 0) == 0) << c;
}

TEST(CDReply, DigitsOnly) {
  struct Case {
    const char* reply;
    int32_t value;
  };
  // Digits are joined and everything else is skipped, so 02:03:15:40 reads as 2031540. No digits
  // give 0, and a number too large stops at the highest int32_t.
  for (const Case& c : {Case{"", 0}, Case{"true", 0}, Case{"10", 10}, Case{"02:03:15:40", 2031540},
                        Case{"1a2b3", 123}, Case{"99999999999999999", 2147483647}})
    EXPECT_EQ(CD_ReplyToInt(c.reply), c.value) << c.reply;
}

// Without a drive every command fails, so every routine answers as without a disc.
TEST(CDNoDrive, AnswersAsWithoutADisc) {
  // No fake is set here, so commands reach the real drive, and with one present the answers would
  // depend on its disc.
  if (CD_OpenSystemDrive()) GTEST_SKIP() << "this machine has a CD-ROM drive";
  EXPECT_EQ(CD_Command("status cdaudio media present"), "");
  EXPECT_FALSE(CD_Present());
  EXPECT_EQ(CD_TrackCount(), 0);
  EXPECT_EQ(CD_TrackLength(1), 0);
}

}  // namespace
