#include "tools/gamepack/GamePack_Play.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

volatile sig_atomic_t Game = 0;

void PassOn(int sig) {
  if (Game > 0) kill(Game, sig);
}

// An interrupt from the terminal reaches the game by itself (it is in the terminal's foreground
// group); one that a process sent to gamepack alone is passed on.
void PassOnSent(int sig, siginfo_t* info, void*) {
  if (info->si_code <= 0) PassOn(sig);
}

}  // namespace

std::string GamePack_MakePlayFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/gamepack-XXXXXX";
  return mkdtemp(folder.data()) ? folder : "";
}

int GamePack_Play(const std::string& exe, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  struct sigaction ignore {
  }, pass{}, pass_sent{}, old_int{}, old_quit{}, old_term{}, old_hup{};
  ignore.sa_handler = SIG_IGN;
  pass.sa_handler = PassOn;
  pass_sent.sa_sigaction = PassOnSent;
  pass_sent.sa_flags = SA_SIGINFO;
  sigemptyset(&ignore.sa_mask);
  sigemptyset(&pass.sa_mask);
  sigemptyset(&pass_sent.sa_mask);
  sigaction(SIGINT, &pass_sent, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  sigaction(SIGTERM, &pass, &old_term);
  sigaction(SIGHUP, &pass, &old_hup);
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGQUIT, SIG_DFL);  // an ignored signal would stay ignored in the game
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid > 0) {
    Game = pid;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    Game = 0;
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  sigaction(SIGHUP, &old_hup, nullptr);
  if (pid < 0) return 127;
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}
