// Sessions, players and messages of the session service, host and joiners in this process on
// 127.0.0.1.
#include <gtest/gtest.h>

#include <set>

#include "tests/platform/DPlay_TestHelp.h"

namespace {

const TDPGuid kGame = DP_NamedGuid("test-game");

class DPlaySession : public ::testing::Test {
 protected:
  void SetUp() override {
    port = DPTest_FreePort();
    ASSERT_EQ(DPTest_Connect(host, port), kDP_Ok);
  }

  void Host(uint32_t max_players = 0) {
    TDPSessionDesc desc;
    desc.application = kGame;
    desc.name = "Säal";
    desc.max_players = max_players;
    ASSERT_EQ(host.Open(desc, kDPOpen_Create), kDP_Ok);
    ASSERT_EQ(host.CreatePlayer(&host_id, "Hôst", 0), kDP_Ok);
  }

  std::vector<TDPSessionDesc> Find(TDirectPlay& dp, uint32_t flags = kDPEnumSessions_Available) {
    std::vector<TDPSessionDesc> found;
    bool timed_out = false;
    TDPSessionDesc filter;
    filter.application = kGame;
    EXPECT_EQ(dp.EnumSessions(
                  filter, 200,
                  [&](const TDPSessionDesc* s, bool timeout) {
                    if (timeout) timed_out = true;
                    if (s) found.push_back(*s);
                    return true;
                  },
                  flags),
              kDP_Ok);
    EXPECT_TRUE(timed_out);
    return found;
  }

  // Connects dp, finds the session and joins it with a player of that name.
  TDPId Join(TDirectPlay& dp, const std::string& name) {
    EXPECT_EQ(DPTest_Connect(dp, port), kDP_Ok);
    std::vector<TDPSessionDesc> found = Find(dp);
    if (found.size() != 1) return 0;
    EXPECT_EQ(dp.Open(found[0], kDPOpen_Join), kDP_Ok);
    TDPId id = 0;
    EXPECT_EQ(dp.CreatePlayer(&id, name, 0), kDP_Ok);
    return id;
  }

  std::map<TDPId, std::string> Players(TDirectPlay& dp, uint32_t flags = 0) {
    std::map<TDPId, std::string> players;
    dp.EnumPlayers(
        [&](TDPId id, uint32_t type, const std::string& name, uint32_t) {
          EXPECT_EQ(type, kDPPlayerType_Player);
          players[id] = name;
          return true;
        },
        flags);
    return players;
  }

  uint16_t port = 0;
  TDirectPlay host;
  TDPId host_id = 0;
};

}  // namespace

TEST(DPlayConnection, IpxIsUnavailableAndTheOthersNeedTheirElements) {
  // The provider alone: IPX is unavailable, a modem needs its phone element and a serial line
  // its COM-port element.
  const std::pair<TDPGuid, TDPResult> cases[] = {{kDPSP_IPX, kDP_Unavailable},
                                                 {kDPSP_Modem, kDP_InvalidParams},
                                                 {kDPSP_Serial, kDP_InvalidParams}};
  for (const auto& [provider, result] : cases) {
    TDPAddressElement e{kDPAID_ServiceProvider, 16, provider.data()};
    std::vector<uint8_t> address(64);
    uint32_t size = uint32_t(address.size());
    ASSERT_EQ(DPLobby_CreateCompoundAddress(&e, 1, address.data(), &size), kDP_Ok);
    TDirectPlay dp;
    EXPECT_EQ(dp.InitializeConnection(address.data(), size, 0), result);
    TDPSessionDesc desc;
    EXPECT_EQ(dp.Open(desc, kDPOpen_Create), kDP_Uninitialized);
  }
  TDirectPlay dp;
  std::vector<uint8_t> tcp = DPTest_Address("127.0.0.1", 0);
  EXPECT_EQ(dp.InitializeConnection(tcp.data(), uint32_t(tcp.size()), 0), kDP_Ok);
  EXPECT_EQ(dp.InitializeConnection(tcp.data(), uint32_t(tcp.size()), 0), kDP_AlreadyInitialized);
  // The provider must come first; nonsense is no address.
  TDPAddressElement host_only{kDPAID_INet, 1, ""};
  uint32_t size = 64;
  std::vector<uint8_t> address(size);
  DPLobby_CreateCompoundAddress(&host_only, 1, address.data(), &size);
  TDirectPlay other;
  EXPECT_EQ(other.InitializeConnection(address.data(), size, 0), kDP_InvalidParams);
  EXPECT_EQ(other.InitializeConnection("junk", 4, 0), kDP_InvalidParams);
}

