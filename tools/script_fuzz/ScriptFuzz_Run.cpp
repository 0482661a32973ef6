/*
 * Runs the packed game as a child process, watches it and names the way it ended. Play sets the
 * first program in the registry, starts the game and polls two signs of life, the pulse file and
 * the next program's index; when either stands still too long, it stops the whole process group. A
 * game that ends by itself goes to Judge, which reads the exit status, the printed output and the
 * trace. Play changes XDG_CONFIG_HOME of this process so that both sides use the same registry, so
 * two games cannot be played at once from here.
 */
#include "tools/script_fuzz/ScriptFuzz_Run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/registry/Registry.h"
#include "tools/script_fuzz/ScriptFuzz_Game.h"

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point t) {
  return std::chrono::duration<double>(TClock::now() - t).count();
}

// Starts argv with its output in log, in folder (empty: ours), with the environment given added;
// its process id, or -1. It leads a process group of its own.
pid_t Start(const std::vector<std::string>& argv, const std::string& log, const std::string& folder,
            const std::vector<std::string>& environment) {
  // Holds pointers into the strings of argv, closed by the null pointer that execv needs.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  // The parent, or a failed fork with -1, leaves here. The child below leaves only through execv
  // or _exit, which does not flush the output buffers copied from us, so nothing is printed twice.
  if (pid != 0) return pid;
  // The group's id becomes the child's own process id, which is why Stop can signal -pid and reach
  // what the game started as well.
  setpgid(0, 0);
  // Comes before the log is opened and the program run, so with a folder given, relative paths in
  // log and argv[0] would be looked up from there. A failure ends with 127, which Judge reports as
  // an exit status.
  if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
  // The descriptor itself closes at execv; the copies made by dup2 do not carry that flag and stay
  // open as the game's output.
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out >= 0) {
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
  }
  // putenv keeps the pointer, not a copy; the strings live in the child until execv replaces it. A
  // variable already set is replaced.
  for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
  execv(args[0], args.data());
  _exit(127);
}

// Ends the group of pid: a termination signal, then after ten seconds a kill.
int Stop(pid_t pid) {
  kill(-pid, SIGTERM);
  int status = 0;
  // 1000 turns of 10 ms make the ten seconds.
  for (int i = 0; i < 1000; i++) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(-pid, SIGKILL);
  // SIGKILL cannot be caught, so this wait needs no limit. It also collects the process, which
  // would otherwise stay as a zombie.
  waitpid(pid, &status, 0);
  return status;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Tail(const std::string& text, size_t most) {
  // The min keeps the subtraction from wrapping: of 10000 characters with most 4000 the text from
  // 6000 on is left, and a text of 100 is returned whole.
  return text.substr(text.size() - std::min(text.size(), most));
}

uint64_t Pulse(const fs::path& path) {
  uint64_t count = 0;
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(&count), sizeof count);
  // A missing or short file gives 0, which means no pulse yet, as the first count written is 1.
  return in ? count : 0;
}

// Reads the registry under the current XDG_CONFIG_HOME, so it is only right after Play has pointed
// that at the game's folder.
int32_t Next() {
  double next = 0;
  Registry_ReadReal(TRegistryRoot::CurrentUser, ScriptFuzz_Key, ScriptFuzz_NextValue, next);
  return static_cast<int32_t>(next);
}

std::string Setting(const char* name, const std::string& fallback) {
  // A variable set to an empty text counts as set and keeps the fallback out.
  const char* value = std::getenv(name);
  return std::string(name) + "=" + (value ? value : fallback);
}

// The leak and undefined-behaviour sanitizers as the tests run them (the system's libraries'
// leaks suppressed), unless set already.
std::vector<std::string> SanitizerSettings() {
  // RUNNER_SOURCE_DIR must be a string literal, since it is joined to its neighbours at compile
  // time.
  return {Setting("LSAN_OPTIONS", "suppressions=" RUNNER_SOURCE_DIR
                                  "/scripts/lsan.supp:print_suppressions=0:use_tls=0"),
          Setting("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")};
}

