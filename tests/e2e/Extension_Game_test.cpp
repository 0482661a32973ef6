// A packed game with an extension package: an outside library's functions, a script file's
// functions with an initialization and a finalization function, and a constant, all called from
// the game's code; the same game in secure mode is stopped at its start. gamepack refuses
// packages the runner could not load or compile.
#include "tests/e2e/Pack_Fixture.h"

namespace {

// The text before the first #define belongs to no function. tools_twice reads argument2 although
// the game passes two arguments, so the result shows both the argument count and the value of an
// argument left out: tools_twice(5, 1) gives 5 * 2 + 2 * 100 + 0 = 210.
const char* const kTools =
    "Helpers of the test package.\n"
    "#define tools_start\n"
    "global.started = 1\n"
    "#define tools_twice\n"
    "return argument0 * 2 + argument_count * 100 + argument2\n"
    "#define tools_stop\n"
    "f = file_text_open_write('final.txt')\n"
    "file_text_write_string(f, 'stopped')\n"
    "file_text_close(f)\n";

// The raw string needs the delimiter json because the game's code ends in a parenthesis and a
// quote, which would close a plain raw string. The last value looks for ext/fixture.dll although
// the file comes from lib/: it is unpacked under the package's folder name, without its own
// directory.
const char* const kGame = R"json({
  "extensions": [{"name": "ext_test", "folder": "ext", "files": [
    {"file": "lib/fixture.dll", "kind": "library", "functions": [
      {"name": "ext_add4", "external": "fixture_add4", "args": ["real", "real", "real", "real"]},
      {"name": "ext_length_plus", "external": "fixture_length_plus", "args": ["string", "real"]},
      {"name": "ext_join", "external": "fixture_join4", "calltype": "stdcall",
       "args": ["real", "string", "string", "real"], "returns": "string"}],
     "constants": [{"name": "EXT_BASE", "value": "40 + 2"}]},
    {"file": "tools.gml", "kind": "script", "init": "tools_start", "final": "tools_stop",
     "functions": [{"name": "tools_start", "args": []}, {"name": "tools_stop", "args": []},
                   {"name": "tools_twice"}]}]}],
  "objects": [{"name": "obj_main", "events": [{"type": "create", "actions": [{"code":
    "s = string(ext_add4(1, 2, 3, 4.5)) + ';' + string(ext_length_plus('abcd', 0.5)) + ';' + ext_join(1.5, 'ab', 'cd', 2) + ';' + string(EXT_BASE) + ';' + string(tools_twice(5, 1)) + ';' + string(global.started) + ';' + string(file_exists(temp_directory + '/ext/fixture.dll')) f = file_text_open_write('out.txt') file_text_write_string(f, s) file_text_close(f) game_end()"}]}]}],
  "rooms": [{"name": "rm_main", "instances": [{"object": "obj_main", "x": 0, "y": 0}]}]})json";

class ExtensionGame : public PackFixture {
 protected:
  // The base set-up runs first, since the package files go below its dir. Their places match the
  // file entries of kGame.
  void SetUp() override {
    PackFixture::SetUp();
    fs::create_directories(dir / "game" / "lib");
    fs::copy_file(DLL_FIXTURE_FILE, dir / "game" / "lib" / "fixture.dll");
    // The temporary stream closes at the end of the statement, so the text is complete before
    // gamepack reads it.
    std::ofstream(dir / "game" / "tools.gml") << kTools;
  }

  // Packs a game whose extensions section is the given JSON: gamepack's result.
  PackResult PackExtensions(const std::string& extensions) {
    // The rest of the game is one bare room, so a refusal comes from the extensions.
    return Pack(R"({"extensions": )" + extensions + R"(, "rooms": [{"name": "rm"}]})");
  }
};

}  // namespace

TEST_F(ExtensionGame, CallsThePackagesFunctionsAndConstants) {
  PackResult pack = Pack(kGame);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The sums are 1 + 2 + 3 + 4.5 = 10.50 and 4 + 0.5 = 4.50, and EXT_BASE is evaluated as an
  // expression, 40 + 2 = 42. The first of the two closing ones shows that tools_start ran before
  // the create event.
  EXPECT_EQ(Read(dir / "out.txt"), "10.50;4.50;1.5|ab|cd|2;42;210;1;1") << run.err;
  // The game's code does not call tools_stop; its text appears because the runner calls it as the
  // finalization function.
  EXPECT_EQ(Read(dir / "final.txt"), "stopped");
}

TEST_F(ExtensionGame, SecureModeStopsTheGameAtItsStart) {
  PackResult pack = Pack(kGame);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  ASSERT_TRUE(WriteSecureModePreferences());
  const fs::path config = dir / "config";

  // XDG_CONFIG_HOME makes the game read its preferences from the test's own folder instead of the
  // user's.
  PackResult run =
      Shell("cd '" + dir.string() + "' && env XDG_CONFIG_HOME='" + config.string() +
            "' SDL_VIDEODRIVER=offscreen TMPDIR='" + (dir / "tmp").string() + "' ./game.exe");
  EXPECT_NE(run.err.find("In secure mode you cannot use extension packages."), std::string::npos)
      << run.err;
  // Neither the create event nor the finalization function may have run.
  EXPECT_FALSE(fs::exists(dir / "out.txt"));
  EXPECT_FALSE(fs::exists(dir / "final.txt"));
}

TEST_F(ExtensionGame, PackagesTheRunnerCouldNotUseAreRefusedWhenPacking) {
  std::ofstream(dir / "game" / "bad.gml") << "#define bad_fn\nx = 1\ny = (2\n";
  struct {
    const char* extensions;
    // A part of the expected error text. Paths count from 0, so args/4 is the fifth argument.
    const char* message;
  } cases[] = {
      {R"([{"folder": "../up", "files": []}])",
       "/extensions/0/folder: expected a plain folder name"},
      {R"([{"files": [{"file": "tools.gml", "kind": "script", "functions": [{"name": "absent"}]}]}])",
       "/extensions/0/files/0/functions/0/name: the script file has no \"#define absent\""},
      {R"([{"files": [{"file": "bad.gml", "kind": "script", "functions": [{"name": "bad_fn"}]}]}])",
       "line 3"},
      {R"([{"files": [{"file": "lib/fixture.dll", "kind": "library", "functions": [{"name": "f"}]}]}])",
       "/extensions/0/files/0/functions/0/args: a library function takes a list of argument types"},
      {R"([{"files": [{"file": "tools.gml", "kind": "library", "functions":
           [{"name": "f", "args": ["real", "real", "real", "real", "string"]}]}]}])",
       "/extensions/0/files/0/functions/0/args/4: a function of more than 4 arguments takes reals "
       "only"},
      {R"([{"files": [{"file": "tools.gml", "kind": "script", "init": "nothing"}]}])",
       "/extensions/0/files/0/init: no function of this file is named \"nothing\""},
      {R"([{"files": [{"file": "tools.gml", "kind": "scripts"}]}])",
       "/extensions/0/files/0/kind: expected library, script, none or other"},
      {R"([{"folder": "f", "files": [{"file": "tools.gml"}, {"file": "lib/../tools.gml"}]}])",
       "another file of the folder f is named tools.gml"},
  };
  for (const auto& c : cases) {
    PackResult pack = PackExtensions(c.extensions);
    EXPECT_NE(pack.exit_code, 0) << c.extensions;
    EXPECT_NE(pack.err.find(c.message), std::string::npos) << c.extensions << "\n" << pack.err;
  }
}
