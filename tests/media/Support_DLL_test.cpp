/*
 * Runs the library calls against a real shared object, copied under the names a test needs into a
 * scratch folder that DLL_Folder points at. DLL_Define hands out an id that indexes
 * Media().DLL_Functions, DLL_Call takes that id, and DLL_Free and DLL_FreeAll unload libraries
 * while their entries stay. Failures show as an id of -1 or as text in Script().Code_ErrorLast.
 * All of this is global state, so the fixture clears it around each test, and Library_OpenCount
 * shows whether loads were shared and released.
 */
#include "media/Support_DLL.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Script_Context.h"
#include "media/Media_Context.h"
#include "platform/dll/Library_Testing.h"
#include "tests/media/dll_fixture/Dll_Fixture.h"

namespace {

const char* const kLib = "dll_fixture.so";

class SupportDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // If mkdtemp fails the path stays empty, and Add would then copy to a name relative to the
    // current directory; the assertion ends the test before that.
    ASSERT_FALSE(scratch.path.empty());
    scratch.Add(kLib);
    Media().DLL_Folder = scratch.path;
    Script().Code_ErrorLast.clear();
    Script().Code_ErrorOccurred = false;
  }
  void TearDown() override {
    // The reset has to come before the count, since most tests leave their libraries loaded. One
    // still open here would also upset the counts of the next test.
    Media_Reset();
    EXPECT_EQ(Library_OpenCount(), 0);
  }

  // The count comes from the list itself, so the two cannot disagree; the test of a negative count
  // calls DLL_Define directly for that reason.
  static int32_t Define(const std::string& lib, const std::string& fn, std::vector<int32_t> kinds,
                        int32_t result = ty_real) {
    return DLL_Define(lib, fn, dll_cdecl, static_cast<int32_t>(kinds.size()), kinds.data(), result);
  }
  static RValue Call(int32_t id, const std::vector<RValue>& args) {
    // Starts as text so that a DLL_Call that returned without writing its result would be noticed:
    // the caller would find a string where it expects a real 0.
    RValue result = Code_String("left from before");
    DLL_Call(id, static_cast<int32_t>(args.size()), args.data(), result);
    return result;
  }

  DllFixtureFolder scratch;
};

// A real that still holds text from an earlier use, as reals may.
RValue StaleReal(double v) {
  RValue r = Code_String("stale");
  Code_SetReal(r, v);
  return r;
}

TEST_F(SupportDllTest, CallsPassEachArgumentAsItsDeclaredKind) {
  // The expected values single out each argument. For fixture_mix4, "abc", 2, "de" and 7 give
  // 1000*3 + 100*2 + 10*2 + 7 = 3227, and fixture_weigh16 on 1 to 16 gives the sum of their
  // squares, 1496. In the last case the text "9" declared as a real counts as 0, so the sum is
  // 0+2+3+4 = 9; read as a number it would give 18.
  struct Case {
    const char* function;
    std::vector<int32_t> kinds;
    int32_t result;
    std::vector<RValue> args;
    RValue expected;
  } cases[] = {
      {"fixture_none", {}, ty_real, {}, Code_Real(42)},
      {"fixture_add4",
       {0, 0, 0, 0},
       ty_real,
       {Code_Real(1), Code_Real(2), Code_Real(3), Code_Real(4.5)},
       Code_Real(10.5)},
      {"fixture_mix4",
       {1, 0, 1, 0},
       ty_real,
       {Code_String("abc"), Code_Real(2), Code_String("de"), Code_Real(7)},
       Code_Real(3227)},
      {"fixture_join4",
       {0, 1, 1, 0},
       ty_string,
       {Code_Real(1.5), Code_String("ab"), Code_String("cd"), Code_Real(2)},
       Code_String("1.5|ab|cd|2")},
      {"fixture_length_plus",
       {1, 0},
       ty_real,
       {Code_String("abcd"), Code_Real(0.5)},
       Code_Real(4.5)},
      {"fixture_echo", {1}, ty_string, {Code_String("h\xC3\xA9llo")}, Code_String("h\xC3\xA9llo")},
      {"fixture_echo", {1}, ty_string, {Code_String("")}, Code_String("")},
      {"fixture_null", {}, ty_string, {}, Code_String("")},
      {"fixture_weigh16",
       std::vector<int32_t>(16, ty_real),
       ty_real,
       {Code_Real(1), Code_Real(2), Code_Real(3), Code_Real(4), Code_Real(5), Code_Real(6),
        Code_Real(7), Code_Real(8), Code_Real(9), Code_Real(10), Code_Real(11), Code_Real(12),
        Code_Real(13), Code_Real(14), Code_Real(15), Code_Real(16)},
       Code_Real(1496)},
      // The declared kind decides, whatever the value holds.
      {"fixture_echo", {1}, ty_string, {StaleReal(5)}, Code_String("")},
      {"fixture_add4",
       {0, 0, 0, 0},
       ty_real,
       {Code_String("9"), Code_Real(2), Code_Real(3), Code_Real(4)},
       Code_Real(9)},
  };
  for (const Case& c : cases) {
    const int32_t id = Define(kLib, c.function, c.kinds, c.result);
    ASSERT_GE(id, 0) << c.function;
    const RValue got = Call(id, c.args);
    EXPECT_EQ(got.kind, c.expected.kind) << c.function;
    // Only the field that belongs to the kind is compared, as the other may hold leftovers.
    if (c.expected.kind == vkString)
      EXPECT_EQ(got.str, c.expected.str) << c.function;
    else
      EXPECT_EQ(got.val, c.expected.val) << c.function;
  }
  EXPECT_EQ(Script().Code_ErrorLast, "");
  EXPECT_EQ(Library_OpenCount(), 1);  // one library for all the definitions
}

