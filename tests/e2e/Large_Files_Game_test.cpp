// Files of a gigabyte that a game points its readers at (code, saved games, INI, text, sprite and
// model files) are refused by their head or their size before they are read: under a cap on the
// address space far below what reading them whole would take, each reader gives its own failure and
// the game goes on.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/Pack_Fixture.h"

namespace {

constexpr off_t kGigabyte = off_t{1} << 30;
constexpr int32_t kGameId = 41;

// A sparse file of a gigabyte that begins with head.
bool MakeLarge(const fs::path& path, const std::string& head = {}) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok = write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                  ftruncate(fd, kGigabyte) == 0;
  return close(fd) == 0 && ok;
}

std::string Integer(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == by)
      parts.emplace_back();
    else
      parts.back().push_back(c);
  }
  return parts;
}

class LargeFilesGame : public PackFixture {};

}  // namespace

TEST_F(LargeFilesGame, AreRefusedByTheirHeadOrSizeBeforeTheyAreRead) {
  const std::string create =
      "s = ''; execute_file('big.gml'); s += error_last + '|'; "
      "ini_open('big.ini'); ini_read_string('a', 'b', 'x'); s += error_last + '|'; ini_close(); "
      "s += string(load_info('big.txt')) + '|'; splash_show_text('big.txt', 1); "
      "s += error_last + '|'; s += string(sprite_add_sprite('big.cvspr')) + '|'; "
      "s += string(d3d_model_load(d3d_model_create(), 'big.d3d')) + '|'; "
      "step = 0; game_load('big.sav');";
  const std::string step =
      "step += 1; s += error_last + '|'; if (step == 1) { game_load('head.sav'); exit; } "
      "f = file_text_open_write('report.txt'); file_text_write_string(f, s); file_text_close(f); "
      "game_end();";
  PackResult pack = Pack(R"({"game_id": )" + std::to_string(kGameId) +
                         R"(, "settings": {"showerrors": false},
      "objects": [{"name": "obj", "events": [
        {"type": "create", "actions": [{"code": )" +
                         Pack_Quoted(create) + R"(}]},
        {"type": "step", "actions": [{"code": )" +
                         Pack_Quoted(step) + R"(}]}]}],
      "rooms": [{"name": "rm", "instances": [{"object": "obj", "x": 0, "y": 0}]}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  for (const char* name : {"big.gml", "big.ini", "big.txt", "big.cvspr", "big.sav"})
    ASSERT_TRUE(MakeLarge(dir / name)) << name;
  ASSERT_TRUE(MakeLarge(dir / "head.sav", Integer(540) + Integer(kGameId)));
  ASSERT_TRUE(MakeLarge(dir / "big.d3d", "100\n48000000\n"));  // as many entries as it can hold
#if defined(__SANITIZE_ADDRESS__)
  const std::string cap;  // the address sanitizer maps far more than the cap
#else
  const std::string cap = "ulimit -v 2600000 && ";  // 2.6 GB of address space
#endif
  PackResult run =
      Shell("cd '" + dir.string() + "' && " + cap + "env SDL_VIDEODRIVER=offscreen TMPDIR='" +
            (dir / "tmp").string() + "' timeout -s KILL 120 ./game.exe");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> seen = Split(Read(dir / "report.txt"), '|');
  const std::vector<std::string> expected = {"Trying to execute non-existing file.",
                                             "Trying to read from undefined INI file",
                                             "0",
                                             "Text file not found.",
                                             "-1",
                                             "0",
                                             "Cannot load game saved with other version.",
                                             "Failed to load game from file head.sav"};
  ASSERT_GE(seen.size(), expected.size()) << Read(dir / "report.txt");
  for (size_t i = 0; i < expected.size(); i++)
    EXPECT_NE(seen[i].find(expected[i]), std::string::npos) << i << ": " << seen[i];
}
