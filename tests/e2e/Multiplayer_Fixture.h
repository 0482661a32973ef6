#pragma once
// Packed games that play together: several processes of one game (and of others), each started
// with its role and arguments in the test's folder, each writing what it saw.
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <mutex>
#include <queue>
#include <random>
#include <vector>

#include "tests/e2e/Pack_Fixture.h"

// Every step: the waiting messages are taken and kept by their ids (got: how many, val: the
// last value, from: its sender's name); ids 100..119 also make up global.seq in arrival order.
inline const char* const kMP_TakeMessages = R"(
while (mplay_message_receive(0)) {
  i = mplay_message_id()
  global.got[i] += 1
  global.val[i] = mplay_message_value()
  global.from[i] = mplay_message_name()
  if (i >= 100 && i < 120) global.seq += string(i - 100) + ','
}
)";

// A game whose create event runs `create` and whose step runs scr_take, then `step`; the log
// global.log is written to <role>.txt when global.state reaches 9 or after max_steps steps.
inline std::string MP_GameJson(const std::string& create, const std::string& step,
                               const std::string& scripts, int max_steps = 1500) {
  return R"json({
    "settings": {"uninitzero": true},
    "scripts": [{"name": "scr_take", "file": "take.txt"}, {"name": "scr_shared", "file": "shared.txt"})json" +
         scripts + R"json(],
    "objects": [{"name": "obj_player", "events": [
      {"type": "create", "actions": [{"code": )json" +
         Pack_Quoted(
             "global.role = parameter_string(1) global.state = 0 global.steps = 0 global.log = '' "
             "global.seq = '' " +
             create) +
         R"json(}]},
      {"type": "step", "actions": [{"code": )json" +
         Pack_Quoted("global.steps += 1 scr_take() " + step +
                     " if (global.state == 9 || global.steps > " + std::to_string(max_steps) +
                     ") { f = file_text_open_write(global.role + '.txt') file_text_write_string(f, "
                     "global.log) file_text_close(f) game_end() }") +
         R"json(}]}]}],
    "rooms": [{"name": "rm_play", "speed": 30, "instances": [{"object": "obj_player", "x": 0, "y": 0}]}]})json";
}

// scr_shared(index, text): whether the shared value at index is that text (a real never is).
inline const char* const kMP_SharedIs = R"(
v = mplay_data_read(argument0)
if (!is_string(v)) return false
return v == argument1
)";

class MultiplayerGame : public PackFixture {
 protected:
  // Packs the game of folder `name` (its game.json and scripts) into name.exe.
  PackResult PackGame(const std::string& name, const std::string& json,
                      std::initializer_list<std::pair<const char*, const char*>> scripts = {}) {
    fs::create_directories(dir / name);
    std::ofstream(dir / name / "game.json") << json;
    std::ofstream(dir / name / "shared.txt") << kMP_SharedIs;
    for (const auto& [file, code] : scripts) std::ofstream(dir / name / file) << code;
    return Shell("'" + std::string(RUNNER_BINARY_DIR) + "/bin/gamepack' '" + (dir / name).string() +
                 "' -o '" + (dir / (name + ".exe")).string() + "'");
  }

  // Packs game.exe: role "host" runs host_code every step, every other role other_code.
  PackResult PackRoles(const std::string& create, const char* host_code, const char* other_code) {
    return PackGame(
        "game",
        MP_GameJson(create, "if (global.role == 'host') scr_host() else scr_other()",
                    R"(, {"name": "scr_host", "file": "host.txt"},
                                   {"name": "scr_other", "file": "other.txt"})"),
        {{"take.txt", kMP_TakeMessages}, {"host.txt", host_code}, {"other.txt", other_code}});
  }

  // Starts exe with these arguments (the first names the role), its standard error going to
  // <role>.err; `prefix` runs it through another command (such as ip netns exec).
  pid_t StartGame(const std::string& exe, const std::vector<std::string>& args,
                  const std::vector<std::string>& prefix = {}) {
    pid_t pid = fork();
    if (pid == 0) {
      fs::current_path(dir);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("TMPDIR", (dir / "tmp").c_str(), 1);
      int err = open((args.at(0) + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, STDERR_FILENO);
      std::vector<std::string> all = prefix;
      all.push_back("./" + exe);
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (std::string& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }

  // Waits up to timeout_s for the game to end by itself: true when it ended with status 0.
  static bool EndedWell(pid_t pid, int timeout_s = 90) {
    int status = 0;
    for (int i = 0; i < timeout_s * 20; i++) {
      if (waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }

  // Waits up to timeout_s for the file to appear in the test's folder.
  bool Appears(const std::string& file, int timeout_s = 60) {
    for (int i = 0; i < timeout_s * 20; i++) {
      if (fs::exists(dir / file)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // A game's own word on how it ended: its log, or its standard error when it wrote none.
  std::string Log(const std::string& role) {
    if (fs::exists(dir / (role + ".txt"))) return Read(dir / (role + ".txt"));
    return "(no log) " + Read(dir / (role + ".err"));
  }
};

// The network between games in namespaces: a switch of the test's own, one TAP device per game,
// that floods every Ethernet frame to the other ports, after a delay (and jitter) and with a loss
// each port is given for what it sends and for what it is sent.
class TTestSwitch {
 public:
  struct TShape {
    int delay_ms = 0, jitter_ms = 0;
    double loss = 0;  // 0..1
  };
  ~TTestSwitch() { Stop(); }
  int Ports() const { return int(ports_.size()); }
  void Add(int fd) { ports_.push_back({fd, {}, {}}); }
  void Shape(int port, bool from_port, const TShape& shape) {
    std::lock_guard<std::mutex> hold(lock_);
    (from_port ? ports_[size_t(port)].from : ports_[size_t(port)].to) = shape;
  }
  void Start() {
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (TPort& p : ports_) close(p.fd);
    ports_.clear();
  }

 private:
  struct TPort {
    int fd;
    TShape from, to;
  };
  struct TDue {
    std::chrono::steady_clock::time_point at;
    int port;
    std::vector<uint8_t> frame;
    bool operator>(const TDue& o) const { return at > o.at; }
  };
  bool Lost(const TShape& shape) { return shape.loss > 0 && chance_(random_) < shape.loss; }
  void Run() {
    std::priority_queue<TDue, std::vector<TDue>, std::greater<TDue>> due;
    while (!stop_) {
      auto now = std::chrono::steady_clock::now();
      while (!due.empty() && due.top().at <= now) {
        const TDue& d = due.top();
        if (write(ports_[size_t(d.port)].fd, d.frame.data(), d.frame.size()) < 0) {
        }
        due.pop();
      }
      int wait = 5;
      if (!due.empty())
        wait = int(std::clamp<int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(due.top().at - now).count(), 0,
            5));
      std::vector<pollfd> fds;
      for (const TPort& p : ports_) fds.push_back({p.fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), wait) <= 0) continue;
      std::lock_guard<std::mutex> hold(lock_);
      for (size_t i = 0; i < fds.size(); i++) {
        if (!(fds[i].revents & POLLIN)) continue;
        std::vector<uint8_t> frame(65536);
        ssize_t n = read(fds[i].fd, frame.data(), frame.size());
        if (n <= 0 || Lost(ports_[i].from)) continue;
        frame.resize(size_t(n));
        const TShape& from = ports_[i].from;
        int jitter = from.jitter_ms ? std::uniform_int_distribution<int>(-from.jitter_ms,
                                                                         from.jitter_ms)(random_)
                                    : 0;
        auto at = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(std::max(0, from.delay_ms + jitter));
        for (size_t j = 0; j < ports_.size(); j++)
          if (j != i && !Lost(ports_[j].to)) due.push({at, int(j), frame});
      }
    }
  }

  std::vector<TPort> ports_;
  std::mutex lock_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mt19937 random_{std::random_device{}()};
  std::uniform_real_distribution<double> chance_{0, 1};
};

// Games in network namespaces that the test makes (root only; skipped with the reason
// otherwise): game i in a namespace of its own at 10.213.9.<i+1>, on a port of the test's switch,
// so that nothing they send ever leaves.
class MultiplayerNetwork : public MultiplayerGame {
 protected:
  void SetUp() override {
    MultiplayerGame::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "making network namespaces needs root";
  }
  void TearDown() override {
    switch_.Stop();
    for (const std::string& ns : namespaces_) Shell("ip netns del " + ns);
    MultiplayerGame::TearDown();
  }

  // Makes `games` namespaces on the switch and starts it; false (with a failure) when they
  // cannot be made.
  bool MakeNetwork(int games) {
    static int made = 0;
    const std::string id = std::to_string(getpid() % 100000) + "n" + std::to_string(made++);
    for (int i = 0; i < games; i++) {
      const std::string ns = "runner-g" + std::to_string(i) + "-" + id;
      const std::string tap = "rt" + id + "g" + std::to_string(i);
      int fd = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
      ifreq request{};
      request.ifr_flags = IFF_TAP | IFF_NO_PI;
      std::snprintf(request.ifr_name, IFNAMSIZ, "%s", tap.c_str());
      if (fd < 0 || ioctl(fd, TUNSETIFF, &request) != 0) {
        ADD_FAILURE() << "cannot make the TAP device " << tap << ": " << strerror(errno);
        if (fd >= 0) close(fd);
        return false;
      }
      fcntl(fd, F_SETFL, O_NONBLOCK);
      switch_.Add(fd);
      namespaces_.push_back(ns);
      devices_.push_back(tap);
      for (const std::string& step :
           {"ip netns add " + ns, "ip link set " + tap + " netns " + ns,
            "ip -n " + ns + " addr add " + Address(i) + "/24 broadcast 10.213.9.255 dev " + tap,
            "ip -n " + ns + " link set " + tap + " up", "ip -n " + ns + " link set lo up"}) {
        PackResult r = Shell(step);
        if (r.exit_code != 0) {
          ADD_FAILURE() << "cannot make network namespaces (" << step << "): " << r.err;
          return false;
        }
      }
    }
    switch_.Start();
    return true;
  }

  static std::string Address(int i) { return "10.213.9." + std::to_string(i + 1); }
  // The command prefix that runs a program in game i's namespace.
  std::vector<std::string> In(int i) { return {"ip", "netns", "exec", namespaces_.at(size_t(i))}; }
  // Gives game i's namespace one more address on its port (false with a failure).
  bool AddAddress(int i, const std::string& address) {
    PackResult r = Shell("ip -n " + namespaces_.at(size_t(i)) + " addr add " + address +
                         "/24 dev " + devices_.at(size_t(i)));
    if (r.exit_code != 0) ADD_FAILURE() << "cannot add " << address << ": " << r.err;
    return r.exit_code == 0;
  }
  // Moves the calling thread into game i's namespace: the sockets it makes from then on are
  // there.
  bool Enter(int i) {
    int fd = open(("/run/netns/" + namespaces_.at(size_t(i))).c_str(), O_RDONLY | O_CLOEXEC);
    bool entered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0) close(fd);
    return entered;
  }

  TTestSwitch switch_;

 private:
  std::vector<std::string> namespaces_, devices_;
};
