// Two processes of a packed game over a serial line at 14,400 baud (a rate termios names no
// speed for): each opens the slave of a pseudo-terminal pair, and this test copies bytes between
// the two masters as a null-modem cable would; and over two modems that the test plays on such
// pairs, the one dialling, the other answering. One hosts a session, the other finds and joins
// it; they exchange messages and shared values (with the line's flow-control and end bytes in
// them) and the host leaves.
#include "platform/dplay/DPlay_Internal.h"
#include "tests/e2e/Multiplayer_Fixture.h"
#include "tests/platform/DPlay_TestLine.h"

namespace {

// The cable: what one master reads, the other is written, until stopped.
class TCable {
 public:
  TCable(int a, int b) : thread_([this, a, b] { Run(a, b); }) {}
  ~TCable() {
    stop_ = true;
    thread_.join();
  }
  size_t Bytes() const { return bytes_; }

 private:
  void Run(int a, int b) {
    while (!stop_) {
      pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
      if (poll(p, 2, 20) <= 0) continue;
      for (int i = 0; i < 2; i++) {
        if (!(p[i].revents & POLLIN)) continue;
        char buffer[4096];
        ssize_t n = read(p[i].fd, buffer, sizeof buffer);
        for (ssize_t done = 0; n > 0 && done < n && !stop_;) {
          ssize_t w = write(i == 0 ? b : a, buffer + done, size_t(n - done));
          if (w > 0)
            done += w;
          else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (n > 0) bytes_ += size_t(n);
      }
    }
  }
  std::atomic<bool> stop_{false};
  std::atomic<size_t> bytes_{0};
  std::thread thread_;
};

const char* const kSerialHost = R"(
if (global.state == 0) {
  if (mplay_player_find() == 2) {
    global.log += 'players=' + mplay_player_name(0) + ',' + mplay_player_name(1) + ';'
    global.state = 1
  }
} else if (global.state == 1) {
  if (global.got[1] && global.got[2]) {
    global.log += 'got=' + global.val[1] + ' from ' + global.from[1] + ',' + string(global.val[2]) + ';'
    mplay_message_send_guaranteed(0, 3, 'a' + chr(17) + 'b' + chr(19) + 'c')
    mplay_data_write(10, 'shared by host')
    global.state = 2
  }
} else if (global.state == 2) {
  if (mplay_data_read(11) == 99) {
    global.log += 'shared=99;'
    mplay_message_send_guaranteed(0, 5, 'bye')
    mplay_session_end()
    global.state = 9
  }
}
)";

const char* const kSerialJoiner = R"(
if (global.state == 0) {
  if (mplay_session_find() == 1) {
    global.log += 'found=' + mplay_session_name(0) + ';join=' + string(mplay_session_join(0, 'Jöiner')) + ';'
    global.state = 1
  }
} else if (global.state == 1) {
  if (mplay_player_find() == 2) {
    mplay_message_send_guaranteed('Hôst', 1, 'hello')
    mplay_message_send(0, 2, -2.5)
    global.state = 2
  }
} else if (global.state == 2) {
  if (global.got[3] && scr_shared(10, 'shared by host')) {
    v = global.val[3]
    global.log += 'got=' + string(string_length(v)) + ',' + string(ord(string_char_at(v, 2))) + ',' + string(ord(string_char_at(v, 4))) + ';'
    mplay_data_write(11, 99)
    global.state = 3
  }
} else if (global.state == 3) {
  if (global.got[5] && mplay_player_find() == 1) {
    global.log += 'left=' + global.val[5] + ';'
    mplay_session_end()
    global.state = 9
  }
}
)";

