// Guaranteed multiplayer messages between two processes on 127.0.0.1: this process joins a
// session hosted by a forked process that sends every message straight back to its sender
// (MP_Message_SendGuaranteed). The same payloads (the messages' wire form) go through a plain
// TCP echo (TCP_NODELAY) in a second forked process. Round trips one at a time and in bursts of
// 100, with a real and with a 1000-byte text; the two transports run interleaved, three rounds.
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
#include <string>
#include <vector>

#include "media/DPlay_Connect.h"
#include "media/DPlay_Main.h"

namespace {

const TDPGuid kBenchGame = DP_NamedGuid("bench-dplay");
uint32_t echo_player = 0;
int tcp_echo = -1;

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

[[noreturn]] void DPlayEcho(const std::string& address, int ready) {
  MP_GameGuid = kBenchGame;
  if (!MP_Init_TCPIP(address) || !MP_Session_Create("bench", 0, "echo")) _exit(1);
  if (write(ready, "r", 1) != 1) _exit(1);
  pid_t parent = getppid();
  for (;;) {
    if (MP_Message_Receive(0)) {
      MP_Message_SendGuaranteed(int32_t(MP_Message_GetPlayer()), MP_Message_GetId(),
                                MP_Message_GetValue());
    } else {
      if (getppid() != parent) _exit(0);
      sched_yield();
    }
  }
}

[[noreturn]] void TcpEcho(int listener, int ready) {
  if (write(ready, "r", 1) != 1) _exit(1);
  int fd = accept(listener, nullptr, nullptr);
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(fd, buffer + done, size_t(n - done));
      if (w <= 0) _exit(0);
      done += w;
    }
  _exit(0);
}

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

RValue Payload(int64_t text_bytes) {
  return text_bytes ? Code_String(std::string(size_t(text_bytes), 'p')) : Code_Real(2.5);
}

// range(0): text bytes (0 = a real); range(1): messages per burst.
void BM_DPlayGuaranteed(benchmark::State& state) {
  RValue value = Payload(state.range(0));
  int64_t burst = state.range(1);
  for (auto _ : state) {
    for (int64_t i = 0; i < burst; i++)
      if (!MP_Message_SendGuaranteed(int32_t(echo_player), 1, value)) state.SkipWithError("send");
    for (int64_t i = 0; i < burst; i++)
      while (!MP_Message_Receive(0)) {
      }
  }
  state.counters["msgs/s"] = benchmark::Counter(double(state.iterations() * burst),
                                                benchmark::Counter::kIsRate);
}

void BM_TcpEcho(benchmark::State& state) {
  TMess m;
  m.ismessage = true;
  m.messid = 1;
  m.val = Payload(state.range(0));
  TMessBuffer buffer;
  uint32_t size = 0;
  MP_Mess_Encode(m, size, buffer);
  int64_t burst = state.range(1);
  std::vector<uint8_t> out, in(size_t(size * burst));
  for (int64_t i = 0; i < burst; i++) out.insert(out.end(), buffer.begin(), buffer.begin() + size);
  for (auto _ : state) {
    if (write(tcp_echo, out.data(), out.size()) != ssize_t(out.size())) state.SkipWithError("write");
    for (size_t got = 0; got < in.size();) {
      ssize_t n = read(tcp_echo, in.data() + got, in.size() - got);
      if (n <= 0) {
        state.SkipWithError("read");
        break;
      }
      got += size_t(n);
    }
  }
  state.counters["msgs/s"] = benchmark::Counter(double(state.iterations() * burst),
                                                benchmark::Counter::kIsRate);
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
  getsockname(listener, reinterpret_cast<sockaddr*>(&at), &at_size);
  pid_t tcp = Start([&](int ready) { TcpEcho(listener, ready); });
  close(listener);
  tcp_echo = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1;
  setsockopt(tcp_echo, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (connect(tcp_echo, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return 1;

  MP_GameGuid = kBenchGame;
  if (!MP_Init_TCPIP(address) || MP_Session_Find() != 1 || !MP_Session_Join(0, "bench") ||
      MP_Player_Find() != 2) {
    std::fprintf(stderr, "bench_dplay: could not join the echo session\n");
    return 1;
  }
  echo_player = MP_Player_GetId(1);

  benchmark::Initialize(&argc, argv);
  for (int round = 1; round <= 3; round++)
    for (int64_t text : {0, 1000})
      for (int64_t burst : {1, 100}) {
        std::string suffix = "/round:" + std::to_string(round);
        benchmark::RegisterBenchmark(("BM_DPlayGuaranteed" + suffix).c_str(), BM_DPlayGuaranteed)
            ->Args({text, burst})->MinTime(0.5)->UseRealTime();
        benchmark::RegisterBenchmark(("BM_TcpEcho" + suffix).c_str(), BM_TcpEcho)
            ->Args({text, burst})->MinTime(0.5)->UseRealTime();
      }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  MP_End();
  close(tcp_echo);
  for (pid_t child : {dplay, tcp}) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }
  return 0;
}
