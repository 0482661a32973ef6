/*
 * Turns a choice of service provider into a list of typed address elements, has the lobby pack
 * that list into one block of bytes, and initialises the connection with it. The MP_Init functions
 * each build a list and hand it to Connect with a kind number, which is kept in the shared media
 * state and marks the connection as made. Building a list touches no shared state, so the order of
 * steps matters only in Connect.
 */
#include "media/DPlay_Connect.h"

#include <charconv>

#include "media/DPlay_Main.h"
#include "media/Media_Context.h"

namespace {

TMPAddressElement Provider(const TDPGuid& provider) {
  return {kDPAID_ServiceProvider, std::vector<uint8_t>(provider.begin(), provider.end())};
}

// 8-bit text with its terminating NUL.
TMPAddressElement Text(const TDPGuid& type, const std::string& text) {
  TMPAddressElement e{type, std::vector<uint8_t>(text.begin(), text.end())};
  e.data.push_back(0);
  return e;
}

// Low byte first, whatever the machine's own order: 9600 (0x2580) becomes 80 25 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

bool Connect(const TMPAddress& address, int kind) {
  RMedia& m = Media();
  if (m.MP_ConnectionKind > 0 || !MP_CreateObject()) return false;
  std::vector<uint8_t> compound;
  if (!MP_Address_Compound(address, compound)) return false;
  if (m.MP_DirectPlay->InitializeConnection(compound.data(), uint32_t(compound.size()), 0) !=
      kDP_Ok)
    return false;
  // Stored last, so a failed attempt does not block the next one; the object made above stays and
  // is reused then.
  m.MP_ConnectionKind = kind;
  return true;
}

}  // namespace

TMPAddress MP_Address_IPX() { return {Provider(kDPSP_IPX)}; }

bool MP_Address_TCPIP(const std::string& text, TMPAddress& address) {
  size_t colon = text.find(':');
  // Without a colon, substr up to npos takes the whole text as the host. The list is assigned
  // before the port is checked, so after a false return it holds an address without a port.
  address = {Provider(kDPSP_TCPIP), Text(kDPAID_INet, text.substr(0, colon))};
  if (colon == std::string::npos) return true;
  std::string digits = text.substr(colon + 1, 99);
  // If the text is all blanks, this erase empties it; the next one then starts at npos + 1, which
  // is 0 and still in range.
  digits.erase(0, digits.find_first_not_of(' '));
  digits.erase(digits.find_last_not_of(' ') + 1);
  unsigned port = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      port > 65535)
    return false;
  // Two bytes, low first: port 2350 (0x092E) is stored as 2E 09.
  address.push_back({kDPAID_INetPort, {uint8_t(port), uint8_t(port >> 8)}});
  return true;
}

TMPAddress MP_Address_Modem(const std::string& modem, const std::string& phone) {
  TMPAddress address = {Provider(kDPSP_Modem)};
  if (!modem.empty()) address.push_back(Text(kDPAID_Modem, modem));
  address.push_back(Text(kDPAID_Phone, phone));
  return address;
}

TMPAddress MP_Address_Serial(int32_t port, int32_t baud, int32_t stop_bits, int32_t parity,
                             int32_t flow) {
  TMPAddressElement com{kDPAID_ComPort, {}};
  // The order is part of the element's layout: five 32-bit values, 20 bytes in all.
  for (int32_t v : {port, baud, stop_bits, parity, flow}) PutU32(com.data, uint32_t(v));
  return {Provider(kDPSP_Serial), com};
}

TMPAddress MP_Address_SerialDevice(const std::string& device, int32_t baud, int32_t stop_bits,
                                   int32_t parity, int32_t flow) {
  TMPAddress address = MP_Address_Serial(0, baud, stop_bits, parity, flow);
  address.push_back(Text(kDPAID_ComDevice, device));
  return address;
}

bool MP_Address_Compound(const TMPAddress& address, std::vector<uint8_t>& compound) {
  // These entries point into the address's own data, so it must stay unchanged until both lobby
  // calls are done.
  std::vector<TDPAddressElement> elements;
  for (const TMPAddressElement& e : address)
    elements.push_back({e.type, uint32_t(e.data.size()), e.data.data()});
  // With no buffer, "too small" is the expected answer and brings the needed size; any other
  // result, even success, counts as failure.
  uint32_t size = 0;
  if (DPLobby_CreateCompoundAddress(elements.data(), elements.size(), nullptr, &size) !=
      kDP_BufferTooSmall)
    return false;
  compound.resize(size);
  return DPLobby_CreateCompoundAddress(elements.data(), elements.size(), compound.data(), &size) ==
         kDP_Ok;
}

bool MP_Init_IPX() { return Connect(MP_Address_IPX(), 1); }

bool MP_Init_TCPIP(const std::string& address) {
  TMPAddress elements;
  return MP_Address_TCPIP(address, elements) && Connect(elements, 2);
}

bool MP_Init_Modem(const std::string& modem, const std::string& phone) {
  return Connect(MP_Address_Modem(modem, phone), 3);
}

bool MP_Init_Serial(int32_t port, int32_t baud, int32_t stop_bits, int32_t parity, int32_t flow) {
  return Connect(MP_Address_Serial(port, baud, stop_bits, parity, flow), 4);
}

bool MP_Init_SerialDevice(const std::string& device, int32_t baud, int32_t stop_bits,
                          int32_t parity, int32_t flow) {
  return Connect(MP_Address_SerialDevice(device, baud, stop_bits, parity, flow), 4);
}
