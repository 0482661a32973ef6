/*
 * Exercises CBackground from its in-memory makers up to the global list of backgrounds. Pictures
 * are built as TBitmap32, turned into a stream or a file, loaded again and compared pixel by
 * pixel, with damaged variants that have to be refused. The file tests get their paths and file
 * writers from ResourceFiles, and the last test works on the Background_List of the shared world,
 * which it clears at both ends.
 */
#include <gtest/gtest.h>

#include "platform/picture/Picture.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "tests/runner/Resource_TestFiles.h"

namespace {

// Rewinds after saving, so the stream can be handed straight to LoadFromStream.
CStream Saved(const CBackground& b) {
  CStream str;
  b.SaveToStream(str);
  str.SetPosition(0);
  return str;
}

class BackgroundFiles : public ResourceFiles {
 protected:
  // The body of a background file around the picture.
  static CStream Body(int32_t version, const TBitmap32& picture) {
    CStream b;
    b.WriteInteger(version);
    b.WriteBoolean(true);
    // The values 1 to 6 just fill the six integers between the flag and the picture; the tests
    // here do not check them.
    for (int i = 0; i < 6; i++) b.WriteInteger(i + 1);
    picture.SaveToStream(b);
    return b;
  }
};

}  // namespace

TEST(Background, EmptyColorAndGradient) {
  CBackground b;
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_EQ(b.GetTexture(), -1);
  b.DrawStretched(0, 0, 10, 10, 0xFFFFFF, 1);  // nothing, and no device needed

  // A colour value holds red in its low byte while a pixel holds it below alpha, so 0x0000FF
  // becomes 0xFFFF0000.
  b.CreateColor(3, 2, 0x0000FF);  // red as a colour value
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Bitmap().GetPixel(2, 1), 0xFFFF0000u);
  // One zero side empties the background as a whole: the height of 10 is not kept.
  b.CreateColor(0, 10, 0x0000FF);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);

  // Unlike CreateColor, a gradient raises a zero width to 1. Row 0 has exactly the first colour.
  b.CreateGradient(0, 4, 0x000000, 0xFFFFFF, 1);
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Height(), 4);
  EXPECT_EQ(b.Bitmap().GetPixel(0, 0), 0xFF000000u);

  // Alpha from the other's brightness; copies for the caller.
  CBackground white;
  white.CreateColor(3, 3, 0xFFFFFF);
  CBackground dark;
  dark.CreateColor(3, 3, 0x000000);
  // Black has brightness 0, so alpha drops from 0xFF to 0 while the white colour bytes stay.
  white.SetAlphaFromBackground(&dark);
  EXPECT_EQ(white.Bitmap().GetPixel(1, 1), 0x00FFFFFFu);
  EXPECT_EQ(white.GetBitmap()->Width(), 3);
  EXPECT_EQ(white.GetWindowsBitmap()->pixels[0], 0x00FFFFFFu);

  CBackground copy;
  copy.Assign(white);
  EXPECT_EQ(copy.Bitmap().GetPixel(2, 2), 0x00FFFFFFu);
  // Assigning a background to itself must not empty it before the copy is taken.
  copy.Assign(copy);
  EXPECT_EQ(copy.Width(), 3);
}

TEST(Background, CreateFromBitmap) {
  TBitmap32 bm(4, 4, 0x00224466);  // no alpha channel
  bm.SetPixel(1, 1, 0x00FFFFFF);
  const TPicture pic = *bm.CreateBitmap();
  CBackground b;
  b.CreateFromBitmap(&pic, false, false);
  EXPECT_EQ(b.Bitmap().GetPixel(0, 3), 0xFF224466u);  // made opaque
  // With the second argument true, the pixels of colour 0x224466 get alpha 0 and the one white
  // pixel comes out opaque, although the source had alpha 0 throughout.
  b.CreateFromBitmap(&pic, true, false);
  EXPECT_EQ(b.Bitmap().GetPixel(0, 3) >> 24, 0u);
  EXPECT_EQ(b.Bitmap().GetPixel(1, 1), 0xFFFFFFFFu);
}

TEST(Background, EntryRecord) {
  CBackground a;
  a.CreateGradient(5, 3, 0x102030, 0x405060, 0);
  CStream str = Saved(a);
  CBackground b;
  ASSERT_TRUE(b.LoadFromStream(str));
  // The load has to consume exactly what the save wrote, since further data may follow an entry in
  // a stream.
  EXPECT_EQ(str.Remaining(), 0u);
  ASSERT_EQ(b.Width(), 5);
  for (int x = 0; x < 5; x++) EXPECT_EQ(b.Bitmap().GetPixel(x, 2), a.Bitmap().GetPixel(x, 2));
  EXPECT_EQ(b.GetTexture(), -1);

  CBackground empty;
  CStream none = Saved(empty);
  // An empty background is a valid record: loading it succeeds and replaces the 5 x 3 picture that
  // b held.
  EXPECT_TRUE(b.LoadFromStream(none));
  EXPECT_EQ(b.Width(), 0);

  // A wrong version, a picture record that does not hold its pixels, a cut stream.
  auto patched = [&](size_t at, int32_t value) {
    CStream s = Saved(a);
    s.SetPosition(static_cast<int64_t>(at));
    s.WriteInteger(value);
    s.SetPosition(0);
    return s;
  };
  CStream bad[] = {patched(0, 800), patched(4, 700), patched(8, 0x10000), patched(16, 9999),
                   CStream()};
  for (CStream& s : bad) EXPECT_FALSE(b.LoadFromStream(s));
}