TEST(DPlayMachine, HostNamesAreLookedUp) {
  std::vector<uint8_t> address;
  ASSERT_TRUE(DP_LookupHost("localhost", address));
  EXPECT_EQ(address, (std::vector<uint8_t>{127, 0, 0, 1}));
  EXPECT_FALSE(DP_LookupHost("", address));
  std::string name;
  EXPECT_TRUE(DP_LocalHostName(name));
  EXPECT_FALSE(name.empty());
}

TEST_F(DPlaySession, JoinerAndHostSeeEachOtherAndExchangeMessages) {
  Host();
  TDirectPlay joiner;
  TDPId joiner_id = Join(joiner, "Jöiner");
  ASSERT_NE(joiner_id, 0u);
  for (TDPId id : {host_id, joiner_id}) EXPECT_LT(id, 0x80000000u);

  std::map<TDPId, std::string> both = {{host_id, "Hôst"}, {joiner_id, "Jöiner"}};
  EXPECT_TRUE(DPTest_Until([&] { return Players(host) == both; }));
  EXPECT_EQ(Players(joiner), both);
  EXPECT_EQ(Players(joiner, kDPEnumPlayers_Remote),
            (std::map<TDPId, std::string>{{host_id, "Hôst"}}));
  EXPECT_EQ(Players(joiner, kDPEnumPlayers_Local),
            (std::map<TDPId, std::string>{{joiner_id, "Jöiner"}}));
  std::string name;
  EXPECT_EQ(joiner.GetPlayerName(host_id, name), kDP_Ok);
  EXPECT_EQ(name, "Hôst");

  // Both ways, guaranteed and not, to one player and to all; the sender is stamped by the host.
  struct Case {
    TDirectPlay* from;
    TDPId sender, to;
    uint32_t flags;
    TDirectPlay* at;
    TDPId addressee;
  };
  const Case cases[] = {
      {&joiner, joiner_id, host_id, kDPSend_Guaranteed, &host, host_id},
      {&joiner, joiner_id, kDPId_AllPlayers, 0, &host, host_id},
      {&host, host_id, joiner_id, kDPSend_Guaranteed, &joiner, joiner_id},
      {&host, host_id, kDPId_AllPlayers, 0, &joiner, joiner_id},
  };
  for (const Case& c : cases) {
    std::string text = "from " + std::to_string(c.sender) + " flags " + std::to_string(c.flags);
    ASSERT_EQ(c.from->Send(c.sender, c.to, c.flags, text.data(), uint32_t(text.size())), kDP_Ok);
    DPTestMessage m = DPTest_Next(*c.at);
    EXPECT_EQ(m.result, kDP_Ok) << text;
    EXPECT_EQ(m.data, text);
    EXPECT_EQ(m.from, c.sender);
    EXPECT_EQ(m.to, c.addressee);
  }
  // A message to all never comes back to its sender.
  DPTestMessage none = DPTest_Receive(host);
  EXPECT_EQ(none.result, kDP_NoMessages);
  EXPECT_EQ(DPTest_Receive(joiner).result, kDP_NoMessages);

  EXPECT_EQ(joiner.Send(host_id, joiner_id, 0, "x", 1), kDP_InvalidPlayer);  // not ours
  EXPECT_EQ(joiner.Send(joiner_id, 12345, 0, "x", 1), kDP_InvalidPlayer);    // nobody
  std::vector<uint8_t> big(kDP_MaxMessage + 1);
  EXPECT_EQ(joiner.Send(joiner_id, host_id, 1, big.data(), uint32_t(big.size())),
            kDP_InvalidParams);
}

