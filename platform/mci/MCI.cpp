#include "platform/mci/MCI.h"

#include <memory>

#include "platform/mci/MCI_CdAudio.h"
#include "platform/mci/MCI_Files.h"
#include "platform/mci/MCI_Testing.h"
#include "platform/mci/MCI_Words.h"

namespace {

TMciBackend* g_test_backend = nullptr;

// The CD audio device and the file devices, each taking the commands addressed to it.
class TMciSystem final : public TMciBackend {
 public:
  bool Send(const std::string& command, std::string& reply) override {
    const std::vector<std::string> words = MCI_Words(command);
    if (words.size() >= 2 && MCI_Lower(words[1]) == "cdaudio") return cdaudio_.Send(command, reply);
    return files_.Send(command, reply);
  }

 private:
  TMciCdAudio cdaudio_{CD_OpenSystemDrive};
  TMciFiles files_;
};

TMciBackend& Backend() {
  if (g_test_backend) return *g_test_backend;
  // Kept to the end: its devices stop their plays while the sound output still stands.
  static TMciSystem* system = new TMciSystem;
  return *system;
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