// The environment of the game: headless, silent, traced (the trace holds the exceptions that reach
// the main loop), its own folders, the pulse library preloaded, and a sanitizer that lets an
// allocation too large to make fail as the runner expects.
std::vector<std::string> Environment(const std::string& bin, const fs::path& folder) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The preloaded library comes ahead of the AddressSanitizer runtime, which would refuse to start
  // without verify_asan_link_order=0. The caller's own ASAN_OPTIONS go last, as a later setting
  // overrides an earlier one. LD_PRELOAD splits at spaces and colons, so bin must hold neither.
  std::vector<std::string> settings = {
      "SDL_VIDEODRIVER=offscreen",
      "PLLOG_TRACE=1",
      "SDL_AUDIODRIVER=dummy",
      "ALSOFT_DRIVERS=null",
      "XDG_CONFIG_HOME=" + (folder / "config").string(),
      "TMPDIR=" + (folder / "tmp").string(),
      "LD_PRELOAD=" + bin + "/script_fuzz_pulse.so",
      "SCRIPT_FUZZ_PULSE=" + (folder / "pulse").string(),
      std::string("ASAN_OPTIONS=verify_asan_link_order=0:allocator_may_return_null=1") +
          (asan ? std::string(":") + asan : "")};
  for (std::string& s : SanitizerSettings()) settings.push_back(std::move(s));
  return settings;
}

// The exception that ended the game was an error of real arithmetic: code run outside the main
// loop (at the game's end) meets it as any exception, and ends the game as the runner's rules say.
bool ArithmeticError(const std::string& trace) {
  constexpr std::string_view kMark = "Unhandled Exception - ";
  // The last mark decides: with two exceptions in the trace, only the text after the second is
  // looked at.
  const size_t at = trace.rfind(kMark);
  if (at == std::string::npos) return false;
  const std::string_view what = std::string_view(trace).substr(at + kMark.size());
  return what.starts_with("Floating point overflow") ||
         what.starts_with("Invalid floating point operation");
}

// The end of a run that stopped by itself, from its status, what it printed and its trace.
void Judge(int status, const std::string& printed, const std::string& trace, int32_t count,
           RFuzzRun& run) {
  // The order of the cases matters. A sanitizer may end the game by a signal or with status 1,
  // which would pass for a crash or a fatal error, so its report is looked for first. npos is the
  // largest size_t, so a mark that is absent never wins the min, and the earliest report does.
  size_t report = std::string::npos;
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                           "ERROR: UndefinedBehaviorSanitizer", "runtime error:"})
    report = std::min(report, printed.find(mark));
  const size_t unexpected = printed.find("Unexpected error occured");
  if (report != std::string::npos) {
    run.end = TFuzzEnd::Sanitizer;
    // From the start of the report's line.
    const size_t line = printed.rfind('\n', report);
    // Undefined-behaviour reports have the file and line in front of "runtime error:", so the text
    // is taken from the start of that line.
    report = line == std::string::npos ? 0 : line + 1;
  } else if (WIFSIGNALED(status)) {
    run.end = TFuzzEnd::Crash;
    // No mark shows where the trouble begins, so the end of the output is kept. The signal comes
    // first because Signature takes the first line of a report without a summary.
    run.report = std::string("signal ") + strsignal(WTERMSIG(status)) + "\n" + Tail(printed, 4000);
  } else if (unexpected != std::string::npos && ArithmeticError(trace)) {
    run.end = TFuzzEnd::Fatal;
  } else if (unexpected != std::string::npos) {
    run.end = TFuzzEnd::Unexpected;
    report = printed.rfind('\n', unexpected);
    report = report == std::string::npos ? 0 : report + 1;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    // Needs run.next as read after the end: of 500 programs, next at 500 is done, while 320 means
    // that program 319 was the last to start.
    run.end = run.next >= count ? TFuzzEnd::Done : TFuzzEnd::GameEnded;
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 1) {
    run.end = TFuzzEnd::Fatal;
  } else {
    run.end = TFuzzEnd::Status;
    run.report = "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                 "\n" + Tail(printed, 4000);
  }
  // Only the sanitizer and unexpected cases get here with a position; the others have set their
  // report or need none.
  if (report != std::string::npos) run.report += printed.substr(report, 8000);
}

}  // namespace