TEST_F(DPlaySession, ReceiveKeepsAMessageTooLongForTheBufferAndFilters) {
  Host();
  TDirectPlay joiner;
  TDPId joiner_id = Join(joiner, "J");
  ASSERT_NE(joiner_id, 0u);
  std::vector<uint8_t> big(kDP_MaxMessage, 0x5A);
  ASSERT_EQ(joiner.Send(joiner_id, host_id, kDPSend_Guaranteed, big.data(), uint32_t(big.size())),
            kDP_Ok);
  ASSERT_EQ(joiner.Send(joiner_id, host_id, kDPSend_Guaranteed, "b", 1), kDP_Ok);
  TDPId from = 0, to = 0;
  uint32_t size = 10;
  char small[10];
  ASSERT_TRUE(DPTest_Until([&] {
    size = 10;
    return host.Receive(&from, &to, kDPReceive_All, small, &size) == kDP_BufferTooSmall;
  }));
  EXPECT_EQ(size, kDP_MaxMessage);
  DPTestMessage m = DPTest_Next(host);
  EXPECT_EQ(m.data.size(), kDP_MaxMessage);
  EXPECT_EQ(DPTest_Next(host).data, "b");

  // Filters by sender and addressee.
  ASSERT_EQ(host.Send(host_id, host_id, 0, "self", 4), kDP_Ok);
  ASSERT_EQ(joiner.Send(joiner_id, host_id, 1, "joiner", 6), kDP_Ok);
  ASSERT_TRUE(DPTest_Until(
      [&] { return DPTest_Receive(host, kDPReceive_FromPlayer, joiner_id).data == "joiner"; }));
  EXPECT_EQ(DPTest_Receive(host, kDPReceive_FromPlayer, joiner_id).result, kDP_NoMessages);
  EXPECT_EQ(DPTest_Receive(host, kDPReceive_ToPlayer, 0, host_id).data, "self");
}

TEST_F(DPlaySession, PlayersLeaveAndTheHostEndsTheSession) {
  Host();
  TDirectPlay a, b;
  TDPId a_id = Join(a, "A"), b_id = Join(b, "B");
  ASSERT_NE(a_id, 0u);
  ASSERT_NE(b_id, 0u);
  ASSERT_TRUE(DPTest_Until([&] { return Players(a).size() == 3; }));

  // A player destroyed and a game that leaves are gone for everyone.
  TDPId a_second = 0;
  ASSERT_EQ(a.CreatePlayer(&a_second, "A2", 0), kDP_Ok);
  ASSERT_TRUE(DPTest_Until([&] { return Players(b).count(a_second) == 1; }));
  EXPECT_EQ(a.DestroyPlayer(a_second), kDP_Ok);
  EXPECT_EQ(a.DestroyPlayer(host_id), kDP_InvalidPlayer);
  EXPECT_TRUE(DPTest_Until([&] { return Players(b).count(a_second) == 0; }));
  EXPECT_EQ(a.Close(), kDP_Ok);
  EXPECT_TRUE(DPTest_Until([&] { return Players(host).size() == 2 && Players(b).size() == 2; }));

  // What the host sent before ending the session still arrives; then it is gone.
  ASSERT_EQ(host.Send(host_id, b_id, kDPSend_Guaranteed, "last", 4), kDP_Ok);
  EXPECT_EQ(host.Close(), kDP_Ok);
  EXPECT_TRUE(DPTest_Until([&] { return Players(b).size() == 1; }));
  EXPECT_EQ(Players(b), (std::map<TDPId, std::string>{{b_id, "B"}}));
  EXPECT_EQ(DPTest_Next(b).data, "last");
  EXPECT_EQ(b.Send(b_id, 0, kDPSend_Guaranteed, "x", 1), kDP_ConnectionLost);
  TDPId id = 0;
  EXPECT_EQ(b.CreatePlayer(&id, "again", 0), kDP_ConnectionLost);
  EXPECT_EQ(b.Close(), kDP_Ok);
  EXPECT_EQ(b.Send(b_id, 0, 0, "x", 1), kDP_NotInSession);
  EXPECT_EQ(host.Close(), kDP_NotInSession);

  // The host can open a session again on the same port.
  Host();
}

