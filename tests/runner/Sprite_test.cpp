#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/picture/Picture.h"
#include "run/World_Context.h"
#include "runner/resources/Sprite_Main.h"
#include "tests/runner/Resource_TestFiles.h"

namespace {

constexpr TColor32 kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kCanvas = 0xFF408000;

// A transparent w x h bitmap with the given pixels opaque black.
TBitmap32 Dots(int w, int h, std::vector<std::pair<int, int>> dots) {
  TBitmap32 bm(w, h);
  for (auto [x, y] : dots) bm.SetPixel(x, y, 0xFF000000);
  return bm;
}

template <typename... B>
std::vector<TBitmap32> Images(B&&... images) {
  std::vector<TBitmap32> v;
  (v.push_back(std::move(images)), ...);
  return v;
}

TPicture Picture(const TBitmap32& bm) { return *bm.CreateBitmap(); }

// A sprite of the given images (the first through CreateFromBitmap), masks as asked.
void Fill(CSprite& s, const std::vector<TBitmap32>& images, bool sepmasks) {
  TPicture first = Picture(images[0]);
  s.CreateFromBitmap(&first, 2, false, 0, 0);
  for (size_t i = 1; i < images.size(); i++) {
    TPicture p = Picture(images[i]);
    s.AddFromBitmap(&p, false, false);
  }
  s.ComputeMask(sepmasks, MASK_BOX_AUTOMATIC, {}, MASK_PRECISE, 0);
}

CStream Saved(const CSprite& s) {
  CStream str;
  s.SaveToStream(str);
  str.SetPosition(0);
  return str;
}

// A GIF of a w x h screen with the colours red, blue, white and black. Each frame has a control
// extension; its image data are 3-bit codes with a clear code before every pixel, so the code
// table never grows.
struct GifFrame {
  int left, top, w, h;
  std::vector<int> pixels;
  int disposal;
  int transparent;  // -1 none
};

void Put16(std::vector<uint8_t>& b, int v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8 & 0xFF);
}

std::vector<uint8_t> Gif(int w, int h, const std::vector<GifFrame>& frames) {
  std::vector<uint8_t> b{'G', 'I', 'F', '8', '9', 'a'};
  Put16(b, w);
  Put16(b, h);
  b.insert(b.end(), {0x81, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0});
  for (const GifFrame& f : frames) {
    b.insert(b.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(f.disposal << 2 | (f.transparent >= 0)),
                       0, 0, static_cast<uint8_t>(f.transparent < 0 ? 0 : f.transparent), 0});
    b.push_back(0x2C);
    for (int v : {f.left, f.top, f.w, f.h}) Put16(b, v);
    b.push_back(0);
    b.push_back(2);  // minimum code size
    std::vector<int> codes;
    for (int p : f.pixels) codes.insert(codes.end(), {4, p});
    codes.push_back(5);
    std::vector<uint8_t> packed((codes.size() * 3 + 7) / 8, 0);
    for (size_t i = 0; i < codes.size(); i++)
      for (int bit = 0; bit < 3; bit++)
        if (codes[i] >> bit & 1) packed[(i * 3 + bit) / 8] |= 1 << ((i * 3 + bit) % 8);
    for (size_t at = 0; at < packed.size(); at += 255) {
      const size_t n = std::min<size_t>(255, packed.size() - at);
      b.push_back(static_cast<uint8_t>(n));
      b.insert(b.end(), packed.begin() + at, packed.begin() + at + n);
    }
    b.push_back(0);
  }
  b.push_back(0x3B);
  return b;
}

class SpriteFiles : public ResourceFiles {
 protected:
  // The body of a sprite file.
  static CStream Body(int32_t version, const std::vector<TBitmap32>& images, int kind,
                      bool sepmasks, int bbmode, TRect box) {
    CStream b;
    for (int32_t v : {version, 3, 4, static_cast<int32_t>(images.size())}) b.WriteInteger(v);
    for (const TBitmap32& bm : images) bm.SaveToStream(b);
    b.WriteInteger(kind);
    b.WriteInteger(0);  // tolerance
    b.WriteBoolean(sepmasks);
    b.WriteInteger(bbmode);
    for (int32_t v : {box.Left, box.Right, box.Bottom, box.Top}) b.WriteInteger(v);
    return b;
  }
  std::string GifFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(Path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return Path(name);
  }
};

}  // namespace

