// gamepack --run packs a game into a temporary file and plays it in the current directory,
// ending with the game's exit status; --help names the format reference, whose minimal game
// packs and plays.
#include "tests/e2e/Pack_Fixture.h"

namespace {

class GamePackRun : public PackFixture {
 protected:
  std::string Gamepack() const { return std::string(RUNNER_BINARY_DIR) + "/bin/gamepack"; }

  // gamepack --run on json, in the test folder, with its temporary files in tmp/.
  PackResult PackAndPlay(const std::string& json) {
    std::ofstream(dir / "game" / "game.json") << json;
    return Shell("cd '" + dir.string() + "' && env SDL_VIDEODRIVER=offscreen TMPDIR='" +
                 (dir / "tmp").string() + "' '" + Gamepack() + "' --run game");
  }
};

const char* const kWritesAndEnds = R"j({"objects": [{"name": "obj_a", "events": [
    {"type": "create", "actions": [{"code":
      "f = file_text_open_write('played.txt') file_text_write_string(f, 'yes') file_text_close(f) game_end()"
    }]}]}],
    "rooms": [{"instances": [{"object": "obj_a"}]}]})j";

}  // namespace

TEST_F(GamePackRun, PlaysInTheCurrentDirectoryAndEndsWithTheGamesExitStatus) {
  PackResult ended = PackAndPlay(kWritesAndEnds);
  EXPECT_EQ(ended.exit_code, 0) << ended.err;
  EXPECT_EQ(Read(dir / "played.txt"), "yes");
  EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "the packed game is left behind";

  // A fatal run-time error ends the game, and gamepack, with status 1.
  PackResult failed = PackAndPlay(R"j({"objects": [{"name": "obj_a", "events": [
      {"type": "create", "actions": [{"code": "x = never_set"}]}]}],
      "rooms": [{"instances": [{"object": "obj_a"}]}]})j");
  EXPECT_EQ(failed.exit_code, 1) << failed.err;
  EXPECT_NE(failed.err.find("Unknown variable never_set"), std::string::npos) << failed.err;
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));

  // A game that cannot be packed is not played.
  PackResult refused = PackAndPlay(R"j({"rooms": [{"code": "x ="}]})j");
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST_F(GamePackRun, SaysWhatItWroteAndPassesTheArgumentsAfterTwoDashes) {
  std::ofstream(dir / "game" / "game.json") << R"j({"objects": [{"name": "obj_a", "events": [
      {"type": "create", "actions": [{"code":
        "f = file_text_open_write('args.txt') file_text_write_string(f, string(parameter_count()) + ':' + parameter_string(1) + ':' + parameter_string(2)) file_text_close(f) game_end()"
      }]}]}],
      "rooms": [{"name": "rm_a", "instances": [{"object": "obj_a"}]}, {"name": "rm_b"}]})j";
  PackResult played = Shell("cd '" + dir.string() + "' && env SDL_VIDEODRIVER=offscreen TMPDIR='" +
                            (dir / "tmp").string() + "' '" + Gamepack() +
                            "' --run game -- --auto 'two words' > out.txt");
  EXPECT_EQ(played.exit_code, 0) << played.err;
  EXPECT_EQ(Read(dir / "args.txt"), "2:--auto:two words");
  std::string out = Read(dir / "out.txt");
  EXPECT_EQ(out.rfind("gamepack: wrote " + (dir / "tmp").string() + "/gamepack-", 0), 0u) << out;
  EXPECT_NE(out.find(" MiB): 1 object, 2 rooms\n"), std::string::npos) << out;
}

