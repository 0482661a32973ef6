// Extension packages: the chunk written and read back with its files unpacked and its script
// sections, names that would leave the temporary directory, calls of script functions with the
// caller's arguments kept, secure mode, and the preparing and start-up failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Extension_Main.h"
#include "runner/resources/Script_Main.h"
#include "tests/code/Code_World.h"

namespace fs = std::filesystem;

namespace {

// An empty extname makes the loader use the function's own name, and an argcount of -1 lets
// scripts pass varying numbers of arguments.
CExtensionFunction Function(const std::string& name, const std::string& extname = "",
                            int32_t argcount = -1) {
  CExtensionFunction f;
  f.s_name = name;
  f.s_extname = extname;
  f.s_argcount = argcount;
  return f;
}

CExtensionFile File(const std::string& name, int32_t kind,
                    std::vector<CExtensionFunction> functions = {}) {
  CExtensionFile file;
  file.s_filename = name;
  file.s_kind = kind;
  file.s_functions = std::move(functions);
  return file;
}

// Gives each test a temporary directory of its own inside base and a way to send packages through
// the chunk format. The packages, the script state and the secure mode flag are global, so they
// are reset on both sides of a test.
class Extension : public WorldTest {
 protected:
  void SetUp() override {
    RFoundation& f = Foundation();
    WorldTest::SetUp();
    base = fs::temp_directory_path() / ("extension_test_" + std::to_string(getpid()));
    fs::create_directories(base);
    ASSERT_TRUE(File_MakeTempDirIn(base.string()));
    // Script code reaches extension functions through this hook; the tests that use Run on such a
    // function depend on it.
    Code_Function_World.extensionCall = Extension_CallFunction;
    // Errors are neither shown, logged nor made to abort, so a test can read them from the script
    // context and carry on.
    f.ROptions.showerrors = f.ROptions.logerrors = f.ROptions.aborterrors = false;
    Script().Code_Aborting = false;
    World().Run_SecureMode = false;
  }
  void TearDown() override {
    Extension_Clear();
    File_RemoveTempDir();
    fs::remove_all(base);
    World().Run_SecureMode = false;
    Script().Code_Aborting = false;
    WorldTest::TearDown();
  }

  // Writes the packages with their files' bytes and reads them back: the loader's result, its
  // messages in err.
  bool Load(std::vector<CExtensionPackage> packages,
            std::vector<std::vector<std::string>> contents) {
    // The save takes the packages from the world and the file bytes from contents, which is
    // indexed by package and then by file in the same order.
    World().Extension_Packages = std::move(packages);
    CStream chunk;
    Extension_SaveToStream(chunk, contents);
    // Without this, a later check could be met by the packages put in above instead of those read
    // from the chunk.
    Extension_Clear();
    chunk.SetPosition(0);
    testing::internal::CaptureStderr();
    bool ok = Extension_LoadFromStream(chunk);
    err = testing::internal::GetCapturedStderr();
    return ok;
  }

  // One package of one script file holding the given functions and text.
  bool LoadScripts(std::vector<CExtensionFunction> functions, const std::string& text) {
    CExtensionPackage p;
    p.s_name = "pkg";
    p.s_includes = {File("code.gml", ekScript, std::move(functions))};
    return Load({p}, {{text}});
  }

  fs::path base;
  std::string err;
};

}  // namespace

