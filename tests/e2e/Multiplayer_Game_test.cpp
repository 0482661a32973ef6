// Two processes of one packed game on 127.0.0.1: one hosts a session, the other finds and joins
// it; they list each other, send messages guaranteed and not (to a player by id, by name and to
// all), write and read shared values, and the host leaves. Each writes what it saw.
#include "media/DPlay_Main.h"
#include "media/Media_Context.h"
#include "run/World_Context.h"
#include "tests/e2e/Multiplayer_Fixture.h"
#include "tests/platform/DPlay_TestHelp.h"

namespace {

// Every step: the waiting messages are taken and kept by their ids, then the role's state
// moves on when what it waits for has come.
const char* const kTakeMessages = R"(
while (mplay_message_receive(0)) {
  i = mplay_message_id()
  global.got[i] = 1
  global.val[i] = mplay_message_value()
  global.from[i] = mplay_message_name()
}
)";

const char* const kHost = R"(
if (global.state == 0) {
  if (mplay_player_find() == 2) {
    global.log += 'players=' + mplay_player_name(0) + ',' + mplay_player_name(1) + ';'
    global.joiner = mplay_player_id(1)
    global.state = 1
  }
} else if (global.state == 1) {
  if (global.got[1] && global.got[2]) {
    global.log += 'got=' + global.val[1] + ' from ' + global.from[1] + ',' + string(global.val[2]) + ';'
    global.log += 'sent=' + string(mplay_message_send_guaranteed(global.joiner, 3, 'welcome'))
    global.log += string(mplay_message_send(0, 4, 7.25)) + string(mplay_data_write(10, 'shared by host')) + ';'
    global.state = 2
  }
} else if (global.state == 2) {
  if (mplay_data_read(11) == 99) {
    global.log += 'shared=' + string(mplay_data_read(11)) + ';'
    global.log += 'bye=' + string(mplay_message_send_guaranteed(0, 5, 'bye')) + ';'
    mplay_session_end()
    global.log += 'ended=' + string(mplay_session_status())
    mplay_end()
    global.log += string(mplay_connect_status()) + ';'
    global.state = 9
  }
}
)";

const char* const kJoiner = R"(
if (global.state == 0) {
  n = mplay_session_find()
  if (n > 0) {
    global.log += 'found=' + string(n) + ',' + mplay_session_name(0) + ';'
    global.log += 'join=' + string(mplay_session_join(1, 'Jöiner'))
    global.log += string(mplay_session_join(0, 'Jöiner')) + string(mplay_session_status()) + ';'
    global.state = 1
  }
} else if (global.state == 1) {
  if (mplay_player_find() == 2) {
    global.log += 'players=' + mplay_player_name(0) + ',' + mplay_player_name(1) + ';'
    global.log += 'sent=' + string(mplay_message_send_guaranteed('hôst', 1, 'wrong case'))
    global.log += string(mplay_message_send_guaranteed('Hôst', 1, 'hello'))
    global.log += string(mplay_message_send(0, 2, 2.5)) + ';'
    global.state = 2
  }
} else if (global.state == 2) {
  v = mplay_data_read(10)
  if (global.got[3] && global.got[4] && is_string(v)) {
    global.log += 'got=' + global.val[3] + ' from ' + global.from[3] + ',' + string(global.val[4]) + ';'
    global.log += 'shared=' + v + ',' + string(mplay_data_write(11, 99)) + ';'
    global.state = 3
  }
} else if (global.state == 3) {
  if (global.got[5] && mplay_player_find() == 1) {
    global.log += 'left=' + global.val[5] + ',' + mplay_message_name() + ','
    global.log += string(mplay_message_send_guaranteed(0, 6, 1)) + ';'
    mplay_session_end()
    global.log += 'ended=' + string(mplay_session_status()) + string(mplay_data_read(10)) + ';'
    global.state = 9
  }
}
)";

}  // namespace

