#pragma once
// A Hayes modem on a serial line, driven by AT commands: it dials a number or answers a call and
// hangs up; while a call is up, the line carries the session's frames. Results are read as words
// (V1): OK, CONNECT, RING, NO CARRIER, ERROR, NO DIALTONE, BUSY, NO ANSWER.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int kDPModem_CommandTimeout = 2000;  // ms a command waits for its result
constexpr int kDPModem_DialTimeout = 60000;    // ms a call may take to connect
constexpr int kDPModem_Guard = 1000;           // ms of quiet on each side of the escape "+++"

class TDPModem {
 public:
  explicit TDPModem(int fd) : fd_(fd) {}
  // Asks for no echo and results as words: false when no modem answers OK (AT is tried three
  // times).
  bool Start();
  // Dials and waits until the call connects (true) or fails: a failing result or the time-out;
  // meanwhile is called while it waits.
  bool Dial(const std::string& number, const std::function<void()>& meanwhile);
  // From now on takes calls without waiting here: Step answers a RING.
  void Answer();
  // Does what is due without waiting (answering, hanging up).
  void Step();
  // Ends the call: DTR dropped where the line has it, then the escape and ATH0. With wait, does
  // it all before returning; else Step carries it out.
  void HangUp(bool wait);
  bool Online() const { return state_ == TState::kOnline; }
  bool Idle() const { return state_ == TState::kCommand; }
  // What came on the line behind CONNECT: the first bytes of the call.
  std::vector<uint8_t> TakeData();

 private:
  enum class TState {
    kCommand,
    kDialing,
    kWaitingCall,
    kAnswering,
    kOnline,
    kEscape,
    kEscaped,
    kHangingUp
  };
  void Send(const std::string& text);
  // Sends a command and waits for its result: true for OK.
  bool Command(const char* command);
  // Reads what has come (waiting at most wait_ms for it) as result lines; once a call is up,
  // the rest is data.
  void ReadLines(int wait_ms);
  void OnLine(const std::string& line);
  void StartTimer(TState state, int ms);
  // Reads result lines until done() or ms have passed, calling meanwhile (when given) between.
  void Await(const std::function<bool()>& done, int ms,
             const std::function<void()>& meanwhile = {});

  int fd_;
  TState state_ = TState::kCommand;
  int64_t deadline_ = 0;
  bool dtr_dropped_ = false;
  std::string line_;  // a result line not yet ended
  std::string last_;  // the last result line
  std::vector<uint8_t> data_;
};
