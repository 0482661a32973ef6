// Three processes of a packed game on 127.0.0.1 in a session made with host migration on: the
// host leaves mid-game, the remaining player with the lowest id hosts from then on, and the
// other two go on with their messages and shared values, the old host gone from their lists.
#include "tests/e2e/Multiplayer_Fixture.h"
#include "tests/platform/DPlay_TestHelp.h"

namespace {

const char* const kMigrateHost = R"(
if (global.state == 0) {
  if (mplay_player_find() == 3) {
    mplay_data_write(1, 'from the host')
    mplay_message_send_guaranteed(0, 7, 'hi')
    global.state = 1
  }
} else if (global.state == 1) {
  if (global.got[8] == 2) {
    global.log += 'acks=2;'
    mplay_session_end()
    global.state = 9
  }
}
)";

// A player: parameter 3 is its name, 4 the other player's. The one of the two with the lower id
// becomes the host; the other tells it when it is done.
const char* const kMigratePlayer = R"(
me = parameter_string(3)
mate = parameter_string(4)
if (me == 'Ána') { mine = 30 theirs = 31 } else { mine = 31 theirs = 30 }
if (global.state >= 2 && global.state < 5) global.fewest = min(global.fewest, mplay_player_find())
if (global.state == 0) {
  if (mplay_session_find() > 0 && mplay_session_join(0, me)) global.state = 1
} else if (global.state == 1) {
  if (global.got[7] && scr_shared(1, 'from the host') && mplay_player_find() == 3) {
    global.hosting = mplay_player_id(0) < mplay_player_id(2 - (mplay_player_name(1) == mate))
    mplay_message_send_guaranteed('Hôst', 8, 'ack')
    global.fewest = 3
    global.state = 2
  }
} else if (global.state == 2) {
  if (mplay_player_find() == 2) {
    global.log += 'left;players=' + mplay_player_name(0) + ',' + mplay_player_name(1) + ';'
    mplay_data_write(mine, me)
    mplay_message_send_guaranteed(mate, 20, 'after ' + me)
    mplay_message_send(0, 21, me)
    global.state = 3
  }
} else if (global.state == 3) {
  if (global.got[20] && global.got[21] && scr_shared(theirs, mate)) {
    global.log += 'got=' + global.val[20] + ',' + global.val[21] + ' from ' + global.from[20] + ';'
    global.log += 'shared=' + mplay_data_read(1) + ';status=' + string(mplay_session_status()) + ';'
    if (!global.hosting) mplay_message_send_guaranteed(mate, 22, 'done')
    global.state = 4
  }
} else if (global.state == 4) {
  if (!global.hosting || global.got[22]) {
    global.log += 'fewest=' + string(global.fewest) + ';'
    global.state = 5
  }
} else if (global.state == 5) {
  if (!global.hosting || mplay_player_find() == 1) {
    mplay_session_end()
    global.log += 'hosting=' + string(global.hosting) + ';'
    global.state = 9
  }
}
)";

}  // namespace

TEST_F(MultiplayerGame, TheHostRoleMovesToThePlayerWithTheLowestId) {
  const std::string create =
      "mplay_init_tcpip(parameter_string(2)) "
      "if (global.role == 'host') { mplay_session_mode(true) mplay_session_create('Wandel', 0, "
      "'Hôst') }";
  PackResult pack = PackRoles(create, kMigrateHost, kMigratePlayer);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;

  const std::string address = "127.0.0.1:" + std::to_string(DPTest_FreePort());
  pid_t host = StartGame("game.exe", {"host", address});
  pid_t a = StartGame("game.exe", {"a", address, "Ána", "Bö"});
  pid_t b = StartGame("game.exe", {"b", address, "Bö", "Ána"});
  bool ended[3];
  int i = 0;
  for (pid_t pid : {a, b, host}) ended[i++] = EndedWell(pid);
  for (bool e : ended) EXPECT_TRUE(e);
  EXPECT_EQ(Log("host"), "acks=2;");
  const std::string a_log = Log("a"), b_log = Log("b");
  EXPECT_EQ(a_log.substr(0, a_log.find("hosting=")),
            "left;players=Ána,Bö;got=after Bö,Bö from Bö;shared=from the host;status=2;fewest=2;");
  EXPECT_EQ(
      b_log.substr(0, b_log.find("hosting=")),
      "left;players=Bö,Ána;got=after Ána,Ána from Ána;shared=from the host;status=2;fewest=2;");
  // Exactly one of them took the host role over.
  EXPECT_NE(a_log.find("hosting=1;") == std::string::npos,
            b_log.find("hosting=1;") == std::string::npos)
      << a_log << "\n"
      << b_log;
}
