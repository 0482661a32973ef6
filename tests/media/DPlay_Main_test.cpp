// Sessions, players, messages and shared values for the game's code, hosted in this process
// with a joiner driven through the session service directly.
#include <gtest/gtest.h>

#include <regex>

#include "media/DPlay_Connect.h"
#include "media/DPlay_Main.h"
#include "media/DPlay_Shared.h"
#include "media/Media_Context.h"
#include "platform/dplay/DPlay_Testing.h"
#include "tests/platform/DPlay_TestHelp.h"

namespace {

// Runs the game-side multiplayer calls against a real session on the local machine. The game's
// side hosts through the global Media() state, while a separate TDirectPlay object plays the
// second computer and sends raw wire messages. Delivery takes time, so results are awaited by
// polling instead of being read once. A connection must exist before a session, and a session
// before players, messages or shared writes work. TearDown resets the global state so that a test
// can start without a connection.
class DPlayMain : public ::testing::Test {
 protected:
  void SetUp() override {
    Media().MP_GameGuid = DP_NamedGuid("main-test");
    DP_Test_SetDefaultEnumTimeout(200);
    // A free port for each test, so that a search meets only the session hosted by that test.
    port = DPTest_FreePort();
  }
  void TearDown() override {
    Media_Reset();
    DP_Test_SetHostName(std::nullopt);
    DP_Test_SetDefaultEnumTimeout(0);
  }
  std::string Address() { return "127.0.0.1:" + std::to_string(port); }

  // A joiner of the session hosted here, with one player.
  TDPId Join(TDirectPlay& dp, const std::string& name) {
    // Checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
    // After a failure the id may still be 0, so the caller has to test it.
    EXPECT_EQ(DPTest_Connect(dp, port), kDP_Ok);
    TDPSessionDesc filter, found;
    // Limits the search to the game id set in SetUp, the one the host uses.
    filter.application = Media().MP_GameGuid;
    dp.EnumSessions(
        filter, 200,
        [&](const TDPSessionDesc* s, bool) {
          // The callback may be handed null, so only real descriptions are copied. The last one
          // found wins, which suits a port with a single host.
          if (s) found = *s;
          return true;
        },
        0);
    EXPECT_EQ(dp.Open(found, kDPOpen_Join), kDP_Ok);
    TDPId id = 0;
    EXPECT_EQ(dp.CreatePlayer(&id, name, 0), kDP_Ok);
    return id;
  }

  // Sends the wire form of a message from the joiner's player.
  void SendFrom(TDirectPlay& dp, TDPId from, const TMess& m) {
    TMessBuffer buffer;
    uint32_t size = 0;
    MP_Mess_Encode(m, size, buffer);
    // The encoded bytes carry no player, so the addressee is given to Send separately.
    ASSERT_EQ(dp.Send(from, m.player, kDPSend_Guaranteed, buffer.data(), size), kDP_Ok);
  }

  // Success also takes the message off the queue and makes it the current one for the
  // MP_Message_Get calls, so each success uses up one message.
  bool ReceiveWithin(int32_t player) {
    return DPTest_Until([&] { return MP_Message_Receive(player); });
  }

  uint16_t port = 0;
};

// Builds a user message; a caller that wants a shared value write clears ismessage afterwards.
TMess User(uint32_t to, int32_t id, RValue value) {
  TMess m;
  m.player = to;
  m.ismessage = true;
  m.messid = id;
  m.val = std::move(value);
  return m;
}

}  // namespace

