// The fonts list: its growth, additions and replacements, and its chunk in the game data.
#include "runner/resources/Font_Main.h"
#include "run/World_Context.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "code/Code_Constant.h"
#include "code/Script_Context.h"
#include "runner/application/Application_Context.h"
#include "runner/application/GameData_Chunks.h"
#include "runner/application/Runner_Load.h"
#include "runner/application/Runner_ReadGame.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Sprite_Main.h"

namespace {

// Tests of the process-wide font list. Its helpers fill that list through the real loader, either
// from a chunk alone or from a whole game, and TearDown empties everything a test may have left in
// shared state.
class FontList : public testing::Test {
 protected:
  void TearDown() override {
    World().Font_List.Clear();
    World().Sprite_List.Clear();
    // Loading a font chunk also registers the font names as compiler constants, so clearing the
    // lists alone would leave those names for the next test.
    Script().Code_Constant_Resources[rkFont].Clear();
  }

  // A list of count fonts read from a chunk, so that its arrays are exactly count long.
  static void Loaded(int32_t count) {
    // Built in a separate list and streamed because additions to the world's list grow its arrays
    // in steps of five, which would leave spare capacity.
    TResourceList<CFont> list("");
    for (int32_t i = 0; i < count; i++) {
      auto f = std::make_unique<CFont>();
      f->s_name = "Arial";
      list.Append(std::move(f), "fnt_" + std::to_string(i));
    }
    CStream chunk;
    list.SaveToStream(chunk);
    chunk.SetPosition(0);
    // A failed ASSERT leaves only this helper, not the calling test, which then carries on with
    // whatever was loaded.
    ASSERT_TRUE(Font_LoadFromStream(chunk));
  }

  // Writes a game of two fonts, the second one's atlas short by missing bytes, and loads it:
  // the progress text of the chunk that stopped the load (an empty room order stops the rest).
  static std::string LoadWithAtlasShortBy(size_t missing) {
    RApplication& a = Application();
    namespace fs = std::filesystem;
    World().Font_List.Clear();
    for (int i = 0; i < 2; i++) Font_AddFromSystemFont("Arial", 12, false, false, 32, 127);
    std::vector<uint8_t>& bytes = World().Font_List.Get(1)->s_bytes;
    // Only the bytes shrink; s_bw and s_bh keep their values, so the saved record contradicts
    // itself. missing must not exceed the atlas size, or the unsigned subtraction wraps.
    bytes.resize(bytes.size() - missing);
    World().Room_Order.clear();
    CStream exe;
    const std::vector<uint8_t> image(3000, 0x5A);
    exe.Write(image.data(), image.size());
    GameData_WriteGame(exe, TGameDataDesc{}, TOptions{});
    // Emptied so that fonts found after the call can only have come from the load.
    World().Font_List.Clear();

    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path base = fs::temp_directory_path() / ("font_chunk_" + std::to_string(getpid()));
    fs::create_directories(base);
    EXPECT_TRUE(File_MakeTempDirIn(base.string()));
    a.LoadForm = new TLoadForm;
    testing::internal::CaptureStderr();
    exe.SetPosition(0);
    // False even for an intact game, since the empty room order ends that load. EXPECT lets the
    // cleanup below run, and ASSERT could not be used in a function returning a string.
    EXPECT_FALSE(Runner_ReadGameData(exe));
    const std::string err = testing::internal::GetCapturedStderr();
    // Copied before the form is deleted. Both kinds of failure print the same error, so this label
    // is what tells them apart.
    const std::string step = a.LoadForm->LoadLabel.text;
    delete a.LoadForm;
    a.LoadForm = nullptr;
    File_RemoveTempDir();
    fs::remove_all(base);
    EXPECT_NE(err.find("Error: Error in resource data."), std::string::npos) << err;
    return step;
  }
};

}  // namespace

// With 2 slots loaded and both used, the third font grows the arrays to 2 + 5 = 7; the fourth and
// fifth fit without growth, giving count 5 and capacity 7.
TEST_F(FontList, AdditionsGrowTheArraysInStepsOfFive) {
  RWorld& w = World();
  Loaded(2);
  ASSERT_EQ(w.Font_List.Capacity(), 2);
  EXPECT_EQ(Font_AddFromSystemFont("Arial", 10, false, false, 48, 57), 2);
  EXPECT_EQ(Font_AddFromSprite(0, 32, false, 0), 3);  // no such sprite: still a font
  EXPECT_EQ(Font_AddFromSystemFont("Arial", 10, true, false, 48, 57), 4);
  EXPECT_EQ(w.Font_List.Count(), 5);
  EXPECT_EQ(w.Font_List.Capacity(), 7);
  EXPECT_EQ(w.Font_List.GetName(1), "fnt_1");
  EXPECT_EQ(w.Font_List.GetName(2), "__newfont2");
  EXPECT_EQ(w.Font_List.GetName(4), "__newfont4");
  EXPECT_FALSE(w.Font_List.Exists(5));  // beyond the count, within the arrays
  EXPECT_EQ(w.Font_List.GetName(6), "<undefined>");
  EXPECT_EQ(w.Font_List.Get(2)->s_first, 48);
  EXPECT_TRUE(w.Font_List.Get(4)->s_bold);
  EXPECT_FALSE(w.Font_List.Get(3)->IsSpriteFont());
}