// An interrupt or a termination signal sent to gamepack reaches the game.
TEST_F(GamePackRun, SignallingGamepackEndsTheGameThroughItsGameEnd) {
  std::ofstream(dir / "game" / "game.json") << R"j({"objects": [{"name": "obj_a", "events": [
      {"type": "create", "actions": [{"code":
        "f = file_text_open_write('started.txt') file_text_close(f)"}]},
      {"type": "other", "number": "ev_game_end", "actions": [{"code":
        "f = file_text_open_write('ended.txt') file_text_close(f)"}]}]}],
      "rooms": [{"instances": [{"object": "obj_a"}]}]})j";
  for (int sig : {SIGTERM, SIGINT}) {
    fs::remove(dir / "started.txt");
    fs::remove(dir / "ended.txt");
    pid_t pid = fork();
    if (pid == 0) {
      fs::current_path(dir);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("TMPDIR", (dir / "tmp").c_str(), 1);
      execl(Gamepack().c_str(), "gamepack", "--run", "game", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 600 && !fs::exists(dir / "started.txt"); i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(dir / "started.txt")) << strsignal(sig);
    int status = Stop(pid, sig);
    ASSERT_NE(status, -1) << "gamepack kept running after " << strsignal(sig);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(sig) << " " << status;
    EXPECT_TRUE(fs::exists(dir / "ended.txt")) << strsignal(sig);
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << strsignal(sig);
  }
}

TEST_F(GamePackRun, HelpNamesTheReferenceWhoseMinimalGamePlays) {
  PackResult help = Shell("'" + Gamepack() + "' --help > '" + (dir / "help.txt").string() + "'");
  EXPECT_EQ(help.exit_code, 0);
  std::string text = Read(dir / "help.txt");
  EXPECT_NE(text.find("docs/game-format.md"), std::string::npos) << text;

  // The first JSON block after the reference's heading "A minimal game".
  std::string reference = Read(fs::path(RUNNER_SOURCE_DIR) / "docs" / "game-format.md");
  size_t heading = reference.find("## A minimal game");
  size_t open = reference.find("```json\n", heading);
  ASSERT_NE(open, std::string::npos);
  open += 8;
  std::string game = reference.substr(open, reference.find("```", open) - open);
  PackResult pack = Pack(game);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  // Traced, so that the test can see when the game has started and give it a second to play.
  setenv("PLLOG_TRACE", "1", 1);
  pid_t pid = Start();
  unsetenv("PLLOG_TRACE");
  ASSERT_GT(pid, 0);
  for (int i = 0;
       i < 1200 && Read(dir / "Trace.log").find("Init_Graphics :: Finished") == std::string::npos;
       i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  int status = 0;
  bool running = waitpid(pid, &status, WNOHANG) == 0;
  if (running) status = Stop(pid, SIGTERM);
  std::string err = Read(dir / "err.txt");
  EXPECT_TRUE(running) << "the game ended by itself\n" << err;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  EXPECT_EQ(err.find('['), std::string::npos) << err;  // no box was shown
}

// A run-time error in code that came from a file names the file and the line below the message;
// error_last keeps the message alone, and code written in game.json names no file.
TEST_F(GamePackRun, ARunTimeErrorInCodeFromAFileNamesTheFileAndItsLine) {
  fs::create_directories(dir / "game" / "code");
  std::ofstream(dir / "game" / "code" / "step.gml") << "x = 1\ny = never_set\n";
  std::ofstream(dir / "game" / "game.json") << R"j({"objects": [{"name": "obj_a", "events": [
      {"type": "create", "actions": [{"code": "a = not_set_either"}, {"file": "code/step.gml"},
        {"code": "f = file_text_open_write('last.txt') file_text_write_string(f, error_last) file_text_close(f) game_end()"}]}]}],
      "rooms": [{"instances": [{"object": "obj_a"}]}]})j";
  PackResult played =
      Shell("cd '" + dir.string() +
            "' && env SDL_VIDEODRIVER=offscreen RUNNER_DIALOG_ANSWERS=Ignore,Ignore "
            "TMPDIR='" +
            (dir / "tmp").string() + "' '" + Gamepack() + "' --run game");
  EXPECT_EQ(played.exit_code, 0) << played.err;
  EXPECT_NE(played.err.find("Unknown variable not_set_either\n[Error Messages] -> Ignore"),
            std::string::npos)
      << played.err;
  EXPECT_NE(played.err.find("Unknown variable never_set\nin code/step.gml, line 2\n[Error "
                            "Messages] -> Ignore"),
            std::string::npos)
      << played.err;
  std::string last = Read(dir / "last.txt");
  EXPECT_EQ(last.substr(last.size() - 26), "Unknown variable never_set") << last;
}
