// cmake --install puts the runner and gamepack on the PATH's folder and the runner's debug
// information under lib/debug by its build id, where gdb finds it for the runner and for a game
// packed with it.
#include <regex>

#include "tests/e2e/Pack_Fixture.h"

namespace {

class Install : public PackFixture {
 protected:
  // The standard output of cmd, which must succeed.
  std::string Output(const std::string& cmd) {
    PackResult r = Shell(cmd + " > '" + (dir / "out.txt").string() + "'");
    EXPECT_EQ(r.exit_code, 0) << cmd << "\n" << r.err;
    return Read(dir / "out.txt");
  }
};

}  // namespace

TEST_F(Install, TheDebugInformationGoesUnderLibDebugByBuildId) {
  const fs::path prefix = dir / "prefix";
  Output("cmake --install '" + std::string(RUNNER_BINARY_DIR) + "' --prefix '" + prefix.string() +
         "'");
  EXPECT_TRUE(fs::exists(prefix / "bin" / "runner"));
  EXPECT_TRUE(fs::exists(prefix / "bin" / "gamepack"));
  EXPECT_FALSE(fs::exists(prefix / "bin" / "runner.debug")) << "nothing but programs on the PATH";

  std::smatch id;
  std::string notes = Output("readelf -n '" + (prefix / "bin" / "runner").string() + "'");
  ASSERT_TRUE(std::regex_search(notes, id, std::regex("Build ID: ([0-9a-f]{2})([0-9a-f]+)")));
  const fs::path debug =
      prefix / "lib" / "debug" / ".build-id" / id[1].str() / (id[2].str() + ".debug");
  EXPECT_TRUE(fs::exists(debug)) << debug;

  if (std::system("command -v gdb > /dev/null") != 0) GTEST_SKIP() << "gdb is not installed";
  std::ofstream(dir / "game" / "game.json") << R"j({"rooms": [{}]})j";
  Output("'" + (prefix / "bin" / "gamepack").string() + "' '" + (dir / "game").string() + "' -o '" +
         (dir / "game.run").string() + "'");
  for (const fs::path& exe : {prefix / "bin" / "runner", dir / "game.run"}) {
    std::string line = Output("gdb -batch -nx -iex 'set debug-file-directory " +
                              (prefix / "lib" / "debug").string() + "' -ex 'info line main' '" +
                              exe.string() + "'");
    EXPECT_NE(line.find("main.cpp"), std::string::npos) << exe << ": " << line;
  }
}
