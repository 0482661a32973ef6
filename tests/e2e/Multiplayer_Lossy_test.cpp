// Four packed games in network namespaces of their own, every link with 5 % loss and 200 ms
// delay (50 ms jitter): three players send numbered guaranteed messages to all while the host
// leaves, is killed, is cut off (every frame to and from it dropped) or merely stalls for 2 s.
// With host migration every message arrives once and in order and the session goes on at the
// successor within the bound on silence and moving; without, the session ends for every player
// within the bound; a stalled host is not taken over.
#include <signal.h>

#include "platform/dplay/DPlay.h"
#include "tests/e2e/Multiplayer_Fixture.h"

namespace {

constexpr int kMessages = 120;  // each player's numbered messages, one every third step
constexpr int kSteps = 30;      // the room's speed: steps are at most this many a second

// Messages: 100 a player's numbered one (value: the player's own number s times 1000 and the
// message's), 101 the host's tick, 200 player s (the value) has all it waited for. Per sender:
// global.expect (the last number taken in order), global.bad (numbers out of order or twice)
// and global.gap (most steps between two of them).
const char* const kLossyTake = R"(
while (mplay_message_receive(0)) {
  i = mplay_message_id()
  v = mplay_message_value()
  if (i == 100) {
    s = v div 1000
    if (v mod 1000 == global.expect[s] + 1) global.expect[s] += 1 else global.bad[s] += 1
    if (global.last[s] > 0) global.gap[s] = max(global.gap[s], global.steps - global.last[s])
    global.last[s] = global.steps
  }
  if (i == 101) global.tick = global.steps
  if (i == 200) global.done[v] = 1
}
)";

// The host: ticks to all; once every player's messages flow it says so in flowing.txt (and,
// asked to leave, ends the session there); once everyone is done it says what it took, and it
// ends when it is alone.
const char* const kLossyHost = R"(
if (global.state == 0) {
  if (mplay_player_find() == 4) global.state = 1
} else if (global.state < 9) {
  if (global.steps mod 3 == 0) mplay_message_send_guaranteed(0, 101, global.steps)
  if (global.state == 1 && global.expect[1] >= 10 && global.expect[2] >= 10 && global.expect[3] >= 10) {
    f = file_text_open_write('flowing.txt') file_text_close(f)
    global.state = 2
    if (global.mode == 'leave') {
      mplay_session_end()
      global.log += 'left;'
      global.state = 9
    }
  } else if (global.state == 2 && global.done[1] && global.done[2] && global.done[3]) {
    global.log += 'fewest=' + string(global.fewest) + ';got=' + string(global.expect[1]) + ',' + string(global.expect[2]) + ',' + string(global.expect[3]) + ';'
    global.state = 3
  } else if (global.state >= 2 && mplay_player_find() == 1) {
    if (global.state == 2) global.log += 'alone;'
    global.state = 9
  }
  // Once everyone is done, players leave as they please.
  if (global.state < 3) global.fewest = min(global.fewest, mplay_player_find())
}
)";

// A player (p1, p2 or p3): joins and sends its numbered messages. With migration, once it has
// every message of the other two it says what it took and that it is done, and it ends once
// they are done too; without, it says what it took once the session has ended.
std::string LossyPlayer() {
  const std::string all = std::to_string(kMessages);
  return R"(
me = real(string_char_at(global.role, 2))
a = 1 + (me == 1)
b = 6 - me - a
if (global.state == 0) {
  if (mplay_session_find() > 0 && mplay_session_join(0, global.role)) global.state = 1
} else if (global.state == 1) {
  if (mplay_player_find() == 4) global.state = 2
} else if (global.state == 2 || global.state == 3) {
  if (global.steps mod 3 == 0 && global.sent < )" +
         all + R"() {
    global.sent += 1
    mplay_message_send_guaranteed(0, 100, me * 1000 + global.sent)
  }
  global.fewest = min(global.fewest, mplay_player_find())
  bad = 'bad=' + string(global.bad[a] + global.bad[b]) + ';'
  if (global.state == 2 && global.migrate && global.sent == )" +
         all + R"( && global.expect[a] == )" + all + R"( && global.expect[b] == )" + all + R"() {
    global.log += 'got=' + string(global.expect[a]) + ',' + string(global.expect[b]) + ';' + bad + 'gap=' + string(max(global.gap[a], global.gap[b])) + ';players=' + string(mplay_player_find()) + ';fewest=' + string(global.fewest) + ';status=' + string(mplay_session_status()) + ';'
    mplay_message_send_guaranteed(0, 200, me)
    global.state = 3
  }
  if (global.state == 3 && global.done[a] && global.done[b]) global.state = 9
  if (!global.migrate && mplay_player_find() == 1) {
    global.log += bad + 'ended=' + string(global.steps - global.tick) + ';send=' + string(mplay_message_send_guaranteed(0, 100, 0)) + ';'
    global.state = 9
  }
}
)";
}

