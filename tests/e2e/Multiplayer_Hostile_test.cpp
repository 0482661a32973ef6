// A packed game hosts a session on 127.0.0.1 while peers that speak the wire form by hand try to
// make it use up what it has: short session queries and floods of them, links that never join,
// players that never read, shared writes of long texts, datagrams that claim to come from the
// host itself. Afterwards a well-formed peer still gets its answers, and the game stayed small.
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>

#include <set>

#include "media/DPlay_Low.h"
#include "tests/e2e/Multiplayer_Fixture.h"
#include "tests/platform/DPlay_TestHelp.h"

namespace {

// The host answers the test's requests: 1 echo, 2 write a file, 4 count the shared texts at
// 0..10999, 9 end.
const char* const kHostileHost = R"(
while (mplay_message_receive(0)) {
  i = mplay_message_id()
  p = mplay_message_player()
  if (i == 1) mplay_message_send_guaranteed(p, 1, mplay_message_value())
  if (i == 2) {
    f = file_text_open_write('alive.txt') file_text_write_string(f, mplay_message_value()) file_text_close(f)
    mplay_message_send_guaranteed(p, 2, file_exists('alive.txt'))
  }
  if (i == 4) {
    n = 0
    for (k = 0; k < 11000; k += 1) if (is_string(mplay_data_read(k))) n += 1
    mplay_message_send_guaranteed(p, 4, n)
  }
  if (i == 9) global.state = 9
}
)";

// A user message (or a shared write) in the game's wire form, as a frame from `from` to `to`.
TDPFrame GameMessage(TDPId from, TDPId to, bool user, int32_t id, const RValue& value) {
  TMess m;
  m.ismessage = user;
  m.messid = id;
  m.val = value;
  TMessBuffer buffer;
  uint32_t size = 0;
  MP_Mess_Encode(m, size, buffer);
  TDPFrame f;
  f.kind = kFrame_Message;
  f.id = from;
  f.to = to;
  f.data.assign(buffer.begin(), buffer.begin() + size);
  return f;
}

// A UDP socket of its own at a loopback address.
int UdpAt(const char* address) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  inet_pton(AF_INET, address, &at.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
  return fd;
}

std::vector<uint8_t> Query(bool padded) {
  TDPFrame ask;
  ask.kind = kFrame_EnumRequest;
  ask.nonce = 5;
  if (padded) ask.data.resize(kDPWire_MaxEnumReply - DPWire_Datagram(ask).size());
  return DPWire_Datagram(ask);
}

// The sizes of the datagrams that come to fd within ms milliseconds. With `wanted`, the window
// goes on (up to a minute) until that many have come: a busy machine that answers late is not
// taken for one that does not answer.
std::vector<size_t> Replies(int fd, int ms, size_t wanted = 0) {
  std::vector<size_t> sizes;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::milliseconds(ms), give_up = start + std::chrono::minutes(1);
  for (auto now = start; now < end || (sizes.size() < wanted && now < give_up);
       now = std::chrono::steady_clock::now()) {
    uint8_t buffer[70000];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n >= 0)
      sizes.push_back(size_t(n));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return sizes;
}

class HostileGame : public MultiplayerGame {
 protected:
  // Packs and starts the host (with the usual limit of 1024 open files) on a free port and
  // waits until it hosts.
  void StartHost() {
    PackResult pack =
        PackGame("game",
                 MP_GameJson("mplay_init_tcpip(parameter_string(2)) "
                             "if (mplay_session_create(string_repeat('n', 4096), 0, 'Hôst')) "
                             "{ f = file_text_open_write('hosting.txt') file_text_close(f) }",
                             "", "", 9000),
                 {{"take.txt", kHostileHost}});
    ASSERT_EQ(pack.exit_code, 0) << pack.err;
    port = DPTest_FreePort();
    host = StartGame("game.exe", {"host", "127.0.0.1:" + std::to_string(port)},
                     {"sh", "-c", "ulimit -n 1024 && exec \"$0\" \"$@\""});
    ASSERT_TRUE(Appears("hosting.txt")) << Read(dir / "host.err");
  }

