// 3D models: the table, the text file, and drawing through the recording.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include "graphics/device/Graphics_3D_Model.h"
#include "tests/SmallDisk.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace fs = std::filesystem;

namespace {

class ModelTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    dir = fs::temp_directory_path() / ("models_" + std::to_string(getpid()));
    fs::create_directories(dir);
    GR_Draw_Clear(0);
  }
  void TearDown() override {
    fs::remove_all(dir);
    GraphicsTest::TearDown();
  }

  std::string File(const std::string& name, const std::string& text) {
    std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir;
};

// A 10 x 10 square of the draw colour at (x, y) in room pixels.
void Square(int model, double x, double y) {
  GR_Model_Primitive_Begin(model, kPrim_TriangleFan);
  GR_Model_Vertex(model, x, y, 0);
  GR_Model_Vertex(model, x + 10, y, 0);
  GR_Model_Vertex(model, x + 10, y + 10, 0);
  GR_Model_Vertex(model, x, y + 10, 0);
  GR_Model_Primitive_End(model);
}

TEST_F(ModelTest, TheTableReusesTheFirstEmptySlotAndIgnoresOthers) {
  for (int i = 0; i < 5; i++) EXPECT_EQ(GR_Model_Create(), i);
  GR_Model_Destroy(2);
  EXPECT_EQ(GR_Model_Create(), 2);
  EXPECT_EQ(GR_Model_Create(), 5);
  GR_Model_Destroy(3);
  for (int bad : {-1, 3, 6, 1 << 30}) {
    GR_Model_Block(bad, 0, 0, 0, 1, 1, 1, 1, 1);
    GR_Model_Draw(bad, 0, 0, 0, -1);
    EXPECT_FALSE(GR_Model_Save(bad, (dir / "x.txt").string())) << bad;
    EXPECT_FALSE(GR_Model_Load(bad, (dir / "x.txt").string())) << bad;
  }
  EXPECT_FALSE(fs::exists(dir / "x.txt"));
}

TEST_F(ModelTest, TheFileHoldsEachEntryOnALineWithFourDecimals) {
  int m = GR_Model_Create();
  GR_Model_Block(m, 0, 0, 0, 32, 32, 32, 1, 1);
  GR_Model_Vertex_Color(m, -0.00004, 2.5, 1e10, 0x0000FF, 0.123456);
  GR_Model_Cylinder(m, 1, 2, 3, 4, 5, 6, 7, 8, true, 24);
  std::string path = (dir / "m.d3d").string();
  ASSERT_TRUE(GR_Model_Save(m, path));
  EXPECT_EQ(
      Read(path),
      "100\r\n3\r\n"
      "10 0.0000 0.0000 0.0000 32.0000 32.0000 32.0000 1.0000 1.0000 0.0000 0.0000\r\n"
      "3 -0.0000 2.5000 1.000000000E+10 255.0000 0.1235 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
      "11 1.0000 2.0000 3.0000 4.0000 5.0000 6.0000 7.0000 8.0000 1.0000 24.0000\r\n");
  int copy = GR_Model_Create();
  ASSERT_TRUE(GR_Model_Load(copy, path));
  const C3D_Model* loaded = GR_Model_Get(copy);
  ASSERT_EQ(loaded->Size(), 3);
  EXPECT_EQ(loaded->Entry(1).kind, 3);
  EXPECT_DOUBLE_EQ(loaded->Entry(1).arg[2], 1e10);
  EXPECT_DOUBLE_EQ(loaded->Entry(1).arg[4], 0.1235);
  EXPECT_DOUBLE_EQ(loaded->Entry(2).arg[9], 24);
}

// A locale whose decimal separator is a comma changes neither the file nor its reading.
TEST_F(ModelTest, AFileHasAPointForDecimalsWhateverTheLocale) {
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
  int m = GR_Model_Create(), copy = GR_Model_Create();
  GR_Model_Vertex(m, 2.5, -0.25, 1e11);
  std::string path = (dir / "m.d3d").string();
  bool saved = GR_Model_Save(m, path), loaded = GR_Model_Load(copy, path);
  std::locale::global(before);
  ASSERT_TRUE(saved && loaded);
  EXPECT_EQ(Read(path),
            "100\r\n1\r\n2 2.5000 -0.2500 1.000000000E+11 0.0000 0.0000 0.0000 0.0000 "
            "0.0000 0.0000 0.0000\r\n");
  EXPECT_DOUBLE_EQ(GR_Model_Get(copy)->Entry(0).arg[1], -0.25);
}