class LossyNetwork : public MultiplayerNetwork {
 protected:
  // Plays the four games; `act` does to the host what the case says once messages flow.
  void Play(const std::string& mode, bool migrate) {
    if (IsSkipped()) return;
    ASSERT_TRUE(MakeNetwork(4));
    for (int i = 0; i < 4; i++) switch_.Shape(i, true, {200, 50, 0.05});
    const std::string create =
        "mplay_init_tcpip(parameter_string(2)) global.migrate = real(parameter_string(3)) "
        "global.mode = parameter_string(4) global.fewest = 4 "
        "if (global.role == 'host') { mplay_session_mode(global.migrate) "
        "mplay_session_create('Netz', 0, 'host') }";
    const std::string player = LossyPlayer();
    PackResult pack = PackGame(
        "game",
        MP_GameJson(create, "if (global.role == 'host') scr_host() else scr_other()",
                    R"(, {"name": "scr_host", "file": "host.txt"},
                         {"name": "scr_other", "file": "other.txt"})",
                    6000),
        {{"take.txt", kLossyTake}, {"host.txt", kLossyHost}, {"other.txt", player.c_str()}});
    ASSERT_EQ(pack.exit_code, 0) << pack.err;
    const std::vector<std::string> common = {Address(0), migrate ? "1" : "0", mode};
    auto args = [&](const std::string& role) {
      std::vector<std::string> all = {role};
      all.insert(all.end(), common.begin(), common.end());
      return all;
    };
    host_ = StartGame("game.exe", args("host"), In(0));
    for (int i = 1; i <= 3; i++)
      players_.push_back(StartGame("game.exe", args("p" + std::to_string(i)), In(i)));
    ASSERT_TRUE(Appears("flowing.txt", 180)) << Log("host") << "\n" << Log("p1");
    if (mode == "kill") {
      kill(host_, SIGKILL);
    } else if (mode == "cut") {
      switch_.Shape(0, true, {0, 0, 1});
      switch_.Shape(0, false, {0, 0, 1});
    } else if (mode == "slow") {
      kill(host_, SIGSTOP);
      std::this_thread::sleep_for(std::chrono::seconds(2));
      kill(host_, SIGCONT);
    }
    for (pid_t p : players_) EXPECT_TRUE(EndedWell(p, 240));
    if (mode == "kill") {
      int status = 0;
      waitpid(host_, &status, 0);
    } else {
      EXPECT_TRUE(EndedWell(host_, 120)) << Log("host");
    }
  }

  // The most steps a player may go without its session, past the host's loss: the silence
  // that loses the host and the move to the successor, and a second for the delays.
  static int Bound() { return (kDP_SilenceTimeout + kDP_MoveTimeout + 1000) * kSteps / 1000; }

  // A player's log with its gap taken out (checked against the bound).
  static std::string WithoutGap(const std::string& log, int& gap) {
    size_t at = log.find("gap="), end = log.find(';', at);
    if (at == std::string::npos || end == std::string::npos) return log;
    gap = std::stoi(log.substr(at + 4, end - at - 4));
    return log.substr(0, at) + log.substr(end + 1);
  }

  // With migration: every player took every message of the other two, once and in order, and
  // goes on with three players at the successor.
  void ExpectMigrated() {
    const std::string all = std::to_string(kMessages);
    for (int i = 1; i <= 3; i++) {
      const std::string role = "p" + std::to_string(i);
      int gap = -1;
      std::string log = WithoutGap(Log(role), gap);
      EXPECT_EQ(log, "got=" + all + "," + all + ";bad=0;players=3;fewest=3;status=2;") << role;
      EXPECT_GE(gap, 0) << role;
      EXPECT_LE(gap, Bound()) << role;
    }
  }

  // Without migration: every player's session ended within the bound of the host's last tick,
  // with what it took in order.
  void ExpectEnded() {
    for (int i = 1; i <= 3; i++) {
      const std::string role = "p" + std::to_string(i), log = Log(role);
      size_t at = log.find(";ended=");
      ASSERT_NE(at, std::string::npos) << role << ": " << log;
      EXPECT_EQ(log.substr(0, at), "bad=0") << role;
      EXPECT_LE(std::stoi(log.substr(at + 7)), (kDP_SilenceTimeout + 1000) * kSteps / 1000) << role;
      EXPECT_NE(log.find(";send=0;"), std::string::npos) << role << ": " << log;
    }
  }

  pid_t host_ = -1;
  std::vector<pid_t> players_;
};

}  // namespace

TEST_F(LossyNetwork, AHostThatLeavesHandsTheSessionOnWithEveryMessage) {
  Play("leave", true);
  EXPECT_EQ(Log("host"), "left;");
  ExpectMigrated();
}

TEST_F(LossyNetwork, AKilledHostIsTakenOverWithEveryMessage) {
  Play("kill", true);
  ExpectMigrated();
}

TEST_F(LossyNetwork, ACutOffHostIsTakenOverWithEveryMessage) {
  Play("cut", true);
  EXPECT_EQ(Log("host"), "alone;");
  ExpectMigrated();
}

TEST_F(LossyNetwork, AHostThatStallsWithinTheBoundKeepsTheSession) {
  Play("slow", true);
  const std::string all = std::to_string(kMessages);
  EXPECT_EQ(Log("host"), "fewest=4;got=" + all + "," + all + "," + all + ";");
  for (int i = 1; i <= 3; i++) {
    int gap = -1;
    EXPECT_EQ(WithoutGap(Log("p" + std::to_string(i)), gap),
              "got=" + all + "," + all + ";bad=0;players=4;fewest=4;status=2;");
  }
}

TEST_F(LossyNetwork, WithoutMigrationAHostThatLeavesEndsTheSession) {
  Play("leave", false);
  ExpectEnded();
}

TEST_F(LossyNetwork, WithoutMigrationAKilledHostEndsTheSession) {
  Play("kill", false);
  ExpectEnded();
}

TEST_F(LossyNetwork, WithoutMigrationACutOffHostEndsTheSession) {
  Play("cut", false);
  EXPECT_EQ(Log("host"), "alone;");
  ExpectEnded();
}
