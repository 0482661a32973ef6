#pragma once
// Serial lines for the session-service tests: a pseudo-terminal pair whose slave a game opens as
// its serial device, and two modems on one telephone line that the test plays on two such pairs.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A pseudo-terminal pair whose slave is raw (no echo, no line editing) before a game opens it.
struct TPty {
  int master = -1, slave = -1;
  std::string path;

  bool Open() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    path = ptsname(master);
    slave = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    if (slave < 0 || tcgetattr(slave, &t) != 0) return false;
    cfmakeraw(&t);
    return tcsetattr(slave, TCSANOW, &t) == 0;
  }
  ~TPty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

// Two Hayes modems on one line, each on the master of a pseudo-terminal pair. In command mode a
// modem echoes (until ATE0) and answers AT, ATZ, ATE.., ATV.., ATS.. and AT&.. with OK; ATD and
// the line's number (its digits; what else a dial string holds is passed over) rings the other
// modem every second until it answers with ATA, and both then say CONNECT 14400 and carry bytes to
// each other (another number gives NO CARRIER); "+++" with a quiet second before and after returns
// a modem to commands, and ATH0 hangs up, the other one saying NO CARRIER. Anything before "AT" on
// a command line is ignored, as modems do.
class TTestModems {
 public:
  explicit TTestModems(std::string number = "5550100") : number_(std::move(number)) {}
  ~TTestModems() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool Open() {
    if (!sides_[0].pty.Open() || !sides_[1].pty.Open()) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  std::string Path(int side) const { return sides_[side].pty.path; }
  // The commands a modem took, in order, as they came (from "AT" on).
  std::vector<std::string> Commands(int side) {
    std::lock_guard<std::mutex> hold(lock_);
    return sides_[side].commands;
  }

 private:
  using TClock = std::chrono::steady_clock;
  static constexpr auto kGuard = std::chrono::milliseconds(800);

  struct TSide {
    TPty pty;
    bool echo = true;
    bool online = false;  // carrying data
    bool rung = false;    // the other one dials it
    std::string line;
    int pluses = 0;  // of an escape, held back
    TClock::time_point last_in{}, plus_at{};
    std::vector<std::string> commands;
  };

  void Say(TSide& side, const std::string& text) {
    for (size_t done = 0; done < text.size() && !stop_;) {
      ssize_t w = write(side.pty.master, text.data() + done, text.size() - done);
      if (w > 0)
        done += size_t(w);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void Result(TSide& side, const std::string& word) { Say(side, "\r\n" + word + "\r\n"); }

  void Command(int s, std::string line) {
    TSide &me = sides_[s], &other = sides_[1 - s];
    size_t at = line.find("AT");
    if (at == std::string::npos) return;
    line = line.substr(at);
    {
      std::lock_guard<std::mutex> hold(lock_);
      me.commands.push_back(line);
    }
    if (line.rfind("ATD", 0) == 0) {
      std::string digits;
      for (char c : line.substr(3))
        if (c >= '0' && c <= '9') digits += c;
      if (digits != number_ || in_call_) {
        Result(me, "NO CARRIER");
        return;
      }
      dialer_ = s;
      other.rung = true;
      Result(other, "RING");
      rang_ = TClock::now();
    } else if (line == "ATA") {
      if (!me.rung) {
        Result(me, "NO CARRIER");
        return;
      }
      me.rung = false;
      in_call_ = me.online = other.online = true;
      Result(me, "CONNECT 14400");
      Result(other, "CONNECT 14400");
    } else if (line == "ATH" || line == "ATH0") {
      if (in_call_) {
        in_call_ = other.online = false;
        Result(other, "NO CARRIER");
      }
      Result(me, "OK");
    } else if (line == "AT" || line == "ATZ" || line.rfind("ATE", 0) == 0 ||
               line.rfind("ATV", 0) == 0 || line.rfind("ATS", 0) == 0 ||
               line.rfind("AT&", 0) == 0) {
      if (line.find("E0") != std::string::npos) me.echo = false;
      Result(me, "OK");
    } else {
      Result(me, "ERROR");
    }
  }

  void Take(int s, const char* bytes, size_t n) {
    TSide &me = sides_[s], &other = sides_[1 - s];
    auto now = TClock::now();
    for (size_t i = 0; i < n; i++) {
      char c = bytes[i];
      if (me.online) {
        if (c == '+' && (me.pluses > 0 || now - me.last_in >= kGuard) && me.pluses < 3) {
          me.pluses++;
          me.plus_at = now;
        } else {
          Say(other, std::string(size_t(me.pluses), '+') + c);
          me.pluses = 0;
        }
      } else {
        if (me.echo) Say(me, std::string(1, c));
        if (c == '\r') {
          std::string line;
          line.swap(me.line);
          Command(s, line);
        } else if (c != '\n') {
          me.line += c;
        }
      }
      me.last_in = now;
    }
  }

  void Run() {
    while (!stop_) {
      pollfd p[2] = {{sides_[0].pty.master, POLLIN, 0}, {sides_[1].pty.master, POLLIN, 0}};
      poll(p, 2, 20);
      for (int s = 0; s < 2; s++) {
        if (!(p[s].revents & POLLIN)) continue;
        char buffer[4096];
        ssize_t n = read(p[s].fd, buffer, sizeof buffer);
        if (n > 0) Take(s, buffer, size_t(n));
      }
      auto now = TClock::now();
      for (TSide& side : sides_) {
        // A quiet second after "+++": back to commands, the call still up.
        if (side.online && side.pluses == 3 && now - side.plus_at >= kGuard) {
          side.online = false;
          side.pluses = 0;
          Result(side, "OK");
        }
      }
      TSide& called = sides_[1 - dialer_];
      if (called.rung && now - rang_ >= std::chrono::seconds(1)) {
        Result(called, "RING");
        rang_ = now;
      }
    }
  }

  std::string number_;
  TSide sides_[2];
  std::mutex lock_;
  bool in_call_ = false;
  int dialer_ = 0;
  TClock::time_point rang_{};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