int ScriptFuzz_RunToEnd(const std::vector<std::string>& argv, const std::string& log) {
  const pid_t pid = Start(argv, log, "", SanitizerSettings());
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A new TFuzzEnd must be added here if it is to be shortened and saved; otherwise the batch just
// goes on after it.
bool ScriptFuzz_IsFinding(TFuzzEnd end) {
  return end == TFuzzEnd::Hang || end == TFuzzEnd::Crash || end == TFuzzEnd::Sanitizer ||
         end == TFuzzEnd::Unexpected || end == TFuzzEnd::Status;
}

// The names go into signatures and, with dashes for spaces, into the names of case files.
const char* ScriptFuzz_EndName(TFuzzEnd end) {
  switch (end) {
    case TFuzzEnd::Done: return "done";
    case TFuzzEnd::GameEnded: return "game ended";
    case TFuzzEnd::Fatal: return "fatal error";
    case TFuzzEnd::Idle: return "idle";
    case TFuzzEnd::Hang: return "hang";
    case TFuzzEnd::Crash: return "crash";
    case TFuzzEnd::Sanitizer: return "sanitizer report";
    case TFuzzEnd::Unexpected: return "unexpected error";
    case TFuzzEnd::Status: return "exit status";
  }
  return "?";
}

RFuzzRun ScriptFuzz_Play(const std::string& bin, const std::string& folder, int32_t first,
                         int32_t count, const RFuzzLimits& limits) {
  const fs::path dir = folder;
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  // Tells the game where to begin; it must follow the setenv above and come before the start.
  Registry_WriteReal(TRegistryRoot::CurrentUser, ScriptFuzz_Key, ScriptFuzz_NextValue, first);
  std::error_code ec;
  // A count left by the last run would look like a first pulse, and the short hang limit would
  // then apply while the game still loads.
  fs::remove(dir / "pulse", ec);
  fs::create_directories(dir / "run", ec);
  fs::create_directories(dir / "tmp", ec);
  RFuzzRun run;
  // If the game cannot start, the run keeps this index and the default end, Status, so it counts
  // as a finding at first.
  run.next = first;
  const pid_t pid = Start({(dir / "game.exe").string()}, (dir / "err.txt").string(),
                          (dir / "run").string(), Environment(bin, dir));
  if (pid < 0) {
    run.report = "cannot start the game\n";
    return run;
  }
  uint64_t pulse = 0;
  TClock::time_point pulsed = TClock::now(), progressed = pulsed;
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint64_t now_pulse = Pulse(dir / "pulse");
    const int32_t now_next = Next();
    if (now_pulse != pulse) {
      pulse = now_pulse;
      pulsed = TClock::now();
    }
    if (now_next != run.next) {
      run.next = now_next;
      progressed = TClock::now();
    }
    // Until the first pulse the start limit holds, 120 s by default; after it, 5 s without a new
    // count make a hang.
    const bool hung = SecondsSince(pulsed) > (pulse ? limits.hang : limits.start);
    // With the defaults 3 and 5 this waits 5 s. At 3 s, a program that stops taking messages as
    // soon as it starts would be called idle before it could count as a hang; when both hold, the
    // hang wins.
    const bool idle = pulse && SecondsSince(progressed) > std::max(limits.idle, limits.hang);
    if (!hung && !idle) continue;
    run.end = hung ? TFuzzEnd::Hang : TFuzzEnd::Idle;
    Stop(pid);
    // Read again, as the game may have started another program before it was stopped.
    run.next = Next();
    // The time is taken after Stop, so it can exceed the limit by the seconds the game took to
    // end.
    if (hung)
      run.report = "no window messages taken for " + std::to_string(SecondsSince(pulsed)) + " s\n" +
                   Tail(ReadFile(dir / "err.txt"), 4000);
    return run;
  }
  // The value from the loop may be older than the last program's start, and Judge tells done from
  // game ended by it.
  run.next = Next();
  const std::string trace = ReadFile(dir / "Trace.log");
  Judge(status, ReadFile(dir / "err.txt"), trace, count, run);
  // These two leave the least in the printed output, so the end of the trace is added; an
  // arithmetic error was already judged fatal and gets none.
  if (run.end == TFuzzEnd::Unexpected || run.end == TFuzzEnd::Crash)
    run.report += "Trace.log:\n" + Tail(trace, 4000);
  return run;
}
