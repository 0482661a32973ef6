// Two copies of one packed game run at once in one folder: each saves the game 200 times under
// the same name, then writes its own registry value 300 times. Neither loses its value, no save
// fails, and the saved game is whole.
#include <fcntl.h>
#include <sys/wait.h>

#include "tests/e2e/Pack_Fixture.h"

using TwoCopies = PackFixture;

TEST_F(TwoCopies, KeepEachOthersRegistryValuesAndSaveWithoutFailing) {
  // Each phase starts when both copies have reached it.
  const char* code =
      "who = parameter_string(1) peer = string(1 - real(who)) "
      "file_text_close(file_text_open_write('saving' + who)) while (!file_exists('saving' + peer)) "
      "{} "
      "failed = 0 "
      "repeat (200) { game_save('shared.sav') if (error_occurred) { failed += 1 error_occurred = "
      "false } } "
      "file_text_close(file_text_open_write('writing' + who)) while (!file_exists('writing' + "
      "peer)) {} "
      "for (i = 0; i < 300; i += 1) registry_write_real('v' + who, i) "
      "f = file_text_open_write('report' + who + '.txt') file_text_write_string(f, string(failed)) "
      "file_text_close(f) game_end()";
  PackResult pack = Pack(std::string(R"({"game_id": 4141, "settings": {"showerrors": false},
      "objects": [{"name": "obj_copy", "events": [{"type": "step", "actions": [{"code": ")") +
                         code + R"("}]}]}],
      "rooms": [{"name": "rm_copy", "width": 32, "height": 32,
                 "instances": [{"object": "obj_copy", "x": 0, "y": 0}]}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  fs::create_directories(dir / "config");

  pid_t copies[2];
  for (int who = 0; who < 2; who++) {
    copies[who] = fork();
    if (copies[who] == 0) {
      fs::current_path(dir);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("TMPDIR", (dir / "tmp").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
      const std::string err = "err" + std::to_string(who) + ".txt";
      const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, STDERR_FILENO);
      execl("./game.exe", "game.exe", std::to_string(who).c_str(), nullptr);
      _exit(127);
    }
    ASSERT_GT(copies[who], 0);
  }
  for (pid_t pid : copies) {
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  for (int who = 0; who < 2; who++) {
    const std::string n = std::to_string(who);
    EXPECT_EQ(Read(dir / ("report" + n + ".txt")), "0") << Read(dir / ("err" + n + ".txt"));
  }

  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = config ? config : "";
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  for (const char* name : {"v0", "v1"}) {
    double value = -1;
    EXPECT_TRUE(
        Registry_ReadReal(TRegistryRoot::CurrentUser, "\\Software\\Corvane\\4141", name, value))
        << name;
    EXPECT_EQ(value, 299) << name;
  }
  if (config)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");

  // The save is whole: it begins with its version and the game's id, and nothing is left beside it.
  CStream save;
  ASSERT_TRUE(save.LoadFromFile((dir / "shared.sav").string()));
  EXPECT_EQ(save.ReadInteger(), 540);
  EXPECT_EQ(save.ReadInteger(), 4141);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}