  // The well-formed peer: joined with a player, it knows the host's player.
  void JoinWellFormed() {
    peer = std::make_unique<DPTestRawClient>(port);
    me = peer->JoinWithPlayer(TDPGuid{}, "Wéll");
    ASSERT_NE(me, 0u);
    ASSERT_FALSE(peer->added.empty());
    host_player = peer->added.front();
  }

  // Sends the host request `id` with a value and waits for its answer.
  std::optional<RValue> Ask(int32_t id, const RValue& value, int timeout_ms = 60000) {
    peer->SendFrame(GameMessage(me, host_player, true, id, value));
    TDPFrame f;
    while (peer->Next(kFrame_Message, f, timeout_ms)) {
      TMess m;
      if (MP_Mess_Decode(f.data.data(), uint32_t(f.data.size()), m) && m.messid == id) return m.val;
    }
    return std::nullopt;
  }

  void TearDown() override {
    if (peer && host > 0) Ask(9, Code_Real(0), 100);
    if (host > 0) {
      EXPECT_TRUE(EndedWell(host, 60)) << Read(dir / "host.err");
    }
    MultiplayerGame::TearDown();
  }

  uint16_t port = 0;
  pid_t host = -1;
  std::unique_ptr<DPTestRawClient> peer;
  TDPId me = 0, host_player = 0;
};

// The game's peak resident memory in MB.
[[maybe_unused]] double PeakMegabytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return -1;
}

}  // namespace

TEST_F(HostileGame, LimitsHoldAndTheGameStillAnswers) {
  ASSERT_NO_FATAL_FAILURE(StartHost());
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

  // A 25-byte query gets no answer longer than itself; one padded to the longest answer gets it.
  int asker = UdpAt("127.0.0.2");
  std::vector<uint8_t> short_query = Query(false), padded = Query(true);
  ASSERT_EQ(short_query.size(), 25u);
  for (int i = 0; i < 3; i++)
    sendto(asker, short_query.data(), short_query.size(), 0, reinterpret_cast<sockaddr*>(&at),
           sizeof at);
  for (size_t size : Replies(asker, 500)) EXPECT_LE(size, short_query.size());
  sendto(asker, padded.data(), padded.size(), 0, reinterpret_cast<sockaddr*>(&at), sizeof at);
  std::vector<size_t> answers = Replies(asker, 2000, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], kDPWire_MaxEnumReply);  // the whole 4096-byte name
  close(asker);
  // A flood of queries from one address is answered only so often.
  int flooder = UdpAt("127.0.0.3");
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 400; i++)
    sendto(flooder, padded.data(), padded.size(), 0, reinterpret_cast<sockaddr*>(&at), sizeof at);
  size_t flood_answers = Replies(flooder, 1000, 1).size();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(flood_answers, 1u);
  EXPECT_LE(double(flood_answers), 16 + 8 * (seconds + 1));
  close(flooder);

  // Links that never join are closed within a few seconds.
  std::vector<int> idle;
  for (int i = 0; i < 5; i++) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    idle.push_back(fd);
  }
  for (int fd : idle) {
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 60000), 1);
    char c;
    EXPECT_LE(recv(fd, &c, 1, MSG_DONTWAIT), 0);
    close(fd);
  }
  // More of them than the game may open files: it still takes a player and writes its files.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
  setrlimit(RLIMIT_NOFILE, &files);
  std::vector<int> flood;
  for (int i = 0; i < 1100 && files.rlim_cur > 2000; i++) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    flood.push_back(fd);
  }
  EXPECT_EQ(flood.size(), 1100u) << "the test may open only " << files.rlim_cur << " files";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_NO_FATAL_FAILURE(JoinWellFormed());
  EXPECT_EQ(Ask(1, Code_String("ping")).value_or(Code_Real(0)).str, "ping");
  EXPECT_EQ(Ask(2, Code_String("still writing")).value_or(Code_Real(0)).val, 1);
  EXPECT_EQ(Read(dir / "alive.txt"), "still writing");
  for (int fd : flood) close(fd);

  // Players that never read are dropped once their unsent data passes its cap.
  std::vector<std::unique_ptr<DPTestRawClient>> silent;
  std::set<TDPId> silent_ids;
  for (int i = 0; i < 10; i++) {
    silent.push_back(std::make_unique<DPTestRawClient>(port, 4096));
    TDPId id = silent.back()->JoinWithPlayer(TDPGuid{}, "silent");
    ASSERT_NE(id, 0u);
    silent_ids.insert(id);
  }
  const RValue text = Code_String(std::string(32000, 't'));
  for (int i = 0; i < 400; i++) peer->SendFrame(GameMessage(me, kDPId_AllPlayers, true, 3, text));
  EXPECT_TRUE(DPTest_Until(
      [&] {
        TDPFrame f;
        peer->Next(kFrame_PlayerRemoved, f, 10);
        return std::all_of(silent_ids.begin(), silent_ids.end(), [&](TDPId id) {
          return std::count(peer->removed.begin(), peer->removed.end(), id) == 1;
        });
      },
      120000));

  // Shared writes of long texts past the budget of received data are refused.
  for (int i = 0; i < 11000; i++)
    peer->SendFrame(GameMessage(me, kDPId_AllPlayers, false, i, text));
  EXPECT_EQ(Ask(1, Code_String("after the writes"), 180000).value_or(Code_Real(0)).str,
            "after the writes");
  double kept = Ask(4, Code_Real(0)).value_or(Code_Real(-1)).val;
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, double(kMP_ReceivedBudget) / 32000);

  EXPECT_EQ(Ask(1, Code_String("still here")).value_or(Code_Real(0)).str, "still here");
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(PeakMegabytes(host), 300);
#endif
}

