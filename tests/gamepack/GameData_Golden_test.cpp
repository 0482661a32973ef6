// Game data written by an earlier build (tests/fixtures/golden) against today's stream code: the
// stored bytes load, saving what was loaded gives the same bytes, every resource's fields come
// back as described, and packing the fixture games again writes the stored bytes.
//
// The stored files are the deciphered container bodies of the fixture games (examples/ and
// tests/fixtures/golden/rich), from the header version on with the resource block unscrambled,
// and an included-files chunk that gamepack cannot write yet. GOLDEN_UPDATE=1 writes them anew
// from the running build: only when the format is meant to change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "code/Script_Context.h"
#include "run/Event_Library.h"
#include "run/World_Context.h"
#include "runner/application/GameData_Chunks.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/GameData_Cipher.h"
#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/DataNew_Main.h"
#include "runner/resources/Extension_Main.h"
#include "runner/resources/Font_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "runner/resources/Trigger_Main.h"
#include "runner/script/Constant_Main.h"
#include "tests/Script_Start.h"
#include "windows/Help_Main.h"
#include "windows/Windows_Context.h"

namespace {

namespace fs = std::filesystem;

// Checks the game data format in both directions. One test runs the packer as a child process and
// compares its normalised output with the stored bodies; another loads each body piece by piece
// and saves every piece again; the last two look at the loaded fields. Loading puts its results in
// the engine's shared contexts, reached through Foundation(), World(), Script() and Windows(), so
// field checks come after LoadAndSave and before anything clears them. The fixture provides a
// directory per test, which must exist before extensions are loaded, since their files are
// unpacked there.
const fs::path kSource = RUNNER_SOURCE_DIR;
// Holds one .body file per game and datafiles.chunk. An update run overwrites them in place.
const fs::path kGolden = kSource / "tests" / "fixtures" / "golden";
// In the resource block, behind the count of unused Integers (0), the flags and the game's id.
constexpr size_t kGuidAt = 12;

struct TGoldenGame {
  // Stem of the stored file, "arcade" giving arcade.body, and the label in failure messages.
  const char* name;
  fs::path dir;
};

// Stays below kSource and kGolden, because objects of one source file are initialised in order of
// definition. A new entry needs a stored body too: without one the loading test stops at its check
// for an empty body.
const TGoldenGame kGames[] = {
    {"arcade", kSource / "examples" / "arcade"},
    {"demo", kSource / "examples" / "demo"},
    {"maze", kSource / "examples" / "maze"},
    {"scene3d", kSource / "examples" / "scene3d"},
    {"rich", kGolden / "rich"},
};

// Only the exact value "1" turns updating on; "true", "0" or an unset variable leave the stored
// files alone. The null test comes first because a std::string must not be built from a null
// pointer.
bool Updating() {
  const char* update = std::getenv("GOLDEN_UPDATE");
  return update && std::string(update) == "1";
}

// A file that cannot be opened gives an empty string, the same as an empty file, so callers that
// need content check for that.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  // The stream is a temporary, closed at the end of the statement, so a ReadFile right after it
  // sees all the bytes.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Copies the half-open range from..to, counted from the start of the stream's memory and not from
// its position. The caller keeps 0 <= from <= to <= Size(), as nothing is checked here.
std::string Bytes(const CStream& s, int64_t from, int64_t to) {
  return std::string(reinterpret_cast<const char*>(s.Memory()) + from, size_t(to - from));
}

std::string Bytes(const CStream& s) { return Bytes(s, 0, s.Size()); }

// Where a and b first differ (the shorter one's size when one begins the other); -1 when equal.
int64_t FirstDifference(const std::string& a, const std::string& b) {
  // Needed to tell equality from a common beginning: the loop alone would end at 2 both for "ab"
  // with "ab" and for "ab" with "abc". "abc" with "abd" also gives 2.
  if (a == b) return -1;
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  return int64_t(i);
}

// One CStream over bytes, at position 0.
std::unique_ptr<CStream> StreamOf(const std::string& bytes) {
  auto s = std::make_unique<CStream>();
  s->Write(bytes.data(), bytes.size());
  // Reading starts at the current position, which the write has moved behind the data.
  s->SetPosition(0);
  return s;
}

class GameDataGolden : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart, and the test's name keeps the
    // tests of one program apart.
    dir =
        fs::temp_directory_path() / ("golden_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a run that was cut short may have left a directory of this
    // name.
    fs::remove_all(dir);
    fs::create_directories(dir / "tmp");
    Test_StartScripts();
    // Loading extensions writes their files below this directory and SaveExtensions reads them
    // back from it. A failure here makes gtest skip the test's body, while TearDown still runs.
    ASSERT_TRUE(File_MakeTempDirIn((dir / "tmp").string()));
  }
  void TearDown() override {
    // Goes before remove_all, as the engine's directory lies inside dir.
    File_RemoveTempDir();
    fs::remove_all(dir);
  }

