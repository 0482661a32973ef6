#pragma once
// Packed games that play together: several processes of one game (and of others), each started
// with its role and arguments in the test's folder, each writing what it saw.
#include <sys/resource.h>
#include <sys/wait.h>

#include <initializer_list>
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