TEST_F(FontList, ReplacingPutsANewFontInTheSlot) {
  RWorld& w = World();
  Loaded(2);
  CSprite& spr = *w.Sprite_List.Get(w.Sprite_List.AddEmpty());
  TPicture p{10, 6, std::vector<uint32_t>(60, 0xFFFFFFFF)};
  spr.CreateFromBitmap(&p, 2, false, 0, 0);

  // The glyph arrays of the old font do not carry over.
  w.Font_List.Get(0)->s_shift[200] = 77;
  ASSERT_TRUE(Font_ReplaceFromSprite(0, 0, 'x', false, 3));
  EXPECT_TRUE(w.Font_List.Get(0)->IsSpriteFont());
  // The image is 10 wide and the separation 3, so the fixed advance is 13.
  EXPECT_EQ(w.Font_List.Get(0)->s_shift['x'], 13);
  // The one-image sprite gives a range of 'x' alone, so code 200 is outside it and 0 shows that
  // the 77 went with the old font.
  EXPECT_EQ(w.Font_List.Get(0)->s_shift[200], 0);
  EXPECT_EQ(w.Font_List.GetName(0), "fnt_0");

  ASSERT_TRUE(w.Font_List.Delete(1));
  // Deleting empties the slot but leaves the count at 2, so index 1 can still be replaced.
  ASSERT_TRUE(Font_ReplaceFromSystemFont(1, "Arial", 9, false, true, 65, 70));
  EXPECT_TRUE(w.Font_List.Exists(1));
  EXPECT_EQ(w.Font_List.GetName(1), "");  // a deleted slot keeps its empty name
  EXPECT_TRUE(w.Font_List.Get(1)->s_italic);
  EXPECT_EQ(w.Font_List.FindByName("fnt_1"), -1);

  // Index 2 equals the count: replacing never appends. Sprite 0 exists, so the slot index is the
  // only reason for refusal.
  for (int32_t bad : {-1, 2, INT32_MAX}) {
    EXPECT_FALSE(Font_ReplaceFromSystemFont(bad, "Arial", 9, false, false, 32, 127));
    EXPECT_FALSE(Font_ReplaceFromSprite(bad, 0, 32, true, 0));
  }
  EXPECT_EQ(w.Font_List.Count(), 2);
}

TEST_F(FontList, TheChunkRoundTripsWithNamesAndDeletedSlots) {
  RWorld& w = World();
  Font_AddFromSystemFont("Arial", 12, false, false, 32, 127);
  Font_AddFromSystemFont("Courier New", 8, true, false, 48, 57);
  w.Font_List.Delete(0);
  w.Font_List.SetName(1, "fnt_digits");
  // A copy, because Clear below destroys the font that owns these bytes.
  const std::vector<uint8_t> atlas = w.Font_List.Get(1)->s_bytes;
  CStream chunk;
  Font_SaveToStream(chunk);

  w.Font_List.Clear();
  chunk.SetPosition(0);
  ASSERT_TRUE(Font_LoadFromStream(chunk));
  EXPECT_EQ(chunk.Position(), chunk.Size());
  EXPECT_EQ(w.Font_List.Count(), 2);
  EXPECT_FALSE(w.Font_List.Exists(0));
  EXPECT_EQ(w.Font_List.FindByName("fnt_digits"), 1);
  EXPECT_EQ(w.Font_List.Get(1)->s_name, "Courier New");
  EXPECT_EQ(w.Font_List.Get(1)->s_bytes, atlas);
  // The compiler knows the names by slot.
  ASSERT_EQ(Script().Code_Constant_Resources[rkFont].Count(), 2);
  RValue v;
  ASSERT_TRUE(Code_Constant_Find("fnt_digits", v));
  // The constant is the slot index, with deleted slots counted: 1, although this is the only font
  // left.
  EXPECT_EQ(v.val, 1);
}

TEST_F(FontList, AStoredAtlasOfTheWrongSizeIsBadData) {
  RWorld& w = World();
  // The intact game is the control: it gets past the fonts, so the stop one byte short in the last
  // check is due to that byte.
  EXPECT_EQ(LoadWithAtlasShortBy(0), "Loading room order");  // past the fonts
  ASSERT_TRUE(w.Font_List.Exists(1));
  EXPECT_EQ(w.Font_List.Get(1)->s_bytes.size(),
            size_t(w.Font_List.Get(1)->s_bw) * size_t(w.Font_List.Get(1)->s_bh));
  EXPECT_EQ(LoadWithAtlasShortBy(1), "Loading fonts");
}
