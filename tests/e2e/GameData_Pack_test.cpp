// Packs games with gamepack and runs them headless.
#include <algorithm>

#include "code/Script_Context.h"
#include "run/Event_Library.h"
#include "run/World_Context.h"
#include "runner/application/GameData_Chunks.h"
#include "runner/application/Runner_ReadGame.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/GameData_Cipher.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "runner/resources/Trigger_Main.h"
#include "runner/script/Constant_Main.h"
#include "tests/e2e/Pack_Fixture.h"
#include "tests/media/Sound_Signal.h"

using GameDataPack = PackFixture;

TEST_F(GameDataPack, EmptyGameLoadsEveryChunkAndStopsAtTheEmptyRoomOrder) {
  PackResult pack = Pack(R"({"game_id": 1000, "debug": false,
                         "settings": {"scale": 50, "showprogress": true}, "sprites": [],
                         "room_order": []})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  // The packed game must be executable as written, since the tests start it directly.
  EXPECT_NE(fs::status(dir / "game.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
  PackResult run = Run();
  // With no room to start in, the runner reports an error after it has read everything else, which
  // lets this test see the whole loading sequence.
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.err.find("Error: Error in resource data."), std::string::npos) << run.err;
  std::string trace = Read(dir / "Trace.log");
  // The order matters: the loop below looks for each line after the one before it.
  const char* lines[] = {"Reading data",
                         "Loading",
                         "Loading extension packages",
                         "Loading triggers",
                         "Loading constants",
                         "Loading sounds",
                         "Loading sprites",
                         "Loading backgrounds",
                         "Loading paths",
                         "Loading scripts",
                         "Loading fonts",
                         "Loading time lines",
                         "Loading objects",
                         "Loading rooms",
                         "Loading included files",
                         "Loading help",
                         "Loading library init code",
                         "Loading room order"};
  // Skips the banner at the top of the trace. If the version text is absent, the inner search
  // gives npos, the outer one then finds nothing, and the ASSERT below reports it.
  size_t at = trace.find("**\r\n", trace.find("Runner v8.1"));
  ASSERT_NE(at, std::string::npos) << trace;
  for (const char* line : lines) {
    // The line breaks on both sides make the match a whole line; otherwise "Loading" would also
    // match "Loading sounds".
    size_t next = trace.find(std::string("\r\n") + line + "\r\n", at);
    ASSERT_NE(next, std::string::npos) << line << "\n" << trace;
    // Moves past the leading line break to the text of the line. Its closing line break stays
    // ahead of the position, because it is also the leading one of the next match.
    at = next + 2;
  }
  // Nothing is left in the temporary directory.
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST_F(GameDataPack, ResourcesArePackedAndEveryChunkIsRead) {
  RWorld& w = World();
  // A short real WAV file. Its bytes are kept in hit to compare with what the loader returns.
  const std::vector<uint8_t> wav = Sound_Wav({Sound_Sine(440, 0.05)});
  const std::string hit(wav.begin(), wav.end());
  std::ofstream(dir / "game" / "hit.wav", std::ios::binary) << hit;
  fs::create_directories(dir / "game" / "scripts");
  std::ofstream(dir / "game" / "scripts" / "long.txt") << "var a;\na = argument0;\nreturn a * 2";
  // The null sound leaves index 0 unused, the middle path point gives no speed, and one script
  // comes from a file instead of the description; the checks below look at each of these.
  PackResult pack = Pack(R"({"game_id": 5,
      "constants": [{"name": "MAX_LIVES", "value": "3"}, {"name": "TITLE", "value": "\"Go\""}],
      "triggers": [{"name": "tr_low", "condition": "return x < 10", "moment": "end",
                    "constant": "ev_low"}],
      "sounds": [null, {"name": "snd_hit", "file": "hit.wav", "kind": 1, "volume": 0.25,
                        "pan": -0.5, "preload": false}],
      "paths": [{"name": "pth_loop", "kind": 1, "closed": false, "precision": 3,
                 "points": [[0, 0, 100], [64, 0], [64, 64, 50]]}],
      "scripts": [{"name": "scr_add", "code": "return argument0 + argument1"},
                  {"name": "scr_long", "file": "scripts/long.txt"}],
      "timelines": [{"name": "tl_intro", "moments": [
          {"step": 10, "actions": [{"code": "x += 1"}]},
          {"step": 20, "actions": [{"kind": "begin"}, {"code": "y = 2"}, {"kind": "end"}]}]}],
      "init_code": ["global.lib = 1", ""],
      "room_order": []})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;

  // The real runner reads every chunk and stops at the empty room order.
  PackResult run = Run();
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("Error: Error in resource data."), std::string::npos) << run.err;
  std::string trace = Read(dir / "Trace.log");
  size_t at = trace.find("\r\nLoading triggers\r\n");
  // The lines are a selection in loading order, so other lines may stand between them.
  for (const char* line :
       {"Loading constants", "Loading sounds", "Loading paths", "Loading scripts",
        "Loading time lines", "Loading library init code", "Loading room order"}) {
    size_t next = trace.find(std::string("\r\n") + line + "\r\n", at);
    ASSERT_NE(next, std::string::npos) << line << "\n" << trace;
    at = next;
  }

  // The same game read in this process: each list holds what was described.
  EXPECT_FALSE(Load());
  // The loader reports failure at the room order, which is read last, so the lists before it are
  // filled. Constants are held as source text, not evaluated: the value of TITLE still has its
  // quotes.
  EXPECT_EQ(Script().Constant_Names, (std::vector<std::string>{"MAX_LIVES", "TITLE"}));
  EXPECT_EQ(Script().Constant_Values, (std::vector<std::string>{"3", "\"Go\""}));
  ASSERT_EQ(Trigger_FindByConstName("ev_low"), 0);
  EXPECT_EQ(w.Trigger_List.Get(0)->i_name, "tr_low");
  EXPECT_EQ(w.Trigger_List.Get(0)->i_condition, "return x < 10");
  // The moment "end" is stored as 2.
  EXPECT_EQ(w.Trigger_List.Get(0)->i_moment, 2);
  ASSERT_EQ(w.Sound_List.Count(), 2);
  EXPECT_FALSE(w.Sound_List.Exists(0));
  const CSound* sound = w.Sound_List.Get(1);
  // The sound data is checked before its memory is read below, so a failed load ends the test
  // instead of crashing it.
  ASSERT_TRUE(sound && sound->s_sound);
  EXPECT_EQ(w.Sound_List.GetName(1), "snd_hit");
  // The sound file must come back byte for byte, not converted.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sound->s_sound->Memory()),
                        size_t(sound->s_sound->Size())),
            hit);
  // The extension, with its dot, and the original name are both taken from the file name in the
  // description.
  EXPECT_EQ(sound->s_extension, ".wav");
  EXPECT_EQ(sound->s_origname, "hit.wav");
  EXPECT_EQ(sound->s_kind, 1);
  EXPECT_EQ(sound->s_volume, 0.25);
  EXPECT_EQ(sound->s_pan, -0.5);
  EXPECT_FALSE(sound->s_preload);
  const CPath* path = w.Path_List.Get(w.Path_List.FindByName("pth_loop"));
  ASSERT_TRUE(path);
  EXPECT_EQ(path->Count(), 3);
  EXPECT_EQ(path->Kind(), 1);
  EXPECT_FALSE(path->Closed());
  EXPECT_EQ(path->Precision(), 3);
  // A point given as [x, y] gets speed 100.
  EXPECT_EQ(path->GetPoint(1).speed, 100);
  EXPECT_EQ(path->GetPoint(2).y, 64);
  EXPECT_EQ(w.Script_List.Get(w.Script_List.FindByName("scr_add"))->s_text,
            "return argument0 + argument1");
  EXPECT_EQ(w.Script_List.Get(w.Script_List.FindByName("scr_long"))->s_text,
            "var a;\na = argument0;\nreturn a * 2");
  const CTimeLine* timeline = w.TimeLine_List.Get(w.TimeLine_List.FindByName("tl_intro"));
  ASSERT_TRUE(timeline);
  ASSERT_EQ(timeline->Count(), 2);
  EXPECT_EQ(timeline->GetStep(1), 20);
  // The second moment's event holds its three actions.
  EXPECT_EQ(timeline->GetEvent(1)->Count(), 3);
  EXPECT_EQ(w.Action_LibraryInitCode, (std::vector<std::string>{"global.lib = 1", ""}));
}

