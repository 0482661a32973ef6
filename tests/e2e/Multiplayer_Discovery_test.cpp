// Finding sessions on the local network: two network namespaces that this test makes, on a
// switch of its own, so that no broadcast ever leaves them. A packed game hosts in one; a copy in
// the other, its address naming no host, finds the session by broadcast, joins it and exchanges
// messages. Making namespaces needs root: without it the test is skipped.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>

#include <functional>
#include <future>
#include <set>

#include "tests/e2e/Multiplayer_Fixture.h"
#include "tests/platform/DPlay_TestHelp.h"

namespace {

const char* const kFindHost = R"(
if (global.state == 0) {
  if (mplay_player_find() == 2 && global.got[1]) {
    global.log += 'got=' + global.val[1] + ' from ' + global.from[1] + ';'
    mplay_message_send_guaranteed(0, 2, 'welcome')
    global.state = 1
  }
} else if (global.state == 1) {
  if (mplay_player_find() == 1) global.state = 9
}
)";

const char* const kFindJoiner = R"(
if (global.state == 0) {
  if (mplay_session_find() > 0) {
    global.log += 'found=' + mplay_session_name(0) + ';join=' + string(mplay_session_join(0, 'Jöiner')) + ';'
    mplay_message_send_guaranteed(0, 1, 'hello')
    global.state = 1
  }
} else if (global.state == 1) {
  if (global.got[2]) {
    global.log += 'got=' + global.val[2] + ' from ' + global.from[2] + ';'
    mplay_session_end()
    global.state = 9
  }
}
)";

}  // namespace

TEST_F(MultiplayerNetwork, ASessionIsFoundByBroadcastAndJoined) {
  ASSERT_TRUE(MakeNetwork(2));
  const std::string create =
      "global.log = 'init=' + string(mplay_init_tcpip('')) + ';' "
      "if (global.role == 'host') global.log += 'create=' + "
      "string(mplay_session_create('Nächbar', 0, 'Hôst')) + ';'";
  PackResult pack = PackRoles(create, kFindHost, kFindJoiner);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;

  pid_t host = StartGame("game.exe", {"host"}, In(0));
  pid_t joiner = StartGame("game.exe", {"join"}, In(1));
  bool joiner_ok = EndedWell(joiner), host_ok = EndedWell(host);
  EXPECT_TRUE(host_ok);
  EXPECT_TRUE(joiner_ok);
  EXPECT_EQ(Log("host"), "init=1;create=1;got=hello from Jöiner;");
  EXPECT_EQ(Log("join"), "init=1;found=Nächbar;join=1;got=welcome from Hôst;");
}

namespace {

// The finder looks twice and says how many sessions each look found and how long the first
// name is.
const char* const kFinder = R"(
n = mplay_session_find()
global.log += string(n) + ',' + string(string_length(mplay_session_name(0))) + ';'
global.state += 1
if (global.state == 2) global.state = 9
)";

// Answers to every query it hears (once per query): the first query's from one address,
// the later ones' from all of them, `each` answers with sessions of their own and names of
// 4 KB per address.
class TForger {
 public:
  TForger(std::vector<std::string> addresses, int each)
      : addresses_(std::move(addresses)), each_(each) {}
  ~TForger() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Starts, in the namespace enter() moves the thread to, and returns once it listens.
  void Start(const std::function<bool()>& enter) {
    std::promise<void> listening;
    std::future<void> listens = listening.get_future();
    thread_ = std::thread([this, enter, &listening] {
      if (enter())
        Run(listening);
      else
        listening.set_value();
    });
    listens.wait();
  }
  size_t Sent() const { return sent_; }

 private:
  int Bound(const std::string& address, uint16_t port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &at.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    return fd;
  }
  void Run(std::promise<void>& listening) {
    int ear = Bound("0.0.0.0", kDP_DefaultPort);
    std::vector<int> mouths;
    for (const std::string& a : addresses_) mouths.push_back(Bound(a, 0));
    listening.set_value();
    std::set<uint32_t> heard;
    std::mt19937 random{7};
    while (!stop_) {
      pollfd p{ear, POLLIN, 0};
      if (poll(&p, 1, 20) != 1) continue;
      sockaddr_in from{};
      TDPFrame ask;
      if (!DPTest_TakeQuery(ear, ask, from) || !heard.insert(ask.nonce).second) continue;
      const size_t speakers = heard.size() == 1 ? 1 : mouths.size();
      for (int k = 0; k < each_; k++)
        for (size_t m = 0; m < speakers; m++) {
          TDPFrame reply;
          reply.kind = kFrame_EnumReply;
          reply.nonce = ask.nonce;
          reply.application = ask.application;
          for (uint8_t& b : reply.instance) b = uint8_t(random());
          reply.name = std::string(kDP_MaxName, 'f');
          reply.port = 1;
          std::vector<uint8_t> bytes = DPWire_Datagram(reply);
          if (sendto(mouths[m], bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     sizeof from) > 0)
            sent_++;
        }
    }
    close(ear);
    for (int fd : mouths) close(fd);
  }

  std::vector<std::string> addresses_;
  int each_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> sent_{0};
  std::thread thread_;
};

}  // namespace

TEST_F(MultiplayerNetwork, AFindKeepsSoManyAnswersInAllAndFromOneAddress) {
  ASSERT_TRUE(MakeNetwork(2));
  std::vector<std::string> addresses;
  for (int i = 0; i < 40; i++) {
    addresses.push_back("10.213.9." + std::to_string(100 + i));
    ASSERT_TRUE(AddAddress(1, addresses.back()));
  }
  PackResult pack = PackGame("game",
                             MP_GameJson("mplay_init_tcpip('')", "scr_find()",
                                         R"(, {"name": "scr_find", "file": "find.txt"})"),
                             {{"take.txt", ""}, {"find.txt", kFinder}});
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  TForger forger(addresses, 250);
  forger.Start([this] { return Enter(1); });

  pid_t finder = StartGame("game.exe", {"finder"}, In(0));
  int status = 0;
  rusage usage{};
  pid_t ended = 0;
  for (int i = 0; i < 1200 && (ended = wait4(finder, &status, WNOHANG, &usage)) == 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (ended != finder) EndedWell(finder, 0);  // killed
  ASSERT_TRUE(ended == finder && WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log("finder");
  // Four sessions from the one address, then as many as a find keeps from forty.
  EXPECT_EQ(Log("finder"), "4,4096;64,4096;");
  EXPECT_GE(forger.Sent(), 250u * 41);
  const double peak_mb = double(usage.ru_maxrss) / 1024;
  std::printf("finder: %zu forged answers, peak memory %.0f MB\n", forger.Sent(), peak_mb);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(peak_mb, 300);
#endif
}
