#include "platform/signal/Signal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The handler runs while the main thread may be anywhere (in the allocator among other places),
// so it uses system calls and fixed buffers only.
namespace {

constexpr int kMaxPaths = 256;
constexpr int kMaxDepth = 16;
constexpr unsigned kStopSeconds = 5;       // what the running code is given to stop
constexpr unsigned kEndSeconds = 2;        // what the game's end is given after a signal
constexpr unsigned kShutDownSeconds = 10;  // what the shut-down after it is given
// An interrupt, a termination, the terminal closed (hang-up) and quit from the keyboard.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct RAbortPath {
  char path[PATH_MAX];
  volatile sig_atomic_t used;
};
RAbortPath abort_paths[kMaxPaths];

volatile sig_atomic_t signals = 0;             // signals received
volatile sig_atomic_t quit_requests = 0;       // requests to quit: signals and the program's own
volatile sig_atomic_t quit_taken = 0;          // of those, handed to the pump
volatile sig_atomic_t first_signal = SIGTERM;  // what an abort ends the process as; 0: status 1
std::atomic<int> phase{static_cast<int>(TSignalPhase::Starting)};
pid_t main_thread = 0;
int wake[2] = {-1, -1};  // written by the signal that stops the code: sleeps end at once

struct RDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

bool Dots(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes the entry name of the open folder dir: a folder with everything in it (links are never
// followed), anything else as it is.
void RemoveEntry(int dir, const char* name, int depth) {
  if (unlinkat(dir, name, 0) == 0 || depth >= kMaxDepth) return;
  int fd = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  alignas(8) char buffer[4096];
  for (;;) {
    long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      auto* entry = reinterpret_cast<RDirent64*>(buffer + at);
      if (!Dots(entry->d_name)) RemoveEntry(fd, entry->d_name, depth + 1);
      at += entry->d_reclen;
    }
  }
  close(fd);
  unlinkat(dir, name, AT_REMOVEDIR);
}

[[noreturn]] void Abort(int sig) {
  for (RAbortPath& p : abort_paths)
    if (p.used) RemoveEntry(AT_FDCWD, p.path, 0);
  if (sig <= 0) _exit(1);
  // Ended by the signal itself, which is blocked while its handler runs.
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

// A request to quit, from a signal or from the program. The first one acts as the phase says;
// later ones are only handed to the pump.
void Request() {
  quit_requests = quit_requests + 1;
  if (quit_requests > 1) return;
  switch (static_cast<TSignalPhase>(phase.load())) {
    case TSignalPhase::Starting: Abort(first_signal);
    case TSignalPhase::Running:
      Signal().Signal_StopFlag.store(true);
      if (wake[1] >= 0) (void)!write(wake[1], "", 1);
      alarm(kStopSeconds);  // code that never looks, in a built-in say, is not waited for
      break;
    case TSignalPhase::Ending: alarm(kEndSeconds); break;
    case TSignalPhase::ShuttingDown: alarm(kShutDownSeconds); break;
  }
}

void Handle(int sig) {
  const int saved_errno = errno;
  // A blocking call of the main thread ends only when the signal lands there.
  if (main_thread && syscall(SYS_gettid) != main_thread) {
    syscall(SYS_tgkill, getpid(), main_thread, sig);
    errno = saved_errno;
    return;
  }
  if (signals > 0) Abort(sig);
  signals = 1;
  first_signal = sig;
  Request();
  errno = saved_errno;
}

void Deadline(int) { Abort(first_signal); }

int64_t Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

}  // namespace

RSignal Signal_Context;

void Signal_Install() {
  main_thread = static_cast<pid_t>(syscall(SYS_gettid));
  if (wake[0] < 0 && pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int sig : kEndingSignals) sigaddset(&action.sa_mask, sig);
  sigaddset(&action.sa_mask, SIGALRM);
  action.sa_handler = Handle;
  for (int sig : kEndingSignals) sigaction(sig, &action, nullptr);
  action.sa_handler = Deadline;
  sigaction(SIGALRM, &action, nullptr);
}

void Signal_RequestQuit() {
  // Whatever signal comes meanwhile: it then counts as the first, this as a later request.
  sigset_t all, before;
  sigemptyset(&all);
  for (int sig : kEndingSignals) sigaddset(&all, sig);
  sigaddset(&all, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  if (quit_requests == 0) first_signal = 0;
  Request();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void Signal_SetPhase(TSignalPhase to) {
  phase.store(static_cast<int>(to));
  if (quit_requests == 0) return;
  if (to == TSignalPhase::ShuttingDown) {
    alarm(kShutDownSeconds);
    return;
  }
  if (to != TSignalPhase::Ending) return;
  // The code the signal stopped has been left: the game's end runs, against the clock.
  alarm(kEndSeconds);
  Signal().Signal_StopFlag.store(false);
  char drained[64];
  if (wake[0] >= 0)
    while (read(wake[0], drained, sizeof drained) > 0) {
    }
}

bool Signal_Sleep(uint32_t ms) {
  const int64_t end = Now() + int64_t{ms} * 1000000;
  for (;;) {
    if (Signal_Stopping()) return false;
    const int64_t left = end - Now();
    if (left <= 0) return true;
    const timespec wait{static_cast<time_t>(left / 1000000000),
                        static_cast<long>(left % 1000000000)};
    pollfd woken{wake[0], POLLIN, 0};
    ppoll(&woken, 1, &wait, nullptr);
  }
}

bool Signal_TakeQuitRequest() {
  if (quit_taken == quit_requests) return false;
  quit_taken = quit_requests;
  return true;
}

void Signal_RemoveOnAbort(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return;
  for (RAbortPath& p : abort_paths) {
    if (p.used) continue;
    std::memcpy(p.path, path.c_str(), path.size() + 1);
    p.used = 1;
    return;
  }
}

void Signal_KeepOnAbort(const std::string& path) {
  for (RAbortPath& p : abort_paths)
    if (p.used && path == p.path) p.used = 0;
}
