// Peers that speak another version of the wire: a host tells them which version it speaks and
// takes nothing of theirs; a game that meets such a host says so on standard error, finds no
// session there and cannot join it.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <optional>

#include "tests/platform/DPlay_TestHelp.h"

namespace {

const TDPGuid kGame = DP_NamedGuid("version-game");
constexpr uint16_t kLater = kDPWire_Version + 1;

// The bytes with the version they begin with changed to kLater.
std::vector<uint8_t> Later(std::vector<uint8_t> bytes) {
  bytes[4] = uint8_t(kLater);
  bytes[5] = uint8_t(kLater >> 8);
  return bytes;
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return at;
}

// A host of a later version at the port, on its own thread: it answers the first find with a
// session in its own form, the later ones in ours, and begins every link with its own preface.
class TLaterHost {
 public:
  explicit TLaterHost(uint16_t port) {
    sockaddr_in at = Loopback(port);
    udp_ = socket(AF_INET, SOCK_DGRAM, 0);
    tcp_ = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(tcp_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    bind(udp_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    bind(tcp_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    listen(tcp_, 4);
    thread_ = std::thread([this, port] { Run(port); });
  }
  ~TLaterHost() {
    stop_ = true;
    thread_.join();
    for (int fd : {udp_, tcp_, link_}) close(fd);
  }

 private:
  void Run(uint16_t port) {
    while (!stop_) {
      pollfd p[2] = {{udp_, POLLIN, 0}, {tcp_, POLLIN, 0}};
      if (poll(p, 2, 10) <= 0) continue;
      if (p[0].revents & POLLIN) {
        sockaddr_in from{};
        TDPFrame ask;
        if (!DPTest_TakeQuery(udp_, ask, from)) continue;
        TDPFrame reply;
        reply.kind = kFrame_EnumReply;
        reply.nonce = ask.nonce;
        reply.application = ask.application;
        reply.instance = DP_NamedGuid("later-session");
        reply.name = "Später";
        reply.port = port;
        std::vector<uint8_t> bytes = DPWire_Datagram(reply);
        if (!first_) first_ = ask.nonce;
        if (ask.nonce == first_) bytes = Later(bytes);
        sendto(udp_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from),
               sizeof from);
      }
      if (p[1].revents & POLLIN) {
        link_ = accept(tcp_, nullptr, nullptr);
        std::vector<uint8_t> preface = Later(DPWire_PrefaceBytes());
        send(link_, preface.data(), preface.size(), MSG_NOSIGNAL);
      }
    }
  }

  int udp_ = -1, tcp_ = -1, link_ = -1;
  std::optional<uint32_t> first_;  // the nonce of the first find
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

TEST(DPlayVersion, AHostTellsAnotherVersionWhichItSpeaksAndTakesNothingOfIt) {
  const uint16_t port = DPTest_FreePort();
  TDirectPlay host;
  ASSERT_EQ(DPTest_Connect(host, port), kDP_Ok);
  ASSERT_NE(DPTest_Create(host, kGame, "Säal"), 0u);

  // A query of a later version is answered with this version's notice (its preface alone); a
  // notice is never answered.
  int udp = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in at = Loopback(port);
  connect(udp, reinterpret_cast<sockaddr*>(&at), sizeof at);
  TDPFrame ask;
  ask.kind = kFrame_EnumRequest;
  ask.application = kGame;
  ask.data.resize(64);
  auto answers = [&](const std::vector<uint8_t>& sent) {
    send(udp, sent.data(), sent.size(), 0);
    std::vector<std::vector<uint8_t>> got;
    DPTest_Until(
        [&] {
          uint8_t buffer[70000];
          for (ssize_t n; (n = recv(udp, buffer, sizeof buffer, 0)) >= 0;)
            got.emplace_back(buffer, buffer + n);
          return false;
        },
        300);
    return got;
  };
  EXPECT_EQ(answers(Later(DPWire_Datagram(ask))),
            std::vector<std::vector<uint8_t>>{DPWire_DatagramNotice()});
  EXPECT_TRUE(answers(Later(DPWire_DatagramNotice())).empty());
  close(udp);

  // A link of a later version gets this version's preface and is closed, its join not taken.
  testing::internal::CaptureStderr();
  int tcp = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(tcp, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  TDPFrame join;
  join.kind = kFrame_Join;
  join.application = kGame;
  std::vector<uint8_t> bytes = Later(DPWire_PrefaceBytes()), frame = DPWire_Stream(join);
  bytes.insert(bytes.end(), frame.begin(), frame.end());
  send(tcp, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::vector<uint8_t> got;
  bool ended = DPTest_Until([&] {
    uint8_t chunk[256];
    ssize_t n = recv(tcp, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) got.insert(got.end(), chunk, chunk + n);
    return n == 0;
  });
  close(tcp);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ended);
  EXPECT_EQ(got, DPWire_PrefaceBytes());
  EXPECT_NE(said.find("speaks version " + std::to_string(kLater) +
                      " of the network protocol and this game version " +
                      std::to_string(kDPWire_Version) + ": they cannot play together."),
            std::string::npos)
      << said;
  int players = 0;
  host.EnumPlayers([&](TDPId, uint32_t, const std::string&, uint32_t) { return ++players, true; },
                   0);
  EXPECT_EQ(players, 1);
}

TEST(DPlayVersion, AGameThatMeetsAnotherVersionSaysSoAndDoesNotPlay) {
  const uint16_t port = DPTest_FreePort();
  TLaterHost later(port);
  TDirectPlay dp;
  ASSERT_EQ(DPTest_Connect(dp, port), kDP_Ok);
  testing::internal::CaptureStderr();
  // The answer in the later form is no session, and the game is told why.
  EXPECT_TRUE(DPTest_Find(dp, kGame, 300).empty());
  // Found in our form, the session cannot be joined: the host's link speaks the later version.
  std::vector<TDPSessionDesc> found = DPTest_Find(dp, kGame, 300);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(dp.Open(found[0], kDPOpen_Join), kDP_OtherVersion);
  std::string said = testing::internal::GetCapturedStderr();
  const std::string word = "speaks version " + std::to_string(kLater) + " of the network protocol";
  EXPECT_NE(said.find("The session host at 127.0.0.1:" + std::to_string(port) + " " + word),
            std::string::npos)
      << said;
}
