// A packed game in debug mode, run headless under the debugger: scripted answers press its
// buttons one per refresh tick, and it prints its watches after each.
#include <regex>
#include <vector>

#include "tests/e2e/Pack_Fixture.h"

namespace {

using DebuggerGame = PackFixture;

// global.n counts the steps since the game started; every game end appends "end:<n>". The game
// writes the debug message "counting" when it starts.
std::string CounterGame(bool debug, int end_at) {
  return R"j({"game_id": 41, "debug": )j" + std::string(debug ? "true" : "false") +
         R"j(, "objects": [{"name": "obj_counter", "events": [
        {"type": "create", "actions": [{"code": "global.n = 0 show_debug_message('counting')"}]},
        {"type": "step", "actions": [{"code": "global.n += 1 if (global.n == )j" +
         std::to_string(end_at) + R"j() game_end()"}]},
        {"type": "other", "number": 3, "actions": [{"code":
          "f = file_text_open_append('log.txt') file_text_write_string(f, 'end:' + string(global.n) + ' ') file_text_close(f)"}]}]}],
      "rooms": [{"name": "rm_count", "width": 64, "height": 64, "speed": 30,
                 "instances": [{"object": "obj_counter", "x": 0, "y": 0}]}]})j";
}

struct RPress {
  std::string command;
  std::vector<std::string> values;  // the watch lines printed after it, in order
};

// What the debugger printed: each press with the values of the watch lines that follow it.
std::vector<RPress> Presses(const std::string& err) {
  std::vector<RPress> presses;
  std::regex press(R"(^\[Debug Information\] -> (.*)$)"),
      watch(R"(^\[Debug Information\] global\.n: (.*)$)");
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, press))
      presses.push_back({m[1], {}});
    else if (std::regex_match(line, m, watch) && !presses.empty())
      presses.back().values.push_back(m[1]);
  }
  return presses;
}

TEST_F(DebuggerGame, RunsPausesAndStepsWithAWatchThatFollows) {
  ASSERT_EQ(Pack(CounterGame(true, 100000)).exit_code, 0);
  PackResult run =
      Shell("cd '" + dir.string() + "' && env SDL_VIDEODRIVER=offscreen TMPDIR='" +
            (dir / "tmp").string() +
            "' RUNNER_DIALOG_ANSWERS='Add,global.n,Pause,Step,Step,Restart,Pause,Stop' "
            "timeout 60 ./game.exe");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<RPress> p = Presses(run.err);
  ASSERT_EQ(p.size(), 7u) << run.err;
  const char* order[] = {"Add", "Pause", "Step", "Step", "Restart", "Pause", "Stop"};
  for (size_t i = 0; i < p.size(); i++) EXPECT_EQ(p[i].command, order[i]);
  ASSERT_EQ(p[1].values.size(), 1u);
  const int paused = std::stoi(p[1].values[0]);
  EXPECT_GE(paused, 1);
  EXPECT_EQ(p[2].values, std::vector<std::string>{std::to_string(paused + 1)})
      << "one step per press";
  EXPECT_EQ(p[3].values, std::vector<std::string>{std::to_string(paused + 2)});
  // Restart runs the paused game again until the next Pause: the Pause prints its watch first,
  // then the Restart that it ended.
  EXPECT_TRUE(p[4].values.empty());
  ASSERT_EQ(p[5].values.size(), 2u);
  const int after_restart = std::stoi(p[5].values[0]);
  EXPECT_EQ(p[5].values[1], p[5].values[0]);
  EXPECT_EQ(p[6].values, std::vector<std::string>{p[5].values[0]}) << "nothing runs while paused";
  EXPECT_EQ(Read(dir / "log.txt"),
            "end:" + std::to_string(paused + 2) + " end:" + std::to_string(after_restart) + " ")
      << "the restart ended the game, and Stop ended it again";
}

TEST_F(DebuggerGame, ADebugGameThatEndsItselfEndsTheRunner) {
  ASSERT_EQ(Pack(CounterGame(true, 3)).exit_code, 0);
  PackResult run = Shell("cd '" + dir.string() + "' && env SDL_VIDEODRIVER=offscreen TMPDIR='" +
                         (dir / "tmp").string() + "' timeout 60 ./game.exe");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Read(dir / "log.txt"), "end:3 ");
  EXPECT_NE(run.err.find("[Messages] counting\n"), std::string::npos) << run.err;
}

TEST_F(DebuggerGame, WithoutDebugModeNoDebuggerTakesTheAnswers) {
  ASSERT_EQ(Pack(CounterGame(false, 3)).exit_code, 0);
  PackResult run =
      Shell("cd '" + dir.string() + "' && env SDL_VIDEODRIVER=offscreen TMPDIR='" +
            (dir / "tmp").string() + "' RUNNER_DIALOG_ANSWERS='Pause' timeout 60 ./game.exe");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("[Debug Information]"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("[Messages]"), std::string::npos) << "no debugger shows the message";
  EXPECT_NE(run.err.find("counting\n"), std::string::npos) << "standard error shows it";
  EXPECT_EQ(Read(dir / "log.txt"), "end:3 ");
}

}  // namespace
