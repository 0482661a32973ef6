/*
 * Builds whole game containers in memory, loads them with Runner_ReadGameData and checks either
 * the loaded state or the error text. A container is made in layers: Resources writes the chunks,
 * Body puts the header in front of them, and Container seals the result behind filler bytes. Most
 * failure tests spoil one layer before the next is built, so the seal still fits and the load gets
 * as far as the spoiled part. The writer and the reader share the global World and Script state,
 * so the order of filling, writing, clearing and loading matters. The cipher tests at the end call
 * the keystream and marker functions directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "code/Script_Context.h"
#include "run/World_Context.h"
#include "runner/application/Application_Context.h"
#include "runner/application/GameData_Chunks.h"
#include "runner/application/Runner_Load.h"
#include "runner/application/Runner_ReadGame.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/GameData_Cipher.h"
#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "runner/resources/Trigger_Main.h"
#include "runner/script/Constant_Main.h"

namespace fs = std::filesystem;

namespace {

// Searched for as a part of the captured text, since other messages may be printed before it.
const char* const kResourceData = "Error: Error in resource data.";

// Empties the lists the writer writes from.
void ClearKinds() {
  RWorld& w = World();
  Constant_Clear();
  w.Trigger_List.Clear();
  w.Sound_List.Clear();
  w.Path_List.Clear();
  w.Script_List.Clear();
  w.TimeLine_List.Clear();
  w.Object_List.Clear();
  w.Room_List.Clear();
  w.Instance_LastId = w.Tile_LastId = 0;
}

// Clears the lists first, so a test must fill them after this call and before the container is
// written. The room order goes into World and not into the returned description; a test that wants
// another order changes it there afterwards.
TGameDataDesc Game() {
  ClearKinds();
  TGameDataDesc d;
  d.game_id = 4711;
  d.debug = true;
  for (int i = 0; i < 16; i++) d.guid[i] = uint8_t(0xA0 + i);
  World().Room_Order = {0, 2};
  d.d3dx = {'d', 'a', 't', 'a'};
  return d;
}

// The resource block written row by row; edit may change one row's bytes.
CStream Resources(const TGameDataDesc& d, const std::function<void(size_t, CStream&)>& edit = {}) {
  // The block starts with a count and that many Integers to be skipped, here 11 and 22. With the
  // flags and the game id that makes five Integers, or 20 bytes, before the 16 bytes of the GUID.
  CStream r;
  r.WriteInteger(2);  // two unused Integers
  r.WriteInteger(11);
  r.WriteInteger(22);
  r.WriteInteger(0);  // flags
  r.WriteInteger(d.game_id);
  r.Write(d.guid.data(), 16);
  for (size_t row = 0; row < GameData_Chunks.size(); row++) {
    // Each row gets a stream of its own, so edit finds the chunk's version at position 0 and may
    // change the chunk's length without disturbing its neighbours.
    CStream chunk;
    GameData_Chunks[row].save(chunk, d);
    if (edit) edit(row, chunk);
    r.Write(chunk.Memory(), size_t(chunk.Size()));
  }
  return r;
}

CStream Body(const TGameDataDesc& d, const TOptions& o, const CStream& resources) {
  CStream body;
  GameData_WriteHeader(body, d, o, resources);
  return body;
}

// A runner image of filler bytes with the sealed container behind it.
CStream Container(const CStream& body) {
  CStream exe;
  // FailedCheckEndsTheLoadWithTheResourceDataMessage counts its places from this 3000, so the two
  // must change together.
  std::vector<uint8_t> image(3000, 0x5A);
  exe.Write(image.data(), image.size());
  GameData_Seal(body, exe);
  exe.SetPosition(0);
  return exe;
}

CStream Container(const TGameDataDesc& d) { return Container(Body(d, TOptions{}, Resources(d))); }

class GameDataLoader : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    base = fs::temp_directory_path() / ("gamedata_loader_" + std::to_string(getpid()));
    fs::create_directories(base);
    ASSERT_TRUE(File_MakeTempDirIn(base.string()));
    Application().LoadForm = new TLoadForm;
  }
  void TearDown() override {
    RApplication& a = Application();
    delete a.LoadForm;
    a.LoadForm = nullptr;
    // The loader's own directory was made inside base, so it goes before base is removed with
    // whatever is left in it.
    File_RemoveTempDir();
    fs::remove_all(base);
  }

  // Loads and returns what the message boxes printed.
  std::string Load(CStream& exe, bool* result = nullptr) {
    // Googletest allows one stderr capture at a time. An exception from the load would skip the
    // matching GetCapturedStderr, so a test that expects a throw does its own capturing instead of
    // calling this.
    testing::internal::CaptureStderr();
    bool ok = Runner_ReadGameData(exe);
    std::string err = testing::internal::GetCapturedStderr();
    if (result) *result = ok;
    return err;
  }

  // Takes the stream by value, so loading works on the function's own stream. The returned text
  // lets the caller check which error ended the load.
  std::string Failure(CStream exe) {
    bool ok = true;
    std::string err = Load(exe, &ok);
    EXPECT_FALSE(ok);
    return err;
  }

  fs::path base;
};

}  // namespace

TEST_F(GameDataLoader, ReadsAWholeGame) {
  RWorld& w = World();
  RApplication& a = Application();
  RFoundation& f = Foundation();
  TGameDataDesc d = Game();
  TOptions o;
  // Both values differ from the defaults, 100 and true, so finding them after the load shows that
  // the options chunk was applied.
  o.scale = 75;
  o.noscreensaver = false;
  CStream exe = Container(Body(d, o, Resources(d)));
  bool ok = false;
  std::string err = Load(exe, &ok);
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(err, "");
  EXPECT_TRUE(w.Runner_DebugMode);
  EXPECT_EQ(w.Runner_GameId, 4711);
  EXPECT_EQ(w.Runner_GameGuid, d.guid);
  EXPECT_EQ(f.ROptions.scale, 75);
  EXPECT_FALSE(f.ROptions.noscreensaver);
  EXPECT_EQ(w.Room_Order, (std::vector<int32_t>{0, 2}));
  std::ifstream dll(File_GetTempDir() + "/D3DX8.dll", std::ios::binary);
  std::stringstream content;
  content << dll.rdbuf();
  EXPECT_EQ(content.str(), "data");
  struct stat st;
  ASSERT_EQ(stat((File_GetTempDir() + "/D3DX8.dll").c_str(), &st), 0);
  // The library file may be read and written by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The window shows the last chunk; the label shows in debug mode.
  EXPECT_TRUE(a.LoadForm->Visible());
  EXPECT_EQ(a.LoadForm->LoadLabel.text, "Loading room order");
  // The label needs the progress bar as well as debug mode; the options written here leave
  // showprogress at its default, which is on.
  EXPECT_TRUE(a.LoadForm->LoadLabel.visible);
}

TEST_F(GameDataLoader, KindsKeptByTheirModulesReadBack) {
  RWorld& w = World();
  TGameDataDesc d = Game();
  Script().Constant_Names = {"MAX_LIVES", "NAME"};
  Script().Constant_Values = {"3", "\"x\""};
  Script().Constant_Count = 2;
  auto trigger = std::make_unique<CTrigger>();
  trigger->i_name = "tr_low";
  trigger->i_condition = "return x < 10";
  trigger->i_constname = "ev_low";
  trigger->i_moment = 2;
  // An empty slot ahead of the real trigger: the gap has to survive the round trip, or tr_low
  // would move from index 1 to 0 and references by index would go wrong.
  w.Trigger_List.Append(nullptr, "");
  w.Trigger_List.Append(std::move(trigger), "");
  auto sound = std::make_unique<CSound>();
  sound->s_kind = 1;
  sound->s_extension = ".wav";
  sound->s_sound = std::make_unique<CStream>();
  sound->s_sound->WriteString("RIFF");
  sound->s_volume = 0.5;
  w.Sound_List.Append(std::move(sound), "snd_hit");
  auto path = std::make_unique<CPath>();
  path->AddPoint(1, 2, 50);
  path->AddPoint(30, 2, 100);
  path->SetClosed(false);
  w.Path_List.Append(std::move(path), "pth");
  auto script = std::make_unique<CScript>();
  script->s_text = "return argument0";
  w.Script_List.Append(std::move(script), "scr_one");
  auto timeline = std::make_unique<CTimeLine>();
  timeline->AddMoment(5);
  w.TimeLine_List.Append(std::move(timeline), "tl");
  auto object = std::make_unique<CObject>();
  object->o_depth = 7;
  w.Object_List.Append(std::move(object), "obj");
  auto room = std::make_unique<CRoom>();
  room->r_caption = "Start";
  w.Room_List.Append(std::move(room), "rm");
  // No instance or tile exists in this game, so these two numbers can come back only if they are
  // stored themselves and not worked out from the rooms.
  w.Instance_LastId = 100001;
  w.Tile_LastId = 10000005;
  CStream exe = Container(d);
  // Writing is finished, so everything is wiped here; without this the checks below could pass on
  // the objects made above.
  ClearKinds();
  bool ok = false;
  std::string err = Load(exe, &ok);
  ASSERT_TRUE(ok) << err;
  ASSERT_EQ(Script().Constant_Count, 2);
  // The quotes are part of the stored text and must come back with it.
  EXPECT_EQ(Script().Constant_Values[1], "\"x\"");
  ASSERT_EQ(w.Trigger_List.Count(), 2);
  EXPECT_FALSE(w.Trigger_List.Exists(0));
  EXPECT_EQ(Trigger_GetName(1), "tr_low");
  EXPECT_EQ(Trigger_FindByConstName("ev_low"), 1);
  EXPECT_EQ(w.Trigger_List.Get(1)->i_moment, 2);
  ASSERT_TRUE(w.Sound_List.Exists(0));
  EXPECT_EQ(w.Sound_List.GetName(0), "snd_hit");
  EXPECT_EQ(w.Sound_List.Get(0)->s_volume, 0.5);
  // Reading works without setting a position first, so the loaded sound data has to stand at its
  // start.
  EXPECT_EQ(w.Sound_List.Get(0)->s_sound->ReadString(), "RIFF");
  ASSERT_TRUE(w.Path_List.Exists(0));
  EXPECT_EQ(w.Path_List.Get(0)->Count(), 2);
  EXPECT_FALSE(w.Path_List.Get(0)->Closed());
  EXPECT_EQ(w.Path_List.Get(0)->GetPoint(0).speed, 50);
  EXPECT_EQ(w.Script_List.FindByName("scr_one"), 0);
  EXPECT_EQ(w.Script_List.Get(0)->s_text, "return argument0");
  ASSERT_TRUE(w.TimeLine_List.Exists(0));
  EXPECT_EQ(w.TimeLine_List.Get(0)->GetStep(0), 5);
  EXPECT_EQ(w.Object_List.Get(0)->o_depth, 7);
  EXPECT_EQ(w.Room_List.GetName(0), "rm");
  EXPECT_EQ(w.Room_List.Get(0)->r_caption, "Start");
  EXPECT_EQ(w.Instance_LastId, 100001);
  EXPECT_EQ(w.Tile_LastId, 10000005);
}

TEST_F(GameDataLoader, MissingMarkerOrWrongHeaderVersion) {
  CStream plain;
  std::vector<uint8_t> image(5000, 0);
  plain.Write(image.data(), image.size());
  EXPECT_NE(Failure(plain).find("Error: Not a valid game file."), std::string::npos);
  CStream tiny;
  EXPECT_NE(Failure(tiny).find("Error: Not a valid game file."), std::string::npos);

  // A container placed before the search start is not found.
  CStream early;
  // The container starts nine bytes before the search start, with its contents otherwise complete,
  // so its place is the only reason for the failure.
  early.Write(image.data(), size_t(GameData_SearchStart) - 9);
  TGameDataDesc d = Game();
  GameData_Seal(Body(d, TOptions{}, Resources(d)), early);
  EXPECT_NE(Failure(early).find("Error: Not a valid game file."), std::string::npos);

  for (int32_t version : {800, 811, 0, -810}) {
    CStream body = Body(d, TOptions{}, Resources(d));
    // The version is the first Integer of the body. It is overwritten before sealing, so the load
    // fails on the version and not on the container's check.
    body.SetPosition(0);
    body.WriteInteger(version);
    EXPECT_NE(Failure(Container(body)).find("Error: Wrong version number."), std::string::npos)
        << version;
  }
}

TEST_F(GameDataLoader, EveryChunkVersionIsChecked) {
  TGameDataDesc d = Game();
  for (size_t row = 0; row < GameData_Chunks.size(); row++) {
    // A new directory for each load, so that a file written in one round cannot affect the next.
    File_MakeTempDirIn(base.string());
    // The callback runs for every row but touches only the one under test. It adds one to the
    // version the writer put there, for example 700 becomes 701, so no list of expected versions
    // is needed. Reading moves the position on, hence the second return to 0 before writing.
    CStream r = Resources(d, [row](size_t at, CStream& chunk) {
      if (at != row) return;
      chunk.SetPosition(0);
      int32_t version = chunk.ReadInteger();
      chunk.SetPosition(0);
      chunk.WriteInteger(version + 1);
    });
    std::string err = Failure(Container(Body(d, TOptions{}, r)));
    EXPECT_NE(err.find(kResourceData), std::string::npos) << GameData_Chunks[row].text;
    // The label still names the chunk at which the load stopped. This shows that the rows before
    // it were accepted and that the text is set before the chunk's version is checked.
    EXPECT_EQ(Application().LoadForm->LoadLabel.text, GameData_Chunks[row].text);
  }
  // The options chunk's version.
  CStream body = Body(d, TOptions{}, Resources(d));
  // The options chunk starts 16 bytes into the body, outside the resource block, so the rows above
  // do not cover it.
  body.SetPosition(16);
  body.WriteInteger(801);
  EXPECT_NE(Failure(Container(body)).find(kResourceData), std::string::npos);
}

TEST_F(GameDataLoader, BadChunkContent) {
  TGameDataDesc empty_order = Game();
  // Must follow Game(), which sets the order to 0 and 2. A game without any room in its order is
  // refused.
  World().Room_Order.clear();
  EXPECT_NE(Failure(Container(empty_order)).find(kResourceData), std::string::npos);

  // A sprite entry cut short, records of a wrong version, counts that cannot fit, and a room
  // order cut short.
  struct Case {
    const char* row;
    std::function<void(CStream&)> write;
    const char* extra;
  };
  Case cases[] = {
      {"Loading sprites",
       [](CStream& c) {
         c.WriteInteger(800);
         c.WriteInteger(1);
         // The entry says that it exists and gives its name, then ends. Running out of data inside
         // an entry leads to the resource data message, whereas ChunkCutShortRaisesTheStreamError
         // has the resource block itself end early and gets an exception.
         CStream e;
         e.WriteBoolean(true);
         e.WriteString("spr");
         c.WriteStreamC(e);
       },
       nullptr},
      {"Loading constants",
       [](CStream& c) {
         c.WriteInteger(800);
         // Claims 1073741824 constants while a single name and value follow.
         c.WriteInteger(1 << 30);
         c.WriteString("A");
         c.WriteString("1");
       },
       nullptr},
      {"Loading scripts",
       [](CStream& c) {
         c.WriteInteger(800);
         c.WriteInteger(1);
         CStream e;
         e.WriteBoolean(true);
         e.WriteString("scr");
         // The chunk's own version, 800, is right here; the wrong one is in the record inside the
         // entry.
         e.WriteInteger(801);
         c.WriteStreamC(e);
       },
       nullptr},
      {"Loading extension packages",
       [](CStream& c) {
         c.WriteInteger(700);
         // Announces one package and supplies nothing. This failure prints a message of its own
         // ahead of the general one, which the extra field checks.
         c.WriteInteger(1);
       },
       "Error in loading extension packages."},
      {"Loading room order",
       [](CStream& c) {
         c.WriteInteger(700);
         c.WriteInteger(1000000);
       },
       nullptr},
      {"Loading room order",
       [](CStream& c) {
         c.WriteInteger(700);
         // A negative count must be refused, not taken as an empty list or turned into a huge
         // unsigned number.
         c.WriteInteger(-3);
       },
       nullptr},
  };
  // Called again because the check above emptied the room order; with that left empty each case
  // would fail for the wrong reason.
  TGameDataDesc d = Game();
  for (const Case& c : cases) {
    File_MakeTempDirIn(base.string());
    CStream r = Resources(d, [&](size_t row, CStream& chunk) {
      if (std::strcmp(GameData_Chunks[row].text, c.row) != 0) return;
      // The whole chunk is replaced, version included, so each case writes its own version first.
      chunk.Clear();
      c.write(chunk);
    });
    std::string err = Failure(Container(Body(d, TOptions{}, r)));
    EXPECT_NE(err.find(kResourceData), std::string::npos) << c.row;
    if (c.extra) {
      // This also fails when the extra message is missing, because find then returns npos, the
      // largest value of its type.
      EXPECT_LT(err.find(c.extra), err.find(kResourceData)) << err;
    }
  }

  // A negative count of unused Integers at the block's start.
  CStream r = Resources(d);
  r.SetPosition(0);
  // Overwrites the count of 2 that Resources wrote; the Integers after it stay as they were.
  r.WriteInteger(-1);
  File_MakeTempDirIn(base.string());
  EXPECT_NE(Failure(Container(Body(d, TOptions{}, r))).find(kResourceData), std::string::npos);
}

TEST_F(GameDataLoader, LibraryFileNameMustBePlain) {
  // Separators of either kind, an empty name and two dots in a row are all refused. The dots count
  // anywhere in the name, so x..y fails too although it would name an ordinary file.
  for (const char* name : {"../D3DX8.dll", "a/b.dll", "..", "x..y", "a\\b", "", "/etc/x"}) {
    File_MakeTempDirIn(base.string());
    TGameDataDesc d = Game();
    d.d3dx_name = name;
    EXPECT_NE(Failure(Container(d)).find(kResourceData), std::string::npos) << name;
    EXPECT_TRUE(fs::is_empty(File_GetTempDir())) << name;
    // The load directory was made in base, so this is where ../D3DX8.dll would have ended up.
    EXPECT_FALSE(fs::exists(base / "D3DX8.dll"));
  }
}

TEST_F(GameDataLoader, ChunkCutShortRaisesTheStreamError) {
  // A well-sealed container whose resource block is cut short: the read past its end raises.
  TGameDataDesc d = Game();
  CStream r = Resources(d);
  // The GUID takes bytes 20 to 35 of the block, so 30 bytes leave ten of its sixteen.
  r.SetSize(30);  // inside the game's GUID
  CStream exe = Container(Body(d, TOptions{}, r));
  // Capturing here keeps any output of the load out of the test log, and the capture is ended
  // after the throw has been caught inside EXPECT_THROW.
  testing::internal::CaptureStderr();
  EXPECT_THROW(Runner_ReadGameData(exe), EStreamError);
  testing::internal::GetCapturedStderr();
}

TEST_F(GameDataLoader, FailedCheckEndsTheLoadWithTheResourceDataMessage) {
  // One flipped byte anywhere in the enciphered region, and cuts at several places (one before
  // the check word); the seal pads with random bytes, so each place is taken from that
  // container's own size.
  using Place = int64_t (*)(int64_t size);
  // With cut set the container ends at the place; otherwise one bit of the byte there is flipped.
  // The unary plus turns each lambda into the plain function pointer that Place asks for. In a
  // container of 5000 bytes the middle place would be 3000 + 2000 / 2 = 4000.
  struct Case {
    Place place;
    bool cut;
  } cases[] = {
      {+[](int64_t) { return int64_t(3000 + 20); }, false},
      {+[](int64_t size) { return 3000 + (size - 3000) / 2; }, false},
      {+[](int64_t size) { return size - 1; }, false},
      {+[](int64_t) { return int64_t(3000 + 10); }, true},
      {+[](int64_t) { return int64_t(3000 + 24); }, true},
      {+[](int64_t size) { return size - 1; }, true},
  };
  for (const Case& c : cases) {
    CStream exe = Container(Game());
    int64_t at = c.place(exe.Size());
    if (c.cut) {
      exe.SetSize(at);
    } else {
      exe.Memory()[at] ^= 0x10;
    }
    EXPECT_NE(Failure(std::move(exe)).find(kResourceData), std::string::npos) << at << " " << c.cut;
    // The directory stays empty although the game carries a library file, so the damage is noticed
    // before that file is written.
    EXPECT_TRUE(fs::is_empty(File_GetTempDir())) << at;
  }
}

TEST(GameDataCipher, KeystreamIsItsOwnInverseAndLeavesTheEnds) {
  std::vector<uint8_t> plain(1000);
  for (size_t i = 0; i < plain.size(); i++) plain[i] = uint8_t(i * 7);
  std::vector<uint8_t> data = plain;
  // Applying the same two keys a second time restores the data, so one function serves for both
  // directions. The bytes before GameData_KeystreamOffset and the last byte stay as they were.
  GameData_ApplyKeystream(data.data(), data.size(), 123456789u, 0xDEADBEEFu);
  EXPECT_NE(data, plain);
  EXPECT_EQ(data[0], plain[0]);
  EXPECT_EQ(data[GameData_KeystreamOffset - 1], plain[GameData_KeystreamOffset - 1]);
  EXPECT_EQ(data[999], plain[999]);
  GameData_ApplyKeystream(data.data(), data.size(), 123456789u, 0xDEADBEEFu);
  EXPECT_EQ(data, plain);
  // The largest 32-bit value shows that the key is printed as an unsigned number; as a signed one
  // it would read -1.
  EXPECT_EQ(GameData_KeyText(4294967295u),
            std::string(GameData_KeyPrefix) + "4294967295" + GameData_KeySuffix);
  // Regions too short for a word are left alone.
  std::vector<uint8_t> small(5, 9);
  GameData_ApplyKeystream(small.data(), small.size(), 1, 2);
  EXPECT_EQ(small, std::vector<uint8_t>(5, 9));
}

TEST(GameDataCipher, MarkerIsFoundAtTheFirstOffsetFromTheSearchStart) {
  // A field full of the marker's low byte, with one marker placed at each offset in turn.
  const size_t size = size_t(GameData_SearchStart) + 64;
  struct Case {
    // The marker is 8 bytes long, so size - 8 is the last offset at which it fits. A marker that
    // starts one byte before the search start does not count.
    int64_t at, found;
  } cases[] = {{GameData_SearchStart, GameData_SearchStart},
               {GameData_SearchStart + 13, GameData_SearchStart + 13},
               {int64_t(size) - 8, int64_t(size) - 8},
               {GameData_SearchStart - 1, -1},
               {0, -1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> data(size, uint8_t(GameData_MarkerValue));
    // The marker value is split over two words: the first holds the bits under the mask, the
    // second the remaining ones. The constants ORed in set bits in the unused part of each word,
    // which the search has to ignore.
    uint32_t a = (GameData_MarkerValue & GameData_MarkerMaskA) | 0x11001100u;
    uint32_t b = (GameData_MarkerValue & ~GameData_MarkerMaskA) | 0x00220022u;
    std::memcpy(data.data() + c.at, &a, 4);
    std::memcpy(data.data() + c.at + 4, &b, 4);
    EXPECT_EQ(GameData_FindMarker(data.data(), data.size()), c.found) << c.at;
    // With at + 7 bytes the final byte of the marker is missing, so the search must report nothing
    // and not read past the given size.
    EXPECT_EQ(GameData_FindMarker(data.data(), size_t(c.at) + 7), -1) << c.at;  // cut inside it
  }
}
