/*
 * Fills the world's resource lists and the script context's constants from the sections of
 * game.json. A field table maps each JSON field name to a setter, and a reader runs an entry
 * through its table into a small working struct or straight into the resource, then loads files
 * and applies what had to wait for all the fields. Program text is not compiled while it is read:
 * GamePack_DeferCode queues it under a stage, with the JSON path that an error should name. Bad
 * input leaves as an EDescription carrying such a path. Time lines need the objects to be named
 * first, because the actions of their moments may refer to them.
 */
#include "tools/gamepack/GamePack_Resources.h"

#include <memory>

#include "code/Code_Constant.h"
#include "code/Script_Context.h"
#include "platform/audio/Audio_Stream.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/Sound_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "runner/resources/TimeLine_Main.h"
#include "runner/resources/Trigger_Main.h"
#include "runner/script/Constant_Main.h"
#include "tools/gamepack/GamePack_Compile.h"
#include "tools/gamepack/GamePack_Objects.h"

namespace {

std::string Name(TAt path, TValue v) { return GamePack_Text(path, v); }

// ---- constants

struct TConstant {
  std::string name;
  // A constant without a value field keeps the expression 0; one without a name stays empty here
  // and is refused by GamePack_ReadConstants.
  std::string value = "0";
};

const TFieldTable<TConstant> kConstant(
    "/constants/*",
    {
        {"name", [](TAt p, TValue v, TConstant& c) { c.name = Name(p, v); }},
        {"value", [](TAt p, TValue v, TConstant& c) { c.value = GamePack_Text(p, v); }},
    });

// ---- triggers

const TFieldTable<CTrigger> kTrigger(
    "/triggers/*",
    {
        {"name", [](TAt p, TValue v, CTrigger& t) { t.i_name = Name(p, v); }},
        {"condition", [](TAt p, TValue v, CTrigger& t) { t.i_condition = GamePack_Text(p, v); }},
        {"moment", [](TAt p, TValue v, CTrigger& t) { t.i_moment = GamePack_Moment(p, v); }},
        {"constant", [](TAt p, TValue v, CTrigger& t) { t.i_constname = GamePack_Text(p, v); }},
    });

// ---- sounds

struct TSound {
  explicit TSound(std::string& n) : name(n) {}
  // Bound to the name string of the list entry, so the name setter writes through at once, while
  // the other fields wait here until the file is loaded.
  std::string& name;
  std::string file;
  int32_t kind = 0, effects = 0;
  // An entry that leaves these out is preloaded, at full volume and in the middle of the -1 to 1
  // pan range.
  bool preload = true;
  double volume = 1, pan = 0;
};

// The numeric setters carry the accepted ranges: kind 0 to 3, effects not negative, volume 0 to 1
// and pan -1 to 1.
const TFieldTable<TSound> kSound(
    "/sounds/*",
    {
        {"name", [](TAt p, TValue v, TSound& s) { s.name = Name(p, v); }},
        {"file", [](TAt p, TValue v, TSound& s) { s.file = GamePack_Text(p, v); }},
        {"kind", [](TAt p, TValue v, TSound& s) { s.kind = GamePack_Whole(p, v, 0, 3); }},
        {"effects",
         [](TAt p, TValue v, TSound& s) { s.effects = GamePack_Whole(p, v, 0, INT32_MAX); }},
        {"preload", [](TAt p, TValue v, TSound& s) { s.preload = GamePack_Flag(p, v); }},
        {"volume", [](TAt p, TValue v, TSound& s) { s.volume = GamePack_Number(p, v, 0, 1); }},
        {"pan", [](TAt p, TValue v, TSound& s) { s.pan = GamePack_Number(p, v, -1, 1); }},
    });

// Tries to build an audio source from a copy of the bytes and drops it on return; only whether
// that worked is of interest.
bool Playable(const std::string& bytes) {
  TAudioSource source;
  return Audio_Source_Create(
      Audio_CopyBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), source);
}