TEST_F(DPlaySession, AFullSessionIsNotOfferedAndRefusesJoins) {
  Host(2);
  TDirectPlay a, b;
  ASSERT_NE(Join(a, "A"), 0u);
  ASSERT_EQ(DPTest_Connect(b, port), kDP_Ok);
  EXPECT_TRUE(Find(b).empty());
  std::vector<TDPSessionDesc> all = Find(b, kDPEnumSessions_All);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].current_players, 2u);
  EXPECT_EQ(all[0].max_players, 2u);
  EXPECT_EQ(all[0].name, "Säal");
  EXPECT_EQ(b.Open(all[0], kDPOpen_Join), kDP_AccessDenied);
  TDPId id = 0;
  EXPECT_EQ(host.CreatePlayer(&id, "third", 0), kDP_CantCreatePlayer);
  // Another game's sessions are not found.
  TDirectPlay c;
  ASSERT_EQ(DPTest_Connect(c, port), kDP_Ok);
  TDPSessionDesc other;
  other.application = DP_NamedGuid("other-game");
  int found = 0;
  c.EnumSessions(
      other, 100, [&](const TDPSessionDesc* s, bool) { return found += s != nullptr, true; }, 0);
  EXPECT_EQ(found, 0);
  TDPSessionDesc unknown;
  EXPECT_EQ(c.Open(unknown, kDPOpen_Join), kDP_NoSessions);
}

TEST_F(DPlaySession, TheSenderIsTheConnectionsOwnPlayerWhateverTheFrameSays) {
  Host();
  TDirectPlay joiner;
  TDPId joiner_id = Join(joiner, "J");
  DPTestRawClient raw(port);
  TDPId raw_id = raw.JoinWithPlayer(kGame, "raw");
  ASSERT_NE(raw_id, 0u);

  auto message = [&](TDPId from, TDPId to, const std::string& text) {
    TDPFrame f;
    f.kind = kFrame_Message;
    f.id = from;
    f.to = to;
    f.data.assign(text.begin(), text.end());
    return f;
  };
  // Claiming to be the host's or another joiner's player: dropped.
  raw.SendFrame(message(host_id, host_id, "forged host"));
  raw.SendFrame(message(joiner_id, 0, "forged joiner"));
  raw.SendDatagram(message(joiner_id, host_id, "forged datagram"));
  // An oversized frame, an empty one and an undecodable one are dropped; the link goes on.
  std::vector<uint8_t> oversized = {0xFF, 0xFF, 0x00, 0x00};
  oversized.resize(4 + 0xFFFF, 1);
  raw.SendBytes(oversized);
  raw.SendBytes({0, 0, 0, 0});
  raw.SendBytes({3, 0, 0, 0, kFrame_Message, 1, 2});
  // A datagram from a port the joiner did not name is nobody's.
  {
    int stranger = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at = raw.Host();
    std::vector<uint8_t> bytes = DPWire_Datagram(message(raw_id, host_id, "stranger"));
    sendto(stranger, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&at), sizeof at);
    close(stranger);
  }
  raw.SendFrame(message(raw_id, host_id, "honest"));
  raw.SendDatagram(message(raw_id, 0, "honest datagram"));

  // The stream and the datagram may arrive in either order.
  std::set<std::string> at_host;
  for (int i = 0; i < 2; i++) {
    DPTestMessage m = DPTest_Next(host);
    EXPECT_EQ(m.from, raw_id);
    at_host.insert(m.data);
  }
  EXPECT_EQ(at_host, (std::set<std::string>{"honest", "honest datagram"}));
  DPTestMessage m = DPTest_Next(joiner);
  EXPECT_EQ(m.data, "honest datagram");
  EXPECT_EQ(m.from, raw_id);
  DPTest_Settle();
  EXPECT_EQ(DPTest_Receive(host).result, kDP_NoMessages);
  EXPECT_EQ(DPTest_Receive(joiner).result, kDP_NoMessages);
  // Nor can it destroy a player that is not its own.
  TDPFrame destroy;
  destroy.kind = kFrame_DestroyPlayer;
  destroy.id = joiner_id;
  raw.SendFrame(destroy);
  DPTest_Settle();
  EXPECT_EQ(Players(host).count(joiner_id), 1u);
}