TEST_F(SupportDllTest, CallErrorsLeaveZeroAndSetOnlyTheLastErrorText) {
  const int32_t id = Define(kLib, "fixture_add4", {0, 0, 0, 0});
  // The id must be exactly 0 here, because the table below uses 1 as the first id that was never
  // given out.
  ASSERT_EQ(id, 0);
  const RValue r = Code_Real(1);
  struct Case {
    int32_t id;
    std::vector<RValue> args;
    const char* message;
  } cases[] = {
      {-1, {}, "Unable to find DLL function with id=-1"},
      {1, {r, r, r, r}, "Unable to find DLL function with id=1"},
      {id, {r, r, r}, "Calling DLL function with wrong number of arguments."},
      {id, {r, r, r, r, r}, "Calling DLL function with wrong number of arguments."},
  };
  for (const Case& c : cases) {
    // Cleared for each case, or a call that reported nothing could pass on the message of the case
    // before it.
    Script().Code_ErrorLast.clear();
    const RValue got = Call(c.id, c.args);
    EXPECT_EQ(got.kind, ty_real) << c.message;
    EXPECT_EQ(got.val, 0.0) << c.message;
    EXPECT_EQ(Script().Code_ErrorLast, c.message);
  }
  // A failed call leaves its text but does not raise the flag that marks an error as having
  // occurred.
  EXPECT_FALSE(Script().Code_ErrorOccurred);
}

TEST_F(SupportDllTest, DefinitionsThatCannotBeMadeGiveMinusOne) {
  // The first two cases lie one past a limit: 16 arguments are accepted when all are reals, but
  // only 4 once a string is among them. The others fail while loading or looking up.
  struct Case {
    const char* why;
    const char* lib;
    const char* function;
    std::vector<int32_t> kinds;
  } cases[] = {
      {"a string among 5 arguments", kLib, "fixture_weigh16", {0, 0, 1, 0, 0}},
      {"17 reals", kLib, "fixture_weigh16", std::vector<int32_t>(17, ty_real)},
      {"no such function", kLib, "fixture_missing", {}},
      {"no such library", "missing.so", "fixture_none", {}},
      {"not a library", "", "fixture_none", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Define(c.lib, c.function, c.kinds), -1) << c.why;
    EXPECT_TRUE(Media().DLL_Functions.empty()) << c.why;
    EXPECT_EQ(Library_OpenCount(), 0) << c.why;  // a library loaded for it was freed again
  }
  // Gives the call a valid pointer, so the count of -1 is the only thing wrong with it.
  const int32_t none = 0;
  EXPECT_EQ(DLL_Define(kLib, "fixture_none", dll_cdecl, -1, &none, ty_real), -1);
  // The limits themselves are allowed.
  EXPECT_EQ(Define(kLib, "fixture_weigh16", std::vector<int32_t>(16, ty_real)), 0);
  // These kinds do not match the C signature of fixture_mix4, which takes two doubles, so this id
  // may be defined but must not be called. That it is 1 shows that the failed definitions above
  // used up no ids.
  EXPECT_EQ(Define(kLib, "fixture_mix4", {1, 1, 1, 1}), 1);
}

TEST_F(SupportDllTest, FailedLookupKeepsALibraryOthersUse) {
  const int32_t id = Define(kLib, "fixture_none", {});
  ASSERT_EQ(id, 0);
  EXPECT_EQ(Define(kLib, "fixture_missing", {}), -1);
  EXPECT_EQ(Media().DLL_Functions.size(), 1u);
  // The failed lookup must give back only its own use of the library; unloading it would break the
  // call through the first id below.
  EXPECT_EQ(Library_OpenCount(), 1);
  EXPECT_EQ(Call(id, {}).val, 42.0);
  EXPECT_EQ(Define(kLib, "fixture_add4", {0, 0, 0, 0}), 1);  // the failed id was not taken
}