TEST_F(BackgroundFiles, PictureFile) {
  TBitmap32 pic(6, 4, 0xFF00FF00);
  pic.FillRect(2, 1, 2, 2, 0xFFFF0000, BM32_BLEND_COPY);
  const std::string file = Png("back.png", pic);
  CBackground b;
  ASSERT_TRUE(b.LoadFromFile(file, false, false));
  EXPECT_EQ(b.Width(), 6);
  EXPECT_EQ(b.Bitmap().GetPixel(0, 0), 0xFF00FF00u);
  ASSERT_TRUE(b.LoadFromFile(file, true, false));
  // The green of the border becomes transparent, while the red block that FillRect put at x 2 to
  // 3, y 1 to 2 keeps its full alpha.
  EXPECT_EQ(b.Bitmap().GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(b.Bitmap().GetPixel(2, 1), 0xFFFF0000u);
  EXPECT_FALSE(b.LoadFromFile(Path("missing.png"), false, false));
  // A failed load does not leave the previous picture in place.
  EXPECT_EQ(b.Width(), 0);
}

TEST_F(BackgroundFiles, BackgroundFileMagicAndVersion) {
  TBitmap32 pic(4, 4);
  pic.SetPixel(1, 1, 0xFF112233);
  const std::string good = OwnFile("good.cvbck", 1234321, Body(710, pic));
  CBackground b;
  ASSERT_TRUE(b.LoadFromBackgroundFile(good));
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.Bitmap().GetPixel(1, 1), 0xFF112233u);
  // The neighbour of the one coloured pixel takes over its colour but keeps alpha 0, so it stays
  // invisible.
  EXPECT_EQ(b.Bitmap().GetPixel(2, 1), 0x00112233u);  // edge colours extended

  // The two refusals leave different states. A wrong magic number is noticed before the old
  // picture is dropped, so the width stays 4; a wrong version is noticed after that, so the width
  // is 0.
  struct {
    const char* name;
    int32_t magic, version;
    bool emptied;
  } cases[] = {{"v700.cvbck", 1234321, 700, true}, {"magic.cvbck", 4321234, 710, false}};
  for (const auto& c : cases) {
    CBackground t;
    ASSERT_TRUE(t.LoadFromBackgroundFile(good));
    EXPECT_FALSE(t.LoadFromBackgroundFile(OwnFile(c.name, c.magic, Body(c.version, pic))))
        << c.name;
    EXPECT_EQ(t.Width(), c.emptied ? 0 : 4) << c.name;
  }
  CStream cut = Body(710, pic);
  // Magic number and version are still right here; the stream merely ends four bytes early, inside
  // the picture.
  cut.SetSize(cut.Size() - 4);
  EXPECT_FALSE(b.LoadFromBackgroundFile(OwnFile("cut.cvbck", 1234321, cut)));
  EXPECT_FALSE(b.LoadFromBackgroundFile(Path("missing.cvbck")));
}

TEST_F(BackgroundFiles, ListAddsAndChunk) {
  RWorld& w = World();
  w.Background_List.Clear();
  const std::string png = Png("one.png", TBitmap32(8, 2, 0xFF0000FF));
  EXPECT_EQ(Background_AddFromFile(Path("missing.png"), false, false), -1);
  EXPECT_EQ(Background_AddFromFile(png, false, false), 0);
  // A picture file is not a background file. The refusal uses up no index, as the next successful
  // add returns 1.
  EXPECT_EQ(Background_AddFromBackgroundFile(png), -1);
  const std::string own = OwnFile("own.cvbck", 1234321, Body(710, TBitmap32(3, 3, 0xFF000000)));
  EXPECT_EQ(Background_AddFromBackgroundFile(own), 1);
  EXPECT_EQ(w.Background_List.GetName(1), "__newbackground1");
  // Deleting leaves index 1 usable: the replace below fills it again, and AddEmpty then returns 2
  // rather than 1.
  EXPECT_TRUE(w.Background_List.Delete(1));
  EXPECT_TRUE(Background_ReplaceFromBackgroundFile(1, own));
  EXPECT_TRUE(Background_ReplaceFromFile(0, png, true, true));
  EXPECT_EQ(w.Background_List.AddEmpty(), 2);

  w.Background_List.SetName(0, "bg_sky");
  CStream chunk = Written(Background_SaveToStream);
  ASSERT_TRUE(Background_LoadFromStream(chunk));
  EXPECT_EQ(w.Background_List.Count(), 3);
  EXPECT_EQ(w.Background_List.FindByName("bg_sky"), 0);
  EXPECT_EQ(w.Background_List.Get(1)->Width(), 3);
  // The entry made by AddEmpty survives the round trip as an empty background and keeps its index.
  EXPECT_EQ(w.Background_List.Get(2)->Width(), 0);

  // A corrupt entry fails the chunk.
  CStream bad = ListChunk({{"bg_bad", [](CStream& e) {
                              for (int32_t v : {710, 800, 100, 100})
                                e.WriteInteger(v);  // pixels that are not there
                            }}});
  EXPECT_FALSE(Background_LoadFromStream(bad));
  // Has no expectation of its own: it must simply get through whatever the failed load left in the
  // list.
  Background_InitTextures();
  w.Background_List.Clear();
}