TEST_F(DPlaySession, AMigratingSessionGoesOnWithoutItsHost) {
  TDPSessionDesc desc;
  desc.application = kGame;
  desc.name = "Wändel";
  desc.flags = kDPSession_MigrateHost;
  ASSERT_EQ(host.Open(desc, kDPOpen_Create), kDP_Ok);
  ASSERT_EQ(host.CreatePlayer(&host_id, "Hôst", 0), kDP_Ok);
  TDirectPlay a, b;
  TDPId a_id = Join(a, "A"), b_id = Join(b, "B");
  DPTestRawClient gone(port);  // a game that will not come back
  TDPId gone_id = gone.JoinWithPlayer(kGame, "gone");
  ASSERT_TRUE(a_id && b_id && gone_id);
  ASSERT_LT(a_id, b_id);
  ASSERT_TRUE(DPTest_Until([&] { return Players(b).size() == 4; }));

  // A guaranteed message sent just before the host leaves still arrives.
  ASSERT_EQ(b.Send(b_id, a_id, kDPSend_Guaranteed, "before", 6), kDP_Ok);
  ASSERT_EQ(host.Close(), kDP_Ok);
  std::map<TDPId, std::string> three = {{a_id, "A"}, {b_id, "B"}, {gone_id, "gone"}};
  EXPECT_TRUE(DPTest_Until([&] { return Players(a) == three && Players(b) == three; }));
  EXPECT_EQ(DPTest_Next(a).data, "before");
  // A is the host now: what B sends goes through it, both ways, guaranteed or not.
  ASSERT_EQ(b.Send(b_id, a_id, kDPSend_Guaranteed, "after", 5), kDP_Ok);
  DPTestMessage m = DPTest_Next(a);
  EXPECT_EQ(m.data, "after");
  EXPECT_EQ(m.from, b_id);
  ASSERT_EQ(a.Send(a_id, kDPId_AllPlayers, 0, "to all", 6), kDP_Ok);
  EXPECT_EQ(DPTest_Next(b).data, "to all");
  // Only the token of a link from before proves a game: a stranger cannot take a player over.
  DPTestRawClient thief(DPTest_SessionPort(port));
  TDPFrame rejoin;
  rejoin.kind = kFrame_Rejoin;
  rejoin.port = thief.UdpPort();
  rejoin.token = 12345;
  thief.SendFrame(rejoin);
  TDPFrame refused;
  ASSERT_TRUE(thief.Next(kFrame_RejoinReply, refused));
  EXPECT_EQ(refused.result, kDP_AccessDenied);
  // The game that did not come back leaves like a disconnected one.
  std::map<TDPId, std::string> two = {{a_id, "A"}, {b_id, "B"}};
  EXPECT_TRUE(DPTest_Until([&] { return Players(a) == two && Players(b) == two; }, 60000));
  // A new game finds the session where it is hosted now and joins it.
  TDirectPlay c;
  ASSERT_EQ(DPTest_Connect(c, port), kDP_Ok);
  std::vector<TDPSessionDesc> found = Find(c);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "Wändel");
  ASSERT_EQ(c.Open(found[0], kDPOpen_Join), kDP_Ok);
  TDPId c_id = 0;
  ASSERT_EQ(c.CreatePlayer(&c_id, "C", 0), kDP_Ok);
  EXPECT_TRUE(DPTest_Until([&] { return Players(b).count(c_id) == 1; }));
}

TEST_F(DPlaySession, APlayerWhoseGameFallsSilentIsDroppedAfterTheBound) {
  Host();
  DPTestRawClient quiet(port);
  const TDPId id = quiet.JoinWithPlayer(kGame, "quiet");
  ASSERT_NE(id, 0u);
  quiet.FallSilent();
  // Halfway through the bound it is still there; some time after it, gone.
  DPTest_Settle(kDP_SilenceTimeout / 2);
  EXPECT_EQ(Players(host).count(id), 1u);
  EXPECT_TRUE(DPTest_Until([&] { return Players(host).count(id) == 0; }, 4 * kDP_SilenceTimeout));
}