TEST_F(SupportDllTest, NamesDifferingInCaseShareOneLoad) {
  RMedia& m = Media();
  const int32_t a = Define("dll_fixture.so", "fixture_none", {});
  // Found among the definitions by its name: the loaded library is not opened again.
  const int32_t b = Define("DLL_Fixture.SO", "fixture_add4", {0, 0, 0, 0});
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(Library_OpenCount(), 1);
  // The entries share a handle, yet each keeps the spelling it was defined with.
  EXPECT_EQ(m.DLL_Functions[a].dll_handle, m.DLL_Functions[b].dll_handle);
  EXPECT_EQ(m.DLL_Functions[b].dll_name, "DLL_Fixture.SO");
  const RValue one = Code_Real(1);
  EXPECT_EQ(Call(b, {one, one, one, one}).val, 4.0);
}

TEST_F(SupportDllTest, FreedLibrariesKeepTheirIdsAndLoadAgainOnDefinition) {
  const int32_t a = Define(kLib, "fixture_none", {});
  const int32_t b = Define(kLib, "fixture_echo", {1}, ty_string);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  DLL_Free("DLL_FIXTURE.so");
  EXPECT_EQ(Library_OpenCount(), 0);
  for (int32_t id : {a, b}) {
    Script().Code_ErrorLast.clear();
    // Each id gets as many arguments as it declared, so that the message checked below cannot be
    // the one about a wrong number of arguments.
    const RValue got = Call(id, id == a ? std::vector<RValue>{} : std::vector{Code_String("x")});
    EXPECT_EQ(got.kind, ty_real);
    EXPECT_EQ(got.val, 0.0);
    EXPECT_EQ(Script().Code_ErrorLast, "Calling DLL function - unable to load DLL");
  }
  DLL_Free(kLib);  // nothing left to free
  EXPECT_EQ(Library_OpenCount(), 0);

  const int32_t again = Define(kLib, "fixture_none", {});
  EXPECT_EQ(again, 2);  // ids are not reused
  EXPECT_EQ(Library_OpenCount(), 1);
  EXPECT_EQ(Call(again, {}).val, 42.0);
  // Loading the library again makes a new entry and does not revive the old ones, so the id from
  // before the free still fails.
  Script().Code_ErrorLast.clear();
  Call(a, {});
  EXPECT_EQ(Script().Code_ErrorLast, "Calling DLL function - unable to load DLL");
}

TEST_F(SupportDllTest, FreeAllFreesEveryLibrary) {
  RMedia& m = Media();
  // A copy under another name is a library of its own, so three definitions make two loads:
  // dll_fixture.so, and other.so shared with its upper-case spelling.
  scratch.Add("other.so");
  ASSERT_GE(Define(kLib, "fixture_none", {}), 0);
  ASSERT_GE(Define("other.so", "fixture_none", {}), 0);
  ASSERT_GE(Define("OTHER.so", "fixture_add4", {0, 0, 0, 0}), 0);
  EXPECT_EQ(Library_OpenCount(), 2);
  DLL_FreeAll();
  EXPECT_EQ(Library_OpenCount(), 0);
  EXPECT_EQ(m.DLL_Functions.size(), 3u);
  for (const RDllFunction& f : m.DLL_Functions) EXPECT_EQ(f.dll_handle, nullptr);
}

TEST_F(SupportDllTest, WindowsNamesFindTheSharedObject) {
  scratch.Add("libplain.so");
  scratch.Add("sub/dll_fixture.so");
  // Covers three translations: .dll to .so, a "lib" prefix added when the plain name is absent
  // (plain.dll finds libplain.so), and a backslash as folder separator together with an upper-case
  // extension.
  for (const char* name : {"dll_fixture.dll", "plain.dll", "sub\\dll_fixture.DLL"}) {
    const int32_t id = Define(name, "fixture_none", {});
    ASSERT_GE(id, 0) << name;
    EXPECT_EQ(Call(id, {}).val, 42.0) << name;
  }
}

TEST_F(SupportDllTest, BareNamesAreNotFoundThroughTheCurrentDirectory) {
  // A second folder, which DLL_Folder does not point at, so planted.so could only be found through
  // the current directory.
  DllFixtureFolder cwd;
  cwd.Add("planted.so");
  const std::string before = std::filesystem::current_path();
  ASSERT_EQ(chdir(cwd.path.c_str()), 0);
  const int32_t id = Define("planted.so", "fixture_none", {});
  const int32_t windows = Define("planted.dll", "fixture_none", {});
  // The current directory belongs to the whole process, so it is put back before the checks and
  // before cwd deletes its folder.
  ASSERT_EQ(chdir(before.c_str()), 0);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(windows, -1);
}

}  // namespace