class SerialGames : public MultiplayerGame {
 protected:
  // Plays the host and the joiner, whose create event opens the line with `init` (its result
  // and the connection's kind are logged as "init=..."), with their own arguments.
  void Play(const std::string& init, const std::vector<std::string>& host_args,
            const std::vector<std::string>& join_args, const std::string& kind) {
    const std::string create =
        "global.log = 'init=' + string(" + init +
        ") + string(mplay_connect_status()) + ';' if (global.role == 'host') global.log += "
        "'create=' + string(mplay_session_create('Linie', 0, 'Hôst')) + ';'";
    PackResult pack = PackRoles(create, kSerialHost, kSerialJoiner);
    ASSERT_EQ(pack.exit_code, 0) << pack.err;
    pid_t host = StartGame("game.exe", host_args);
    pid_t joiner = StartGame("game.exe", join_args);
    bool joiner_ok = EndedWell(joiner), host_ok = EndedWell(host);
    EXPECT_TRUE(host_ok);
    EXPECT_TRUE(joiner_ok);
    EXPECT_EQ(
        Log("host"),
        "init=1" + kind + ";create=1;players=Hôst,Jöiner;got=hello from Jöiner,-2.50;shared=99;");
    EXPECT_EQ(Log("join"), "init=1" + kind + ";found=Linie;join=1;got=5,17,19;left=bye;");
  }
};

}  // namespace

TEST_F(SerialGames, TwoGamesPlayOverASerialLine) {
  TPty host_line, join_line;
  ASSERT_TRUE(host_line.Open() && join_line.Open()) << "no pseudo-terminals: " << strerror(errno);
  TCable cable(host_line.master, join_line.master);
  // Two stop bits, even parity and XON/XOFF flow control: the frames must hold no flow bytes.
  Play("mplay_init_serial(parameter_string(2), 14400, 2, 2, 1)", {"host", host_line.path},
       {"join", join_line.path}, "4");
  EXPECT_GT(cable.Bytes(), 0u);
  // The line keeps the rate the games set.
  EXPECT_EQ(DPSerial_Rate(host_line.slave), 14400u);
  EXPECT_EQ(DPSerial_Rate(join_line.slave), 14400u);
}

TEST_F(SerialGames, TwoGamesPlayOverACallBetweenModems) {
  TTestModems modems;
  ASSERT_TRUE(modems.Open()) << "no pseudo-terminals: " << strerror(errno);
  // The host answers (no number), the joiner dials when it looks for sessions.
  Play("mplay_init_modem(parameter_string(2), parameter_string(3))", {"host", modems.Path(0), ""},
       {"join", modems.Path(1), "555-0100"}, "3");
  // The one dialled, the other answered, and both hung up.
  auto took = [&](int side, const std::string& command) {
    std::vector<std::string> all = modems.Commands(side);
    return std::find(all.begin(), all.end(), command) != all.end();
  };
  EXPECT_TRUE(took(1, "ATD555-0100"));
  EXPECT_TRUE(took(0, "ATA"));
  EXPECT_TRUE(took(0, "ATH0"));
  EXPECT_TRUE(took(1, "ATH0"));
}

TEST_F(MultiplayerGame, ASerialLineThatCannotBeOpenedGivesNoConnection) {
  PackResult pack =
      PackGame("game",
               MP_GameJson("global.log = string(mplay_init_serial(250, 9600, 0, 0, 0)) + "
                           "string(mplay_init_serial('/nonexistent/tty', 9600, 0, 0, 0)) + "
                           "string(mplay_init_serial(parameter_string(2), 12345, 0, 0, 0)) + "
                           "string(mplay_init_serial(parameter_string(2), 9600, 3, 0, 0)) + "
                           "string(mplay_connect_status()) global.state = 9",
                           "", ""),
               {{"take.txt", ""}});
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  TPty line;
  ASSERT_TRUE(line.Open());
  // No /dev/ttyS249, no such path, no such baud rate, no such stop bits.
  pid_t game = StartGame("game.exe", {"game", line.path});
  EXPECT_TRUE(EndedWell(game));
  EXPECT_EQ(Log("game"), "00000");
}
