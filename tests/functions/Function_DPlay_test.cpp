// The mplay_ built-ins in one process: mode switches by the rounded value, results without a
// connection, a hosted session on 127.0.0.1 and the current message's value of either kind.
#include "media/DPlay_Main.h"
#include "media/DPlay_Shared.h"
#include "media/Media_Context.h"
#include "tests/functions/Function_Test.h"
#include "tests/platform/DPlay_TestHelp.h"

namespace {

// Modes, connection and current message are kept in Media() across scripts, so it is reset after
// each test, before the base fixture takes down the rest.
class FunctionDPlay : public FunctionTest {
 protected:
  void TearDown() override {
    Media_Reset();
    FunctionTest::TearDown();
  }
};

TEST_F(FunctionDPlay, ModeSwitchesAreOnWhenTheRoundedValueIsNotZero) {
  RMedia& m = Media();
  // -0.5 rounds to 0 and is off, 0.6 rounds to 1 and is on, and a negative value such as -1 is on
  // too. A text counts as zero even if it reads '1'.
  struct {
    const char* value;
    bool on;
  } cases[] = {{"0.4", false}, {"-1", true}, {"0.6", true}, {"-0.5", false}, {"'1'", false}};
  for (const auto& c : cases) {
    Run(std::string("mplay_session_mode(") + c.value + ") mplay_data_mode(" + c.value + ")");
    EXPECT_EQ(m.MP_MigrateHost, c.on) << c.value;
    EXPECT_EQ(m.MP_SharedGuaranteed, c.on) << c.value;
  }
}

TEST_F(FunctionDPlay, WithoutAConnectionEverythingAnswersNothing) {
  EXPECT_EQ(Run("return mplay_init_ipx() + mplay_init_modem('', '555') + "
                "mplay_init_serial(250, 9600, 0, 0, 0) + mplay_init_serial('/nonexistent/tty', "
                "9600, 0, 0, 0)"),
            "0");  // no IPX, no modem, no such serial devices
  EXPECT_EQ(Run("return mplay_connect_status() + mplay_session_status() + mplay_session_find() + "
                "mplay_player_find() + mplay_data_read(3) + mplay_message_count(0) + "
                "mplay_session_create('s', 0, 'p') + mplay_message_send(0, 1, 2) + "
                "mplay_message_send_guaranteed('p', 1, 2) + mplay_message_receive(0)"),
            "0");
  // Names are texts, so they are added apart from the numeric answers above.
  EXPECT_EQ(Run("return mplay_session_name(0) + mplay_player_name(0)"), "''");
}

TEST_F(FunctionDPlay, AHostListsItselfAndSendsToNamesWithTheirLetterCase) {
  // A port found free at run time keeps the test from clashing with whatever else is listening on
  // the machine.
  const std::string address = "127.0.0.1:" + std::to_string(DPTest_FreePort());
  EXPECT_EQ(Run("return mplay_init_tcpip('" + address + "') + mplay_init_tcpip('" + address + "')"),
            "1");  // the second init is refused
  EXPECT_EQ(Run("return mplay_connect_status()"), "2");
  EXPECT_EQ(Run("return mplay_session_create('Säal', 2.5, 'Ana')"), "1");
  // The parts read in order: session status 1, one player found, its name Ana, and 1 for an id
  // above zero.
  EXPECT_EQ(Run("return string(mplay_session_status()) + string(mplay_player_find()) + "
                "mplay_player_name(0) + string(mplay_player_id(0) > 0)"),
            "'11Ana1'");
  // The only player is Ana, so 'ana' fails on its case and 'Bob' is not there at all.
  EXPECT_EQ(
      Run("return mplay_message_send('ana', 1, 2) + mplay_message_send_guaranteed('Bob', 1, 2)"),
      "0");
  // The sum is 1 because index 4 is written and 1000001 is refused.
  EXPECT_EQ(Run("return mplay_data_write(4, 'shared') + mplay_data_write(1000001, 1)"), "1");
  // Index 5 was never written and reads as 0.
  EXPECT_EQ(Run("return mplay_data_read(4) + string(mplay_data_read(5))"), "'shared0'");
  Run("mplay_end()");
  EXPECT_EQ(Run("return mplay_connect_status() + mplay_session_status()"), "0");
}

TEST_F(FunctionDPlay, TheCurrentMessageKeepsItsValuesKind) {
  RMedia& m = Media();
  // The message is placed directly in the context, so no second player is needed.
  m.MP_CurrentMessage.messid = 7;
  m.MP_CurrentMessage.val = Code_String("hello");
  EXPECT_EQ(Run("return mplay_message_value()"), "'hello'");
  Code_SetReal(m.MP_CurrentMessage.val, 2.5);  // a real that still holds its old text
  // 2.5 + 7 = 9.5 only works out if the value comes back as a real and not as the old text.
  EXPECT_EQ(Run("return mplay_message_value() + mplay_message_id()"), "9.5");
  EXPECT_EQ(Run("return is_real(mplay_message_value())"), "1");
}

}  // namespace