TEST_F(GameDataPack, BadGameDataStopsWithItsMessage) {
  ASSERT_EQ(Pack(R"({"game_id": 7, "rooms": [{}]})").exit_code, 0);
  // The packed file is the runner followed by the sealed game data. The cases below damage this
  // copy in memory, or use the runner alone.
  const std::string packed = Read(dir / "game.exe");
  const std::string runner = Read(fs::path(RUNNER_BINARY_DIR) / "bin" / "runner");
  // A container sealed by hand behind the runner, its header version or resource block changed.
  auto sealed = [&](int32_t version, int64_t resource_size) {
    TGameDataDesc d;
    // The order gets one id because an empty one would stop the loader with an error of its own.
    World().Room_Order = {0};
    CStream resources, body, exe;
    GameData_WriteResources(resources, d);
    // A negative size leaves the block whole. A size of 20 cuts it before the header is written,
    // so the container itself is intact and the loader runs out of data while reading the ids.
    if (resource_size >= 0) resources.SetSize(resource_size);
    GameData_WriteHeader(body, d, TOptions{}, resources);
    // The version is the first integer of the header, so it is overwritten in place after the
    // header is written. This has to happen before sealing, or the change would count as damage to
    // the container.
    body.SetPosition(0);
    body.WriteInteger(version);
    // The runner goes in first and the sealed data is appended, the same layout as a packed game.
    exe.Write(runner.data(), runner.size());
    GameData_Seal(body, exe);
    return std::string(reinterpret_cast<const char*>(exe.Memory()), size_t(exe.Size()));
  };
  std::string flipped = packed;
  // One bit is changed close to the end, where the game data lies, so the runner's own code still
  // starts and can report it.
  flipped[flipped.size() - 40] ^= 1;
  struct Case {
    const char* what;
    std::string exe;
    const char* message;
  } cases[] = {
      {"one flipped byte", flipped, "Error: Error in resource data."},
      {"cut short", packed.substr(0, packed.size() - 100), "Error: Error in resource data."},
      {"no game data", runner, "Error: Not a valid game file."},
      {"header version 800", sealed(800, -1), "Error: Wrong version number."},
      {"resource block cut inside the ids", sealed(810, 20),
       "Failed to load the game data. File seems corrupted."},
  };
  for (const Case& c : cases) {
    {
      // Written beside and renamed over: the last run's image may still be held for a moment
      // after it exited, which refuses a write in place.
      std::ofstream out(dir / "next.exe", std::ios::binary | std::ios::trunc);
      // The stream closes at the end of this block. Until then the text may still be buffered, and
      // the system refuses to execute a file that is open for writing.
      out << c.exe;
    }
    // A newly written file has no execute permission; the rename below keeps the one set here.
    fs::permissions(dir / "next.exe", fs::perms::owner_all);
    fs::rename(dir / "next.exe", dir / "game.exe");
    PackResult run = Run();
    EXPECT_EQ(run.exit_code, 1) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << "\n" << run.err;
    // A start that fails must clean up its temporary files as well.
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << c.what;
  }
}

