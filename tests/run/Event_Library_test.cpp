/*
 * Checks how the library initialization texts survive a stream and how they are run. The texts go
 * straight into the world's Action_LibraryInitCode, which the fixture empties after each test.
 * They call the built-ins that WorldTest registers, so the shared log shows which texts ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/Script_Context.h"
#include "run/Event_Library.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Stream.h"
#include "tests/run/Event_World.h"

namespace {

class LibraryInitTest : public WorldTest {
 protected:
  void TearDown() override {
    World().Action_LibraryInitCode.clear();
    WorldTest::TearDown();
  }
};

TEST_F(LibraryInitTest, ChunkRoundTripAndRefusals) {
  RWorld& w = World();
  w.Action_LibraryInitCode = {"tag('a')", "", "who()"};
  CStream s;
  Action_SaveLibraryInitCode(s);
  w.Action_LibraryInitCode.clear();
  s.SetPosition(0);
  ASSERT_TRUE(Action_LoadLibraryInitCode(s));
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(w.Action_LibraryInitCode, (std::vector<std::string>{"tag('a')", "", "who()"}));

  // Each chunk holds just these two integers: one has a wrong version, one a negative count, and
  // one promises 1000 texts with no bytes behind them.
  struct Bad {
    int32_t version, count;
  } bad[] = {{501, 0}, {500, -1}, {500, 1000}};
  for (const Bad& b : bad) {
    CStream chunk;
    chunk.WriteInteger(b.version);
    chunk.WriteInteger(b.count);
    chunk.SetPosition(0);
    EXPECT_FALSE(Action_LoadLibraryInitCode(chunk)) << b.version << " " << b.count;
  }
}

// The texts run in order on a temporary instance with id 0; one that does not compile is fatal
// and nothing runs after it.
TEST_F(LibraryInitTest, RunsEachTextAndStopsAtACompileError) {
  World().Action_LibraryInitCode = {"tag('a')", "", "who()", "tag(", "tag('late')"};
  EXPECT_TRUE(Action_RunLibraryInitCode());
  // The empty text adds nothing, who() sees id 0 as both self and other, and the missing 'late'
  // shows that the broken "tag(" ended the run.
  EXPECT_EQ(World_Log, "a0/0 ");
  EXPECT_EQ(Script().Code_ErrorLast.rfind(
                "COMPILATION ERROR in library initialization code\rError in code at line 1:", 0),
            0u)
      << Script().Code_ErrorLast;
  EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeFatal);
}

}  // namespace
