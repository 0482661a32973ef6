// Finding sessions on the local network: two network namespaces that this test makes, joined by
// a veth pair with addresses of their own, so that no broadcast ever leaves them. A packed game
// hosts in one; a copy in the other, its address naming no host, finds the session by broadcast,
// joins it and exchanges messages. Making namespaces needs root: without it the test is skipped.
#include "tests/e2e/Multiplayer_Fixture.h"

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

class NetworkNamespaces : public MultiplayerGame {
 protected:
  void SetUp() override {
    MultiplayerGame::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "making network namespaces needs root";
    const std::string id = std::to_string(getpid());
    a = "runner-net-a-" + id;
    b = "runner-net-b-" + id;
    const std::string va = "rna" + id, vb = "rnb" + id;
    const std::vector<std::string> steps = {
        "ip netns add " + a,
        "ip netns add " + b,
        "ip link add " + va + " netns " + a + " type veth peer name " + vb + " netns " + b,
        "ip -n " + a + " addr add 10.213.7.1/24 broadcast 10.213.7.255 dev " + va,
        "ip -n " + b + " addr add 10.213.7.2/24 broadcast 10.213.7.255 dev " + vb,
        "ip -n " + a + " link set " + va + " up",
        "ip -n " + b + " link set " + vb + " up",
        "ip -n " + a + " link set lo up",
        "ip -n " + b + " link set lo up",
    };
    for (const std::string& step : steps) {
      PackResult r = Shell(step);
      made = true;
      if (r.exit_code != 0)
        GTEST_SKIP() << "cannot make network namespaces (" << step << "): " << r.err;
    }
  }
  void TearDown() override {
    if (made) Shell("ip netns del " + a + "; ip netns del " + b);
    MultiplayerGame::TearDown();
  }
  std::vector<std::string> In(const std::string& ns) { return {"ip", "netns", "exec", ns}; }

  std::string a, b;
  bool made = false;
};

}  // namespace

TEST_F(NetworkNamespaces, ASessionIsFoundByBroadcastAndJoined) {
  const std::string create =
      "global.log = 'init=' + string(mplay_init_tcpip('')) + ';' "
      "if (global.role == 'host') global.log += 'create=' + "
      "string(mplay_session_create('Nächbar', 0, 'Hôst')) + ';'";
  PackResult pack = PackRoles(create, kFindHost, kFindJoiner);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;

  pid_t host = StartGame("game.exe", {"host"}, In(a));
  pid_t joiner = StartGame("game.exe", {"join"}, In(b));
  bool joiner_ok = EndedWell(joiner), host_ok = EndedWell(host);
  EXPECT_TRUE(host_ok);
  EXPECT_TRUE(joiner_ok);
  EXPECT_EQ(Log("host"), "init=1;create=1;got=hello from Jöiner;");
  EXPECT_EQ(Log("join"), "init=1;found=Nächbar;join=1;got=welcome from Hôst;");
}