TEST(Sprite, NewAndEmptySprite) {
  CSprite s;
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Width(), 1);
  EXPECT_EQ(s.Height(), 1);
  EXPECT_EQ(s.GetTexture(0), -1);
  EXPECT_EQ(s.GetBitmap(0), nullptr);
  EXPECT_FALSE(s.CheckCollisionPoint(0, {0, 0, 10, 10}, 0, 0, 1, 1, 0, 0, 0));
  s.ComputeMask(true, MASK_BOX_FULL, {}, MASK_RECTANGLE, 0);
  EXPECT_EQ(s.BoundingBox(), TRect{});
  s.DrawSimple(0, 0, 0);  // nothing to draw, and no device needed

  // Sub-images added to a sprite without any take its 1 x 1 size.
  CSprite other;
  Fill(other, Images(Dots(5, 4, {{1, 1}}), Dots(5, 4, {{2, 2}})), false);
  s.AddFromSprite(&other);
  ASSERT_EQ(s.Count(), 2);
  EXPECT_EQ(s.Width(), 1);
  EXPECT_EQ(s.Bitmap(1)->Height(), 1);
}

TEST(Sprite, CreateFromBitmapOpacity) {
  // removeback -1: opaque; 2: alpha bytes kept, even all zero; 0: the opacity test makes an
  // all-zero alpha opaque; 1: the bottom-left colour becomes transparent.
  TBitmap32 bm(4, 3, 0x00336699);
  bm.SetPixel(3, 0, 0x00FFFFFF);
  const TPicture pic = Picture(bm);
  struct {
    int removeback;
    uint8_t corner, other;
  } cases[] = {{-1, 255, 255}, {2, 0, 0}, {0, 255, 255}, {1, 0, 255}};
  for (const auto& c : cases) {
    CSprite s;
    s.CreateFromBitmap(&pic, c.removeback, false, 2, 1);
    ASSERT_EQ(s.Count(), 1);
    EXPECT_EQ(s.XOrigin(), 2);
    EXPECT_EQ(s.YOrigin(), 1);
    EXPECT_EQ(s.Bitmap(0)->GetPixel(0, 2) >> 24, c.corner) << c.removeback;
    EXPECT_EQ(s.Bitmap(0)->GetPixel(3, 0) >> 24, c.other) << c.removeback;
    ASSERT_NE(s.Mask(0), nullptr);
  }
}

TEST(Sprite, BoundingBoxOfSeparateAndMergedMasks) {
  const std::vector<TBitmap32> images = [] {
    std::vector<TBitmap32> v;
    v.push_back(Dots(8, 6, {{2, 3}}));
    v.push_back(Dots(8, 6, {{5, 1}, {6, 2}}));
    return v;
  }();
  CSprite sep, merged;
  Fill(sep, images, true);
  Fill(merged, images, false);
  EXPECT_EQ(sep.BoundingBox(), (TRect{2, 1, 6, 3}));
  EXPECT_EQ(merged.BoundingBox(), (TRect{2, 1, 6, 3}));
  // Separate masks answer for their own sub-image (indices wrap), the merged one for all.
  EXPECT_TRUE(sep.CheckCollisionPoint(0, {}, 0, 0, 1, 1, 0, 2, 3));
  EXPECT_FALSE(sep.CheckCollisionPoint(0, {}, 0, 0, 1, 1, 0, 5, 1));
  EXPECT_TRUE(sep.CheckCollisionPoint(-1, {}, 0, 0, 1, 1, 0, 5, 1));
  EXPECT_TRUE(sep.CheckCollisionPoint(3, {}, 0, 0, 1, 1, 0, 6, 2));
  EXPECT_TRUE(merged.CheckCollisionPoint(0, {}, 0, 0, 1, 1, 0, 5, 1));
  // The origin is the mask origin.
  sep.SetXOrigin(2);
  sep.SetYOrigin(3);
  EXPECT_TRUE(sep.CheckCollisionPoint(0, {}, 100, 50, 1, 1, 0, 100, 50));

  // Separate masks of images without visible pixels keep the starting box (Width - 1, ...).
  CSprite clear;
  Fill(clear, Images(Dots(8, 6, {}), Dots(8, 6, {})), true);
  EXPECT_EQ(clear.BoundingBox(), (TRect{7, 5, 0, 0}));
  EXPECT_EQ(clear.GetBoundingBoxImg(1), (TRect{7, 5, 0, 0}));
  EXPECT_EQ(clear.GetBoundingBoxImg(2), TRect{});
}

