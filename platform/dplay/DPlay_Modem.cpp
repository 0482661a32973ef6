// The AT dialogue with a modem: commands and their result lines, dialling, answering a RING and
// hanging up with the escape sequence, each step timed without blocking except where asked.
#include "platform/dplay/DPlay_Modem.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/dplay/DPlay_Internal.h"

namespace {

constexpr size_t kLongestLine = 256;
constexpr const char* kDialCharacters = "0123456789*#+,WwPpTt!@ -()";

bool Failed(const std::string& line) {
  return line == "NO CARRIER" || line == "ERROR" || line == "NO DIALTONE" || line == "BUSY" ||
         line == "NO ANSWER";
}

bool Connected(const std::string& line) { return line.rfind("CONNECT", 0) == 0; }

}  // namespace

void TDPModem::Send(const std::string& text) {
  size_t done = 0;
  for (int64_t deadline = DPSock_Milliseconds() + kDPModem_CommandTimeout;
       done < text.size() && DPSock_Milliseconds() < deadline;) {
    ssize_t n = write(fd_, text.data() + done, text.size() - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      return;
    } else {
      DPSock_Wait(fd_, true, 10);
    }
  }
}

void TDPModem::ReadLines(int wait_ms) {
  if (wait_ms > 0) DPSock_Wait(fd_, false, wait_ms);
  char chunk[512];
  for (ssize_t n; (n = read(fd_, chunk, sizeof chunk)) > 0;) {
    for (ssize_t i = 0; i < n; i++) {
      char c = chunk[i];
      if (state_ == TState::kOnline) {
        data_.push_back(uint8_t(c));
      } else if (c != '\r' && c != '\n') {
        if (line_.size() < kLongestLine) line_ += c;
      } else if (!line_.empty()) {
        std::string line;
        line.swap(line_);
        OnLine(line);
      }
    }
  }
}

void TDPModem::OnLine(const std::string& line) {
  last_ = line;
  switch (state_) {
    case TState::kDialing:
      if (Connected(line)) state_ = TState::kOnline;
      if (Failed(line)) state_ = TState::kCommand;
      break;
    case TState::kWaitingCall:
      if (line == "RING") {
        Send("ATA\r");
        StartTimer(TState::kAnswering, kDPModem_DialTimeout);
      }
      break;
    case TState::kAnswering:
      if (Connected(line)) state_ = TState::kOnline;
      if (Failed(line)) state_ = TState::kWaitingCall;
      break;
    case TState::kHangingUp:
      if (line == "OK" || Failed(line)) state_ = TState::kCommand;
      break;
    default: break;  // a command's result, or the other end's data while hanging up
  }
}

void TDPModem::StartTimer(TState state, int ms) {
  state_ = state;
  deadline_ = DPSock_Milliseconds() + ms;
}

void TDPModem::Await(const std::function<bool()>& done, int ms,
                     const std::function<void()>& meanwhile) {
  for (int64_t deadline = DPSock_Milliseconds() + ms;
       !done() && DPSock_Milliseconds() < deadline;) {
    if (meanwhile) meanwhile();
    ReadLines(meanwhile ? 1 : 10);
  }
}

bool TDPModem::Command(const char* command) {
  last_.clear();
  Send(command);
  Await([&] { return last_ == "OK" || Failed(last_); }, kDPModem_CommandTimeout);
  return last_ == "OK";
}

bool TDPModem::Start() {
  // A modem may miss the first AT (its line just opened, or this process was held up past the
  // wait): it is asked three times before the line counts as having none.
  bool awake = false;
  for (int tries = 0; tries < 3 && !awake; tries++) awake = Command("AT\r");
  return awake && Command("ATE0V1\r");
}

bool TDPModem::Dial(const std::string& number, const std::function<void()>& meanwhile) {
  if (Online()) return true;
  // Only what a dial string holds: nothing in it can end the command and start another.
  std::string dial;
  for (char c : number)
    if (std::string_view(kDialCharacters).find(c) != std::string_view::npos) dial += c;
  if (dial.empty()) return false;
  state_ = TState::kDialing;
  line_.clear();
  Send("ATD" + dial + "\r");
  Await([&] { return state_ != TState::kDialing; }, kDPModem_DialTimeout, meanwhile);
  if (state_ == TState::kDialing) {
    Send("\r");  // any character ends the dialling
    Await([&] { return state_ != TState::kDialing; }, kDPModem_CommandTimeout);
    state_ = TState::kCommand;
  }
  return Online();
}

void TDPModem::Answer() {
  if (state_ == TState::kCommand) state_ = TState::kWaitingCall;
}

void TDPModem::Step() {
  bool due = DPSock_Milliseconds() >= deadline_;
  switch (state_) {
    case TState::kWaitingCall: ReadLines(0); break;
    case TState::kAnswering:
      ReadLines(0);
      if (state_ == TState::kAnswering && due) state_ = TState::kWaitingCall;
      break;
    case TState::kEscape:
      ReadLines(0);  // the other end's last data
      if (!due) break;
      if (dtr_dropped_) DPSerial_SetLines(fd_, TIOCM_DTR, true);
      Send("+++");
      StartTimer(TState::kEscaped, kDPModem_Guard);
      break;
    case TState::kEscaped:
      ReadLines(0);
      if (!due) break;
      line_.clear();
      Send("ATH0\r");
      StartTimer(TState::kHangingUp, kDPModem_CommandTimeout);
      break;
    case TState::kHangingUp:
      ReadLines(0);
      if (state_ == TState::kHangingUp && due) state_ = TState::kCommand;
      break;
    default: break;
  }
}

void TDPModem::HangUp(bool wait) {
  if (state_ == TState::kWaitingCall || state_ == TState::kDialing) state_ = TState::kCommand;
  if (state_ == TState::kAnswering) {
    Send("ATH0\r");
    StartTimer(TState::kHangingUp, kDPModem_CommandTimeout);
  }
  if (state_ == TState::kOnline) {
    // A modem that follows DTR hangs up when it drops; every one does on the escape and ATH0.
    dtr_dropped_ = DPSerial_SetLines(fd_, TIOCM_DTR, false);
    data_.clear();
    StartTimer(TState::kEscape, kDPModem_Guard);
  }
  while (wait && !Idle()) {
    Step();
    DPSock_Wait(fd_, false, 10);
  }
}

std::vector<uint8_t> TDPModem::TakeData() {
  std::vector<uint8_t> data;
  data.swap(data_);
  return data;
}