TEST_F(MultiplayerGame, AHostAndAJoinerTalkUntilTheHostLeaves) {
  std::ofstream(dir / "game" / "host.txt") << kTakeMessages << kHost;
  std::ofstream(dir / "game" / "join.txt") << kTakeMessages << kJoiner;
  PackResult pack = Pack(R"json({
    "settings": {"uninitzero": true},
    "scripts": [{"name": "scr_host", "file": "host.txt"}, {"name": "scr_join", "file": "join.txt"}],
    "objects": [{"name": "obj_player", "events": [
      {"type": "create", "actions": [{"code":
        "global.role = parameter_string(1) global.state = 0 global.steps = 0 global.log = 'init=' + string(mplay_init_tcpip(parameter_string(2))) + ';' if (global.role == 'host') global.log += 'create=' + string(mplay_session_create('Säal der Spiele', 0, 'Hôst')) + ';'"}]},
      {"type": "step", "actions": [{"code":
        "global.steps += 1 if (global.role == 'host') scr_host() else scr_join() if (global.state == 9 || global.steps > 1200) { f = file_text_open_write(global.role + '.txt') file_text_write_string(f, global.log) file_text_close(f) game_end() }"}]}]}],
    "rooms": [{"name": "rm_play", "speed": 30, "instances": [{"object": "obj_player", "x": 0, "y": 0}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;

  const std::string address = "127.0.0.1:" + std::to_string(DPTest_FreePort());
  pid_t host = StartGame("game.exe", {"host", address});
  pid_t joiner = StartGame("game.exe", {"join", address});
  bool joiner_ok = EndedWell(joiner), host_ok = EndedWell(host);
  EXPECT_TRUE(host_ok) << Read(dir / "host.err");
  EXPECT_TRUE(joiner_ok) << Read(dir / "join.err");
  EXPECT_EQ(Read(dir / "host.txt"),
            "init=1;create=1;players=Hôst,Jöiner;got=hello from Jöiner,2.50;sent=111;shared=99;"
            "bye=1;ended=00;");
  EXPECT_EQ(Read(dir / "join.txt"),
            "init=1;found=1,Säal der Spiele;join=012;players=Jöiner,Hôst;sent=011;"
            "got=welcome from Hôst,7.25;shared=shared by host,1;left=bye,(unknown),0;ended=00;");
}

TEST_F(MultiplayerGame, OnlySessionsOfTheLoadedGameAreLookedFor) {
  RMedia& m = Media();
  PackResult pack = Pack(R"({"rooms": [{"name": "rm_play"}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  m.MP_GameGuid = {};
  ASSERT_TRUE(Load());
  EXPECT_NE(World().Runner_GameGuid, (std::array<uint8_t, 16>{}));
  EXPECT_EQ(m.MP_GameGuid, World().Runner_GameGuid);
}

// ---- a full session: a host, two players, a fourth copy the full session refuses and a copy
// of another game ----
namespace {

// The host greets every newcomer in the step it first sees it: a shared write, twenty
// guaranteed messages in order and the marker 99. Once both have said they are done it says
// goodbye and leaves.
const char* const kSessionHost = R"(
if (global.state == 0) {
  n = mplay_player_find()
  for (k = 1; k < n; k += 1) {
    who = mplay_player_id(k)
    if (string_pos(',' + string(who) + ',', global.greeted) == 0) {
      global.greeted += ',' + string(who) + ','
      mplay_data_write(20 + global.ngreeted, mplay_player_name(k))
      for (j = 0; j < 20; j += 1) mplay_message_send_guaranteed(who, 100 + j, j)
      mplay_message_send_guaranteed(who, 99, 99)
      global.ngreeted += 1
    }
  }
  if (global.ngreeted == 2) {
    global.log += 'players=' + string(n) + ';'
    f = file_text_open_write('full.txt') file_text_close(f)
    global.state = 1
  }
} else if (global.state == 1) {
  if (global.got[50] == 2 && scr_shared(30, 'Ána') && scr_shared(31, 'Bö')) {
    global.log += 'done=' + global.val[50] + ';all=' + string(global.got[11]) + ';'
    global.log += 'bye=' + string(mplay_message_send_guaranteed(0, 5, 'bye')) + ';'
    mplay_session_end()
    global.state = 9
  }
}
)";

// A player: joins as parameter 3, checks its greeting, then writes a shared value and sends to
// the other player (parameter 4) by name and to everyone, and waits for the other's.
const char* const kSessionPlayer = R"(
me = parameter_string(3)
mate = parameter_string(4)
if (me == 'Ána') { mine = 30 theirs = 31 } else { mine = 31 theirs = 30 }
if (global.state == 0) {
  if (mplay_session_find() > 0) {
    global.log += 'join=' + string(mplay_session_join(0, me)) + ';'
    global.state = 1
  }
} else if (global.state == 1) {
  if (global.got[99] && (scr_shared(20, me) || scr_shared(21, me))) {
    global.log += 'greeted=' + global.seq + 'marker=' + string(global.val[99]) + ';'
    global.state = 2
  }
} else if (global.state == 2) {
  if (mplay_player_find() == 3) {
    mplay_data_write(mine, me)
    mplay_message_send_guaranteed(mate, 10, 'from ' + me)
    mplay_message_send(0, 11, me)
    global.state = 3
  }
} else if (global.state == 3) {
  if (global.got[10] && scr_shared(theirs, mate)) {
    global.log += 'got=' + global.val[10] + ' as ' + global.from[10] + ';'
    mplay_message_send_guaranteed(0, 50, 'ok')
    global.state = 4
  }
} else if (global.state == 4) {
  if (global.got[5] && mplay_player_find() == 1) {
    global.log += 'left=' + global.val[5] + ';'
    mplay_session_end()
    global.state = 9
  }
}
)";

// The fourth copy finds the session while there is room, joins once it is full, then looks again.
const char* const kSessionFourth = R"(
if (global.state == 0) {
  if (mplay_session_find() > 0) {
    global.log += 'found=' + mplay_session_name(0) + ';'
    f = file_text_open_write('fourth_found.txt') file_text_close(f)
    global.state = 1
  }
} else if (global.state == 1) {
  if (file_exists('full.txt')) {
    global.log += 'join=' + string(mplay_session_join(0, 'Dee')) + ';'
    global.log += 'found=' + string(mplay_session_find()) + ';'
    global.state = 9
  }
}
)";

// Another game looks while the session still has room.
const char* const kOtherGame = R"(
if (file_exists('fourth_found.txt')) {
  global.log += 'found=' + string(mplay_session_find()) + ';'
  global.state = 9
}
)";

}  // namespace

TEST_F(MultiplayerGame, AFullSessionOfThreeTalksAndRefusesAFourthAndAnotherGame) {
  const std::string create =
      "global.greeted = '' global.log = 'init=' + string(mplay_init_tcpip(parameter_string(2))) + "
      "';' "
      "if (global.role == 'host') global.log += 'create=' + "
      "string(mplay_session_create('Säal', 3, 'Hôst')) + ';'";
  const std::string step =
      "if (global.role == 'host') scr_host() else if (global.role == 'fourth') scr_fourth() "
      "else scr_player()";
  const std::string scripts = R"(, {"name": "scr_host", "file": "host.txt"},
      {"name": "scr_player", "file": "player.txt"}, {"name": "scr_fourth", "file": "fourth.txt"})";
  PackResult pack = PackGame("game", MP_GameJson(create, step, scripts),
                             {{"take.txt", kMP_TakeMessages},
                              {"host.txt", kSessionHost},
                              {"player.txt", kSessionPlayer},
                              {"fourth.txt", kSessionFourth}});
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  pack = PackGame(
      "other",
      MP_GameJson(create, "scr_other()", R"(, {"name": "scr_other", "file": "other.txt"})"),
      {{"take.txt", kMP_TakeMessages}, {"other.txt", kOtherGame}});
  ASSERT_EQ(pack.exit_code, 0) << pack.err;

  const std::string address = "127.0.0.1:" + std::to_string(DPTest_FreePort());
  pid_t host = StartGame("game.exe", {"host", address});
  pid_t fourth = StartGame("game.exe", {"fourth", address});
  pid_t other = StartGame("other.exe", {"other", address});
  // The players come once the fourth copy and the other game have looked for the session.
  bool seen = Appears("fourth_found.txt") && Appears("other.txt");
  pid_t a = StartGame("game.exe", {"a", address, "Ána", "Bö"});
  pid_t b = StartGame("game.exe", {"b", address, "Bö", "Ána"});
  bool ended[5];
  int i = 0;
  for (pid_t pid : {a, b, fourth, other, host}) ended[i++] = EndedWell(pid);
  EXPECT_TRUE(seen);
  for (bool e : ended) EXPECT_TRUE(e);
  EXPECT_EQ(Log("host"), "init=1;create=1;players=3;done=ok;all=2;bye=1;");
  const std::string greeted =
      "greeted=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,marker=99;";
  EXPECT_EQ(Log("a"), "init=1;join=1;" + greeted + "got=from Bö as Bö;left=bye;");
  EXPECT_EQ(Log("b"), "init=1;join=1;" + greeted + "got=from Ána as Ána;left=bye;");
  EXPECT_EQ(Log("fourth"), "init=1;found=Säal;join=0;found=0;");
  EXPECT_EQ(Log("other"), "init=1;found=0;");
}