TEST(Sprite, CollisionBetweenSprites) {
  CSprite a, b;
  Fill(a, Images(TBitmap32(8, 8, 0xFF000000)), false);
  Fill(b, Images(TBitmap32(8, 8, 0xFF000000)), false);
  EXPECT_TRUE(
      a.CheckCollision(0, {0, 0, 7, 7}, 0, 0, 1, 1, 0, &b, 0, {7, 0, 14, 7}, 7, 0, 1, 1, 0));
  EXPECT_FALSE(
      a.CheckCollision(0, {0, 0, 7, 7}, 0, 0, 1, 1, 0, &b, 0, {8, 0, 15, 7}, 8, 0, 1, 1, 0));
  EXPECT_FALSE(a.CheckCollision(0, {0, 0, 7, 7}, 0, 0, 1, 1, 0, nullptr, 0, {}, 0, 0, 1, 1, 0));
  EXPECT_TRUE(a.CheckCollisionRectangle(0, {0, 0, 7, 7}, 0, 0, 1, 1, 0, {7, 7, 20, 20}));
  EXPECT_TRUE(a.CheckCollisionEllipse(0, {0, 0, 7, 7}, 0, 0, 1, 1, 0, {4, 4, 12, 12}));
  EXPECT_TRUE(a.CheckCollisionLine(0, {0, 0, 7, 7}, 0, 0, 1, 1, 0, -5, -5, 3, 3));
  EXPECT_FALSE(a.CheckCollisionLine(0, {0, 0, 7, 7}, 0, 0, 1, 1, 0, 9, 0, 20, 5));
}

TEST(Sprite, AssignAddAndAlpha) {
  CSprite a;
  Fill(a, Images(Dots(4, 4, {{0, 0}}), Dots(4, 4, {{3, 3}})), true);
  a.SetXOrigin(1);
  CSprite b;
  b.Assign(a);
  EXPECT_EQ(b.Count(), 2);
  EXPECT_EQ(b.XOrigin(), 1);
  EXPECT_TRUE(b.SeparateMasks());
  EXPECT_EQ(b.BoundingBox(), a.BoundingBox());
  EXPECT_TRUE(b.Mask(1)->Bit(3, 3));
  b.Assign(b);
  EXPECT_EQ(b.Count(), 2);

  // Adding a sprite to itself doubles it; images of another size are stretched.
  b.AddFromSprite(&b);
  EXPECT_EQ(b.Count(), 4);
  CSprite big;
  Fill(big, Images(TBitmap32(8, 8, 0xFF000000)), false);
  b.AddFromSprite(&big);
  ASSERT_EQ(b.Count(), 5);
  EXPECT_EQ(b.Bitmap(4)->Width(), 4);
  EXPECT_EQ(b.Mask(4)->BoundingBox(), (TRect{0, 0, 3, 3}));

  // Alpha from the brightness of the other sprite's images, taken in turn.
  CSprite light;
  Fill(light, Images(TBitmap32(4, 4, 0xFFFFFFFF)), false);
  b.SetAlphaFromSprite(&light);
  EXPECT_EQ(b.Bitmap(2)->GetPixel(1, 1) >> 24, 255u);
  CSprite none;
  b.SetAlphaFromSprite(&none);
  EXPECT_EQ(b.Count(), 5);

  // Copies for other parts do not wrap.
  EXPECT_NE(b.GetBitmap(4), nullptr);
  EXPECT_EQ(b.GetBitmap(-1), nullptr);
  EXPECT_EQ(b.GetWindowsBitmap(5), nullptr);
  EXPECT_EQ(b.GetWindowsBitmap(0)->width, 4);
}