// Each call must fail quietly with 0, false or an empty text, first without a connection and then
// with one but no session.
TEST_F(DPlayMain, NothingWithoutAConnectionAndASession) {
  EXPECT_EQ(MP_Session_Find(), 0);
  EXPECT_EQ(MP_Session_GetName(0), "");
  EXPECT_FALSE(MP_Session_Create("s", 0, "p"));
  EXPECT_FALSE(MP_Session_Join(0, "p"));
  ASSERT_TRUE(MP_Init_TCPIP(Address()));
  EXPECT_EQ(MP_Player_Find(), 0);
  EXPECT_EQ(MP_Player_GetName(0), "");
  EXPECT_EQ(MP_Player_GetId(0), 0u);
  EXPECT_FALSE(MP_Data_Write(1, Code_Real(1)));
  EXPECT_EQ(MP_Data_Read(1).val, 0);
  EXPECT_FALSE(MP_Message_Send(0, 1, Code_Real(1)));
  EXPECT_FALSE(MP_Message_SendGuaranteedToName("p", 1, Code_Real(1)));
  EXPECT_FALSE(MP_Message_Receive(0));
  EXPECT_EQ(MP_Message_Count(0), 0);
  EXPECT_EQ(MP_Session_Find(), 0);  // nobody hosts on this port
}

