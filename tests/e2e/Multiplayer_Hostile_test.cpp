// A packed game hosts a session on 127.0.0.1 while peers that speak the wire form by hand try to
// make it use up what it has: short session queries and floods of them, links that never join,
// a thousand links that each make a player, a flood of joins, players that never read, shared
// writes of long texts and a flood of short ones, datagrams that claim to come from the host
// itself. Afterwards a well-formed peer still gets its answers, and the game stayed small.
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>

#include <iterator>
#include <set>

#include "media/DPlay_Low.h"
#include "platform/dplay/DPlay_Internal.h"
#include "tests/e2e/Multiplayer_Fixture.h"
#include "tests/platform/DPlay_TestHelp.h"

namespace {

// The host answers the test's requests: 1 echo, 2 write a file, 4 count the shared texts at
// 0..10999, 6 tick (from then on, each step, message 7 with the time in ms), 9 end.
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
  if (i == 6) global.ticker = p
  if (i == 9) global.state = 9
}
if (global.ticker > 0) mplay_message_send_guaranteed(global.ticker, 7, current_time)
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

  // The well-formed peer (from an address of its own): joined with a player, it knows the host's
  // player.
  void JoinWellFormed() {
    peer = std::make_unique<DPTestRawClient>(port, 0, "127.0.0.5");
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
      if (MP_Mess_Decode(f.data.data(), uint32_t(f.data.size()), m) && m.ismessage &&
          m.messid == id)
        return m.val;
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

// The game's open files.
size_t Descriptors(pid_t pid) {
  std::error_code e;
  auto files = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", e);
  return e ? 0 : size_t(std::distance(files, fs::directory_iterator{}));
}

// Lets the test open this many files at once (false when the system allows fewer).
bool MayOpen(rlim_t count) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::min(files.rlim_max, std::max(files.rlim_cur, count));
  return setrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur >= count;
}