TEST(Sprite, EntryRecordRoundTrip) {
  for (bool sepmasks : {false, true}) {
    CSprite a;
    TBitmap32 img(6, 5, 0xFF102030);
    img.SetPixel(0, 0, 0);
    Fill(a, Images(Dots(6, 5, {{1, 2}, {4, 4}}), std::move(img)), sepmasks);
    a.SetXOrigin(-3);
    a.SetYOrigin(7);
    CStream str = Saved(a);
    CSprite b;
    ASSERT_TRUE(b.LoadFromStream(str)) << sepmasks;
    EXPECT_EQ(str.Remaining(), 0u);
    EXPECT_EQ(b.XOrigin(), -3);
    EXPECT_EQ(b.YOrigin(), 7);
    EXPECT_EQ(b.SeparateMasks(), sepmasks);
    EXPECT_EQ(b.BoundingBox(), a.BoundingBox());
    ASSERT_EQ(b.Count(), 2);
    for (int i = 0; i < 2; i++)
      for (int y = 0; y < 5; y++)
        for (int x = 0; x < 6; x++) {
          EXPECT_EQ(b.Bitmap(i)->GetPixel(x, y), a.Bitmap(i)->GetPixel(x, y));
          EXPECT_EQ(b.Mask(i)->Bit(x, y), a.Mask(i)->Bit(x, y));
        }
  }
  CSprite empty;
  CStream str = Saved(empty);
  CSprite b;
  EXPECT_TRUE(b.LoadFromStream(str));
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(str.Remaining(), 0u);
}

TEST(Sprite, EntryRecordVersionsAndBadData) {
  CSprite a;
  Fill(a, Images(Dots(4, 4, {{1, 1}})), false);
  const CStream good = Saved(a);
  // The 810 record: one more Integer before the separate-masks Boolean.
  CStream v810;
  {
    CStream src = good;
    v810.WriteInteger(810);
    src.SetPosition(4);
    for (int i = 0; i < 3; i++) v810.WriteInteger(src.ReadInteger());
    TBitmap32 bm;
    ASSERT_TRUE(bm.LoadFromStream(src));
    bm.SaveToStream(v810);
    v810.WriteInteger(12345);
    const size_t rest = src.Remaining();
    v810.Write(src.Memory() + src.Position(), rest);
    v810.SetPosition(0);
  }
  CSprite b;
  ASSERT_TRUE(b.LoadFromStream(v810));
  EXPECT_EQ(b.BoundingBox(), (TRect{1, 1, 1, 1}));
  EXPECT_EQ(v810.Remaining(), 0u);

  // Bad data: a wrong version, counts beyond what the data holds, a cut record, a mask record of
  // another version. Each fails; none allocates what it announces.
  auto patched = [&](size_t at, int32_t value) {
    CStream s = good;
    s.SetPosition(static_cast<int64_t>(at));
    s.WriteInteger(value);
    s.SetPosition(0);
    return s;
  };
  const size_t masks_at = good.Size() - (28 + 16 * 4);
  std::vector<CStream> bad;
  bad.push_back(patched(0, 700));
  bad.push_back(patched(12, 0x7FFFFFFF));  // image count
  bad.push_back(patched(12, -1));
  bad.push_back(patched(16, 801));                // bitmap version
  bad.push_back(patched(20, 0x40000000));         // bitmap width
  bad.push_back(patched(masks_at, 700));          // mask version
  bad.push_back(patched(masks_at + 4, 0x10000));  // mask width
  CStream cut = good;
  cut.SetSize(good.Size() - 5);
  cut.SetPosition(0);
  bad.push_back(cut);
  for (size_t i = 0; i < bad.size(); i++) {
    CSprite s;
    EXPECT_FALSE(s.LoadFromStream(bad[i])) << i;
  }
  // Separate masks announced for more images than the masks that follow.
  CSprite sep;
  Fill(sep, Images(Dots(4, 4, {{1, 1}}), Dots(4, 4, {{2, 2}})), true);
  CStream two = Saved(sep);
  two.SetSize(two.Size() - (28 + 16 * 4));
  two.SetPosition(0);
  EXPECT_FALSE(b.LoadFromStream(two));
}