TEST_F(Extension, TheChunkUnpacksItsFilesAndGivesScriptFunctionsTheirSections) {
  CExtensionFunction strings = Function("many", "", 5);
  // String arguments and a return type of 7 are set on purpose: with five arguments the loader is
  // expected to turn both into etReal.
  strings.s_argtype.fill(etString);
  strings.s_returntype = 7;
  CExtensionPackage p;
  p.s_name = "pkg";
  p.s_folder = "pkf";
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end.
  const std::string binary("\x00\x01\xff text", 8);
  p.s_includes = {
      File("data.bin", ekOther), File("nothing", ekNoData),
      File("code.gml", ekScript, {Function("  twice "), Function("later", "dup"), strings})};
  // Mixes the three line endings \r\n, \n and \r, puts a line before the first #define that
  // belongs to no section, defines dup twice, and surrounds the name many with spaces.
  const std::string script =
      "not a function\n#define twice\r\nreturn argument0 * 2\r\n\r\n#define dup\nreturn 1\n"
      "#define dup\rreturn 2\n#define  many \nreturn argument_count";
  ASSERT_TRUE(Load({p}, {{binary, "", script}})) << err;

  std::ifstream in(fs::path(File_GetTempDir()) / "pkf" / "data.bin", std::ios::binary);
  std::stringstream unpacked;
  unpacked << in.rdbuf();
  EXPECT_EQ(unpacked.str(), binary);
  // A file of kind ekNoData is listed in the package but nothing is unpacked for it.
  EXPECT_FALSE(fs::exists(fs::path(File_GetTempDir()) / "pkf" / "nothing"));

  const CExtensionFile& code = World().Extension_Packages[0].s_includes[2];
  EXPECT_EQ(code.s_functions[0].s_name, "twice");
  // The name was given with spaces and no extname: it is trimmed first, then used as the name of
  // the section to look up.
  EXPECT_EQ(code.s_functions[0].s_extname, "twice");
  // The line break directly before the next #define is not part of the section. Of the two \r\n
  // pairs in the text, one therefore remains.
  EXPECT_EQ(code.s_functions[0].s_script, "return argument0 * 2\r\n");
  // The function is called later, but its section is found through its extname, dup.
  EXPECT_EQ(code.s_functions[1].s_script, "return 2");  // the later section wins
  EXPECT_EQ(code.s_functions[2].s_script, "return argument_count");
  EXPECT_EQ(code.s_functions[2].ArgTypeAt(0), etReal);  // more than 4 arguments: reals
  EXPECT_EQ(code.s_functions[2].s_returntype, etReal);
  // Ids count the functions in load order from 0: twice, later, many. Id 3 is past the end and
  // gives -100, and scripts see an id with Code_Function_ExtensionBase added.
  EXPECT_EQ(Extension_FindFunctionId("later"), 1);
  EXPECT_EQ(Extension_GetArgCount(2), 5);
  EXPECT_EQ(Extension_GetArgCount(3), -100);
  EXPECT_EQ(Extension_GetFunctionName(0), "twice");
  int32_t id = -1;
  ASSERT_TRUE(Code_Function_Find("many", id));
  EXPECT_EQ(id, Code_Function_ExtensionBase + 2);
}

TEST_F(Extension, NamesThatLeaveTheirFolderRefuseTheLoad) {
  // Either part of the path can be at fault: in the first three cases the folder, in the last
  // three the file name, the empty one included.
  struct {
    const char* folder;
    const char* file;
  } cases[] = {{"../up", "a.bin"}, {"sub/dir", "a.bin"}, {"..", "a.bin"},
               {"ok", "../a.bin"}, {"ok", "a\\b"},       {"ok", ""}};
  for (const auto& c : cases) {
    CExtensionPackage p;
    p.s_folder = c.folder;
    p.s_includes = {File(c.file, ekLibrary)};
    EXPECT_FALSE(Load({p}, {{"x"}})) << c.folder << " " << c.file;
    EXPECT_NE(err.find("Error in loading extension packages."), std::string::npos) << err;
  }
  // The temporary directory lies in base, so a folder of "../up" would have appeared here, and
  // ".." would have put a.bin directly into base.
  EXPECT_FALSE(fs::exists(base / "up"));
  EXPECT_FALSE(fs::exists(base / "a.bin"));
  // Two packages that unpack a file of one name into one folder.
  CExtensionPackage p;
  // The name is harmless in itself; the second package fails because the first has already
  // unpacked a.bin there.
  p.s_folder = "same";
  p.s_includes = {File("a.bin", ekOther)};
  EXPECT_FALSE(Load({p, p}, {{"1"}, {"2"}}));
}

TEST_F(Extension, AScriptFunctionSeesItsArgumentsAndGivesTheCallersBack) {
  ASSERT_TRUE(LoadScripts({Function("ext_args")},
                          "#define ext_args\nreturn argument0 + argument1 * 10 + argument2 * 100 + "
                          "argument15 * 1000"));
  ASSERT_TRUE(Extension_Prepare());
  // The caller's own arguments are chosen to show up in the sum if they leak into the function:
  // the 5 in argument2 would add 500.
  Script().Code_Arguments[0] = Code_String("mine");
  Script().Code_Arguments[2] = Code_Real(5);
  Script().Script_Running.argumentCount = 3;
  // The first call gives 1 + 7 * 10 = 71 and the second 0, as arguments that are not passed count
  // as 0, up to argument15.
  EXPECT_EQ(Run("return ext_args(1, 7) + ext_args()"), "71");
  EXPECT_EQ(Script().Code_Arguments[0].str, "mine");
  EXPECT_EQ(Script().Code_Arguments[2].val, 5);
  EXPECT_EQ(Script().Script_Running.argumentCount, 3);
}

