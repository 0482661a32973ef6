// Packs games with gamepack and runs them headless.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run/Run_Global.h"
#include "runner/GameData_Chunks.h"
#include "runner/GameData_Cipher.h"
#include "runner/Option_Main.h"
#include "runner/Runner_ReadGame.h"
#include "runner/Support_File.h"
#include "runner/Support_Stream.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int exit_code;
  std::string err;
};

class GameDataPack : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("gamepack_e2e_" + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "game");
    fs::create_directories(dir / "tmp");
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  Result Shell(const std::string& cmd) {
    int status = std::system((cmd + " 2>'" + (dir / "err.txt").string() + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(dir / "err.txt")};
  }

  Result Pack(const std::string& json) {
    std::ofstream(dir / "game" / "game.json") << json;
    return Shell("'" + std::string(RUNNER_BINARY_DIR) + "/bin/gamepack' '" +
                 (dir / "game").string() + "' -o '" + (dir / "game.exe").string() + "'");
  }

  Result Run() {
    return Shell("cd '" + dir.string() + "' && env PLLOG_TRACE=1 SDL_VIDEODRIVER=offscreen TMPDIR='" +
                 (dir / "tmp").string() + "' ./game.exe");
  }

  fs::path dir;
};

}  // namespace

TEST_F(GameDataPack, EmptyGameLoadsEveryChunkAndStopsAtTheEmptyRoomOrder) {
  Result pack = Pack(R"({"game_id": 1000, "debug": false,
                         "settings": {"scale": 50, "showprogress": true}, "sprites": [],
                         "room_order": []})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  EXPECT_NE(fs::status(dir / "game.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
  Result run = Run();
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.err.find("Error: Error in resource data."), std::string::npos) << run.err;
  std::string trace = Read(dir / "Trace.log");
  const char* lines[] = {"Reading data", "Loading", "Loading extension packages",
                         "Loading triggers", "Loading constants", "Loading sounds",
                         "Loading sprites", "Loading backgrounds", "Loading paths",
                         "Loading scripts", "Loading fonts", "Loading time lines",
                         "Loading objects", "Loading rooms", "Loading included files",
                         "Loading help", "Loading library init code", "Loading room order"};
  size_t at = trace.find("**\r\n", trace.find("Runner v8.1"));
  ASSERT_NE(at, std::string::npos) << trace;
  for (const char* line : lines) {
    size_t next = trace.find(std::string("\r\n") + line + "\r\n", at);
    ASSERT_NE(next, std::string::npos) << line << "\n" << trace;
    at = next + 2;
  }
  // Nothing is left in the temporary directory.
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST_F(GameDataPack, BadGameDataStopsWithItsMessage) {
  ASSERT_EQ(Pack(R"({"game_id": 7})").exit_code, 0);
  const std::string packed = Read(dir / "game.exe");
  const std::string runner = Read(fs::path(RUNNER_BINARY_DIR) / "bin" / "runner");
  // A container sealed by hand behind the runner, its header version or resource block changed.
  auto sealed = [&](int32_t version, int64_t resource_size) {
    TGameDataDesc d;
    d.room_order = {0};
    CStream resources, body, exe;
    GameData_WriteResources(resources, d);
    if (resource_size >= 0) resources.SetSize(resource_size);
    GameData_WriteHeader(body, d, TOptions{}, resources);
    body.SetPosition(0);
    body.WriteInteger(version);
    exe.Write(runner.data(), runner.size());
    GameData_Seal(body, exe);
    return std::string(reinterpret_cast<const char*>(exe.Memory()), size_t(exe.Size()));
  };
  std::string flipped = packed;
  flipped[flipped.size() - 40] ^= 1;
  struct Case { const char* what; std::string exe; const char* message; } cases[] = {
      {"one flipped byte", flipped, "Error: Error in resource data."},
      {"cut short", packed.substr(0, packed.size() - 100), "Error: Error in resource data."},
      {"no game data", runner, "Error: Not a valid game file."},
      {"header version 800", sealed(800, -1), "Error: Wrong version number."},
      {"resource block cut inside the ids", sealed(810, 20),
       "Failed to load the game data. File seems corrupted."},
  };
  for (const Case& c : cases) {
    {
      std::ofstream out(dir / "game.exe", std::ios::binary | std::ios::trunc);
      out << c.exe;
    }
    Result run = Run();
    EXPECT_EQ(run.exit_code, 1) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << c.what;
  }
}

TEST_F(GameDataPack, WrittenGameReadsBackAsDescribed) {
  TPicture picture;
  picture.width = 3;
  picture.height = 2;
  picture.pixels = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
  std::vector<uint8_t> bmp = Picture_EncodeBMP(picture);
  std::ofstream(dir / "game" / "load.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
  Result pack = Pack(R"({"game_id": -77, "debug": true,
      "settings": {"fullscreen": true, "scale": -1, "windowcolor": 255, "resolution": 3,
                   "keyf9": false, "priority": 2, "showprogress": false, "loadimage": "load.bmp",
                   "loadalpha": 12, "aborterrors": true, "uninitzero": true, "argerrors": false},
      "sprites": [], "rooms": [], "room_order": []})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;

  // Read in this process by the engine's loader, which stops at the empty room order.
  CStream exe;
  ASSERT_TRUE(exe.LoadFromFile((dir / "game.exe").string()));
  ASSERT_TRUE(File_MakeTempDirIn((dir / "tmp").string()));
  testing::internal::CaptureStderr();
  bool ok = Runner_ReadGameData(exe);
  std::string err = testing::internal::GetCapturedStderr();
  File_RemoveTempDir();
  EXPECT_FALSE(ok);
  EXPECT_NE(err.find("Error: Error in resource data."), std::string::npos) << err;
  EXPECT_EQ(Runner_GameId, -77);
  EXPECT_TRUE(Runner_DebugMode);
  TOptions expected;
  expected.fullscreen = true;
  expected.scale = -1;
  expected.windowcolor = 255;
  expected.resolution = 3;
  expected.keyf9 = false;
  expected.priority = 2;
  expected.showprogress = false;
  expected.loadalpha = 12;
  expected.aborterrors = expected.uninitzero = true;
  expected.argerrors = false;
  CStream a, b;
  ASSERT_TRUE(ROptions.loadimage);
  EXPECT_EQ(ROptions.loadimage->pixels, picture.pixels);
  ROptions.loadimage.reset();
  Option_SaveToStream(a, expected);
  Option_SaveToStream(b, ROptions);
  EXPECT_EQ(a.ConvertToString(), b.ConvertToString());  // every other field as described
}

TEST_F(GameDataPack, RefusesWhatItCannotWrite) {
  struct Case { const char* json; const char* message; } cases[] = {
      {R"({"game_id": "x"})", "game.json: /game_id: expected a 32-bit integer"},
      {R"({"game_id": 4294967296})", "/game_id: expected a 32-bit integer"},
      {R"({"settings": {"scale": true}})", "/settings/scale: expected an integer"},
      {R"({"settings": {"colour": 1}})", "/settings/colour: not a field of the settings"},
      {R"({"settings": {"loadalpha": 300}})", "/settings/loadalpha: expected an integer from 0 to 255"},
      {R"({"settings": {"loadimage": "none.png"}})", "/settings/loadimage: cannot read the picture"},
      {R"({"sprites": [{"name": "spr"}]})", "/sprites/0: this kind cannot be written yet"},
      {R"({"room_order": ["rm_main"]})", "/room_order/0: not a room of the game"},
      {R"({"rooms": {}})", "/rooms: expected a list"},
      {R"({"levels": []})", "/levels: not a field of the game description"},
      {R"({"game_id": 1,)", "game.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    fs::remove(dir / "game.exe");
    Result r = Pack(c.json);
    EXPECT_EQ(r.exit_code, 2) << c.json;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.json << "\n" << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir / "game.exe"));
  }
}