  // The deciphered body of the game packed from game_dir by gamepack, from the header version on,
  // with the content of its scrambled resource block in place of the block (whose key changes
  // from one run to the next) and the game's random GUID as zeros.
  std::string PackedBody(const fs::path& game_dir) {
    const fs::path exe = dir / "game.exe";
    // The quotes keep paths with spaces in one piece for the shell, and the packer's messages go
    // to a file so that a failure can show them.
    const std::string cmd = "'" + std::string(RUNNER_BINARY_DIR) + "/bin/gamepack' '" +
                            game_dir.string() + "' -o '" + exe.string() + "' 2>'" +
                            (dir / "err.txt").string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadFile(dir / "err.txt");
    CStream s;
    EXPECT_TRUE(s.LoadFromFile(exe.string()));
    const int64_t marker = GameData_FindMarker(s.Memory(), size_t(s.Size()));
    EXPECT_GE(marker, 0);
    // ASSERT macros need a void function, so failure is reported by EXPECT and an empty result,
    // which the calling test turns into a fatal one. From here on s holds deciphered bytes.
    if (marker < 0 || !GameData_Unseal(s, marker)) return "";
    s.SetPosition(marker + 16);
    // These reads only move the position up to the resource block. Strings and blocks vary in
    // length, so the distance cannot be a constant, and the reads must follow the order of the
    // header exactly.
    s.ReadInteger();  // header version
    s.ReadInteger();  // build day
    s.ReadBoolean();  // debug
    s.ReadInteger();  // build seconds
    s.ReadInteger();  // settings version
    s.ReadStreamC();  // settings
    s.ReadString();   // the 3D helper library's name
    s.ReadStreamC();  // and its bytes
    const int64_t resources = s.Position();
    // Only the unscrambled content is taken, so the key does not reach the stored file.
    std::string block = Bytes(*s.ReadStreamE());
    // The offset holds while the count of unused Integers is 0: 4 bytes of count, 4 of flags and 4
    // of game id make 12. Sixteen bytes replace sixteen, so nothing behind them moves.
    block.replace(kGuidAt, 16, 16, '\0');
    // No mark separates the two parts; LoadAndSave finds the border by reading through the header
    // again.
    return Bytes(s, marker + 16, resources) + block;
  }

  // What a piece of the stored body held, and what saving it again after loading it wrote.
  struct TPieceBytes {
    // The name appears in failure messages: "settings" or the chunk's text from the table.
    std::string what, stored, saved;
  };

