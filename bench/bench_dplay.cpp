// Guaranteed multiplayer messages between two processes on 127.0.0.1: this process joins a
// session hosted by a forked process that sends every message straight back to its sender
// (MP_Message_SendGuaranteed). The same payloads (the messages' wire form) go through a plain
// TCP echo (TCP_NODELAY) in a second forked process. Round trips one at a time and in bursts of
// 100, with a real and with a 1000-byte text; the two transports run interleaved, three rounds.
// Each round ends with the same workloads between two processes of a packed game (gamepack
// beside this program): one hosts and echoes with mplay_message_send_guaranteed, the other joins
// and times its round trips from game code (current_time, to the millisecond).
// msgs/s counts messages sent (each comes back once).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "media/DPlay_Connect.h"
#include "media/DPlay_Main.h"
#include "media/Media_Context.h"

namespace {

// The hosting process and this one both put this value in MP_GameGuid before they start the
// connection.
const TDPGuid kBenchGame = DP_NamedGuid("bench-dplay");
// Set by main once the session is joined, and the destination of each message BM_DPlayGuaranteed
// sends.
uint32_t echo_player = 0;
int tcp_echo = -1;

// The port in the address stays 0, which makes the system choose an unused one; getsockname then
// reads the choice. The socket is closed before returning, so the port can be bound by whoever
// hosts on it.
uint16_t FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
  getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
  close(fd);
  return ntohs(at.sin_port);
}

// Hosts the session and returns each message with its own id and value to the player it came from.
// The ready byte is written only after the session exists, so the parent cannot look for it too
// early. Leaving through _exit skips the exit handlers and stdio buffers copied from the parent.
[[noreturn]] void DPlayEcho(const std::string& address, int ready) {
  Media().MP_GameGuid = kBenchGame;
  if (!MP_Init_TCPIP(address) || !MP_Session_Create("bench", 0, "echo")) _exit(1);
  if (write(ready, "r", 1) != 1) _exit(1);
  // When the parent dies, this process gets a new parent and getppid changes. Comparing the two
  // while no message waits ends the echo instead of leaving it spinning.
  pid_t parent = getppid();
  for (;;) {
    if (MP_Message_Receive(0)) {
      MP_Message_SendGuaranteed(int32_t(MP_Message_GetPlayer()), MP_Message_GetId(),
                                MP_Message_GetValue());
    } else {
      if (getppid() != parent) _exit(0);
      // Gives up the processor while idle, so that the sender can run when both share a core.
      sched_yield();
    }
  }
}

[[noreturn]] void TcpEcho(int listener, int ready) {
  // Ready may be reported before accept: the socket already listens, so the parent's connect
  // completes from the queue.
  if (write(ready, "r", 1) != 1) _exit(1);
  int fd = accept(listener, nullptr, nullptr);
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  char buffer[65536];
  // Read returns 0 when the peer closes, which ends the echo. A write may take only part of the
  // data, so the inner loop goes on from where it stopped: of 3000 bytes with 1000 taken, the next
  // write starts at byte 1000.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(fd, buffer + done, size_t(n - done));
      if (w <= 0) _exit(0);
      done += w;
    }
  _exit(0);
}

// Forks a child to run body and returns once the child has written one byte to the pipe. The
// parent closes its own write end first; otherwise a child that died early would leave the read
// waiting forever instead of returning 0 and aborting here.
pid_t Start(const std::function<void(int)>& body) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    body(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  char c;
  if (read(fds[0], &c, 1) != 1) std::abort();
  close(fds[0]);
  return pid;
}

// A size of 0 selects the real 2.5, any other size a text of that many letters. The packed client
// sends the same two payloads.
RValue Payload(int64_t text_bytes) {
  return text_bytes ? Code_String(std::string(size_t(text_bytes), 'p')) : Code_Real(2.5);
}

// range(0): text bytes (0 = a real); range(1): messages per burst.
void BM_DPlayGuaranteed(benchmark::State& state) {
  RValue value = Payload(state.range(0));
  int64_t burst = state.range(1);
  for (auto _ : state) {
    // The whole burst is sent before the first reply is awaited, so a burst of 1 measures single
    // round trips and one of 100 keeps up to 100 messages under way. Replies are counted, not
    // compared.
    for (int64_t i = 0; i < burst; i++)
      if (!MP_Message_SendGuaranteed(int32_t(echo_player), 1, value)) state.SkipWithError("send");
    for (int64_t i = 0; i < burst; i++)
      while (!MP_Message_Receive(0)) {
      }
  }
  // Rates use wall time because of UseRealTime: 2000 iterations of 100 messages in 0.5 s give
  // 400000 msgs/s.
  state.counters["msgs/s"] =
      benchmark::Counter(double(state.iterations() * burst), benchmark::Counter::kIsRate);
}