TEST_F(ModelTest, AFileThatCannotBeReadAnswersFalse) {
  const std::string entry = "2 1 2 3 0 0 0 0 0 0 0\r\n";
  struct Case {
    const char* what;
    std::string text;
    int entries_kept;  // the first one read, the others zero
  };
  const Case cases[] = {
      {"another format", "99\r\n1\r\n" + entry, 0},
      {"no count", "100\r\n", 0},
      {"a negative count", "100\r\n-1\r\n" + entry, 0},
      {"a count past the integers", "100\r\n99999999999\r\n" + entry, 0},
      // Refused as a count that cannot be allocated, however short or long.
      {"more entries than the file can hold", "100\r\n2\r\n" + entry, 0},
      {"an absurd count", "100\r\n2000000000\r\n" + entry, 0},
      {"a decimal comma", "100\r\n2\r\n" + entry + "0 1,5 2 3 0 0 0 0 0 0 0\r\n", 2},
      {"a kind that is not whole", "100\r\n2\r\n" + entry + "2.5 1 2 3 0 0 0 0 0 0 0\r\n", 2},
      {"an entry cut short", "100\r\n3\r\n" + entry + entry + "2 1.5 2.5 3.5 0.25 0.5", 3},
  };
  int m = GR_Model_Create();
  for (const Case& c : cases) {
    GR_Model_Block(m, 0, 0, 0, 1, 1, 1, 1, 1);
    EXPECT_FALSE(GR_Model_Load(m, File("bad.d3d", c.text))) << c.what;
    ASSERT_EQ(GR_Model_Get(m)->Size(), c.entries_kept) << c.what;
    if (c.entries_kept == 0) continue;
    EXPECT_EQ(GR_Model_Get(m)->Entry(0).kind, 2) << c.what;
    EXPECT_EQ(GR_Model_Get(m)->Entry(0).arg[2], 3) << c.what;
    EXPECT_EQ(GR_Model_Get(m)->Entry(1).arg[0], c.entries_kept == 3 ? 1 : 0) << c.what;
  }
  EXPECT_FALSE(GR_Model_Load(m, (dir / "missing.d3d").string()));
  EXPECT_EQ(GR_Model_Get(m)->Size(), 0);
  // The rest of an entry's line is skipped; numbers may run over line ends.
  EXPECT_TRUE(GR_Model_Load(m, File("ok.d3d",
                                    "100 2\n2 1 2 3 0 0 0 0 0 0 0 and more\n"
                                    "4 1\n2 3 4 5 +6 7 8 9 1e1")));
  ASSERT_EQ(GR_Model_Get(m)->Size(), 2);
  EXPECT_EQ(GR_Model_Get(m)->Entry(1).arg[5], 6);
  EXPECT_EQ(GR_Model_Get(m)->Entry(1).arg[9], 10);
}

