// A game under a cap on its address space (what "ulimit -v" sets, set here in the started game):
// under two million KiB an empty game runs, though a software graphics driver's threads on a
// machine of many processors would reserve that much for their allocators alone; and where the
// cap leaves the driver no room to start, the game ends with the report that no device could be
// made, never with a crash. The address sanitizer's shadow memory takes no such cap.
#include <sys/resource.h>

#include "tests/e2e/Pack_Fixture.h"

namespace {

class AddressSpace : public PackFixture {
 protected:
  // Runs the packed game headless under a cap of kib KiB; its wait status.
  int RunCapped(rlim_t kib) {
    pid_t pid = fork();
    if (pid == 0) {
      const rlimit cap{kib * 1024, kib * 1024};
      setrlimit(RLIMIT_AS, &cap);
      fs::current_path(dir);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("TMPDIR", (dir / "tmp").c_str(), 1);
      int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, STDERR_FILENO);
      execl("./game.exe", "game.exe", nullptr);
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
};

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
TEST_F(AddressSpace, AGameRunsUnderACapAndEndsCleanlyWhereTheDriverHasNoRoom) {
  PackResult pack = Pack(R"json({"objects": [{"name": "obj", "events": [
      {"type": "draw", "actions": [{"code": "draw_circle(20, 20, 10, false) if (current_time > 0) game_end()"}]},
      {"type": "other", "number": 3, "actions": [{"code": "f = file_text_open_write('ended.txt') file_text_close(f)"}]}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj"}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;

  int status = RunCapped(2000000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Read(dir / "err.txt");
  EXPECT_TRUE(fs::exists(dir / "ended.txt")) << Read(dir / "err.txt");
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));

  fs::remove(dir / "ended.txt");
  status = RunCapped(300000);
  const std::string err = Read(dir / "err.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << err;
  EXPECT_NE(err.find("D3D.CreateDevice() Error"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "ended.txt"));
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}
#endif