void BM_TcpEcho(benchmark::State& state) {
  TMess m;
  m.ismessage = true;
  m.messid = 1;
  m.val = Payload(state.range(0));
  TMessBuffer buffer;
  uint32_t size = 0;
  // The message is encoded once, outside the timed loop, and its bytes are repeated for the burst.
  // The TCP figure thus covers transport alone, without encoding or decoding.
  MP_Mess_Encode(m, size, buffer);
  int64_t burst = state.range(1);
  std::vector<uint8_t> out, in(size_t(size * burst));
  for (int64_t i = 0; i < burst; i++) out.insert(out.end(), buffer.begin(), buffer.begin() + size);
  for (auto _ : state) {
    if (write(tcp_echo, out.data(), out.size()) != ssize_t(out.size()))
      state.SkipWithError("write");
    // TCP keeps no message boundaries, so the loop counts bytes until as many have come back as
    // were sent, however the reads divide them.
    for (size_t got = 0; got < in.size();) {
      ssize_t n = read(tcp_echo, in.data() + got, in.size() - got);
      if (n <= 0) {
        state.SkipWithError("read");
        break;
      }
      got += size_t(n);
    }
  }
  state.counters["msgs/s"] =
      benchmark::Counter(double(state.iterations() * burst), benchmark::Counter::kIsRate);
}

// ---- the packed game ----
namespace fs = std::filesystem;

// The echo: every message straight back, until message 99 or a minute has passed.
const char* const kGameEcho = R"(
t = current_time + 60000
while (!global.stop && current_time < t)
  if (mplay_message_receive(0)) {
    if (mplay_message_id() == 99) global.stop = true
    else mplay_message_send_guaranteed(mplay_message_player(), mplay_message_id(), mplay_message_value())
  }
game_end()
)";

// The client: each workload's round trips timed, one line "<workload> <msgs/s>" each.
const char* const kGameClient = R"(
echo = mplay_player_id(1)
f = file_text_open_write(parameter_string(3))
for (w = 0; w < 4; w += 1) {
  if (w < 2) p = 2.5 else p = string_repeat('p', 1000)
  if (w mod 2 == 0) { b = 1 n = 5000 } else { b = 100 n = 50 }
  t = current_time
  repeat (n) {
    repeat (b) mplay_message_send_guaranteed(echo, 1, p)
    k = 0
    while (k < b) if (mplay_message_receive(0)) k += 1
  }
  t = max(1, current_time - t)
  file_text_write_string(f, string(w) + ' ' + string(n * b * 1000 / t))
  file_text_writeln(f)
}
file_text_close(f)
mplay_message_send_guaranteed(echo, 99, 0)
game_end()
)";

// Packs one game that plays both roles, chosen by its first parameter. The echo role creates the
// session when its instance is created; the client role searches again in each step until it has
// joined and sees two players. The echo script reads global.stop before assigning it, hence the
// uninitzero setting.
bool PackGame(const fs::path& dir) {
  fs::create_directories(dir / "game");
  std::ofstream(dir / "game" / "echo.txt") << kGameEcho;
  std::ofstream(dir / "game" / "client.txt") << kGameClient;
  std::ofstream(dir / "game" / "game.json") << R"json({
    "settings": {"uninitzero": true},
    "scripts": [{"name": "scr_echo", "file": "echo.txt"}, {"name": "scr_client", "file": "client.txt"}],
    "objects": [{"name": "obj_bench", "events": [
      {"type": "create", "actions": [{"code":
        "mplay_init_tcpip(parameter_string(2)) if (parameter_string(1) == 'echo') mplay_session_create('bench', 0, 'echo')"}]},
      {"type": "step", "actions": [{"code":
        "if (parameter_string(1) == 'echo') scr_echo() else if (mplay_session_status() == 2) { if (mplay_player_find() == 2) scr_client() } else if (mplay_session_find() > 0) mplay_session_join(0, 'client')"}]}]}],
    "rooms": [{"name": "rm_bench", "instances": [{"object": "obj_bench", "x": 0, "y": 0}]}]})json";
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const std::string command = "'" + (bin / "gamepack").string() + "' '" + (dir / "game").string() +
                              "' -o '" + (dir / "game.exe").string() + "'";
  return std::system(command.c_str()) == 0;
}