// A file without end, or a huge one of junk, answers false at once without being read whole:
// a file past 64 MiB is refused by its size, a number has at most 256 characters, a run of
// blanks or of a line's rest at most 64 MiB, and a count is held to what the text can hold.
TEST_F(ModelTest, EndlessAndJunkFilesAnswerFalseAtOnce) {
  {
    std::ofstream(dir / "nul.d3d");
    fs::resize_file(dir / "nul.d3d", std::uintmax_t{1} << 30);  // 1 GiB of NUL bytes, kept sparse
  }
  const std::string entry = "2 1 2 3 0 0 0 0 0 0 0\r\n";
  const std::string cases[] = {
      "/dev/zero",
      (dir / "nul.d3d").string(),
      File("digits.d3d", "100\r\n" + std::string(10u << 20, '1')),
      File("large.d3d", "100\r\n1\r\n" + entry + std::string((64u << 20), ' ')),
  };
  int m = GR_Model_Create();
  for (const std::string& path : cases) {
    GR_Model_Block(m, 0, 0, 0, 1, 1, 1, 1, 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(GR_Model_Load(m, path)) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << path;
    EXPECT_EQ(GR_Model_Get(m)->Size(), 0) << path;
  }
  C3D_Model model;
  std::istringstream blanks("100\r\n" + std::string((64u << 20) + 10, ' ') + "1\r\n" + entry);
  EXPECT_FALSE(model.LoadFromText(blanks, -1));
  std::istringstream rest("100\r\n1\r\n2 1 2 3 0 0 0 0 0 0 0 " +
                          std::string((64u << 20) + 10, 'x'));
  EXPECT_FALSE(model.LoadFromText(rest, -1));
  EXPECT_EQ(model.Size(), 1);  // its entry was read before the junk

  // Text of unknown size (a pipe) is measured by what it turns out to hold.
  std::istringstream absurd("100\r\n2000000000\r\n" + entry);
  EXPECT_FALSE(model.LoadFromText(absurd, -1));
  EXPECT_EQ(model.Size(), 0);
  std::istringstream short_count("100\r\n3\r\n" + entry + entry + "2 1");  // 3 entries need more
  EXPECT_FALSE(model.LoadFromText(short_count, -1));
  EXPECT_EQ(model.Size(), 0);
  std::istringstream cut("100\r\n3\r\n" + entry + entry + "2 1.5 2.5 3.5 0.25 0.5");
  EXPECT_FALSE(model.LoadFromText(cut, -1));
  EXPECT_EQ(model.Size(), 3);
  EXPECT_EQ(model.Entry(2).arg[0], 1.5);
  std::istringstream whole("100\r\n2\r\n" + entry + entry);
  EXPECT_TRUE(model.LoadFromText(whole, -1));
  EXPECT_EQ(model.Size(), 2);
}

// Saving onto a full disk answers false and leaves the old file whole.
TEST_F(ModelTest, SavingOnAFullDiskKeepsTheOldFile) {
  fs::create_directory(dir / "disk");
  if (!SmallDisk_Mount((dir / "disk").string(), 64 << 10))
    GTEST_SKIP() << "no file system of the test's own here";
  const std::string path = (dir / "disk" / "m.d3d").string();
  int m = GR_Model_Create();
  GR_Model_Block(m, 0, 0, 0, 1, 1, 1, 1, 1);
  ASSERT_TRUE(GR_Model_Save(m, path));
  const std::string old = Read(path);
  for (int i = 0; i < 1000; i++) GR_Model_Block(m, i, 0, 0, 1, 1, 1, 1, 1);
  SmallDisk_Fill((dir / "disk").string());
  EXPECT_FALSE(GR_Model_Save(m, path));
  EXPECT_EQ(Read(path), old);
  SmallDisk_Unmount((dir / "disk").string());
}

TEST_F(ModelTest, AModelIsRecordedAtItsFirstDrawAndMovedWhereItIsDrawn) {
  int m = GR_Model_Create();
  Square(m, 0, 0);
  GR_Draw_Set_Color(0x0000FF);
  GR_Model_Draw(m, 20, 20, 0, -1);
  GR_Model_Draw(m, 100, 50, 0, -1);
  EXPECT_EQ(Pixel(25, 25), 0xFFFF0000u);
  EXPECT_EQ(Pixel(105, 55), 0xFFFF0000u);
  EXPECT_EQ(Pixel(5, 5), 0xFF000000u);  // the first position is not in the recording
  // A new draw colour recolours the recording; entries added now wait for a new recording.
  Square(m, 30, 0);
  GR_Draw_Set_Color(0x00FF00);
  GR_Model_Draw(m, 0, 100, 0, -1);
  EXPECT_EQ(Pixel(5, 105), 0xFF00FF00u);
  EXPECT_EQ(Pixel(35, 105), 0xFF000000u);
  std::string path = (dir / "two.d3d").string();
  ASSERT_TRUE(GR_Model_Save(m, path));
  ASSERT_TRUE(GR_Model_Load(m, path));
  GR_Model_Draw(m, 0, 150, 0, -1);
  EXPECT_EQ(Pixel(35, 155), 0xFF00FF00u);

  // Vertices of their own colour keep it whatever the draw colour.
  int own = GR_Model_Create();
  GR_Model_Primitive_Begin(own, kPrim_TriangleList);
  GR_Model_Vertex_Color(own, 200, 0, 0, 0xFF0000, 1);
  GR_Model_Vertex_Color(own, 220, 0, 0, 0xFF0000, 1);
  GR_Model_Vertex_Color(own, 200, 20, 0, 0xFF0000, 1);
  GR_Model_Primitive_End(own);
  GR_Model_Draw(own, 0, 0, 0, -1);
  GR_Draw_Set_Color(0xFFFFFF);
  GR_Model_Draw(own, 0, 50, 0, -1);
  EXPECT_EQ(Pixel(203, 3) & 0xFFFFFE, 0x0000FEu);
  EXPECT_EQ(Pixel(203, 53) & 0xFFFFFE, 0x0000FEu);
}

}  // namespace