// Links opened by hand from loopback addresses without waiting, each sending the same bytes
// once it is connected; while the test waits they say every so often that they are there, what
// comes to them is passed over, and one that the host closes is opened again.
class TLinkFlood {
 public:
  TLinkFlood(uint16_t port, std::vector<uint8_t> bytes) : port_(port), bytes_(std::move(bytes)) {
    DPTest_Tickers().push_back([this] { Tick(); });
    ticker_ = DPTest_Tickers().size() - 1;
  }
  ~TLinkFlood() {
    DPTest_Tickers()[ticker_] = [] {};
    Close();
  }
  TLinkFlood(const TLinkFlood&) = delete;
  TLinkFlood& operator=(const TLinkFlood&) = delete;
  void Open(const std::string& from) {
    Connect(from);
    Tick();
  }
  // Sends the bytes on every link that has connected and, every so often, a keep-alive on all.
  void Tick() {
    std::vector<pollfd> ready;
    for (const TLink& l : connecting_) ready.push_back({l.fd, POLLOUT, 0});
    poll(ready.data(), ready.size(), 0);
    std::vector<TLink> waiting;
    for (size_t i = 0; i < ready.size(); i++) {
      if (!(ready[i].revents & (POLLOUT | POLLERR | POLLHUP))) {
        waiting.push_back(connecting_[i]);
        continue;
      }
      send(ready[i].fd, bytes_.data(), bytes_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      open_.push_back(connecting_[i]);
    }
    connecting_ = std::move(waiting);
    auto now = std::chrono::steady_clock::now();
    if (now - said_ < std::chrono::milliseconds(kDP_KeepAliveInterval)) return;
    said_ = now;
    TDPFrame alive;
    alive.kind = kFrame_KeepAlive;
    const std::vector<uint8_t> bytes = DPWire_Stream(alive);
    std::vector<TLink> still;
    for (const TLink& l : open_) {
      uint8_t chunk[4096];
      ssize_t n;
      while ((n = recv(l.fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) {
      }
      if (n == 0 || (n < 0 && errno != EAGAIN)) {
        close(l.fd);
        Connect(l.from);
        continue;
      }
      send(l.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      still.push_back(l);
    }
    open_ = std::move(still);
  }
  void Close() {
    for (const TLink& l : connecting_) close(l.fd);
    for (const TLink& l : open_) close(l.fd);
    connecting_.clear();
    open_.clear();
  }

 private:
  struct TLink {
    int fd;
    std::string from;
  };
  void Connect(const std::string& from) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &at.sin_addr);
    bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    at.sin_port = htons(port_);
    inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    connecting_.push_back({fd, from});
  }

  uint16_t port_;
  std::vector<uint8_t> bytes_;
  std::vector<TLink> connecting_, open_;
  std::chrono::steady_clock::time_point said_{};
  size_t ticker_ = 0;
};

// What a joiner sends: the preface, the join of the session found and, with a name, a player.
std::vector<uint8_t> JoinBytes(const TDPFrame& session, const std::string& name) {
  std::vector<uint8_t> bytes = DPWire_PrefaceBytes();
  TDPFrame join;
  join.kind = kFrame_Join;
  join.application = session.application;
  join.instance = session.instance;
  join.port = 9;
  std::vector<uint8_t> frame = DPWire_Stream(join);
  bytes.insert(bytes.end(), frame.begin(), frame.end());
  if (!name.empty()) {
    TDPFrame create;
    create.kind = kFrame_CreatePlayer;
    create.name = name;
    frame = DPWire_Stream(create);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  }
  return bytes;
}

// The game's peak resident memory in MB.
double PeakMegabytes(pid_t pid) {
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

  // A 27-byte query gets no answer longer than itself; one padded to the longest answer gets it.
  int asker = UdpAt("127.0.0.2");
  std::vector<uint8_t> short_query = Query(false), padded = Query(true);
  ASSERT_EQ(short_query.size(), 27u);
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
    // The host's preface, then the end of the stream.
    std::vector<uint8_t> got;
    for (pollfd p{fd, POLLIN, 0}; poll(&p, 1, 60000) == 1;) {
      uint8_t chunk[64];
      ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n <= 0) break;
      got.insert(got.end(), chunk, chunk + n);
    }
    EXPECT_EQ(got, DPWire_PrefaceBytes());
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
    silent.back()->StopReading();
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

TEST_F(HostileGame, LinksThatEachMakeAPlayerLeaveRoomForTheGameAndForOthers) {
  ASSERT_NO_FATAL_FAILURE(StartHost());
  ASSERT_TRUE(MayOpen(4096));
  TDPFrame session;
  ASSERT_TRUE(DPTestRawClient(port).Find(TDPGuid{}, session));
  const std::vector<uint8_t> bytes = JoinBytes(session, "many");
  DPTest_Settle(300);  // the finder's link is gone
  const size_t base = Descriptors(host);
  size_t peak = base;

  // A thousand links from one address, each joining and making a player: the address gets its
  // budget of links, and a peer from elsewhere joins and plays.
  auto sample = [&] {
    peak = std::max(peak, Descriptors(host));
    return false;
  };
  auto flood = [&](TLinkFlood& links, const std::function<std::string(int)>& from) {
    for (int i = 0; i < 1000; i++) {
      links.Open(from(i));
      if (i % 16 == 15) DPTest_Until(sample, 100);
    }
    DPTest_Until(sample, 3000);
  };
  TLinkFlood one(port, bytes);
  flood(one, [](int) { return "127.0.0.1"; });
  ASSERT_NO_FATAL_FAILURE(JoinWellFormed());
  peak = std::max(peak, Descriptors(host));
  EXPECT_EQ(Ask(1, Code_String("ping")).value_or(Code_Real(0)).str, "ping");
  std::printf("one address: host descriptors %zu before, %zu at most\n", base, peak);
  EXPECT_LE(peak, base + kDP_LinksPerAddress + 1 + 4);  // the peer's link and a few in passing
  one.Close();

  // A thousand from a hundred addresses, each within its budget: the host takes links only while
  // it has descriptors to spare, and the game still opens its files.
  TLinkFlood many(port, bytes);
  peak = 0;
  flood(many, [](int i) { return "127.1.0." + std::to_string(1 + i % 100); });
  const size_t most = size_t(1024 - kDP_DescriptorReserve);
  EXPECT_TRUE(DPTest_Until([&] { return sample(), peak + 20 >= most; }, 120000));  // it got in
  EXPECT_EQ(Ask(2, Code_String("files still open")).value_or(Code_Real(0)).val, 1);
  EXPECT_EQ(Read(dir / "alive.txt"), "files still open");
  peak = std::max(peak, Descriptors(host));
  std::printf("a hundred addresses: host descriptors %zu at most\n", peak);
  EXPECT_LE(peak, most + 4);
  many.Close();
  // Once they are gone, another peer joins and plays.
  EXPECT_TRUE(DPTest_Until([&] { return Descriptors(host) < base + 4; }, 60000));
  DPTestRawClient other(port, 0, "127.0.0.6");
  EXPECT_NE(other.JoinWithPlayer(TDPGuid{}, "Ánother"), 0u);
  EXPECT_EQ(Ask(1, Code_String("after")).value_or(Code_Real(0)).str, "after");
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(PeakMegabytes(host), 300);
#endif
  std::printf("host peak memory %.0f MB\n", PeakMegabytes(host));
}

TEST_F(HostileGame, JoinersThatTakeTheirTimeAreNotDroppedForAFloodOfJoins) {
  ASSERT_NO_FATAL_FAILURE(StartHost());
  ASSERT_TRUE(MayOpen(4096));
  TDPFrame session;
  ASSERT_TRUE(DPTestRawClient(port).Find(TDPGuid{}, session));
  const size_t base = Descriptors(host);
  std::atomic<bool> stop{false};
  std::atomic<size_t> peak{base};
  // 150 links a second from four addresses, each with a join and nothing else.
  std::thread flood([&] {
    std::vector<int> links;
    const std::vector<uint8_t> bytes = JoinBytes(session, "");
    for (int i = 0; i < 1500 && !stop; i++) {
      links.push_back(socket(AF_INET, SOCK_STREAM, 0));
      sockaddr_in at{};
      at.sin_family = AF_INET;
      inet_pton(AF_INET, ("127.0.0." + std::to_string(1 + i % 4)).c_str(), &at.sin_addr);
      bind(links.back(), reinterpret_cast<sockaddr*>(&at), sizeof at);
      at.sin_port = htons(port);
      inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
      if (connect(links.back(), reinterpret_cast<sockaddr*>(&at), sizeof at) == 0)
        send(links.back(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::microseconds(6667));
      if (i % 10 == 0) peak = std::max(peak.load(), Descriptors(host));
    }
    for (int fd : links) close(fd);
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // Eight joiners from addresses of their own, each waiting half a second before its player.
  std::vector<std::unique_ptr<DPTestRawClient>> joiners;
  for (int i = 0; i < 8; i++) {
    joiners.push_back(
        std::make_unique<DPTestRawClient>(port, 0, ("127.0.0." + std::to_string(10 + i)).c_str()));
    joiners.back()->SendJoin(session);
  }
  for (auto& j : joiners) EXPECT_TRUE(j->Joined());
  DPTest_Settle(500);
  for (auto& j : joiners) EXPECT_NE(j->CreatePlayer("patient"), 0u);
  stop = true;
  flood.join();
  std::printf("host descriptors %zu before, %zu at most\n", base, peak.load());
  // Strangers, the eight, and a few in passing.
  EXPECT_LE(peak.load(), base + kDP_PendingLinks + 8 + 4);
  ASSERT_NO_FATAL_FAILURE(JoinWellFormed());
  EXPECT_EQ(Ask(1, Code_String("ping")).value_or(Code_Real(0)).str, "ping");
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(PeakMegabytes(host), 300);
#endif
}

TEST_F(HostileGame, AFloodOfSharedWritesIsTakenAtABoundedRate) {
  ASSERT_NO_FATAL_FAILURE(StartHost());
  ASSERT_NO_FATAL_FAILURE(JoinWellFormed());
  DPTestRawClient flooder(port, 0, "127.0.0.7");
  const TDPId flooder_id = flooder.JoinWithPlayer(TDPGuid{}, "flood");
  ASSERT_NE(flooder_id, 0u);
  flooder.FallSilent();  // its socket is its thread's from now on
  const size_t base = Descriptors(host);
  std::atomic<bool> stop{false};
  std::atomic<size_t> written{0};
  std::thread flood([&] {
    std::vector<uint8_t> batch;
    for (int i = 0; i < 1000; i++) {
      std::vector<uint8_t> frame =
          DPWire_Stream(GameMessage(flooder_id, kDPId_AllPlayers, false, i, Code_Real(i)));
      batch.insert(batch.end(), frame.begin(), frame.end());
    }
    for (size_t at = 0; !stop;) {
      ssize_t n =
          send(flooder.Tcp(), batch.data() + at, batch.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0 && (at += size_t(n)) == batch.size()) {
        written += 1000;
        at = 0;
      } else if (n < 0 && errno != EAGAIN) {
        break;
      } else if (n < 0) {
        pollfd p{flooder.Tcp(), POLLOUT, 0};
        poll(&p, 1, 100);
      }
    }
  });
  // The host's ticks, with the shared writes it passed on between them: never more than its
  // burst and rate allow for the time between the ticks.
  peer->SendFrame(GameMessage(me, host_player, true, 6, Code_Real(0)));
  size_t writes = 0, ticks = 0, total = 0;
  double last = -1, first = -1, now = -1;
  TDPFrame f;
  bool within = true;
  while (ticks < 300 && peer->Next(kFrame_Message, f, 60000)) {
    TMess m;
    if (!MP_Mess_Decode(f.data.data(), uint32_t(f.data.size()), m)) continue;
    if (!m.ismessage) {
      writes++;
      continue;
    }
    if (m.messid != 7) continue;
    now = m.val.val;
    if (last >= 0) {
      const double allowed = kDP_TakeFrameBurst + kDP_TakeFrames * (now - last) / 1000 + 1;
      if (double(writes) > allowed) {
        within = false;
        ADD_FAILURE() << writes << " writes in " << now - last << " ms";
      }
      total += writes;
    } else {
      first = now;
    }
    writes = 0;
    last = now;
    ticks++;
  }
  EXPECT_EQ(ticks, 300u);
  EXPECT_TRUE(within);
  // The flood was there all along: the host took writes as fast as it may.
  const double seconds = (now - first) / 1000;
  std::printf("%zu writes passed on in %.1f s (%zu sent)\n", total, seconds, written.load());
  EXPECT_GT(written.load(), total);
  EXPECT_LE(double(total), kDP_TakeFrameBurst + kDP_TakeFrames * seconds + 300);
  // It still answers, and no one lost the session.
  EXPECT_EQ(Ask(1, Code_String("ping")).value_or(Code_Real(0)).str, "ping");
  stop = true;
  flood.join();
  EXPECT_EQ(std::count(peer->removed.begin(), peer->removed.end(), flooder_id), 0);
  EXPECT_LE(Descriptors(host), base);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(PeakMegabytes(host), 300);
#endif
  std::printf("host peak memory %.0f MB, %zu descriptors\n", PeakMegabytes(host),
              Descriptors(host));
}