namespace {

// One UDP datagram from `from` to `to` with a source the kernel would never give us: a raw
// socket writes the UDP header itself (root only).
bool SendForged(const sockaddr_in& from, const sockaddr_in& to, const std::vector<uint8_t>& data) {
  int raw = socket(AF_INET, SOCK_RAW, IPPROTO_UDP);
  if (raw < 0) return false;
  sockaddr_in source = from;
  source.sin_port = 0;
  bind(raw, reinterpret_cast<sockaddr*>(&source), sizeof source);
  std::vector<uint8_t> packet(sizeof(udphdr) + data.size());
  udphdr header{};
  header.source = from.sin_port;
  header.dest = to.sin_port;
  header.len = htons(uint16_t(packet.size()));
  header.check = 0;  // none
  std::memcpy(packet.data(), &header, sizeof header);
  std::memcpy(packet.data() + sizeof header, data.data(), data.size());
  bool sent = sendto(raw, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to) == ssize_t(packet.size());
  close(raw);
  return sent;
}

}  // namespace

TEST_F(HostileGame, DatagramsFromTheHostsOwnAddressAreIgnored) {
  if (geteuid() != 0) GTEST_SKIP() << "forging a datagram's source needs a raw socket (root)";
  ASSERT_NO_FATAL_FAILURE(StartHost());
  ASSERT_NO_FATAL_FAILURE(JoinWellFormed());
  // Two players that say the host's own port is where their datagrams come from: a datagram
  // from there, sent to all, would come back to the host for the one and go on for ever.
  DPTestRawClient a(port), b(port);
  TDPId a_id = a.JoinWithPlayer(TDPGuid{}, "a", port),
        b_id = b.JoinWithPlayer(TDPGuid{}, "b", port);
  ASSERT_NE(a_id, 0u);
  ASSERT_NE(b_id, 0u);
  sockaddr_in own{};
  own.sin_family = AF_INET;
  own.sin_port = htons(port);
  own.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_TRUE(SendForged(
      own, own, DPWire_Datagram(GameMessage(a_id, kDPId_AllPlayers, true, 6, Code_Real(1)))));
  // The well-formed peer gets nothing of it: not once, not over and over.
  std::vector<size_t> copies = Replies(peer->Udp(), 1500);
  EXPECT_TRUE(copies.empty()) << copies.size() << " datagrams";
  EXPECT_EQ(Ask(1, Code_String("ping")).value_or(Code_Real(0)).str, "ping");
}
