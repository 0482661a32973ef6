// Modems driven by AT commands, against two modems on one line that the test plays on
// pseudo-terminals: dialling, answering, bytes across the call, hanging up; a number that cannot
// carry another command; and a session over the call, taken again after the joiner hung up.
#include <gtest/gtest.h>

#include "platform/dplay/DPlay_Internal.h"
#include "tests/platform/DPlay_TestHelp.h"
#include "tests/platform/DPlay_TestLine.h"

namespace {

const TDPGuid kGame = DP_NamedGuid("modem-game");

int OpenModemLine(const std::string& path) { return DPSerial_Open(path, 57600, 0, 0, 2); }

std::vector<uint8_t> ModemAddress(const std::string& device, const std::string& phone) {
  return DPTest_Compound({{kDPAID_ServiceProvider, 16, kDPSP_Modem.data()},
                          {kDPAID_Modem, uint32_t(device.size() + 1), device.c_str()},
                          {kDPAID_Phone, uint32_t(phone.size() + 1), phone.c_str()}});
}

// Reads what comes on fd until it holds `text` or 5 seconds have passed.
std::string ReadUntil(int fd, const std::string& text) {
  std::string got;
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
       got.find(text) == std::string::npos && std::chrono::steady_clock::now() < end;) {
    char chunk[256];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0)
      got.append(chunk, size_t(n));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return got;
}

}  // namespace

TEST(DPlayModem, DialsAnswersCarriesBytesAndHangsUp) {
  TTestModems line;
  ASSERT_TRUE(line.Open());
  int a = OpenModemLine(line.Path(0)), b = OpenModemLine(line.Path(1));
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  TDPModem caller(a), callee(b);
  ASSERT_TRUE(caller.Start());
  ASSERT_TRUE(callee.Start());
  callee.Answer();
  EXPECT_FALSE(callee.Online());
  ASSERT_TRUE(caller.Dial("5550100", [&] { callee.Step(); }));
  EXPECT_TRUE(DPTest_Until([&] {
    callee.Step();
    return callee.Online();
  }));
  // The call carries bytes both ways, the line's own among them.
  const std::string there = "frame\xC0\x11+data";
  ASSERT_EQ(write(a, there.data(), there.size()), ssize_t(there.size()));
  std::vector<uint8_t> first = callee.TakeData();
  std::string got(first.begin(), first.end());
  got += ReadUntil(b, "data");
  EXPECT_NE(got.find(there), std::string::npos);
  ASSERT_EQ(write(b, "back", 4), 4);
  EXPECT_NE(ReadUntil(a, "back").find("back"), std::string::npos);
  // Hanging up: the escape between two quiet seconds, then ATH0; the other end hears of it.
  caller.HangUp(true);
  EXPECT_TRUE(caller.Idle());
  EXPECT_NE(ReadUntil(b, "NO CARRIER").find("NO CARRIER"), std::string::npos);
  EXPECT_EQ(line.Commands(0), (std::vector<std::string>{"AT", "ATE0V1", "ATD5550100", "ATH0"}));
  EXPECT_EQ(line.Commands(1), (std::vector<std::string>{"AT", "ATE0V1", "ATA"}));
  close(a);
  close(b);
}

TEST(DPlayModem, AWrongNumberANumberWithCommandsAndNoModemFail) {
  TTestModems line;
  ASSERT_TRUE(line.Open());
  int a = OpenModemLine(line.Path(0));
  TDPModem caller(a);
  ASSERT_TRUE(caller.Start());
  EXPECT_FALSE(caller.Dial("999", {}));
  // Only dial characters reach the modem: the text cannot end the command and give another.
  EXPECT_FALSE(caller.Dial("\r\nATH;ATZ\r", {}));
  EXPECT_EQ(line.Commands(0), (std::vector<std::string>{"AT", "ATE0V1", "ATD999", "ATDTT"}));
  EXPECT_TRUE(caller.Idle());
  close(a);
  // A line with no modem on it answers nothing.
  TPty silent;
  ASSERT_TRUE(silent.Open());
  int c = OpenModemLine(silent.path);
  TDPModem none(c);
  EXPECT_FALSE(none.Start());
  close(c);
}

TEST(DPlayModem, ASessionOverACallIsJoinedAndTakenAgainAfterTheJoinerHangsUp) {
  TTestModems line;
  ASSERT_TRUE(line.Open());
  TDirectPlay host, joiner;
  std::vector<uint8_t> at_host = ModemAddress(line.Path(1), ""),
                       at_joiner = ModemAddress(line.Path(0), "5550100");
  ASSERT_EQ(host.InitializeConnection(at_host.data(), uint32_t(at_host.size()), 0), kDP_Ok);
  ASSERT_EQ(joiner.InitializeConnection(at_joiner.data(), uint32_t(at_joiner.size()), 0), kDP_Ok);
  const TDPId host_id = DPTest_Create(host, kGame, "Leitung");
  ASSERT_NE(host_id, 0u);
  for (int round = 0; round < 2; round++) {
    SCOPED_TRACE(round);
    std::vector<TDPSessionDesc> found = DPTest_Find(joiner, kGame, 2000);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Leitung");
    ASSERT_EQ(joiner.Open(found[0], kDPOpen_Join), kDP_Ok);
    TDPId joiner_id = 0;
    ASSERT_EQ(joiner.CreatePlayer(&joiner_id, "Jöiner", 0), kDP_Ok);
    ASSERT_EQ(joiner.Send(joiner_id, host_id, kDPSend_Guaranteed, "hallo", 5), kDP_Ok);
    DPTestMessage m = DPTest_Next(host);
    EXPECT_EQ(m.data, "hallo");
    EXPECT_EQ(m.from, joiner_id);
    // The joiner leaves and hangs up; the host's modem takes the next call.
    EXPECT_EQ(joiner.Close(), kDP_Ok);
    EXPECT_TRUE(DPTest_Until(
        [&] {
          int players = 0;
          host.EnumPlayers(
              [&](TDPId, uint32_t, const std::string&, uint32_t) { return ++players, true; }, 0);
          return players == 1;
        },
        15000));
  }
  std::vector<std::string> dialled = line.Commands(0), answered = line.Commands(1);
  EXPECT_EQ(std::count(dialled.begin(), dialled.end(), "ATD5550100"), 2);
  EXPECT_EQ(std::count(answered.begin(), answered.end(), "ATA"), 2);
  EXPECT_EQ(std::count(dialled.begin(), dialled.end(), "ATH0"), 2);
}