  // Loads body with the engine's routines, piece by piece, saving each piece again right after
  // it was read (the lists stay loaded for a look at their fields).
  std::vector<TPieceBytes> LoadAndSave(const std::string& body) {
    std::vector<TPieceBytes> pieces;
    std::unique_ptr<CStream> s = StreamOf(body);
    // A wrong value is reported but reading goes on, as in the other checks of this function.
    EXPECT_EQ(s->ReadInteger(), GameData_HeaderVersion);
    s->ReadInteger();  // build day
    s->ReadBoolean();  // debug
    s->ReadInteger();  // build seconds
    // Taken before the settings version, which Option_LoadFromStream reads itself together with
    // the settings, so the compared piece covers both.
    int64_t from = s->Position();
    EXPECT_TRUE(Option_LoadFromStream(*s));
    CStream options;
    // Writes from the shared options that the load above has just filled, not from the stored
    // bytes.
    Option_SaveToStream(options, Foundation().ROptions);
    pieces.push_back({"settings", Bytes(*s, from, s->Position()), Bytes(options)});
    s->ReadString();   // the 3D helper library's name
    s->ReadStreamC();  // and its bytes
    // The rest of the body is the bare resource block. As a stream of its own, its positions count
    // from the block's start.
    std::unique_ptr<CStream> r = StreamOf(body.substr(size_t(s->Position())));
    const int32_t unused = r->ReadInteger();
    // Skips 4 bytes per unused Integer and 4 for the flags: a count of 0 moves from 4 to 8, a
    // count of 2 from 4 to 16. The product is widened to 64 bits before multiplying.
    r->SetPosition(r->Position() + int64_t{unused} * 4 + 4);  // and the flags
    TGameDataDesc desc;
    // The id and GUID lie outside the chunks, so they are read here and handed to the chunk
    // writers through desc.
    desc.game_id = r->ReadInteger();
    r->Read(desc.guid.data(), desc.guid.size());
    // The table's order is the order in the block. Each loader starts where the one before it
    // stopped, so one that reads too much or too little upsets all that follow.
    for (const TGameDataChunk& chunk : GameData_Chunks) {
      from = r->Position();
      EXPECT_TRUE(chunk.load(*r)) << chunk.text;
      // What the loader consumed, taken from its start and end positions, is what the saved bytes
      // have to match.
      const std::string stored = Bytes(*r, from, r->Position());
      CStream saved;
      // The extension chunk must be the first entry of the table for this test of addresses to
      // hold. The loop variable is a reference for the same reason: a copy would have another
      // address.
      if (&chunk == &GameData_Chunks[0])
        SaveExtensions(saved, stored);
      else
        chunk.save(saved, desc);
      pieces.push_back({chunk.text, stored, Bytes(saved)});
    }
    // Leftover bytes would mean that the chunk table does not cover the whole block.
    EXPECT_EQ(r->Remaining(), 0u);
    return pieces;
  }

  // The extension chunk of the loaded packages, each data block enciphered with the key that
  // stored holds for it (the writer draws the keys at random), the files' bytes as loading
  // unpacked them.
  static void SaveExtensions(CStream& saved, const std::string& stored) {
    const auto& packages = World().Extension_Packages;
    saved.WriteInteger(Extension_RecordVersion);
    saved.WriteInteger(static_cast<int32_t>(packages.size()));
    for (const CExtensionPackage& package : packages) {
      // One entry for each included file, in the same order; a file of kind ekNoData gets an empty
      // string to keep the places aligned.
      std::vector<std::string> contents;
      for (const CExtensionFile& file : package.s_includes)
        contents.push_back(file.s_kind == ekNoData ? std::string()
                                                   : ReadFile(fs::path(File_GetTempDir()) /
                                                              package.s_folder / file.s_filename));
      // The key is where the record written with key 0 and with key 1 first differ.
      CStream with0, with1;
      package.SaveToExeStream(with0, contents, 0);
      package.SaveToExeStream(with1, contents, 1);
      std::unique_ptr<CStream> key = StreamOf(stored);
      // saved.Size() is where this package's record starts in stored, provided everything before
      // it came out at the same length. With 8 bytes of head written and a first difference at 40,
      // the key is read at 48. This relies on the key's low byte being stored first, as 0 and 1
      // differ only there.
      key->SetPosition(saved.Size() + FirstDifference(Bytes(with0), Bytes(with1)));
      package.SaveToExeStream(saved, contents, key->ReadInteger());
    }
  }

