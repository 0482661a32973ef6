/*
 * Tests how the settings are written by Option_SaveToStream and read back by Option_LoadFromStream
 * into the global Foundation().ROptions. Unusual supplies settings that differ from the defaults
 * in every field, Written turns settings into a rewound stream, and ExpectSame compares two sets
 * field by field. ByHand is a second writer that follows the tables of fields in this test, so a
 * mistake made alike in the real writer and reader still shows up. ROptions is not reset between
 * tests, so each load has to replace whatever was there before.
 */
#include <gtest/gtest.h>

#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Stream.h"

namespace {

TPicture Picture(int w, int h, uint32_t seed) {
  TPicture p;
  p.width = w;
  p.height = h;
  // The seed shifts all pixels, so pictures of different seeds differ and a mix-up between them is
  // noticed. The sum wraps at 32 bits and the OR makes the alpha byte full: seed 1 starts with
  // 0xFF3779B1.
  for (int i = 0; i < w * h; i++) p.pixels.push_back(0xFF000000u | (seed * 2654435761u + i));
  return p;
}

// Every field away from its default.
TOptions Unusual() {
  TOptions o;
  o.fullscreen = o.interpolate = o.noborder = true;
  o.showcursor = false;
  o.scale = -1;
  o.sizeable = o.stayontop = true;
  o.windowcolor = 0x123456;
  o.setresolution = true;
  o.colordepth = 2;
  o.resolution = 4;
  o.frequency = 5;
  o.nobuttons = o.vsync = true;
  o.noscreensaver = o.keyf4 = o.keyf1 = o.keyesc = o.keyf5f6 = o.keyf9 = o.closeasesc = false;
  o.priority = 2;
  o.freezeonfocus = true;
  o.showprogress = true;
  // Each of the three pictures has its own size and seed, so images stored in the wrong order do
  // not compare equal.
  o.backimage = std::make_unique<TPicture>(Picture(5, 2, 1));
  o.frontimage = std::make_unique<TPicture>(Picture(3, 4, 2));
  o.loadimage = std::make_unique<TPicture>(Picture(7, 3, 3));
  o.loadtransparent = true;
  o.loadalpha = 17;
  o.scaleprogress = false;
  o.showerrors = false;
  o.logerrors = o.aborterrors = true;
  o.uninitzero = true;
  o.argerrors = false;
  return o;
}

void ExpectSamePicture(const TPicture* a, const TPicture* b, const char* what) {
  // ASSERT leaves this function when just one picture is missing, so the code below cannot follow
  // a null pointer. Two missing pictures count as equal.
  ASSERT_EQ(a == nullptr, b == nullptr) << what;
  if (!a) return;
  EXPECT_EQ(a->width, b->width) << what;
  EXPECT_EQ(a->height, b->height) << what;
  EXPECT_EQ(a->pixels, b->pixels) << what;
}

// Covers 32 plain fields and three pictures. A field added to TOptions has to be added here by
// hand, or the round trip tests will not notice its loss.
void ExpectSame(const TOptions& a, const TOptions& b) {
#define SAME(f) EXPECT_EQ(a.f, b.f) << #f
  SAME(fullscreen);
  SAME(interpolate);
  SAME(noborder);
  SAME(showcursor);
  SAME(scale);
  SAME(sizeable);
  SAME(stayontop);
  SAME(windowcolor);
  SAME(setresolution);
  SAME(colordepth);
  SAME(resolution);
  SAME(frequency);
  SAME(nobuttons);
  SAME(vsync);
  SAME(noscreensaver);
  SAME(keyf4);
  SAME(keyf1);
  SAME(keyesc);
  SAME(keyf5f6);
  SAME(keyf9);
  SAME(closeasesc);
  SAME(priority);
  SAME(freezeonfocus);
  SAME(showprogress);
  SAME(loadtransparent);
  SAME(loadalpha);
  SAME(scaleprogress);
  SAME(showerrors);
  SAME(logerrors);
  SAME(aborterrors);
  SAME(uninitzero);
  SAME(argerrors);
#undef SAME
  ExpectSamePicture(a.backimage.get(), b.backimage.get(), "backimage");
  ExpectSamePicture(a.frontimage.get(), b.frontimage.get(), "frontimage");
  ExpectSamePicture(a.loadimage.get(), b.loadimage.get(), "loadimage");
}

CStream Written(const TOptions& o) {
  CStream s;
  Option_SaveToStream(s, o);
  // Without the rewind a reader would start at the end of the data.
  s.SetPosition(0);
  return s;
}

}  // namespace

