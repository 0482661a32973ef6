#include "platform/dll/Library.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dll/Library_Testing.h"
#include "tests/media/dll_fixture/Dll_Fixture.h"

namespace {

TEST(Library, OpensNamesFromTheBaseFolderOnly) {
  struct Case {
    const char* placed;  // where the library lies, under the scratch folder
    std::string asked;   // the name given; "@" stands for the scratch folder
    bool use_base;       // the scratch folder is the base
    bool opens;
  } cases[] = {
      {"fix.so", "fix.so", true, true},
      {"fix.so", "fix.dll", true, true},
      {"fix.so", "fix.DLL", true, true},
      {"libfix.so", "fix.dll", true, true},
      {"sub/fix.so", "sub\\fix.dll", true, true},
      {"sub/fix.so", "sub/../sub/fix.so", true, true},
      {"fix.so", "FIX.DLL", true, true},  // letter case as the game wrote it
      {"libfix.so", "Fix.dll", true, true},
      {"sub/fix.so", "SUB\\Fix.so", true, true},
      {"fix.so", "@/fix.dll", false, true},  // absolute names need no base
      {"fix.so", "fix", true, false},        // no extension is guessed
      {"libfix.so", "fix.so", true, false},  // only ".dll" names get the "lib" form
      {"fix.so", "fix.so", false, false},    // no base: no relative name opens
      {"fix.so", "other.dll", true, false},
      {"fix.so", "", true, false},
      {"sub/fix.so", "sub", true, false},  // a folder is no library
  };
  for (const Case& c : cases) {
    DllFixtureFolder scratch;
    scratch.Add(c.placed);
    std::string name = c.asked;
    if (name.starts_with("@")) name.replace(0, 1, scratch.path);
    LibraryHandle library = Library_Open(name, c.use_base ? scratch.path : "");
    EXPECT_EQ(library != nullptr, c.opens) << c.placed << " as " << c.asked;
    EXPECT_EQ(Library_OpenCount(), library ? 1 : 0);
    Library_Close(library);
    EXPECT_EQ(Library_OpenCount(), 0);
  }
}

TEST(Library, BareNamesAreNotSearchedInTheLibraryPath) {
  DllFixtureFolder scratch;
  // A library every process has loaded; dlopen of the bare name would find it.
  EXPECT_EQ(Library_Open("libc.so.6", scratch.path), nullptr);
  EXPECT_EQ(Library_Open("libm.so.6", scratch.path), nullptr);
}

TEST(Library, SymbolsByExportedName) {
  DllFixtureFolder scratch;
  scratch.Add("fix.so");
  LibraryHandle library = Library_Open("fix.so", scratch.path);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(Library_Symbol(library, "fixture_add4"), nullptr);
  EXPECT_EQ(Library_Symbol(library, "fixture_missing"), nullptr);
  EXPECT_EQ(Library_Symbol(library, ""), nullptr);
  EXPECT_EQ(Library_Symbol(nullptr, "fixture_add4"), nullptr);
  Library_Close(library);
}

TEST(Library, CallsInTheirPreparedShape) {
  DllFixtureFolder scratch;
  scratch.Add("fix.so");
  LibraryHandle library = Library_Open("fix.so", scratch.path);
  ASSERT_NE(library, nullptr);

  CLibraryCall call;
  const int32_t reals[17] = {};
  EXPECT_FALSE(call.Prepare(17, reals, kLibrary_Real));
  EXPECT_FALSE(call.Prepare(-1, reals, kLibrary_Real));
  EXPECT_FALSE(call.Prepared());

  ASSERT_TRUE(call.Prepare(16, reals, kLibrary_Real));
  RLibraryValue args[16];
  for (int i = 0; i < 16; i++) args[i].real = i + 1;
  EXPECT_EQ(call.Call(Library_Symbol(library, "fixture_weigh16"), args).real, 1496.0);

  const int32_t mixed[4] = {kLibrary_Real, kLibrary_Text, kLibrary_Text, kLibrary_Real};
  ASSERT_TRUE(call.Prepare(4, mixed, kLibrary_Text));
  args[0].real = 1.5;
  args[1].text = "ab";
  args[2].text = "";
  args[3].real = -2;
  EXPECT_STREQ(call.Call(Library_Symbol(library, "fixture_join4"), args).text, "1.5|ab||-2");

  ASSERT_TRUE(call.Prepare(0, nullptr, kLibrary_Real));
  EXPECT_EQ(call.Call(Library_Symbol(library, "fixture_none"), nullptr).real, 42.0);
  Library_Close(library);
}

}  // namespace
