#include "platform/sharedlib/SharedLib.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// zlib is on every machine; this program has it linked in as well.
struct RZlib {
  CSharedLib lib{"libz.so.1"};
  SHAREDLIB_FUNCTION(lib, zlibVersion);
};
struct RNoLibrary {
  CSharedLib lib{"libno-such-library.so.1"};
  SHAREDLIB_FUNCTION(lib, zlibVersion);
};
struct RNoFunction {
  CSharedLib lib{"libz.so.1"};
  SHAREDLIB_FUNCTION(lib, zlibVersion);
  decltype(&zlibVersion) missing = lib.Find<decltype(&zlibVersion)>("zlibNoSuchFunction");
};

TEST(SharedLib, OpensTheLibraryOnceAndFindsItsFunctions) {
  const RZlib* z = SharedLib_Load<RZlib>();
  ASSERT_NE(z, nullptr);
  EXPECT_STREQ(z->zlibVersion(), ZLIB_VERSION);
  EXPECT_EQ(SharedLib_Load<RZlib>(), z);
}

TEST(SharedLib, AMissingLibraryOrFunctionLeavesNoRecord) {
  EXPECT_EQ(SharedLib_Load<RNoLibrary>(), nullptr);
  EXPECT_EQ(SharedLib_Load<RNoFunction>(), nullptr);
  // Not even the program's own zlib.
  CSharedLib none("libno-such-library.so.1");
  EXPECT_EQ(none.Find<decltype(&zlibVersion)>("zlibVersion"), nullptr);
}

}  // namespace