TEST(GameDataOptions, DefaultsAreTheSettingsTable) {
  RFoundation& f = Foundation();
  // Starting from values that are all different makes sure that each default checked below was
  // really set.
  f.ROptions = Unusual();
  Option_SetDefaults();
  const TOptions& o = f.ROptions;
  EXPECT_FALSE(o.fullscreen || o.interpolate || o.noborder || o.sizeable || o.stayontop ||
               o.setresolution || o.nobuttons || o.vsync || o.freezeonfocus || o.loadtransparent ||
               o.logerrors || o.aborterrors || o.uninitzero);
  EXPECT_TRUE(o.showcursor && o.noscreensaver && o.keyf4 && o.keyf1 && o.keyesc && o.keyf5f6 &&
              o.keyf9 && o.closeasesc && o.showprogress && o.scaleprogress && o.showerrors &&
              o.argerrors);
  EXPECT_EQ(o.scale, 100);
  EXPECT_EQ(o.windowcolor, 0xFFFFFF);
  EXPECT_EQ(o.colordepth + o.resolution + o.frequency + o.priority, 0);
  EXPECT_EQ(o.loadalpha, 255);
  EXPECT_FALSE(o.backimage || o.frontimage || o.loadimage);
}

TEST(GameDataOptions, RoundTripFieldByField) {
  RFoundation& f = Foundation();
  TOptions written = Unusual();
  CStream s = Written(written);
  ASSERT_TRUE(Option_LoadFromStream(s));
  // The chunk must be used up exactly, as the data behind it is read from this position.
  EXPECT_EQ(s.Position(), s.Size());
  ExpectSame(written, f.ROptions);

  TOptions defaults;
  // ROptions still holds the unusual settings here, so this load also has to put every field back
  // and drop the three pictures.
  CStream d = Written(defaults);
  ASSERT_TRUE(Option_LoadFromStream(d));
  ExpectSame(defaults, f.ROptions);
}

TEST(GameDataOptions, NoProgressBarMeansNoBarImagesInTheStream) {
  RFoundation& f = Foundation();
  TOptions written = Unusual();
  // The two bar pictures are still present in written, so leaving them out has to depend on this
  // flag and not on whether they exist.
  written.showprogress = false;  // the bar images are not stored, the load image follows
  CStream s = Written(written);
  ASSERT_TRUE(Option_LoadFromStream(s));
  EXPECT_FALSE(f.ROptions.showprogress);
  EXPECT_EQ(f.ROptions.backimage, nullptr);
  EXPECT_EQ(f.ROptions.frontimage, nullptr);
  ExpectSamePicture(written.loadimage.get(), f.ROptions.loadimage.get(), "loadimage");
  // These fields come after the pictures in the stream. A reader that expected the bar images
  // anyway would be out of step by now.
  EXPECT_EQ(f.ROptions.loadalpha, 17);
  EXPECT_TRUE(f.ROptions.uninitzero);
}

TEST(GameDataOptions, FlagsInteger) {
  RFoundation& f = Foundation();
  // Bit 0 is uninitzero and bit 1 is argerrors, so 3 sets both. Other bits are ignored: 4 and
  // 0x7FFFFFFC set neither, and -1, with all bits on, sets both.
  struct Case {
    int32_t flags;
    bool uninitzero, argerrors;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true},          {3, true, true},
               {4, false, false}, {-1, true, true}, {0x7FFFFFFC, false, false}};
  for (const Case& c : cases) {
    TOptions o;
    CStream full = Written(o);
    // Patch the last Integer of the chunk's body (the flags).
    full.SetPosition(4);
    std::unique_ptr<CStream> inner = full.ReadStreamC();
    inner->SetPosition(inner->Size() - 4);
    inner->WriteInteger(c.flags);
    // The changed body is wrapped in a new chunk, not patched inside the old one, because there it
    // lies within what WriteStreamC has written.
    CStream s;
    s.WriteInteger(800);
    s.WriteStreamC(*inner);
    s.SetPosition(0);
    ASSERT_TRUE(Option_LoadFromStream(s));
    EXPECT_EQ(f.ROptions.uninitzero, c.uninitzero) << c.flags;
    EXPECT_EQ(f.ROptions.argerrors, c.argerrors) << c.flags;
  }
}

TEST(GameDataOptions, WrongVersionOrTruncationKeepsTheDefaults) {
  RFoundation& f = Foundation();
  CStream s = Written(Unusual());
  // Written leaves the position at 0, so this replaces the version and keeps the rest of the
  // chunk.
  s.WriteInteger(801);  // overwrite the version
  s.SetPosition(0);
  // Set to something else first, so the defaults found afterwards must come from the failed load.
  f.ROptions = Unusual();
  EXPECT_FALSE(Option_LoadFromStream(s));
  ExpectSame(TOptions{}, f.ROptions);

  CStream full = Written(Unusual());
  full.SetPosition(4);
  std::unique_ptr<CStream> inner = full.ReadStreamC();
  // Takes away half of the flags Integer at the end. All the settings before it can still be read,
  // yet none of them may remain once the load has thrown.
  inner->SetSize(inner->Size() - 2);
  CStream cut;
  cut.WriteInteger(800);
  cut.WriteStreamC(*inner);
  cut.SetPosition(0);
  f.ROptions = Unusual();
  EXPECT_THROW(Option_LoadFromStream(cut), EStreamError);
  ExpectSame(TOptions{}, f.ROptions);
}

