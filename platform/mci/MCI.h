#pragma once
// Media control command strings ("open cdaudio", "status cdaudio mode", ...), answered by the
// CD audio device "cdaudio" on the system's CD-ROM drive (MCI_CdAudio.h) and the devices of
// media files (MCI_Files.h), or by a test's fake.
#include <cstddef>
#include <string>

// What answers command strings: false when the command fails (its reply is then dropped).
class TMciBackend {
 public:
  virtual ~TMciBackend() = default;
  virtual bool Send(const std::string& command, std::string& reply) = 0;
};

// Sends the command and waits for its reply: "" when the command fails or when the reply does
// not fit in reply_length characters with its terminating zero.
std::string MCI_SendString(const std::string& command, size_t reply_length);