TEST_F(GameDataPack, WrittenGameReadsBackAsDescribed) {
  RFoundation& f = Foundation();
  TPicture picture;
  picture.width = 3;
  picture.height = 2;
  // Six different colours, so that swapped channels, rows or columns would show in the comparison.
  picture.pixels = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
  std::vector<uint8_t> bmp = Picture_EncodeBMP(picture);
  std::ofstream(dir / "game" / "load.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
  PackResult pack = Pack(R"({"game_id": -77, "debug": true,
      "settings": {"fullscreen": true, "scale": -1, "windowcolor": 255, "resolution": 3,
                   "keyf9": false, "priority": 2, "showprogress": false, "loadimage": "load.bmp",
                   "loadalpha": 12, "aborterrors": true, "uninitzero": true, "argerrors": false},
      "sprites": [], "rooms": [], "room_order": []})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;

  // Read in this process by the engine's loader, which stops at the empty room order.
  std::string err;
  // The loader returns false here too, but the settings, the id and the debug flag are read before
  // the room order and can be checked.
  EXPECT_FALSE(Load(&err));
  EXPECT_NE(err.find("Error: Error in resource data."), std::string::npos) << err;
  EXPECT_EQ(World().Runner_GameId, -77);
  EXPECT_TRUE(World().Runner_DebugMode);
  // Starts from the default options and changes the described fields, so a field the description
  // leaves out must come back with its default.
  TOptions expected;
  expected.fullscreen = true;
  expected.scale = -1;
  expected.windowcolor = 255;
  expected.resolution = 3;
  expected.keyf9 = false;
  expected.priority = 2;
  expected.showprogress = false;
  expected.loadalpha = 12;
  expected.aborterrors = expected.uninitzero = true;
  expected.argerrors = false;
  CStream a, b;
  // The picture is compared by its pixels and then dropped, because expected holds none and the
  // two saved streams would differ.
  ASSERT_TRUE(f.ROptions.loadimage);
  EXPECT_EQ(f.ROptions.loadimage->pixels, picture.pixels);
  f.ROptions.loadimage.reset();
  // Both sets are written with the same function and compared as bytes, which covers the saved
  // fields without naming them one by one.
  Option_SaveToStream(a, expected);
  Option_SaveToStream(b, f.ROptions);
  EXPECT_EQ(a.ConvertToString(), b.ConvertToString());  // every other field as described
}

