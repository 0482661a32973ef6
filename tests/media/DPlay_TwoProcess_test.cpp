// Two processes on 127.0.0.1: this one hosts and answers only from the message pump while the
// forked one finds and joins the session; they list each other, exchange messages guaranteed
// and not and shared values, and the host leaves.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "media/DPlay_Connect.h"
#include "media/DPlay_Main.h"
#include "media/Media_Context.h"
#include "platform/dplay/DPlay_Testing.h"
#include "platform/window/Window.h"
#include "tests/platform/DPlay_TestHelp.h"

namespace {

const char kSession[] = "Säal der Spiele";
const char kHost[] = "Hôst";
const char kJoiner[] = "Jöiner";

bool Within(const std::function<bool()>& done, int timeout_ms = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

struct TReceived {
  RValue value;
  uint32_t player = 0;
};
using TReceivedById = std::map<int32_t, TReceived>;

// Takes messages until the one of this id has come; datagrams and streams may cross, so the
// others are kept by their ids.
bool ReceiveId(TReceivedById& got, int32_t id) {
  return Within([&] {
    while (!got.count(id) && MP_Message_Receive(0))
      got[MP_Message_GetId()] = {MP_Message_GetValue(), MP_Message_GetPlayer()};
    return got.count(id) > 0;
  });
}

// The joiner: touches neither the window system nor anything of the parent's. Every failed
// check ends it with status 1 and says why.
[[noreturn]] void Joiner(const std::string& address, int signal_fd) {
  RMedia& m = Media();
  alarm(60);
  auto check = [](bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "joiner: %s\n", what);
    _exit(1);
  };
  TReceivedById got;
  m.MP_GameGuid = DP_NamedGuid("two-process");
  DP_Test_SetDefaultEnumTimeout(200);
  check(MP_Init_TCPIP(address), "init");
  check(Within([] { return MP_Session_Find() >= 1; }), "no session found");
  check(MP_Session_GetName(0) == kSession, "session name");
  check(!MP_Session_Join(1, kJoiner), "joined session 1 of 1");
  check(MP_Session_Join(0, kJoiner), "join");
  check(m.MP_SessionState == 2, "state after join");
  check(write(signal_fd, "j", 1) == 1, "signal");

  check(MP_Player_Find() == 2, "players");
  check(MP_Player_GetName(0) == kJoiner && MP_Player_GetName(1) == kHost, "player names");
  uint32_t host = MP_Player_GetId(1);
  check(MP_Message_SendGuaranteedToName(kHost, 1, Code_String("hello")), "send guaranteed");
  check(MP_Message_Send(0, 2, Code_Real(2.5)), "send");

  check(ReceiveId(got, 3), "guaranteed reply");
  check(got[3].value.str == "welcome" && got[3].player == host, "guaranteed reply content");
  check(MP_Message_GetPlayerName() == kHost, "sender's name");
  check(ReceiveId(got, 4) && got[4].value.val == 7.25, "reply to all");
  check(Within([] { return MP_Data_Read(10).str == "shared by host"; }), "shared value read");
  check(MP_Data_Write(11, Code_Real(99)), "shared value write");

  // The host says goodbye and leaves at once: the goodbye still arrives.
  check(ReceiveId(got, 5) && got[5].value.str == "bye", "last message");
  check(Within([] { return MP_Player_Find() == 1; }), "host still listed");
  check(MP_Message_GetPlayerName() == "(unknown)", "sender who left");
  check(!MP_Message_SendGuaranteed(0, 6, Code_Real(1)), "sent to a session without host");
  check(m.MP_SessionState == 2, "state changed by itself");
  MP_Session_End();
  check(MP_Data_Read(10).val == 0 && !MP_Message_Receive(0), "data after the session");
  _exit(0);
}

}  // namespace

TEST(DPlayTwoProcesses, HostAndJoiner) {
  uint16_t port = DPTest_FreePort();
  std::string address = "127.0.0.1:" + std::to_string(port);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    Joiner(address, pipe_fds[1]);
  }
  close(pipe_fds[1]);
  auto child_ended = [&](int timeout_ms) {
    int status = -1;
    bool ended = Within([&] { return waitpid(child, &status, WNOHANG) == child; }, timeout_ms);
    if (!ended) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };

  Media().MP_GameGuid = DP_NamedGuid("two-process");
  ASSERT_TRUE(MP_Init_TCPIP(address));
  ASSERT_TRUE(MP_Session_Create(kSession, 4, kHost));
  ASSERT_TRUE(Window_Init());
  // Only the pump runs here until the joiner says it is in.
  fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  char signal = 0;
  bool joined = Within(
      [&] {
        Window_PumpMessages();
        return read(pipe_fds[0], &signal, 1) == 1;
      },
      20000);
  close(pipe_fds[0]);
  if (!joined) {
    child_ended(0);
    FAIL() << "the joiner never joined";
  }

  ASSERT_EQ(MP_Player_Find(), 2);
  EXPECT_EQ(MP_Player_GetName(1), kJoiner);
  uint32_t joiner = MP_Player_GetId(1);
  TReceivedById got;
  ASSERT_TRUE(ReceiveId(got, 1));
  EXPECT_EQ(got[1].value.str, "hello");
  EXPECT_EQ(got[1].player, joiner);
  EXPECT_EQ(MP_Message_GetPlayerName(), kJoiner);
  ASSERT_TRUE(ReceiveId(got, 2));
  EXPECT_EQ(got[2].value.val, 2.5);

  EXPECT_TRUE(MP_Message_SendGuaranteed(int32_t(joiner), 3, Code_String("welcome")));
  EXPECT_TRUE(MP_Message_Send(0, 4, Code_Real(7.25)));
  EXPECT_TRUE(MP_Data_Write(10, Code_String("shared by host")));
  EXPECT_TRUE(Within([] { return MP_Data_Read(11).val == 99; }));

  EXPECT_TRUE(MP_Message_SendGuaranteed(0, 5, Code_String("bye")));
  MP_Session_End();
  MP_End();
  EXPECT_TRUE(child_ended(20000)) << "the joiner failed (its reason is on standard error)";
}
