#include "platform/mci/MCI.h"

#include <memory>

#include "platform/mci/MCI_CdAudio.h"
#include "platform/mci/MCI_Testing.h"

namespace {

TMciBackend* g_test_backend = nullptr;

TMciBackend& Backend() {
  if (g_test_backend) return *g_test_backend;
  static TMciCdAudio cdaudio(CD_OpenSystemDrive);
  return cdaudio;
}

}  // namespace

std::string MCI_SendString(const std::string& command, size_t reply_length) {
  std::string reply;
  if (!Backend().Send(command, reply) || reply.size() + 1 > reply_length) return "";
  return reply;
}

void MCI_Test_SetBackend(TMciBackend* backend) { g_test_backend = backend; }

bool TMciFake::Send(const std::string& command, std::string& reply) {
  commands.push_back(command);
  auto it = replies.find(command);
  if (it == replies.end() || it->second.empty()) return true;
  reply = it->second.front();
  if (it->second.size() > 1) it->second.pop_front();
  return true;
}
