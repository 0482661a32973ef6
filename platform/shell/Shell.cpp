/*
 * Starts programs through posix_spawnp with an argument list and collects them when they end. A
 * process id from Shell_Spawn is owed one of two things: calls of Shell_ChildEnded until it
 * returns true, or Shell_Detach, which puts it on the detached list. Nothing watches that list in
 * the background; it is swept at the next spawn or detach. Shell_Open uses both ways, polling the
 * opener for about a second and then detaching it.
 */
#include "platform/shell/Shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

extern char** environ;

namespace {

std::string opener = "xdg-open";
std::vector<int> detached;  // children that are reaped once they end

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void ReapDetached() {
  std::erase_if(detached, [](int pid) {
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // Zero means still running and keeps the entry; an error other than an interruption means
    // there is no such child to wait for.
    return r == pid || (r < 0 && errno != EINTR);
  });
}

// A relative path with a "/" is taken from our working directory, not the child's.
std::string ProgramPath(const std::string& program) {
  if (program.empty() || program[0] == '/' || program.find('/') == std::string::npos)
    return program;
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return program;
  return std::string(cwd) + "/" + program;
}

void SleepMs(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace

std::vector<std::string> Shell_SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0, n = line.size();
  while (i < n && IsBlank(line[i])) i++;
  if (i == n) return args;

  std::string program;
  if (line[i] == '"') {
    size_t end = line.find('"', i + 1);
    if (end == std::string::npos) end = n;
    program = line.substr(i + 1, end - i - 1);
    // With no closing quote end is n, and end + 1 would pass the line's end.
    i = std::min(end + 1, n);
  } else {
    while (i < n && !IsBlank(line[i])) program += line[i++];
  }
  args.push_back(program);

  for (;;) {
    while (i < n && IsBlank(line[i])) i++;
    if (i == n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
      char c = line[i];
      if (c == '\\') {
        size_t k = 0;
        while (i < n && line[i] == '\\') k++, i++;
        if (i < n && line[i] == '"') {
          // Three backslashes and a quote give one backslash and a literal quote; two give one
          // backslash, and the quote is left to toggle.
          arg.append(k / 2, '\\');
          if (k % 2) {
            arg += '"';
            i++;
          }  // else the quote toggles in the next round
        } else {
          arg.append(k, '\\');
        }
      } else if (c == '"') {
        quoted = !quoted;
        i++;
      } else {
        arg += c;
        i++;
      }
    }
    // Added even when empty, so a pair of quotes alone passes an empty argument.
    args.push_back(arg);
  }
  return args;
}

int Shell_Spawn(const std::vector<std::string>& argv, const std::string& directory) {
  ReapDetached();
  if (argv.empty() || argv[0].empty()) return -1;

  std::string path = ProgramPath(argv[0]);
  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  // The child starts with no blocked signals and default handlers.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Without these flags the two signal sets would be ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  int err = posix_spawnp(&pid, path.c_str(), &actions, &attr, cargv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return err == 0 ? pid : -1;
}

bool Shell_ChildEnded(int pid, int* exit_code) {
  int status = 0;
  pid_t r = waitpid(pid, &status, WNOHANG);
  // An interrupted call says nothing about the child, so the caller asks again; other errors count
  // as ended, with exit code -1.
  if (r == 0 || (r < 0 && errno == EINTR)) return false;
  if (exit_code) {
    if (r == pid && WIFEXITED(status))
      *exit_code = WEXITSTATUS(status);
    else
      *exit_code = -1;
  }
  return true;
}

void Shell_Detach(int pid) {
  // To waitpid 0 and -1 mean a group of children or any child, so the -1 of a failed spawn must
  // not get on the list.
  if (pid > 0) detached.push_back(pid);
  ReapDetached();
}

bool Shell_Open(const std::string& target, const std::string& directory) {
  if (target.empty()) return false;
  // The opener would read a leading "-" as an option.
  std::string arg = target[0] == '-' ? "./" + target : target;
  int pid = Shell_Spawn({opener, arg}, directory);
  if (pid < 0) return false;
  // The opener answers at once when it hands the target on or refuses it; one that is still
  // running after a second runs the application itself and has accepted the target.
  for (int waited = 0; waited < 1000; waited += 10) {
    int code;
    // A death by signal gives -1 and so counts as a refusal.
    if (Shell_ChildEnded(pid, &code)) return code == 0;
    SleepMs(10);
  }
  Shell_Detach(pid);
  return true;
}

void Shell_SetOpener(const std::string& program) { opener = program; }