TEST_F(SpriteFiles, StripCutting) {
  // Column x has red x: sub-image i starts at red i * (width div count).
  TBitmap32 strip(100, 4);
  for (int x = 0; x < 100; x++) strip.FillRect(x, 0, 1, 4, 0xFF000000u | x << 16, BM32_BLEND_COPY);
  const std::string file = Png("strip.png", strip);
  struct {
    int imgnumb, count, width;
  } cases[] = {{3, 3, 33}, {0, 1, 100}, {-2, 1, 100}, {100, 100, 1}};
  for (const auto& c : cases) {
    CSprite s;
    ASSERT_TRUE(s.LoadFromFile(file, c.imgnumb, false, false, 5, 6)) << c.imgnumb;
    ASSERT_EQ(s.Count(), c.count);
    EXPECT_EQ(s.Width(), c.width);
    EXPECT_EQ(s.Height(), 4);
    EXPECT_EQ(s.XOrigin(), 5);
    EXPECT_EQ(s.YOrigin(), 6);
    const int last = c.count - 1;
    EXPECT_EQ(s.Bitmap(last)->GetPixel(0, 0), 0xFF000000u | (last * c.width) << 16);
    EXPECT_EQ(s.Bitmap(last)->GetPixel(c.width - 1, 3), 0xFF000000u | (last * c.width + c.width - 1)
                                                                          << 16);
    EXPECT_FALSE(s.SeparateMasks());
    EXPECT_EQ(s.BoundingBox(), (TRect{0, 0, c.width - 1, 3}));
  }
  // More images than pixel columns: refused, the sprite left empty.
  CSprite s;
  s.LoadFromFile(file, 3, false, false, 0, 0);
  EXPECT_FALSE(s.LoadFromFile(file, 101, false, false, 0, 0));
  EXPECT_EQ(s.Count(), 0);
  EXPECT_FALSE(s.LoadFromFile(file, 0x7FFFFFFF, false, false, 0, 0));
  // A missing file leaves the sprite as it was.
  s.LoadFromFile(file, 3, false, false, 0, 0);
  EXPECT_FALSE(s.LoadFromFile(Path("none.png"), 1, false, false, 0, 0));
  EXPECT_EQ(s.Count(), 3);
}

