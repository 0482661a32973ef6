/*
 * Checks sounds as stored data, not as playback: the cleared state, the stream record and what it
 * refuses, the extension filter, the temporary file a sound's bytes move into, and files loaded
 * into the list. Tests that touch the disk use SoundFiles, which gives each a folder of its own
 * with the runner's temporary directory inside it. The list is shared through World(), so the
 * tests that use it clear it before and after.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/Audio_Midi_File.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_File.h"
#include "runner/resources/Sound_Main.h"

namespace fs = std::filesystem;

namespace {

// The length comes from the view, so zero bytes survive when a sized std::string is passed.
// Writing leaves the position at the end, hence the step back to 0 for the reader.
std::unique_ptr<CStream> Bytes(std::string_view text) {
  auto s = std::make_unique<CStream>();
  s->Write(text.data(), text.size());
  s->SetPosition(0);
  return s;
}

std::string Content(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SoundFiles : public testing::Test {
 protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("sound_test_" + std::to_string(getpid()));
    fs::create_directories(base);
    ASSERT_TRUE(File_MakeTempDirIn(base.string()));
  }
  void TearDown() override {
    File_RemoveTempDir();
    fs::remove_all(base);
  }
  fs::path base;
};

}  // namespace

TEST(Sound, ClearedDefaults) {
  CSound s;
  // Each value differs from the one expected after Clear, so a field that Clear skips fails the
  // test.
  s.s_kind = 2;
  s.s_volume = 0.25;
  s.s_pan = -1;
  s.s_preload = false;
  s.s_effects = 5;
  s.s_sound = Bytes("x");
  s.s_fname = "f";
  s.Clear();
  EXPECT_EQ(s.s_kind, -1);
  EXPECT_EQ(s.s_volume, 1);
  EXPECT_EQ(s.s_pan, 0);
  EXPECT_TRUE(s.s_preload);
  EXPECT_EQ(s.s_effects, 0);
  EXPECT_EQ(s.s_sound, nullptr);
  EXPECT_EQ(s.s_soundid, -1);
  EXPECT_TRUE(s.s_fname.empty());
}

TEST(Sound, RecordRoundTrip) {
  for (bool with_data : {true, false}) {
    CSound s;
    s.s_kind = 3;
    s.s_extension = ".mid";
    s.s_origname = "tune.mid";
    // Six bytes with a zero among them; without the explicit length the string would end after
    // MThd.
    if (with_data) s.s_sound = Bytes(std::string("MThd\0\1", 6));
    s.s_effects = 9;
    s.s_volume = 0.5;
    s.s_pan = -0.75;
    s.s_preload = false;
    CStream str;
    s.SaveToStream(str);
    str.SetPosition(0);
    CSound t;
    ASSERT_TRUE(t.LoadFromStream(str));
    // Loading must use up exactly what saving wrote, or a record stored behind this one would be
    // read from the wrong place.
    EXPECT_EQ(str.Position(), str.Size());
    EXPECT_EQ(t.s_kind, 3);
    EXPECT_EQ(t.s_extension, ".mid");
    EXPECT_EQ(t.s_origname, "tune.mid");
    ASSERT_EQ(t.s_sound != nullptr, with_data);
    if (with_data) {
      ASSERT_EQ(t.s_sound->Size(), 6);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.s_sound->Memory()), 6),
                std::string("MThd\0\1", 6));
    }
    EXPECT_EQ(t.s_effects, 9);
    EXPECT_EQ(t.s_volume, 0.5);
    EXPECT_EQ(t.s_pan, -0.75);
    EXPECT_FALSE(t.s_preload);
    EXPECT_EQ(t.s_soundid, -1);  // nothing handed to the engine
  }
}

TEST(Sound, RecordRefusals) {
  CSound s;
  // The stream holds nothing but the version, so a false result, not an exception, shows that the
  // version is checked before anything else is read.
  for (int32_t version : {799, 801, 0}) {
    CStream str;
    str.WriteInteger(version);
    str.SetPosition(0);
    EXPECT_FALSE(s.LoadFromStream(str)) << version;
  }
  // A data length beyond the record is a stream error, not a huge allocation.
  CStream str;
  // Version, kind, extension, original name, the flag for data, then a length of 2147483647 with
  // no byte behind it. A caller has to expect both ways of failing: false for the version,
  // EStreamError for a short stream.
  str.WriteInteger(800);
  str.WriteInteger(0);
  str.WriteString(".wav");
  str.WriteString("a.wav");
  str.WriteBoolean(true);
  str.WriteInteger(0x7FFFFFFF);
  str.SetPosition(0);
  EXPECT_THROW(s.LoadFromStream(str), EStreamError);
}

// The result starts at the last dot and keeps ASCII letters, digits, '-' and '_': "x.tar.gz" gives
// ".gz" and ".m p3" gives ".mp3". Without a dot, or with a slash after the last one as in
// ".w/a/v", it is empty, so it cannot lead a file name into another folder.
TEST(Sound, PlainExtension) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {".wav", ".wav"},
      {".OGG", ".OGG"},
      {"", ""},
      {"wav", ""},
      {".", "."},
      {"../../etc/x.sh", ".sh"},
      {"..\\..\\run.exe", ".exe"},
      {".w/a/v", ""},
      {"./", ""},
      {"x.tar.gz", ".gz"},
      {".m p3", ".mp3"},
      {".wa\nv", ".wav"},
      {".mid\xC3\xA9", ".mid"},
      {".mp-3_x", ".mp-3_x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sound_PlainExtension(c.in), c.out) << c.in;
}

TEST_F(SoundFiles, TempFileOnceWithPlainExtension) {
  CSound s;
  s.s_kind = 3;
  s.s_extension = "/../../evil.mp3";
  s.s_sound = Bytes("ID3data");
  ASSERT_TRUE(s.WriteTempFile());
  EXPECT_EQ(s.s_sound, nullptr);  // the bytes moved into the file
  fs::path file(s.s_fname);
  EXPECT_EQ(file.parent_path(), fs::path(File_GetTempDir()));
  EXPECT_EQ(file.extension(), ".mp3");
  EXPECT_EQ(file.filename().string()[0], 'a');
  EXPECT_EQ(Content(s.s_fname), "ID3data");
  struct stat st;
  ASSERT_EQ(stat(s.s_fname.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The second time the same file serves.
  std::string first = s.s_fname;
  // s_sound is already null here, so success rests on the name kept in s_fname.
  ASSERT_TRUE(s.WriteTempFile());
  EXPECT_EQ(s.s_fname, first);
  EXPECT_EQ(std::distance(fs::directory_iterator(File_GetTempDir()), {}), 1);
  // Without data and without a file there is nothing to play.
  CSound none;
  EXPECT_FALSE(none.WriteTempFile());
}

TEST_F(SoundFiles, TempFileNeedsItsFolder) {
  // A temporary directory that could not be made leaves the data in memory.
  CSound t;
  t.s_extension = ".wav";
  t.s_sound = Bytes("RIFF");
  { std::ofstream(base / "file") << "x"; }
  // A folder cannot be made below a regular file. After this failed call the directory from SetUp
  // no longer serves either, so WriteTempFile has nowhere to write and must keep the bytes.
  EXPECT_FALSE(File_MakeTempDirIn((base / "file").string()));
  EXPECT_FALSE(t.WriteTempFile());
  ASSERT_NE(t.s_sound, nullptr);
  EXPECT_EQ(t.s_sound->Size(), 4);
}

TEST_F(SoundFiles, LoadFromFileAndTheList) {
  RWorld& w = World();
  fs::path file = base / "Hit.Sound.WAV";
  { std::ofstream(file, std::ios::binary) << "RIFFdata"; }
  w.Sound_List.Clear();
  // A failed load returns -1 and leaves no empty slot behind, so the next sound still gets index
  // 0.
  EXPECT_EQ(Sound_AddFromFile((base / "none.wav").string(), 0, true), -1);
  EXPECT_EQ(Sound_Count(), 0);
  EXPECT_EQ(Sound_AddFromFile(file.string(), 1, false), 0);
  CSound* s = w.Sound_List.Get(0);
  EXPECT_EQ(w.Sound_List.GetName(0), "__newsound0");
  EXPECT_EQ(s->s_extension, ".WAV");
  EXPECT_EQ(s->s_origname, "Hit.Sound.WAV");
  EXPECT_EQ(s->s_kind, 1);
  EXPECT_FALSE(s->s_preload);
  ASSERT_NE(s->s_sound, nullptr);
  EXPECT_EQ(s->s_sound->Size(), 8);

  EXPECT_EQ(Sound_AddFromFile(file.string(), 0, true), 1);
  // Deleting empties the slot without moving the later ones: the count stays 2 while one sound
  // exists, and index 1 stays valid. The pointer s is not used from here on.
  EXPECT_TRUE(w.Sound_List.Delete(0));
  EXPECT_EQ(Sound_CountExisting(), 1);
  EXPECT_EQ(Sound_Count(), 2);
  EXPECT_TRUE(Sound_ReplaceFromFile(0, file.string(), 2, false));
  EXPECT_EQ(Sound_CountExisting(), 2);
  EXPECT_EQ(w.Sound_List.GetName(0), "");  // a refilled slot keeps its empty name
  EXPECT_FALSE(Sound_ReplaceFromFile(5, file.string(), 2, true));

  CStream chunk;
  Sound_SaveToStream(chunk);
  chunk.SetPosition(0);
  ASSERT_TRUE(Sound_LoadFromStream(chunk));
  EXPECT_EQ(w.Sound_List.Get(0)->s_kind, 2);
  EXPECT_EQ(w.Sound_List.Get(1)->s_origname, "Hit.Sound.WAV");
  w.Sound_List.Clear();
}

// Files too large for their kind are refused by their size and first bytes, unread: a sparse
// gigabyte, and a MIDI file a byte past its bound (one at the bound loads).
TEST_F(SoundFiles, FilesTooLargeForTheirKindCannotBeLoaded) {
  // The stream is a temporary and closes before the resize, which then extends the file with
  // zeros. Only the head is really written, so even a huge size costs little on file systems with
  // sparse files.
  auto make = [&](const char* name, const std::string& head, uintmax_t size) {
    fs::path file = base / name;
    std::ofstream(file, std::ios::binary) << head;
    fs::resize_file(file, size);
    return file.string();
  };
  World().Sound_List.Clear();
  EXPECT_EQ(Sound_AddFromFile(make("big.wav", "", uintmax_t{1} << 30), 0, true), -1);
  EXPECT_EQ(Sound_AddFromFile(make("big.mid", "MThd", kMidiMaxBytes + 1), 1, false), -1);
  // Index 0 shows that the two refusals above took no slot.
  EXPECT_EQ(Sound_AddFromFile(make("most.mid", "MThd", kMidiMaxBytes), 1, false), 0);
  EXPECT_EQ(Sound_AddFromFile(base.string(), 0, false), -1);  // a folder
  EXPECT_EQ(Sound_Count(), 1);
  World().Sound_List.Clear();
}
