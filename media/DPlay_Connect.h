#pragma once
// Choosing a connection: the address elements of each service provider, built into one
// compound address by the lobby, and the connection initialised with it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dplay/DPlay.h"

struct TMPAddressElement {
  TDPGuid type{};
  std::vector<uint8_t> data;
};
using TMPAddress = std::vector<TMPAddressElement>;

TMPAddress MP_Address_IPX();
// "host" or "host:port"; false for a port that is no number in 0..65535.
bool MP_Address_TCPIP(const std::string& text, TMPAddress& address);
TMPAddress MP_Address_Modem(const std::string& modem, const std::string& phone);
TMPAddress MP_Address_Serial(int32_t port, int32_t baud, int32_t stop_bits, int32_t parity,
                             int32_t flow);
// The same line settings on the serial device of that path (port 0 in the COM-port element).
TMPAddress MP_Address_SerialDevice(const std::string& device, int32_t baud, int32_t stop_bits,
                                   int32_t parity, int32_t flow);
// Asks the lobby for the size, then for the address; false when the lobby gives none.
bool MP_Address_Compound(const TMPAddress& address, std::vector<uint8_t>& compound);

// Refused while a connection exists (MP_End first) or when the object cannot be made; on
// success MP_ConnectionKind becomes 1 IPX, 2 TCP/IP, 3 modem, 4 serial.
bool MP_Init_IPX();
bool MP_Init_TCPIP(const std::string& address);
bool MP_Init_Modem(const std::string& modem, const std::string& phone);
// Port n is the device /dev/ttyS<n-1>; MP_Init_SerialDevice names the device itself.
bool MP_Init_Serial(int32_t port, int32_t baud, int32_t stop_bits, int32_t parity, int32_t flow);
bool MP_Init_SerialDevice(const std::string& device, int32_t baud, int32_t stop_bits,
                          int32_t parity, int32_t flow);