// Reads all the fields before touching the file, because LoadFromFile needs the kind wherever it
// stands in the entry. The file is then read a second time to test that it decodes. A sound
// without a file skips both steps and still gets its settings.
void ReadSound(TAt at, TValue entry, CSound& sound, std::string& name, const std::string& dir) {
  TSound s{name};
  kSound.Read(at, entry, s);
  // Not preloaded here: the writer hands no sound to the sound engine.
  std::string file = dir + "/" + s.file;
  // The test is on s.file and not on file, which holds at least the folder and a slash and so is
  // never empty.
  if (!s.file.empty() && !sound.LoadFromFile(file, s.kind, false))
    throw EDescription(at + "/file", "cannot read the file " + file);
  // A file that no decoder reads would play as silence, with no message anywhere.
  if (!s.file.empty() && !Playable(GamePack_ReadFile(at + "/file", file)))
    throw EDescription(at + "/file",
                       "not a sound that can be played (WAV, OGG, FLAC, MP3 or "
                       "MIDI): " +
                           file);
  // Assigned after loading, so that the entry's values stand whatever LoadFromFile puts in these
  // fields.
  sound.s_kind = s.kind;
  sound.s_preload = s.preload;
  sound.s_effects = s.effects;
  sound.s_volume = s.volume;
  sound.s_pan = s.pan;
}

// ---- paths

struct TPath {
  CPath& p;
  std::string& name;
  // Held here while the table runs and handed to the path by ReadPath; the points go into the path
  // directly.
  int32_t kind, precision;
  bool closed;
};

// Checks and appends the points in list order. A point [10, 20] gets speed 100, while [10, 20, 50]
// keeps its 50; a list of one or of four numbers is refused under that point's own path.
void Points(TAt path, TValue v, TPath& e) {
  if (!v.is_array()) throw EDescription(path, "expected a list of points");
  for (size_t i = 0; i < v.size(); i++) {
    std::string point = GamePack_At(path, i);
    if (!v[i].is_array() || v[i].size() < 2 || v[i].size() > 3)
      throw EDescription(point, "expected [x, y] or [x, y, speed]");
    // One bound serves all three numbers: coordinates lie within plus or minus 1e9, and speed runs
    // from 0 to 1e9.
    double limit = 1e9;
    double x = GamePack_Number(point + "/0", v[i][0], -limit, limit);
    double y = GamePack_Number(point + "/1", v[i][1], -limit, limit);
    double speed = v[i].size() == 3 ? GamePack_Number(point + "/2", v[i][2], 0, limit) : 100;
    e.p.AddPoint(x, y, speed);
  }
}

const TFieldTable<TPath> kPath(
    "/paths/*",
    {
        {"name", [](TAt p, TValue v, TPath& e) { e.name = Name(p, v); }},
        {"kind", [](TAt p, TValue v, TPath& e) { e.kind = GamePack_Whole(p, v, 0, 1); }},
        {"closed", [](TAt p, TValue v, TPath& e) { e.closed = GamePack_Flag(p, v); }},
        {"precision", [](TAt p, TValue v, TPath& e) { e.precision = GamePack_Whole(p, v, 0, 8); }},
        {"points", Points},
    });

void ReadPath(TAt at, TValue entry, CPath& p, std::string& name) {
  // Starts from the path's present settings, so a field missing from the entry leaves that setting
  // as it was.
  TPath e{p, name, p.Kind(), p.Precision(), p.Closed()};
  kPath.Read(at, entry, e);
  p.SetKind(e.kind);
  p.SetClosed(e.closed);
  p.SetPrecision(e.precision);
}

// ---- scripts

struct TScript {
  TScript(CScript& script, std::string& n) : s(script), name(n) {}
  CScript& s;
  std::string& name;
  // Tells an empty code field from an absent one: "code": "" beside a file name is still refused
  // as giving both.
  bool has_code = false;
  std::string file;
};

const TFieldTable<TScript> kScript(
    "/scripts/*", {
                      {"name", [](TAt p, TValue v, TScript& e) { e.name = Name(p, v); }},
                      {"code",
                       [](TAt p, TValue v, TScript& e) {
                         e.s.s_text = GamePack_Text(p, v);
                         e.has_code = true;
                       }},
                      {"file", [](TAt p, TValue v, TScript& e) { e.file = GamePack_Text(p, v); }},
                  });