TEST_F(Extension, FailuresNameTheFunctionOrThePackage) {
  // The text has no section for ext_empty. That does not stop the load or the preparation; it
  // becomes an error when the function is called.
  ASSERT_TRUE(LoadScripts({Function("ext_bad"), Function("ext_empty")},
                          "#define ext_bad\nreturn undefined_thing"));
  ASSERT_TRUE(Extension_Prepare());
  EXPECT_EQ(Run("ext_bad()").find("error@"), 0u);
  EXPECT_EQ(Script().Code_ErrorText.rfind("In extension function ext_bad:\r", 0), 0u)
      << Script().Code_ErrorText;
  RValue result;
  EXPECT_FALSE(Extension_CallFunction(1, nullptr, nullptr, result, nullptr, 0));
  EXPECT_EQ(Script().Code_ErrorText, "Extension function ext_empty has no code.");
  // Two functions were loaded, so id 2 is the first one out of range.
  EXPECT_FALSE(Extension_CallFunction(2, nullptr, nullptr, result, nullptr, 0));

  // Function 0 would fail anyway with its own message, so the different text shows that secure
  // mode refuses before the script runs.
  World().Run_SecureMode = true;
  EXPECT_FALSE(Extension_CallFunction(0, nullptr, nullptr, result, nullptr, 0));
  EXPECT_EQ(Script().Code_ErrorText, "In secure mode you cannot use extension packages.");

  // The unclosed bracket is accepted by the load, which just stores the text; compiling it is the
  // work of Extension_Prepare.
  ASSERT_TRUE(LoadScripts({Function("ext_broken")}, "#define ext_broken\nx = (1"));
  EXPECT_FALSE(Extension_Prepare());
  EXPECT_EQ(Script().Code_ErrorLast.rfind("COMPILATION ERROR in extension package pkg\r", 0), 0u)
      << Script().Code_ErrorLast;
  EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeFatal);  // fatal
}

TEST_F(Extension, StartFunctionsRunInOrderAndAMissingOneStopsTheGame) {
  CExtensionPackage p;
  p.s_name = "pkg";
  // The first file names no start function and is passed over without an error.
  p.s_includes = {File("none.gml", ekScript), File("a.gml", ekScript, {Function("ext_a")}),
                  File("b.gml", ekScript, {Function("ext_b")})};
  p.s_includes[1].s_init = "ext_a";
  p.s_includes[2].s_init = "ext_b";
  // Start and end functions are looked up in their own file, so ext_a is not found from b.gml
  // although the package has it.
  p.s_includes[2].s_final = "ext_a";  // a function of another file
  ASSERT_TRUE(
      Load({p}, {{"", "#define ext_a\nglobal.log += 'a'", "#define ext_b\nglobal.log += 'b'"}}));
  ASSERT_TRUE(Extension_Prepare());
  // The scripts append with +=, so the variable needs a string value before they run.
  Run("global.log = ''");
  EXPECT_TRUE(Extension_RunInitFunctions());
  EXPECT_EQ(Run("return global.log"), "'ab'");
  EXPECT_FALSE(Extension_RunFinalFunctions());
  EXPECT_EQ(Script().Code_ErrorLast, "Could not locate initialization function ext_a");
  // A missing function ends the game even though SetUp switched aborterrors off.
  EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeFatal);

  // Clears the stop raised by the failure above, so the next refusal is judged on its own.
  Script().Code_Aborting = false;
  World().Run_SecureMode = true;
  EXPECT_FALSE(Extension_RunInitFunctions());
  EXPECT_EQ(Script().Code_ErrorLast, "In secure mode you cannot use extension packages.");
}

TEST_F(Extension, ConstantsAreDefinedAndSecureModeLoadsNoLibrary) {
  RWorld& w = World();
  CExtensionPackage p;
  // The bytes unpacked as lib.so are plain text that no loader could open, so the preparation
  // below can succeed only by leaving the library alone.
  p.s_includes = {File("lib.so", ekLibrary, {Function("ext_lib", "missing", 0)})};
  CExtensionConstant c;
  c.s_name = "EXT_ANSWER";
  c.s_value = "40 + 2";
  p.s_includes[0].s_constants = {c};
  ASSERT_TRUE(Load({p}, {{"not a library"}}));
  w.Run_SecureMode = true;
  ASSERT_TRUE(Extension_Prepare());
  // The slot exists for the function but stays without a library handle.
  EXPECT_EQ(w.Extension_Slots[0].handle, -1);
  w.Run_SecureMode = false;
  // The value is an expression rather than a number: "40 + 2" is evaluated to 42. It was defined
  // although the preparation ran in secure mode.
  EXPECT_EQ(Run("return EXT_ANSWER"), "42");
}