namespace {

// The settings in stream order, as the format fixes it: a field is a flag or an Integer.
struct TField {
  bool TOptions::*flag;
  int32_t TOptions::*number;
};
// The order is what is being tested, so entries must not be sorted or regrouped. showprogress has
// to be last, since it decides whether the two bar pictures follow.
const TField kBeforeImages[] = {
    {&TOptions::fullscreen, nullptr},    {&TOptions::interpolate, nullptr},
    {&TOptions::noborder, nullptr},      {&TOptions::showcursor, nullptr},
    {nullptr, &TOptions::scale},         {&TOptions::sizeable, nullptr},
    {&TOptions::stayontop, nullptr},     {nullptr, &TOptions::windowcolor},
    {&TOptions::setresolution, nullptr}, {nullptr, &TOptions::colordepth},
    {nullptr, &TOptions::resolution},    {nullptr, &TOptions::frequency},
    {&TOptions::nobuttons, nullptr},     {&TOptions::vsync, nullptr},
    {&TOptions::noscreensaver, nullptr}, {&TOptions::keyf4, nullptr},
    {&TOptions::keyf1, nullptr},         {&TOptions::keyesc, nullptr},
    {&TOptions::keyf5f6, nullptr},       {&TOptions::keyf9, nullptr},
    {&TOptions::closeasesc, nullptr},    {nullptr, &TOptions::priority},
    {&TOptions::freezeonfocus, nullptr}, {&TOptions::showprogress, nullptr}};
const TField kAfterImages[] = {
    {&TOptions::loadtransparent, nullptr}, {nullptr, &TOptions::loadalpha},
    {&TOptions::scaleprogress, nullptr},   {&TOptions::showerrors, nullptr},
    {&TOptions::logerrors, nullptr},       {&TOptions::aborterrors, nullptr}};

void WriteFields(CStream& s, const TOptions& o, const TField* fields, size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (fields[i].flag) {
      s.WriteBoolean(o.*fields[i].flag);
    } else {
      s.WriteInteger(o.*fields[i].number);
    }
  }
}

// The options chunk written by hand in the order above, without pictures.
CStream ByHand(const TOptions& o) {
  CStream body;
  WriteFields(body, o, kBeforeImages, std::size(kBeforeImages));
  // The bar pictures take up two places only when the bar is on, while the load picture has its
  // place in either case. A null bitmap is still written, so the reader finds an entry there.
  if (o.showprogress) {
    body.WriteBitmap(nullptr);
    body.WriteBitmap(nullptr);
  }
  body.WriteBitmap(nullptr);
  WriteFields(body, o, kAfterImages, std::size(kAfterImages));
  // uninitzero and argerrors share this one Integer; with the defaults, false and true, it is 2.
  body.WriteInteger((o.uninitzero ? 1 : 0) | (o.argerrors ? 2 : 0));
  CStream s;
  s.WriteInteger(800);
  s.WriteStreamC(body);
  s.SetPosition(0);
  return s;
}

}  // namespace

TEST(GameDataOptions, EachFieldHasItsPlaceInTheStream) {
  // One field at a time away from its default: read from the hand-written layout it changes
  // that field alone, and the writer puts it at the same place.
  std::vector<TField> fields(std::begin(kBeforeImages), std::end(kBeforeImages));
  fields.insert(fields.end(), std::begin(kAfterImages), std::end(kAfterImages));
  // Added by hand because they are bits of the final flags Integer and have no place of their own
  // in the tables.
  fields.push_back({&TOptions::uninitzero, nullptr});
  fields.push_back({&TOptions::argerrors, nullptr});
  for (size_t i = 0; i < fields.size(); i++) {
    TOptions o;
    if (fields[i].flag) {
      o.*fields[i].flag = !(o.*fields[i].flag);
    } else {
      // Each number gets its own value, scale at index 4 gets 1004 and loadalpha at index 25 gets
      // 1025, so a swap of two numbers would show. The reader has to keep such values as they are,
      // without limiting them.
      o.*fields[i].number = 1000 + int32_t(i);
    }
    CStream hand = ByHand(o);
    ASSERT_TRUE(Option_LoadFromStream(hand)) << i;
    EXPECT_EQ(hand.Position(), hand.Size()) << i;
    ExpectSame(o, Foundation().ROptions);
    CStream written = Written(o);
    // Comparing the bytes finds errors that a reader with the same mistake would hide. The
    // hand-written chunk is built again because the first one has already been read to its end.
    EXPECT_EQ(written.ConvertToString(), ByHand(o).ConvertToString()) << "field " << i;
  }
}