// Takes the text from the code field or from a file, then queues it for compiling. With neither
// field, the script's text stays as it was and is queued all the same.
void ReadScript(TAt at, TValue entry, CScript& s, std::string& name, const std::string& dir) {
  TScript e{s, name};
  kScript.Read(at, entry, e);
  if (e.has_code && !e.file.empty())
    throw EDescription(at + "/file", "give code or file, not both");
  std::string file = e.file.empty() ? "" : dir + "/" + e.file;
  if (!file.empty()) s.s_text = GamePack_ReadFile(at + "/file", file);
  // Errors name the field the text came from, so a script read from a file is reported at its
  // /file path.
  std::string code_at = at + (file.empty() ? "/code" : "/file");
  // The lambda holds its own copies of path, file name and text, since these locals are gone once
  // the function returns.
  GamePack_DeferCode(csScripts, [code_at, file, text = s.s_text] {
    GamePack_CompileText(code_at, file, text, false);
  });
}

// ---- time lines

struct TMoment {
  int32_t step = 0;
  // A moment without actions passes an empty list on to GamePack_ReadEvent.
  TJson actions = TJson::array();
};

// Actions are kept as JSON at first: the event they fill exists only once the step is known and
// the moment added, and the fields may come in either order.
const TFieldTable<TMoment> kMoment(
    "/timelines/*/moments/*",
    {
        {"step", [](TAt p, TValue v, TMoment& m) { m.step = GamePack_Whole(p, v, 0, INT32_MAX); }},
        {"actions", [](TAt, TValue v, TMoment& m) { m.actions = v; }},
    });

struct TTimeLine {
  CTimeLine& t;
  std::string& name;
  const std::string& dir;
};

// Adds the moments one by one and fills the event of each. Steps must rise strictly, so 0, 10, 10
// fails at the third; this also rules out two moments with the same step.
void Moments(TAt path, TValue v, TTimeLine& e) {
  if (!v.is_array()) throw EDescription(path, "expected a list of moments");
  // Lower than any 32-bit step, so the first moment passes the test even at step 0.
  int64_t last = INT64_MIN;
  for (size_t i = 0; i < v.size(); i++) {
    std::string at = GamePack_At(path, i);
    TMoment m;
    kMoment.Read(at, v[i], m);
    if (m.step <= last) throw EDescription(at + "/step", "steps must ascend");
    last = m.step;
    e.t.AddMoment(m.step);
    // The event is looked up by step, which works only after AddMoment; as steps do not repeat,
    // the one found is the one just added.
    GamePack_ReadEvent(at + "/actions", m.actions, *e.t.GetEvent(e.t.Find(m.step)), csTimeLines,
                       e.dir);
  }
}

const TFieldTable<TTimeLine> kTimeLine(
    "/timelines/*", {
                        {"name", [](TAt p, TValue v, TTimeLine& e) { e.name = Name(p, v); }},
                        {"moments", Moments},
                    });

// ---- sprites and backgrounds

std::unique_ptr<TPicture> ReadPicture(TAt path, const std::string& file) {
  // Decodes into a 32-bit bitmap that lives only in this call; the caller owns the picture made
  // from it.
  TBitmap32 bm;
  if (!bm.LoadFromImageFile(file)) throw EDescription(path, "cannot read the picture " + file);
  return bm.CreateBitmap();
}

struct TSprite {
  explicit TSprite(std::string& n) : name(n) {}
  std::string& name;
  std::vector<std::string> images;
  int32_t xorig = 0, yorig = 0;
  // Without a mask field the sprite gets a precise mask, tolerance 0 and an automatic bounding
  // box.
  int32_t kind = MASK_PRECISE, tolerance = 0, bbmode = MASK_BOX_AUTOMATIC;
  bool separate = false;
  // Filled in by BoundingBox only when four edges are given, together with MASK_BOX_GIVEN.
  TRect box;
};

// "automatic", "full" or [left, top, right, bottom].
void BoundingBox(TAt path, TValue v, TSprite& s) {
  // Comparing an array with a string is simply false, so a list of edges falls through to the
  // check below.
  if (v == "automatic" || v == "full") {
    s.bbmode = v == "automatic" ? MASK_BOX_AUTOMATIC : MASK_BOX_FULL;
    return;
  }
  if (!v.is_array() || v.size() != 4)
    throw EDescription(path, "expected automatic, full or [left, top, right, bottom]");
  int32_t edges[4];
  for (size_t i = 0; i < 4; i++)
    edges[i] = GamePack_Whole(GamePack_At(path, i), v[i], 0, INT32_MAX);
  s.bbmode = MASK_BOX_GIVEN;
  s.box = TRect{edges[0], edges[1], edges[2], edges[3]};
}

