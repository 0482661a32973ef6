// Sprites and backgrounds written by gamepack from PNG files and read back by the loader.
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "tests/e2e/Pack_Fixture.h"

namespace {

// Draws small bitmaps, saves them as PNGs in the game folder and packs a JSON description that
// names them. The order matters: the pictures must exist before Pack reads them, and Load must
// follow a successful Pack before the world's lists are inspected. The refusal test stops at Pack,
// checking its exit code and error text.
class SpritePack : public PackFixture {
 protected:
  // A failed assertion here returns only from this helper; the calling test goes on.
  void Png(const std::string& name, const TBitmap32& bm) {
    ASSERT_TRUE(bm.SaveToImageFile((dir / "game" / name).string()));
  }
};

}  // namespace

TEST_F(SpritePack, SpritesAndBackgroundsReadBackAsDescribed) {
  RWorld& w = World();
  TBitmap32 ball(16, 12);
  // Covers columns 4 to 9 and rows 2 to 6, which is the box (4, 2, 9, 6) expected of spr_plain
  // below.
  ball.FillRect(4, 2, 6, 5, 0xFFFF8000, BM32_BLEND_COPY);
  Png("ball.png", ball);
  TBitmap32 other(8, 6);  // stretched to 16 x 12
  other.FillRect(0, 0, 2, 2, 0xFF0000FF, BM32_BLEND_COPY);
  Png("other.png", other);
  Png("sky.png", TBitmap32(20, 10, 0xFF336699));
  // The null entry keeps its slot, so spr_plain stays at index 2.
  PackResult pack = Pack(R"({"sprites": [
        {"name": "spr_ball", "images": ["ball.png", "other.png"], "xorig": 8, "yorig": -2,
         "mask": {"separate": true, "kind": 1, "bbox": [1, 1, 30, 9]}},
        null,
        {"name": "spr_plain", "images": ["ball.png"]}],
      "backgrounds": [{"name": "bg_sky", "image": "sky.png"}, {"name": "bg_none"}],
      "room_order": []})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  Load();  // stops at the empty room order

  ASSERT_EQ(w.Sprite_List.Count(), 3);
  EXPECT_FALSE(w.Sprite_List.Exists(1));
  const CSprite* s = w.Sprite_List.Get(w.Sprite_List.FindByName("spr_ball"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Count(), 2);
  EXPECT_EQ(s->Width(), 16);
  EXPECT_EQ(s->Bitmap(1)->Height(), 12);
  EXPECT_EQ(s->XOrigin(), 8);
  EXPECT_EQ(s->YOrigin(), -2);
  EXPECT_TRUE(s->SeparateMasks());
  EXPECT_EQ(s->BoundingBox(), (TRect{1, 1, 15, 9}));  // the given box within the image
  EXPECT_EQ(s->Bitmap(0)->GetPixel(5, 3), 0xFFFF8000u);
  EXPECT_EQ(s->Bitmap(0)->GetPixel(0, 0) >> 24, 0u);
  // Stretching doubles the 2 x 2 blue square to about 4 x 4, so (1, 1) lies inside it.
  EXPECT_EQ(s->Bitmap(1)->GetPixel(1, 1), 0xFF0000FFu);
  // The picture is transparent at this corner, so the bit comes from the clipped box, whose right
  // and bottom edges are inclusive.
  EXPECT_TRUE(s->Mask(1)->Bit(15, 9));
  const CSprite* plain = w.Sprite_List.Get(2);
  ASSERT_TRUE(plain);
  EXPECT_EQ(w.Sprite_List.GetName(2), "spr_plain");
  EXPECT_FALSE(plain->SeparateMasks());
  EXPECT_EQ(plain->BoundingBox(), (TRect{4, 2, 9, 6}));  // a new sprite's precise automatic mask
  EXPECT_FALSE(plain->Mask(0)->Bit(0, 0));

  ASSERT_EQ(w.Background_List.Count(), 2);
  const CBackground* sky = w.Background_List.Get(w.Background_List.FindByName("bg_sky"));
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky->Width(), 20);
  EXPECT_EQ(sky->Bitmap().GetPixel(19, 9), 0xFF336699u);
  // A background without an image still takes its index, with width 0.
  EXPECT_EQ(w.Background_List.Get(1)->Width(), 0);
}

TEST_F(SpritePack, RefusesPicturesItCannotRead) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"sprites": [{"images": ["none.png"]}]})",
       "/sprites/0/images/0: cannot read the picture"},
      {R"({"sprites": [{"mask": {"bbox": "tight"}}]})", "/sprites/0/mask/bbox: expected automatic"},
      {R"({"sprites": [{"mask": {"kind": 4}}]})", "/sprites/0/mask/kind: expected an integer"},
      {R"({"backgrounds": [{"image": "none.png"}]})",
       "/backgrounds/0/image: cannot read the picture"},
  };
  for (const Case& c : cases) {
    PackResult r = Pack(c.json);
    EXPECT_EQ(r.exit_code, 2) << c.json;
    // Matches a substring, so each case fixes the JSON path and the start of the reason, not the
    // whole message.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}
