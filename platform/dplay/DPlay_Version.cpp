// Telling the player why a peer cannot play with this game: it speaks another version of the
// wire. Said once per peer and version, on standard error.
#include <cstdio>
#include <set>
#include <utility>

#include "platform/dplay/DPlay_Internal.h"

namespace {

constexpr size_t kRemembered = 64;  // peers told of; past it, nothing more is said

}  // namespace

void DP_SayOtherVersion(const std::string& peer, uint16_t version) {
  static std::set<std::pair<std::string, uint16_t>> said;
  if (said.size() >= kRemembered || !said.insert({peer, version}).second) return;
  std::string theirs = version == kDPWire_NoVersion ? std::string("no known version")
                                                    : "version " + std::to_string(version);
  std::fprintf(stderr,
               "[multiplayer] %s speaks %s of the network protocol and this game version %u: "
               "they cannot play together.\n",
               peer.c_str(), theirs.c_str(), unsigned(kDPWire_Version));
}