TEST_F(GameDataPack, RefusesWhatItCannotWrite) {
  struct Case {
    const char* json;
    // A part of the one-line message. In the last case the text {"game_id": 1, has 14 characters,
    // so the error is at column 15, just past its end. In the time line case two equal steps are
    // refused, as steps must strictly ascend.
    const char* message;
  } cases[] = {
      {R"({"game_id": "x"})", "game.json: /game_id: expected a 32-bit integer"},
      {R"({"game_id": 4294967296})", "/game_id: expected a 32-bit integer"},
      {R"({"settings": {"scale": true}})", "/settings/scale: expected an integer"},
      {R"({"settings": {"colour": 1}})", "/settings/colour: not a field of the settings"},
      {R"({"settings": {"loadalpha": 300}})",
       "/settings/loadalpha: expected an integer from 0 to 255"},
      {R"({"settings": {"loadimage": "none.png"}})",
       "/settings/loadimage: cannot read the picture"},
      {R"({"included_files": [{"name": "f"}]})",
       "/included_files/0: this kind cannot be written yet"},
      {R"({"room_order": ["rm_main"]})", "/room_order/0: not a room of the game"},
      {R"({"constants": [{"value": "3"}]})", "/constants/0/name: a constant needs a name"},
      {R"({"constants": [{"name": "A", "value": 3}]})", "/constants/0/value: expected a string"},
      {R"({"triggers": [{"moment": "late"}]})",
       "/triggers/0/moment: not a step moment: late; expected normal, begin"},
      {R"({"sounds": [{"file": "none.wav"}]})", "/sounds/0/file: cannot read the file"},
      {R"({"sounds": [{"volume": 2}]})", "/sounds/0/volume: expected a number from 0 to 1"},
      {R"({"paths": [{"points": [[1]]}]})", "/paths/0/points/0: expected [x, y] or [x, y, speed]"},
      {R"({"paths": [{"colour": 1}]})", "/paths/0/colour: not a field of this entry"},
      {R"({"scripts": [{"code": "x", "file": "a.txt"}]})", "/scripts/0/file: give code or file"},
      {R"({"scripts": [{"file": "none.txt"}]})", "/scripts/0/file: cannot read the file"},
      {R"({"timelines": [{"moments": [{"step": 5}, {"step": 5}]}]})",
       "/timelines/0/moments/1/step: steps must ascend"},
      {R"({"timelines": [{"moments": [{"step": 1, "actions": [{"function": "no_such"}]}]}]})",
       "/timelines/0/moments/0/actions/0/function: unknown function no_such"},
      {R"({"timelines": [{"moments": [{"step": 1, "actions": [{"kind": "loop"}]}]}]})",
       "/timelines/0/moments/0/actions/0/kind: not an action kind: loop"},
      {R"({"rooms": {}})", "/rooms: expected a list"},
      {R"({"init_code": ["x = 1", 2]})", "/init_code/1: expected a code text"},
      {R"({"levels": []})", "/levels: not a field of the game description"},
      {R"({"game_id": 1,)", "game.json: line 1, column 15: not valid JSON"},
  };
  for (const Case& c : cases) {
    // Clears what an earlier case may have left, so that a file found after packing comes from
    // this case. Removing a file that does not exist is no error.
    fs::remove(dir / "game.exe");
    PackResult r = Pack(c.json);
    // Status 2 marks a description that gamepack refuses, as opposed to some other failure.
    EXPECT_EQ(r.exit_code, 2) << c.json;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.json << "\n" << r.err;
    // One line break means one message: gamepack reports the first problem and stops.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // A refused description must not leave an incomplete game behind.
    EXPECT_FALSE(fs::exists(dir / "game.exe"));
  }
}
