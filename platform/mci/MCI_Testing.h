#pragma once
// Test seams of the command-string layer: a fake backend and a way to install it.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/mci/MCI.h"

// Records every command and answers from a script: the replies listed for a command are given
// in turn, the last one again and again; a command with none succeeds with an empty reply.
class TMciFake : public TMciBackend {
 public:
  std::vector<std::string> commands;
  std::map<std::string, std::deque<std::string>> replies;
  bool Send(const std::string& command, std::string& reply) override;
};

// Makes backend the one that answers (not owned); nullptr goes back to the system's drive.
void MCI_Test_SetBackend(TMciBackend* backend);
