// Two processes of one packed game on 127.0.0.1: one hosts a session, the other finds and joins
// it; they list each other, send messages guaranteed and not (to a player by id, by name and to
// all), write and read shared values, and the host leaves. Each writes what it saw.
#include "media/DPlay_Main.h"
#include "run/Run_Global.h"
#include "tests/e2e/Pack_Fixture.h"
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

class MultiplayerGame : public PackFixture {
 protected:
  void WriteScript(const std::string& name, const std::string& code) {
    std::ofstream(dir / "game" / name) << kTakeMessages << code;
  }

  // Starts the game as role on address, its standard error going to role.err.
  pid_t StartAs(const std::string& role, const std::string& address) {
    pid_t pid = fork();
    if (pid == 0) {
      fs::current_path(dir);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("TMPDIR", (dir / "tmp").c_str(), 1);
      int err = open((role + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, STDERR_FILENO);
      execl("./game.exe", "game.exe", role.c_str(), address.c_str(), nullptr);
      _exit(127);
    }
    return pid;
  }

  // Waits up to 60 s for the game to end by itself: true when it ended with status 0.
  static bool EndedWell(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 1200; i++) {
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }
};

}  // namespace

TEST_F(MultiplayerGame, AHostAndAJoinerTalkUntilTheHostLeaves) {
  WriteScript("host.txt", kHost);
  WriteScript("join.txt", kJoiner);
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
  pid_t host = StartAs("host", address);
  pid_t joiner = StartAs("join", address);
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
  PackResult pack = Pack(R"({"rooms": [{"name": "rm_play"}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  MP_GameGuid = {};
  ASSERT_TRUE(Load());
  EXPECT_NE(Runner_GameGuid, (std::array<uint8_t, 16>{}));
  EXPECT_EQ(MP_GameGuid, Runner_GameGuid);
}