TEST_F(DPlayMain, HostedSessionWithAJoiner) {
  RMedia& md = Media();
  ASSERT_TRUE(MP_Init_TCPIP(Address()));
  ASSERT_TRUE(MP_Session_Create("Säal", 0, "Hôst"));
  EXPECT_EQ(md.MP_SessionState, 1);
  EXPECT_FALSE(MP_Session_Create("again", 0, "x"));
  // The host finds its own session, but cannot join while in one.
  ASSERT_EQ(MP_Session_Find(), 1);
  EXPECT_EQ(MP_Session_GetName(0), "Säal");
  EXPECT_EQ(MP_Session_GetName(1), "");
  EXPECT_FALSE(MP_Session_Join(0, "x"));

  // Has its own connection, apart from the one in Media(), so both ends can live in one process.
  TDirectPlay joiner;
  TDPId j = Join(joiner, "J");
  ASSERT_NE(j, 0u);
  // The found players are then read by index: the host at 0, the joiner at 1, and past the end an
  // empty name.
  ASSERT_EQ(MP_Player_Find(), 2);
  EXPECT_EQ(MP_Player_GetName(0), "Hôst");
  EXPECT_EQ(MP_Player_GetId(0), md.MP_LocalPlayerId);
  EXPECT_EQ(MP_Player_GetName(1), "J");
  EXPECT_EQ(MP_Player_GetId(1), j);
  EXPECT_EQ(MP_Player_GetName(2), "");

  // An oversized and an undecodable message are dropped; what follows them arrives.
  std::vector<uint8_t> oversized(kMP_BufferSize + 1, 1);
  // One byte more than the receive buffer holds.
  ASSERT_EQ(joiner.Send(j, 0, kDPSend_Guaranteed, oversized.data(), uint32_t(oversized.size())),
            kDP_Ok);
  // Three bytes end inside the six-byte header, so this cannot be decoded.
  ASSERT_EQ(joiner.Send(j, 0, kDPSend_Guaranteed, "\x01\x02\x03", 3), kDP_Ok);
  SendFrom(joiner, j, User(0, 7, Code_String("hello")));
  ASSERT_TRUE(ReceiveWithin(0));
  EXPECT_EQ(MP_Message_GetId(), 7);
  EXPECT_EQ(MP_Message_GetValue().str, "hello");
  // The message was addressed to 0, yet j is reported: the sender is known from the delivery, not
  // from the bytes.
  EXPECT_EQ(MP_Message_GetPlayer(), j);
  EXPECT_EQ(MP_Message_GetPlayerName(), "J");
  EXPECT_FALSE(MP_Message_Receive(0));

  // Shared values both ways.
  TMess write = User(0, 5, Code_String("from joiner"));
  // With the flag off the id serves as an index, so this writes "from joiner" to shared value 5.
  write.ismessage = false;
  SendFrom(joiner, j, write);
  EXPECT_TRUE(DPTest_Until([] { return MP_Data_Read(5).str == "from joiner"; }));
  EXPECT_EQ(MP_Data_Read(999).val, 0);
  MP_Data_SetMode(false);
  // The write takes effect here at once and also goes to the joiner as a message with the flag off
  // and 6 as its id.
  ASSERT_TRUE(MP_Data_Write(6, Code_Real(2.5)));
  EXPECT_EQ(MP_Data_Read(6).val, 2.5);
  DPTestMessage m = DPTest_Next(joiner);
  TMess got;
  ASSERT_TRUE(MP_Mess_Decode(reinterpret_cast<const uint8_t*>(m.data.data()),
                             uint32_t(m.data.size()), got));
  EXPECT_FALSE(got.ismessage);
  EXPECT_EQ(got.messid, 6);
  EXPECT_EQ(got.val.val, 2.5);
  EXPECT_EQ(m.from, md.MP_LocalPlayerId);

  // By name: exactly that name, letter case counting.
  EXPECT_TRUE(MP_Message_SendGuaranteedToName("J", 8, Code_Real(1)));
  EXPECT_FALSE(MP_Message_SendToName("j", 8, Code_Real(1)));
  EXPECT_EQ(DPTest_Next(joiner).from, md.MP_LocalPlayerId);
  SendFrom(joiner, j, User(0, 9, Code_Real(9)));
  SendFrom(joiner, j, User(0, 10, Code_Real(10)));
  // Waits until both are queued, so that receiving by name has a choice and must return the older
  // one, 9.
  EXPECT_TRUE(DPTest_Until([&] { return MP_Message_Count(int32_t(j)) == 2; }));
  EXPECT_FALSE(MP_Message_ReceiveFromName("nobody"));
  ASSERT_TRUE(MP_Message_ReceiveFromName("J"));
  EXPECT_EQ(MP_Message_GetId(), 9);
  // Removes the remaining message, 10, leaving the queue empty for all senders.
  MP_Message_Clear(int32_t(j));
  EXPECT_EQ(MP_Message_Count(0), 0);

  // A sender who left is unknown.
  EXPECT_EQ(joiner.Close(), kDP_Ok);
  EXPECT_TRUE(DPTest_Until([] { return MP_Player_Find() == 1; }));
  // The current message is still 9 from J. Its sender's name is looked up when asked for, so it is
  // lost once the player has gone.
  EXPECT_EQ(MP_Message_GetPlayerName(), "(unknown)");

  // After the session: nothing is sent or read, but the table and the queue stay.
  MP_Session_End();
  EXPECT_EQ(md.MP_SessionState, 0);
  EXPECT_FALSE(MP_Message_SendGuaranteed(0, 1, Code_Real(1)));
  EXPECT_FALSE(MP_Data_Write(5, Code_Real(1)));
  // Without a session a read gives real 0 although the table still holds the text, which shows
  // again once a new session is created.
  EXPECT_EQ(MP_Data_Read(5).kind, 0);
  EXPECT_EQ(MP_Data_Read(5).val, 0);
  ASSERT_TRUE(MP_Session_Create("next", 0, "Hôst"));
  EXPECT_EQ(MP_Data_Read(5).str, "from joiner");
}

TEST_F(DPlayMain, ASessionWhoseLocalPlayerFailsIsClosed) {
  ASSERT_TRUE(MP_Init_TCPIP(Address()));
  // The name is one byte over the limit, so the player is refused. The half-made session must not
  // remain, or the next create would fail as a second one.
  EXPECT_FALSE(MP_Session_Create("s", 0, std::string(kDP_MaxName + 1, 'n')));
  EXPECT_EQ(Media().MP_SessionState, 0);
  EXPECT_TRUE(MP_Session_Create("s", 0, "fine"));
}

TEST_F(DPlayMain, TheLocalAddress) {
  DP_Test_SetHostName("localhost");
  EXPECT_EQ(MP_GetIPAddress(), "127.0.0.1");
  DP_Test_SetHostName("");
  EXPECT_EQ(MP_GetIPAddress(), "");
  // Goes back to the machine's own name, whose address differs from one machine to the next, so
  // only its form is checked: four dotted numbers, or nothing if there is none.
  DP_Test_SetHostName(std::nullopt);
  std::string own = MP_GetIPAddress();
  EXPECT_TRUE(own.empty() || std::regex_match(own, std::regex(R"(\d{1,3}(\.\d{1,3}){3})"))) << own;
}