// Writes into the same TSprite as the sprite's own fields, so ReadSprite finds the mask settings
// there when it computes the mask.
const TFieldTable<TSprite> kMask(
    "/sprites/*/mask",
    {
        {"separate", [](TAt p, TValue v, TSprite& s) { s.separate = GamePack_Flag(p, v); }},
        {"kind", [](TAt p, TValue v, TSprite& s) { s.kind = GamePack_Whole(p, v, 0, 3); }},
        {"tolerance",
         [](TAt p, TValue v, TSprite& s) { s.tolerance = GamePack_Whole(p, v, 0, 255); }},
        {"bbox", BoundingBox},
    });

// Only collects the image names; loading waits for ReadSprite, when the origin is known too.
const TFieldTable<TSprite> kSprite(
    "/sprites/*",
    {
        {"name", [](TAt p, TValue v, TSprite& s) { s.name = Name(p, v); }},
        {"images",
         [](TAt p, TValue v, TSprite& s) {
           if (!v.is_array()) throw EDescription(p, "expected a list of PNG files");
           for (size_t i = 0; i < v.size(); i++)
             s.images.push_back(GamePack_Text(GamePack_At(p, i), v[i]));
         }},
        {"xorig", [](TAt p, TValue v, TSprite& s) { s.xorig = GamePack_Whole(p, v); }},
        {"yorig", [](TAt p, TValue v, TSprite& s) { s.yorig = GamePack_Whole(p, v); }},
        {"mask", [](TAt p, TValue v, TSprite& s) { kMask.Read(p, v, s); }},
    });

// The first PNG file gives the size; the others are stretched to it.
void ReadSprite(TAt at, TValue entry, CSprite& sprite, std::string& name, const std::string& dir) {
  TSprite s{name};
  kSprite.Read(at, entry, s);
  for (size_t i = 0; i < s.images.size(); i++) {
    auto picture = ReadPicture(GamePack_At(at + "/images", i), dir + "/" + s.images[i]);
    // The first picture creates the sprite and the later ones add images to it, so this order must
    // hold.
    if (i == 0)
      sprite.CreateFromBitmap(picture.get(), 2, false, s.xorig, s.yorig);
    else
      sprite.AddFromBitmap(picture.get(), false, false);
  }
  // Repeats the origin for a sprite without images, which never reaches CreateFromBitmap.
  sprite.SetXOrigin(s.xorig);
  sprite.SetYOrigin(s.yorig);
  // Comes last, so that all the images are in the sprite when its mask is computed.
  sprite.ComputeMask(s.separate, s.bbmode, s.box, s.kind, s.tolerance);
}

struct TBackground {
  explicit TBackground(std::string& n) : name(n) {}
  std::string& name;
  std::string image;
};

const TFieldTable<TBackground> kBackground(
    "/backgrounds/*",
    {
        {"name", [](TAt p, TValue v, TBackground& b) { b.name = Name(p, v); }},
        {"image", [](TAt p, TValue v, TBackground& b) { b.image = GamePack_Text(p, v); }},
    });

void ReadBackground(TAt at, TValue entry, CBackground& back, std::string& name,
                    const std::string& dir) {
  TBackground b{name};
  kBackground.Read(at, entry, b);
  // The temporary picture lives until the whole call ends, so the raw pointer stays valid
  // throughout it. Without an image name nothing is loaded.
  if (!b.image.empty())
    back.CreateFromBitmap(ReadPicture(at + "/image", dir + "/" + b.image).get(), false, false);
}

// A reader of entries that also needs the game folder.
template <typename T>
std::function<void(TAt, TValue, T&, std::string&)> InFolder(
    void (*read)(TAt, TValue, T&, std::string&, const std::string&), const std::string& dir) {
  // Keeps a reference to dir, not a copy, so the result must not outlive the folder string. The
  // section readers below use it within a call that has that string as its parameter.
  return [read, &dir](TAt at, TValue entry, T& t, std::string& name) {
    read(at, entry, t, name, dir);
  };
}

}  // namespace

