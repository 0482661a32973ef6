// X pixmaps: the C form and the plain one, colours by number, by X name or none, keys other than
// the colour one, and files that give no picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/picture/Picture.h"

namespace {

bool Decode(const std::string& text, TPicture& picture) {
  std::vector<TPicture> frames;
  if (!Picture_Decode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), frames))
    return false;
  picture = frames.at(0);
  return frames.size() == 1;
}

// A 4 x 3 pixmap of one character per pixel.
const std::string kPixmap =
    "/* XPM */\n"
    "static char * sample_xpm[] = {\n"
    "/* columns rows colours characters-per-pixel */\n"
    "\"4 3 5 1\",\n"
    "\"  c None\",\n"
    "\"r c #FF0000\",\n"
    "\"g c green\",\n"
    "\"b c #00F\",\n"
    "\"s c sky blue\",\n"
    "/* pixels */\n"
    "\" rgb\",\n"
    "\"ssss\",\n"
    "\"bgr \"};\n";

constexpr uint32_t kClear = 0, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                   kSky = 0xFF87CEEBu;

}  // namespace

TEST(PicturePixmap, ColoursByNumberByNameOrNone) {
  TPicture p;
  ASSERT_TRUE(Decode(kPixmap, p));
  ASSERT_EQ(p.width, 4);
  ASSERT_EQ(p.height, 3);
  const std::vector<uint32_t> expected = {kClear, kRed, kGreen, kBlue,  kSky, kSky,
                                          kSky,   kSky, kBlue,  kGreen, kRed, kClear};
  EXPECT_EQ(p.pixels, expected);
  // Opaque where no pixel is transparent: nothing made opaque that was meant to be clear, and
  // nothing clear that was not.
  const std::string opaque = "/* XPM */\nstatic char *x[] = {\"2 1 1 1\", \"a c red\", \"aa\"};";
  ASSERT_TRUE(Decode(opaque, p));
  EXPECT_EQ(p.pixels, (std::vector<uint32_t>{kRed, kRed}));
}

TEST(PicturePixmap, PlainFormTwoCharactersAndOtherKeys) {
  // The visual colour first, else the grey one, else the mono one, by the names of X; an unknown
  // name is black.
  const std::string plain =
      "! XPM2\n"
      "3 2 4 2\n"
      "aa c #102030 m black\n"
      "bb g gray m white\n"
      "cc m white\n"
      "dd c no-such-colour\n"
      "aabbcc\n"
      "ddccaa\n";
  TPicture p;
  ASSERT_TRUE(Decode(plain, p));
  ASSERT_EQ(p.width, 3);
  ASSERT_EQ(p.height, 2);
  const std::vector<uint32_t> expected = {0xFF102030u, 0xFFBEBEBEu, 0xFFFFFFFFu,
                                          0xFF000000u, 0xFFFFFFFFu, 0xFF102030u};
  EXPECT_EQ(p.pixels, expected);
  // A pixel of two characters naming no colour.
  std::string bad = plain;
  bad.replace(bad.find("ddccaa"), 6, "ddzzaa");
  EXPECT_FALSE(Decode(bad, p));
}

TEST(PicturePixmap, DamagedPixmapsGiveNoPicture) {
  const struct {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"a pixel naming no colour", "\"ssss\"", "\"sxss\""},
      {"more rows than the file holds", "\"4 3 5 1\"", "\"4 9 5 1\""},
      {"more colours than the table holds", "\"4 3 5 1\"", "\"4 3 9 1\""},
      {"no characters per pixel", "\"4 3 5 1\"", "\"4 3 5 0\""},
      {"no width", "\"4 3 5 1\"", "\"0 3 5 1\""},
      {"a row cut short", "\"bgr \"", "\"bg\""},
      {"no values", "\"4 3 5 1\"", "\"four\""},
      {"a key given twice", "\"r c #FF0000\"", "\"r c #FF0000 c red\""},
      {"a colour's line longer than libXpm's buffer", "\"r c #FF0000\"",
       "\"r c " + std::string(8200, 'x') + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = kPixmap;
    text.replace(text.find(c.from), c.from.size(), c.to);
    TPicture p;
    EXPECT_FALSE(Decode(text, p));
  }
  // Cut short anywhere: no picture, or a whole one.
  for (size_t n = 0; n < kPixmap.size(); n++) {
    TPicture p;
    if (Decode(kPixmap.substr(0, n), p)) {
      EXPECT_EQ(p.pixels.size(), size_t(p.width) * size_t(p.height)) << n;
    }
  }
}
