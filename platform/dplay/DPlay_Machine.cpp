// This machine's host name and the IPv4 address of a host name.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/dplay/DPlay.h"
#include "platform/dplay/DPlay_Testing.h"

namespace {

std::optional<std::string> test_host_name;

}  // namespace

void DP_Test_SetHostName(std::optional<std::string> name) { test_host_name = std::move(name); }

bool DP_LocalHostName(std::string& name) {
  if (test_host_name) {
    name = *test_host_name;
    return true;
  }
  // The buffer starts zeroed and gethostname is told it is one byte shorter, so the last byte
  // stays zero even if a long name is cut without a terminator.
  char buffer[256] = {};
  if (gethostname(buffer, sizeof buffer - 1) != 0) return false;
  name = buffer;
  return true;
}

bool DP_LookupHost(const std::string& name, std::vector<uint8_t>& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  // An empty name is refused before the resolver is asked. On failure address keeps its old
  // contents.
  if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
    return false;
  const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&in->sin_addr.s_addr);
  address.assign(bytes, bytes + 4);
  freeaddrinfo(found);
  return true;
}