  // The included-files chunk of two files, one stored, written with the running build.
  static std::string DataFilesChunk() {
    // The list is shared and the files are appended below, so entries left from before would end
    // up in the chunk.
    DataFile_Clear();
    auto stored = std::make_unique<CDataFile>();
    stored->s_filename = "level1.txt";
    stored->s_origname = "C:\\games\\level1.txt";
    stored->s_exists = true;
    // Matches the length of the data, "lvl 1".
    stored->s_size = 5;
    stored->s_store = true;
    stored->s_data = StreamOf("lvl 1");
    stored->s_exportaction = 3;
    stored->s_exportdir = "levels";
    stored->s_overwrite = true;
    stored->s_freedata = false;
    stored->s_removeend = true;
    // The counterpart without data: s_data stays unset, and loading has to give it back that way.
    auto named = std::make_unique<CDataFile>();
    named->s_filename = "readme.txt";
    named->s_exists = false;
    named->s_store = false;
    named->s_exportaction = 0;
    // The list takes ownership; both local pointers are null afterwards.
    World().DataFile_List.push_back(std::move(stored));
    World().DataFile_List.push_back(std::move(named));
    CStream chunk;
    DataFile_SaveToStream(chunk);
    // Leaves the shared list empty for whoever loads into it next.
    DataFile_Clear();
    return Bytes(chunk);
  }

  // Set anew in SetUp. Holds the packed game.exe, the packer's err.txt and the engine's directory
  // below tmp.
  fs::path dir;
};

TEST_F(GameDataGolden, PackingTheFixtureGamesWritesTheStoredBytes) {
  for (const TGoldenGame& game : kGames) {
    const std::string body = PackedBody(game.dir);
    // Fatal, so a game that fails to pack ends the test before an update could write an empty body
    // over the stored one.
    ASSERT_FALSE(body.empty()) << game.name;
    const fs::path stored = kGolden / (std::string(game.name) + ".body");
    if (Updating()) WriteFile(stored, body);
    // In an update run this reads back what was just written, so it shows a write that failed.
    EXPECT_EQ(FirstDifference(body, ReadFile(stored)), -1) << game.name;
  }
  if (Updating()) WriteFile(kGolden / "datafiles.chunk", DataFilesChunk());
  // The chunk is built a second time here, so even an update run checks that saving it twice gives
  // the same bytes.
  EXPECT_EQ(FirstDifference(DataFilesChunk(), ReadFile(kGolden / "datafiles.chunk")), -1);
}

TEST_F(GameDataGolden, StoredGameDataLoadsAndSavesAgainByteForByte) {
  for (const TGoldenGame& game : kGames) {
    const std::string body = ReadFile(kGolden / (std::string(game.name) + ".body"));
    ASSERT_FALSE(body.empty()) << game.name;
    for (const TPieceBytes& piece : LoadAndSave(body)) {
      // A loader that read nothing, with a writer that wrote nothing, would pass the comparison
      // below as two empty strings.
      EXPECT_FALSE(piece.stored.empty()) << game.name << ": " << piece.what;
      EXPECT_EQ(FirstDifference(piece.stored, piece.saved), -1) << game.name << ": " << piece.what;
    }
  }
  const std::string chunk = ReadFile(kGolden / "datafiles.chunk");
  std::unique_ptr<CStream> s = StreamOf(chunk);
  ASSERT_TRUE(DataFile_LoadFromStream(*s));
  CStream saved;
  DataFile_SaveToStream(saved);
  EXPECT_EQ(FirstDifference(Bytes(saved), chunk), -1);
  DataFile_Clear();
}

