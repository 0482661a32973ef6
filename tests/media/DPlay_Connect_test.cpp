// Connections: the address of each service provider, and the connection state.
#include <gtest/gtest.h>

#include "media/DPlay_Connect.h"
#include "media/DPlay_Main.h"
#include "media/Media_Context.h"
#include "platform/dplay/DPlay_Internal.h"

namespace {

// Checks the addresses built for the TCP/IP, IPX, modem and serial providers element by element,
// then the connection state kept in Media(). Text and Guid produce the expected bytes of an
// element, and ExpectAddress compares them with the built address in order. The connection tests
// share one global state, so their fixture ends the connection after each test. An open connection
// has to be ended before another can be made.
std::vector<uint8_t> Text(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

std::vector<uint8_t> Guid(const TDPGuid& g) { return std::vector<uint8_t>(g.begin(), g.end()); }

// The order of the elements counts as well as their content. A wrong size returns from this helper
// before the loop can index past the shorter list, but the calling test carries on with the
// failure recorded.
void ExpectAddress(const TMPAddress& address,
                   const std::vector<std::pair<TDPGuid, std::vector<uint8_t>>>& expected) {
  ASSERT_EQ(address.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(address[i].type, expected[i].first) << i;
    EXPECT_EQ(address[i].data, expected[i].second) << i;
  }
}

class DPlayConnect : public ::testing::Test {
 protected:
  void TearDown() override { MP_End(); }
};

}  // namespace

TEST(DPlayAddresses, ElementsOfEachProvider) {
  TMPAddress tcp;
  ASSERT_TRUE(MP_Address_TCPIP("", tcp));
  ExpectAddress(tcp, {{kDPAID_ServiceProvider, Guid(kDPSP_TCPIP)}, {kDPAID_INet, {0}}});
  ASSERT_TRUE(MP_Address_TCPIP("games.example:2300", tcp));
  // The port is stored as two bytes, low byte first: 2300 is 0x08FC, hence FC 08.
  ExpectAddress(tcp, {{kDPAID_ServiceProvider, Guid(kDPSP_TCPIP)},
                      {kDPAID_INet, Text("games.example")},
                      {kDPAID_INetPort, {0xFC, 0x08}}});
  // Spaces around the number are accepted, and 65535 is the largest port that fits two bytes.
  ASSERT_TRUE(MP_Address_TCPIP("10.1.2.3: 65535 ", tcp));
  EXPECT_EQ(tcp[2].data, (std::vector<uint8_t>{0xFF, 0xFF}));
  // In turn: no digits, one past the largest port, a trailing letter, a sign, and a second colon.
  for (const char* bad : {"host:", "host:65536", "host:23x", "host:-1", "host:1:2"})
    EXPECT_FALSE(MP_Address_TCPIP(bad, tcp)) << bad;

  ExpectAddress(MP_Address_IPX(), {{kDPAID_ServiceProvider, Guid(kDPSP_IPX)}});
  ExpectAddress(MP_Address_Modem("", "555-0100"),
                {{kDPAID_ServiceProvider, Guid(kDPSP_Modem)}, {kDPAID_Phone, Text("555-0100")}});
  ExpectAddress(MP_Address_Modem("Modem One", ""), {{kDPAID_ServiceProvider, Guid(kDPSP_Modem)},
                                                    {kDPAID_Modem, Text("Modem One")},
                                                    {kDPAID_Phone, {0}}});
  // The port settings are five 32-bit numbers, low byte first, in argument order, 20 bytes in all.
  // The speed 57600 is 0xE100 and so becomes 00 E1 00 00.
  ExpectAddress(
      MP_Address_Serial(2, 57600, 0, 2, 3),
      {{kDPAID_ServiceProvider, Guid(kDPSP_Serial)},
       {kDPAID_ComPort, {2, 0, 0, 0, 0x00, 0xE1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}}});

  // The lobby's compound address holds exactly these elements.
  std::vector<uint8_t> compound;
  ASSERT_TRUE(MP_Address_Compound(tcp, compound));
  std::vector<TDPAddressPart> parts;
  ASSERT_TRUE(DPAddress_Parse(compound.data(), uint32_t(compound.size()), parts));
  ASSERT_EQ(parts.size(), tcp.size());
  for (size_t i = 0; i < parts.size(); i++) EXPECT_EQ(parts[i].data, tcp[i].data);
}

TEST_F(DPlayConnect, ConnectionsThatCannotBeMadeLeaveNoConnection) {
  RMedia& m = Media();
  EXPECT_FALSE(MP_Init_IPX());
  EXPECT_FALSE(MP_Init_Modem("/nonexistent/modem", "555-0100"));
  EXPECT_FALSE(MP_Init_Serial(250, 9600, 0, 0, 0));  // there is no /dev/ttyS249
  EXPECT_FALSE(MP_Init_SerialDevice("/nonexistent/tty", 9600, 0, 0, 0));
  // A failed attempt has to leave the kind at 0, or the next init would be refused as a second
  // one.
  EXPECT_EQ(m.MP_ConnectionKind, 0);
  EXPECT_FALSE(MP_Init_TCPIP("127.0.0.1:bad"));
  EXPECT_EQ(m.MP_ConnectionKind, 0);
}

TEST_F(DPlayConnect, ASecondInitIsRefusedUntilTheEnd) {
  RMedia& m = Media();
  ASSERT_TRUE(MP_Init_TCPIP("127.0.0.1"));
  EXPECT_EQ(m.MP_ConnectionKind, 2);
  // The refused calls must not disturb the open connection, so the kind is still 2 afterwards.
  EXPECT_FALSE(MP_Init_TCPIP("127.0.0.1:2300"));
  EXPECT_FALSE(MP_Init_IPX());
  EXPECT_EQ(m.MP_ConnectionKind, 2);
  MP_End();
  EXPECT_EQ(m.MP_ConnectionKind, 0);
  EXPECT_EQ(m.MP_DirectPlay, nullptr);
  EXPECT_TRUE(MP_Init_TCPIP(""));
  EXPECT_EQ(m.MP_ConnectionKind, 2);
}
