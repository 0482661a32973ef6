#include "platform/signal/Signal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The handler runs while the main thread may be anywhere (in the allocator among other places),
// so it uses system calls and fixed buffers only.
namespace {

constexpr int kMaxPaths = 256;
constexpr int kMaxDepth = 16;

struct RAbortPath {
  char path[PATH_MAX];
  volatile sig_atomic_t used;
};
RAbortPath abort_paths[kMaxPaths];

volatile sig_atomic_t quit_requests = 0;  // signals received
volatile sig_atomic_t quit_taken = 0;     // of those, handed to the pump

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

void Abort(int sig) {
  for (RAbortPath& p : abort_paths)
    if (p.used) RemoveEntry(AT_FDCWD, p.path, 0);
  // Ended by the signal itself, which is blocked while its handler runs.
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void Handle(int sig) {
  if (quit_requests > 0) Abort(sig);
  quit_requests = quit_requests + 1;
}

}  // namespace

void Signal_Install() {
  struct sigaction action {};
  action.sa_handler = Handle;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM}) sigaction(sig, &action, nullptr);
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