TEST_F(GameDataGolden, EveryFieldOfTheStoredRichGameIsRead) {
  RFoundation& f = Foundation();
  RWindows& w = Windows();
  // The returned pieces are dropped; the call is made for the lists and settings it leaves loaded,
  // which f, w and World() show afterwards.
  LoadAndSave(ReadFile(kGolden / "rich.body"));

  EXPECT_EQ(f.ROptions.scale, -1);
  EXPECT_EQ(f.ROptions.windowcolor, 255);
  EXPECT_TRUE(f.ROptions.showprogress);
  EXPECT_FALSE(f.ROptions.backimage);
  // ASSERT rather than EXPECT wherever a pointer is followed or a list indexed next, so a failed
  // load ends the test instead of crashing it.
  ASSERT_TRUE(f.ROptions.frontimage);
  EXPECT_EQ(f.ROptions.frontimage->width, 32);
  ASSERT_TRUE(f.ROptions.loadimage);
  EXPECT_EQ(f.ROptions.loadalpha, 200);
  EXPECT_FALSE(f.ROptions.keyf9);
  EXPECT_TRUE(f.ROptions.uninitzero);
  EXPECT_TRUE(f.ROptions.argerrors);

  ASSERT_EQ(World().Extension_Packages.size(), 1u);
  const CExtensionPackage& package = World().Extension_Packages[0];
  EXPECT_EQ(package.s_name, "ext_golden");
  EXPECT_EQ(package.s_folder, "golden");
  ASSERT_EQ(package.s_includes.size(), 2u);
  const CExtensionFile& data = package.s_includes[0];
  EXPECT_EQ(data.s_filename, "ext_data.txt");
  EXPECT_EQ(data.s_kind, ekOther);
  // Loading has already unpacked the file into the package's folder, so its content is checked on
  // disk.
  EXPECT_EQ(ReadFile(fs::path(File_GetTempDir()) / "golden" / "ext_data.txt"), "extension data\n");
  ASSERT_EQ(data.s_functions.size(), 1u);
  EXPECT_EQ(data.s_functions[0].s_name, "gold_add");
  EXPECT_EQ(data.s_functions[0].s_extname, "add2");
  EXPECT_EQ(data.s_functions[0].s_argcount, 2);
  EXPECT_EQ(data.s_functions[0].s_argtype[1], etString);
  EXPECT_EQ(data.s_functions[0].s_returntype, etString);
  ASSERT_EQ(data.s_constants.size(), 1u);
  EXPECT_EQ(data.s_constants[0].s_name, "GOLD_LIMIT");
  EXPECT_EQ(data.s_constants[0].s_value, "100");
  EXPECT_EQ(package.s_includes[1].s_kind, ekNoData);

  const CTrigger* trigger = World().Trigger_List.Get(0);
  ASSERT_TRUE(trigger);
  EXPECT_EQ(trigger->i_name, "tr_far");
  EXPECT_EQ(trigger->i_condition, "return x > 100");
  EXPECT_EQ(trigger->i_moment, 2);
  EXPECT_EQ(trigger->i_constname, "ev_far");
  // Names and values are two lists matched by index. Values are kept as source text, so TITLE
  // still has its quotes.
  EXPECT_EQ(Script().Constant_Names, (std::vector<std::string>{"GOLD", "TITLE"}));
  EXPECT_EQ(Script().Constant_Values, (std::vector<std::string>{"7", "\"Rich\""}));

  // The count includes empty slots: only slot 0 is filled and slot 1 is a gap, which loading must
  // preserve.
  ASSERT_EQ(World().Sound_List.Count(), 2);
  EXPECT_FALSE(World().Sound_List.Exists(1));
  const CSound* sound = World().Sound_List.Get(0);
  ASSERT_TRUE(sound && sound->s_sound);
  EXPECT_EQ(sound->s_kind, 2);
  EXPECT_EQ(sound->s_extension, ".wav");
  EXPECT_EQ(sound->s_origname, "shot.wav");
  EXPECT_EQ(Bytes(*sound->s_sound), ReadFile(kGolden / "rich" / "shot.wav"));
  EXPECT_EQ(sound->s_effects, 5);
  // 0.5 and 0.25 have exact binary forms, so comparing for equality is sound.
  EXPECT_EQ(sound->s_volume, 0.5);
  EXPECT_EQ(sound->s_pan, 0.25);
  EXPECT_FALSE(sound->s_preload);

  const CSprite* coin = World().Sprite_List.Get(World().Sprite_List.FindByName("spr_coin"));
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->Count(), 2);
  EXPECT_EQ(coin->Width(), 16);
  EXPECT_EQ(coin->XOrigin(), 3);
  EXPECT_EQ(coin->YOrigin(), 4);
  EXPECT_TRUE(coin->SeparateMasks());
  // Each of the two subimages needs a mask of its own, hence the comparison of the pointers.
  EXPECT_TRUE(coin->Mask(0) && coin->Mask(1) && coin->Mask(0) != coin->Mask(1));
  const CSprite* gem = World().Sprite_List.Get(World().Sprite_List.FindByName("spr_gem"));
  ASSERT_TRUE(gem);
  EXPECT_FALSE(gem->SeparateMasks());
  ASSERT_TRUE(gem->Mask(0));
  EXPECT_EQ(gem->Mask(0)->BoundingBox().Left, 1);
  EXPECT_EQ(gem->Mask(0)->BoundingBox().Bottom, 7);
  const CSprite* empty = World().Sprite_List.Get(World().Sprite_List.FindByName("spr_empty"));
  ASSERT_TRUE(empty);
  // A sprite without subimages still keeps its name and its place in the list.
  EXPECT_EQ(empty->Count(), 0);

  const CBackground* wall =
      World().Background_List.Get(World().Background_List.FindByName("bg_wall"));
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->Width(), 32);
  EXPECT_EQ(World().Background_List.Get(World().Background_List.FindByName("bg_none"))->Width(), 0);

  const CPath* curve = World().Path_List.Get(World().Path_List.FindByName("pth_curve"));
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->Kind(), 1);
  EXPECT_FALSE(curve->Closed());
  EXPECT_EQ(curve->Precision(), 6);
  ASSERT_EQ(curve->Count(), 3);
  EXPECT_EQ(curve->GetPoint(1).x, 32.5);
  EXPECT_EQ(curve->GetPoint(1).speed, 50);
  EXPECT_EQ(curve->GetPoint(2).speed, 100);
  EXPECT_EQ(World().Path_List.Get(World().Path_List.FindByName("pth_empty"))->Count(), 0);

  EXPECT_EQ(World().Script_List.Get(World().Script_List.FindByName("scr_twice"))->s_text,
            "return argument0 * 2");

  const CFont* plain = World().Font_List.Get(World().Font_List.FindByName("fnt_plain"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->s_name, "DejaVu Sans");
  EXPECT_EQ(plain->s_size, 9);
  EXPECT_TRUE(plain->s_bold);
  EXPECT_FALSE(plain->s_italic);
  EXPECT_EQ(plain->s_first, 48);
  EXPECT_EQ(plain->s_last, 57);
  // Without this, a font with no bitmap would pass the size check below as 0 == 0. That check
  // expects one byte for each cell of s_bw by s_bh.
  EXPECT_GT(plain->s_bw, 0);
  EXPECT_EQ(plain->s_bytes.size(), size_t(plain->s_bw) * size_t(plain->s_bh));
  const CFont* sprite_font = World().Font_List.Get(World().Font_List.FindByName("fnt_coin"));
  ASSERT_TRUE(sprite_font);
  EXPECT_EQ(sprite_font->s_first, 65);
  EXPECT_EQ(sprite_font->s_last, 66);

  const CTimeLine* timeline = World().TimeLine_List.Get(World().TimeLine_List.FindByName("tl_go"));
  ASSERT_TRUE(timeline);
  ASSERT_EQ(timeline->Count(), 2);
  EXPECT_EQ(timeline->GetStep(0), 3);
  EXPECT_EQ(timeline->GetStep(1), 9);
  EXPECT_EQ(timeline->GetEvent(0)->Count(), 1);
  // A step without events must survive as a step, not be dropped.
  EXPECT_EQ(timeline->GetEvent(1)->Count(), 0);

  const CObject* coin_object = World().Object_List.Get(World().Object_List.FindByName("obj_coin"));
  ASSERT_TRUE(coin_object);
  // Objects refer to sprites and parents by index, so the expected values are looked up by name
  // instead of being written as numbers.
  EXPECT_EQ(coin_object->o_spriteindex, World().Sprite_List.FindByName("spr_coin"));
  EXPECT_FALSE(coin_object->o_solid);
  EXPECT_FALSE(coin_object->o_visible);
  EXPECT_EQ(coin_object->o_depth, -5);
  EXPECT_TRUE(coin_object->o_persistent);
  EXPECT_EQ(coin_object->o_parent, World().Object_List.FindByName("obj_wall"));
  EXPECT_EQ(coin_object->o_mask, World().Sprite_List.FindByName("spr_gem"));
  EXPECT_TRUE(World().Object_List.Get(World().Object_List.FindByName("obj_wall"))->o_solid);

  const CRoom* first = World().Room_List.Get(World().Room_List.FindByName("rm_first"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->r_caption, "First");
  EXPECT_EQ(first->r_width, 320);
  EXPECT_EQ(first->r_speed, 60);
  EXPECT_TRUE(first->r_persistent);
  EXPECT_FALSE(first->r_showcolor);
  EXPECT_EQ(first->r_code, "global.level = 1");
  EXPECT_TRUE(first->r_enableviews);
  EXPECT_EQ(first->Number(), 2);
  EXPECT_EQ(first->TileNumber(), 2);
  // The playing order is a list of room indexes of its own, with rm_second placed before rm_first.
  EXPECT_EQ(World().Room_Order, (std::vector<int32_t>{World().Room_List.FindByName("rm_second"),
                                                      World().Room_List.FindByName("rm_first")}));

  EXPECT_EQ(w.Help_Settings.caption, "About");
  EXPECT_EQ(w.Help_Settings.color, 65280u);
  EXPECT_TRUE(w.Help_Settings.embedded);
  EXPECT_EQ(w.Help_Settings.width, 300);
  EXPECT_FALSE(w.Help_Settings.modal);
  EXPECT_EQ(w.Help_Settings.text, "{\\rtf1 Rich game}");
  // The empty second entry must keep its place in the list.
  EXPECT_EQ(World().Action_LibraryInitCode, (std::vector<std::string>{"global.lib = 2", ""}));
}

TEST_F(GameDataGolden, EveryFieldOfTheStoredIncludedFilesIsRead) {
  std::unique_ptr<CStream> s = StreamOf(ReadFile(kGolden / "datafiles.chunk"));
  ASSERT_TRUE(DataFile_LoadFromStream(*s));
  ASSERT_EQ(DataFile_Count(), 2);
  // Refers to an object owned by the list, so DataFile_Clear has to wait until the last check.
  const CDataFile& stored = *World().DataFile_List[0];
  EXPECT_EQ(stored.s_filename, "level1.txt");
  EXPECT_EQ(stored.s_origname, "C:\\games\\level1.txt");
  EXPECT_TRUE(stored.s_exists);
  EXPECT_EQ(stored.s_size, 5);
  EXPECT_TRUE(stored.s_store);
  ASSERT_TRUE(stored.s_data);
  EXPECT_EQ(Bytes(*stored.s_data), "lvl 1");
  EXPECT_EQ(stored.s_exportaction, 3);
  EXPECT_EQ(stored.s_exportdir, "levels");
  EXPECT_TRUE(stored.s_overwrite);
  EXPECT_FALSE(stored.s_freedata);
  EXPECT_TRUE(stored.s_removeend);
  const CDataFile& named = *World().DataFile_List[1];
  EXPECT_EQ(named.s_filename, "readme.txt");
  EXPECT_FALSE(named.s_exists);
  EXPECT_FALSE(named.s_data);
  DataFile_Clear();
}

}  // namespace