TEST_F(SpriteFiles, StripWithBackgroundRemoved) {
  TBitmap32 strip(20, 10, 0xFF00FF00);
  strip.FillRect(2, 2, 4, 4, 0xFFFF0000, BM32_BLEND_COPY);
  strip.FillRect(12, 3, 2, 2, 0xFF0000FF, BM32_BLEND_COPY);
  CSprite s;
  ASSERT_TRUE(s.LoadFromFile(Png("two.png", strip), 2, true, false, 0, 0));
  EXPECT_EQ(s.Bitmap(0)->GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(s.Bitmap(0)->GetPixel(3, 3), 0xFFFF0000u);
  EXPECT_EQ(s.BoundingBox(), (TRect{2, 2, 5, 5}));  // both images merged into one mask
}

TEST_F(SpriteFiles, GifFramesAndDisposal) {
  // Frame 1 covers the 4 x 2 screen in red with disposal d; frame 2 draws blue at (1, 0) and a
  // transparent pixel at (2, 0). Disposal 0 (unspecified) and 1 (none) leave frame 1 under
  // frame 2; 2 and 3 fill the canvas with its colour again first.
  struct {
    int disposal;
    TColor32 under;
  } cases[] = {{0, kRed}, {1, kRed}, {2, kCanvas}, {3, kCanvas}};
  for (const auto& c : cases) {
    const std::string file = GifFile(
        "anim" + std::to_string(c.disposal) + ".GIF",
        Gif(4, 2,
            {{0, 0, 4, 2, std::vector<int>(8, 0), c.disposal, -1}, {1, 0, 2, 1, {1, 3}, 0, 3}}));
    CSprite s;
    ASSERT_TRUE(s.LoadFromFile(file, 7, false, false, 1, 1)) << c.disposal;
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Width(), 4);
    EXPECT_EQ(s.Bitmap(0)->GetPixel(2, 0), kRed);
    EXPECT_EQ(s.Bitmap(1)->GetPixel(1, 0), kBlue) << c.disposal;
    EXPECT_EQ(s.Bitmap(1)->GetPixel(2, 0), c.under) << c.disposal;
    EXPECT_EQ(s.Bitmap(1)->GetPixel(0, 1), c.under) << c.disposal;
    EXPECT_EQ(s.XOrigin(), 1);
  }
  // A frame that leaves pixels uncovered shows the canvas; with background removal the canvas
  // colour (at the bottom-left) becomes transparent.
  const std::string part = GifFile("part.gif", Gif(3, 3, {{1, 1, 1, 1, {1}, 1, -1}}));
  CSprite s;
  ASSERT_TRUE(s.LoadGifFromFile(part, false, false));
  EXPECT_EQ(s.Bitmap(0)->GetPixel(0, 0), kCanvas);
  ASSERT_TRUE(s.LoadFromFile(part, 1, true, false, 0, 0));
  EXPECT_EQ(s.Bitmap(0)->GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(s.Bitmap(0)->GetPixel(1, 1), kBlue);
  EXPECT_EQ(s.BoundingBox(), (TRect{1, 1, 1, 1}));

  // Not a GIF, or a cut one: false, and the sprite stays as it was.
  std::vector<uint8_t> cut = Gif(4, 2, {{0, 0, 4, 2, std::vector<int>(8, 0), 0, -1}});
  cut.resize(cut.size() - 6);
  EXPECT_FALSE(s.LoadFromFile(GifFile("cut.gif", cut), 1, false, false, 0, 0));
  EXPECT_FALSE(s.LoadGifFromFile(Png("fake.gif", TBitmap32(2, 2, kRed)), false, false));
  EXPECT_EQ(s.Count(), 1);
}

TEST_F(SpriteFiles, SpriteFileMagicAndVersion) {
  std::vector<TBitmap32> images;
  images.push_back(Dots(6, 6, {{1, 1}}));
  images.push_back(Dots(6, 6, {{4, 3}}));
  images[0].SetPixel(1, 1, 0xFF112233);
  const std::string good = OwnFile(
      "good.cvspr", 1234321, Body(800, images, MASK_RECTANGLE, true, MASK_BOX_GIVEN, {1, 2, 4, 5}));
  CSprite s;
  ASSERT_TRUE(s.LoadFromSpriteFile(good));
  EXPECT_EQ(s.Count(), 2);
  EXPECT_EQ(s.XOrigin(), 3);
  EXPECT_EQ(s.YOrigin(), 4);
  EXPECT_TRUE(s.SeparateMasks());
  EXPECT_EQ(s.BoundingBox(), (TRect{1, 2, 4, 5}));  // built from the stored settings
  EXPECT_TRUE(s.Mask(1)->Bit(1, 2));
  // Transparent pixels took the colour of their visible neighbours.
  EXPECT_EQ(s.Bitmap(0)->GetPixel(2, 1) & 0xFFFFFF, 0x112233u);
  EXPECT_EQ(s.Bitmap(0)->GetPixel(2, 1) >> 24, 0u);

  struct {
    const char* name;
    int32_t magic, version;
    bool cut;
    bool emptied;
  } cases[] = {
      {"v700.cvspr", 1234321, 700, false, true},
      {"magic.cvspr", 1234322, 800, false, false},
      {"cut.cvspr", 1234321, 800, true, true},
  };
  for (const auto& c : cases) {
    CStream body = Body(c.version, images, MASK_PRECISE, false, MASK_BOX_AUTOMATIC, {});
    if (c.cut) body.SetSize(30);  // inside the first image
    const std::string file = OwnFile(c.name, c.magic, body);
    CSprite t;
    ASSERT_TRUE(t.LoadFromSpriteFile(good));
    EXPECT_FALSE(t.LoadFromSpriteFile(file)) << c.name;
    EXPECT_EQ(t.Count(), c.emptied ? 0 : 2) << c.name;
  }
  EXPECT_FALSE(s.LoadFromSpriteFile(Path("missing.cvspr")));
  EXPECT_EQ(s.Count(), 2);
  // Not zlib data after the magic.
  CStream junk;
  junk.WriteInteger(1234321);
  junk.WriteInteger(8);
  junk.WriteInteger(0x12345678);
  junk.WriteInteger(0x12345678);
  ASSERT_TRUE(junk.SaveToFile(Path("junk.cvspr")));
  EXPECT_FALSE(s.LoadFromSpriteFile(Path("junk.cvspr")));
  EXPECT_EQ(s.Count(), 2);
}

TEST_F(SpriteFiles, ListAddsAndChunk) {
  RWorld& w = World();
  w.Sprite_List.Clear();
  const std::string png = Png("one.png", TBitmap32(8, 8, kRed));
  EXPECT_EQ(Sprite_AddFromFile(png, 1, false, false, 0, 0), 0);
  EXPECT_EQ(Sprite_AddFromFile(Path("missing.png"), 1, false, false, 0, 0), -1);
  EXPECT_EQ(Sprite_AddFromSpriteFile(Path("missing.cvspr")), -1);
  EXPECT_EQ(Sprite_AddFromFile(png, 2, false, false, 0, 0), 1);  // the failed index again
  EXPECT_EQ(w.Sprite_List.GetName(1), "__newsprite1");
  EXPECT_TRUE(w.Sprite_List.Delete(0));
  EXPECT_TRUE(Sprite_ReplaceFromFile(0, png, 4, false, false, 0, 0));
  EXPECT_EQ(w.Sprite_List.Get(0)->Count(), 4);
  EXPECT_EQ(w.Sprite_List.GetName(0), "");
  EXPECT_FALSE(Sprite_ReplaceFromSpriteFile(2, png));
  EXPECT_EQ(w.Sprite_List.Duplicate(1), 2);
  EXPECT_EQ(w.Sprite_List.Get(2)->Count(), 2);

  // The chunk round trip, then a chunk whose second entry is corrupt fails.
  w.Sprite_List.SetName(0, "spr_a");
  CStream chunk = Written(Sprite_SaveToStream);
  ASSERT_TRUE(Sprite_LoadFromStream(chunk));
  EXPECT_EQ(w.Sprite_List.Count(), 3);
  EXPECT_EQ(w.Sprite_List.FindByName("spr_a"), 0);
  EXPECT_EQ(w.Sprite_List.Get(0)->Count(), 4);
  EXPECT_EQ(w.Sprite_List.Get(1)->Width(), 4);

  const CSprite& ok = *w.Sprite_List.Get(1);
  CStream bad = ListChunk({{"spr_ok", [&](CStream& e) { ok.SaveToStream(e); }},
                           {"spr_bad", [](CStream& e) {
                              for (int32_t v : {800, 0, 0, 1000000})
                                e.WriteInteger(v);  // images that are not there
                            }}});
  EXPECT_FALSE(Sprite_LoadFromStream(bad));
  EXPECT_TRUE(w.Sprite_List.Exists(0));
  Sprite_InitTextures();  // no device: every texture stays -1
  EXPECT_EQ(w.Sprite_List.Get(0)->GetTexture(0), -1);
  w.Sprite_List.Clear();
}