// The arguments become parameter_string 1 to 3 in the game: role, address and result file. The
// directory changes in the child alone, and exit code 127 marks a failed exec.
pid_t StartGame(const fs::path& dir, const char* role, const std::string& address) {
  pid_t pid = fork();
  if (pid == 0) {
    fs::current_path(dir);
    const std::string out = (dir / "figures.txt").string();
    execl("./game.exe", "game.exe", role, address.c_str(), out.c_str(), nullptr);
    _exit(127);
  }
  return pid;
}

// One round of the packed game: msgs/s by workload (0 real, 1 real x100, 2 text, 3 text x100).
std::map<int, double> GameRound(const fs::path& dir) {
  // Without this, a failed run would be credited with the figures of the round before.
  fs::remove(dir / "figures.txt");
  const std::string address = "127.0.0.1:" + std::to_string(FreePort());
  pid_t echo = StartGame(dir, "echo", address);
  pid_t client = StartGame(dir, "client", address);
  // No ready signal is needed, since the client keeps searching for the session. Its last message,
  // id 99, ends the echo; if that never comes, the echo script stops after its minute.
  for (pid_t pid : {client, echo}) waitpid(pid, nullptr, 0);
  std::map<int, double> figures;
  std::ifstream in(dir / "figures.txt");
  int w = 0;
  double rate = 0;
  while (in >> w >> rate) figures[w] = rate;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  std::string address = "127.0.0.1:" + std::to_string(FreePort());
  pid_t dplay = Start([&](int ready) { DPlayEcho(address, ready); });

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t at_size = sizeof at;
  if (bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(listener, 1) != 0)
    return 1;
  // The socket was bound to port 0, so the chosen port has to be read back before connect can use
  // the address.
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &at_size);
  pid_t tcp = Start([&](int ready) { TcpEcho(listener, ready); });
  close(listener);
  // Created after the fork so that the echo process holds no copy of this end; closing it here is
  // then seen there as the end of the stream.
  tcp_echo = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(tcp_echo, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (connect(tcp_echo, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return 1;

  Media().MP_GameGuid = kBenchGame;
  // The order matters: the search fills the list that index 0 refers to, and exactly two players,
  // this one and the echo, must be present before index 1 is taken as the echo.
  if (!MP_Init_TCPIP(address) || MP_Session_Find() != 1 || !MP_Session_Join(0, "bench") ||
      MP_Player_Find() != 2) {
    std::fprintf(stderr, "bench_dplay: could not join the echo session\n");
    return 1;
  }
  echo_player = MP_Player_GetId(1);

  const fs::path game =
      fs::temp_directory_path() / ("bench_dplay_game_" + std::to_string(getpid()));
  const bool packed = PackGame(game);
  if (!packed) std::printf("the game could not be packed: no packed-game figures\n");
  std::map<int, double> best;

  benchmark::Initialize(&argc, argv);
  for (int round = 1; round <= 3; round++)
    for (int64_t text : {0, 1000})
      for (int64_t burst : {1, 100}) {
        std::string suffix = "/round:" + std::to_string(round);
        // Both transports are registered in turn for each payload and burst, so they alternate
        // within a round: 2 texts * 2 bursts * 2 transports make 8 runs.
        benchmark::RegisterBenchmark(("BM_DPlayGuaranteed" + suffix).c_str(), BM_DPlayGuaranteed)
            ->Args({text, burst})
            ->MinTime(0.5)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_TcpEcho" + suffix).c_str(), BM_TcpEcho)
            ->Args({text, burst})
            ->MinTime(0.5)
            ->UseRealTime();
      }
  benchmark::ConsoleReporter reporter;  // one reporter for the three runs
  for (int round = 1; round <= 3; round++) {
    // The round's part of the name selects its 8 benchmarks, which lets the packed game run
    // between rounds.
    benchmark::RunSpecifiedBenchmarks(&reporter, "/round:" + std::to_string(round) + "/");
    if (!packed) continue;
    std::map<int, double> figures = GameRound(game);
    if (figures.size() != 4) std::printf("the packed game failed in round %d\n", round);
    // A missing entry starts at 0, so the first rate always replaces it. The key is the workload
    // number the client wrote, and it later indexes names.
    for (auto [w, rate] : figures) best[w] = std::max(best[w], rate);
  }
  benchmark::Shutdown();
  fs::remove_all(game);
  const char* const names[] = {"real", "real, bursts of 100", "1000-byte text",
                               "1000-byte text, bursts of 100"};
  for (auto [w, rate] : best)
    std::printf("packed games, guaranteed round trips, %s: %.0f msgs/s (best of 3 rounds)\n",
                names[w], rate);

  MP_End();
  close(tcp_echo);
  // The session echo loops for as long as its parent lives, so it has to be stopped by a signal;
  // waitpid then collects each child.
  for (pid_t child : {dplay, tcp}) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }
  return 0;
}