// Empties the constants and seven lists; objects and rooms have clearing functions of their own.
void GamePack_ClearResources() {
  RWorld& w = World();
  Constant_Clear();
  w.Trigger_List.Clear();
  w.Sound_List.Clear();
  w.Sprite_List.Clear();
  w.Background_List.Clear();
  w.Path_List.Clear();
  w.Script_List.Clear();
  w.TimeLine_List.Clear();
}

void GamePack_ReadConstants(TAt path, TValue value, const std::string&) {
  if (!value.is_array()) throw EDescription(path, "expected a list");
  // Clears first, so that a section read again replaces the constants and does not add to them.
  Constant_Clear();
  for (size_t i = 0; i < value.size(); i++) {
    std::string at = GamePack_At(path, i);
    TConstant c;
    kConstant.Read(at, value[i], c);
    if (c.name.empty()) throw EDescription(at + "/name", "a constant needs a name");
    // By the rule in the message, lives_2 is accepted and 2lives is refused.
    if (!Code_Constant_IsValidName(c.name))
      throw EDescription(at + "/name",
                         "not a valid constant name: \"" + c.name +
                             "\" (letters, digits and _, not beginning with a digit)");
    // Name, value and count grow together, so that one index serves for both the name and the
    // value of a constant.
    Script().Constant_Names.push_back(c.name);
    Script().Constant_Values.push_back(c.value);
    Script().Constant_Count++;
    // A value known when it compiles is defined for the code after it, as the runner defines it;
    // one that needs running is left to the runner.
    GamePack_DeferCode(csConstants, [at, c] {
      // Works on copies of the path and the constant, because both belong to a single turn of the
      // loop.
      CCode code(c.value, true);
      if (!code.Compile()) GamePack_RefuseCode(at + "/value", "", c.value, true);
      if (code.Kind() == ckConstant) Code_Constant_Add(c.name, code.Value());
    });
  }
}

void GamePack_ReadTriggers(TAt path, TValue value, const std::string&) {
  GamePack_ReadList<CTrigger>(World().Trigger_List, "trigger", path, value,
                              [](TAt at, TValue entry, CTrigger& t, std::string& name) {
                                // Starts from the list's name, so a trigger without a name field
                                // keeps it.
                                t.i_name = name;
                                kTrigger.Read(at, entry, t);
                                // The condition is copied into the queued work, and an empty one
                                // is queued as well.
                                GamePack_DeferCode(csTriggers, [at, text = t.i_condition] {
                                  GamePack_CompileText(at + "/condition", "", text, false);
                                });
                              });
}

void GamePack_ReadSounds(TAt path, TValue value, const std::string& game_dir) {
  GamePack_ReadList<CSound>(World().Sound_List, "sound", path, value,
                            InFolder(ReadSound, game_dir));
}

void GamePack_ReadSprites(TAt path, TValue value, const std::string& game_dir) {
  GamePack_ReadList<CSprite>(World().Sprite_List, "sprite", path, value,
                             InFolder(ReadSprite, game_dir));
}

void GamePack_ReadBackgrounds(TAt path, TValue value, const std::string& game_dir) {
  GamePack_ReadList<CBackground>(World().Background_List, "background", path, value,
                                 InFolder(ReadBackground, game_dir));
}

void GamePack_ReadPaths(TAt path, TValue value, const std::string&) {
  // Paths use no files, so ReadPath is passed as it is, without InFolder.
  GamePack_ReadList<CPath>(World().Path_List, "path", path, value, ReadPath);
}

void GamePack_ReadScripts(TAt path, TValue value, const std::string& game_dir) {
  GamePack_ReadList<CScript>(World().Script_List, "script", path, value,
                             InFolder(ReadScript, game_dir));
  // Done after the whole list is read, so the names of all the scripts can be shared.
  GamePack_ShareNames();
}

void GamePack_ReadTimeLines(TAt path, TValue value, const std::string& game_dir) {
  GamePack_ReadList<CTimeLine>(World().TimeLine_List, "timeline", path, value,
                               [&game_dir](TAt at, TValue entry, CTimeLine& t, std::string& name) {
                                 // Carries the game folder along to Moments, which passes it to
                                 // GamePack_ReadEvent for code files named in actions.
                                 TTimeLine e{t, name, game_dir};
                                 kTimeLine.Read(at, entry, e);
                               });
}
