/*
 * Turns the objects of game.json into objects of the world, with their events and actions. The
 * object slots are created and named first and their fields read in a second pass, so an object
 * can refer to one further down the list. Field tables fill a small working struct per entry, and
 * checks that span several fields wait until the whole entry is read. An event's actions are
 * written to a record in memory, from which the event is loaded; their code is compiled later, on
 * a copy of that event. Mistakes are thrown with the path of the field at fault.
 */
#include "tools/gamepack/GamePack_Objects.h"

#include <memory>

#include "code/Code_ConstantTable.h"
#include "code/Code_Function.h"
#include "run/Event_Main.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Sprite_Main.h"
#include "runner/resources/Trigger_Main.h"

namespace {

// ---- actions

struct TAction {
  explicit TAction(const std::string& game_dir) : dir(game_dir) {}
  CAction a{akNormal};
  // Which fields the entry gave. The values in a do not tell a default from a given one, and the
  // checks on combinations need to know.
  bool has_code = false, has_function = false, has_kind = false, has_exetype = false;
  // The fields that gave the first argument text and the arguments, for errors in their code.
  std::string text0_at, args_at = "args";
  const std::string& dir;  // the game folder, which a code file's name is relative to
  std::string file;        // the code file read, "" when the code stands in game.json
};

// The code of an execute-code action: its text, and the field that gave it.
void Code(TAction& e, TAt path, const std::string& text, const char* field) {
  // Called for both the code and the file field, so the second of the two is refused. The code
  // takes the place of the first argument text, and text0_at follows it so that errors name the
  // right field.
  if (e.has_code) throw EDescription(path, "give code or a file, not both");
  e.a.act_argstring[0] = text;
  e.a.act_kind = akCode;
  e.a.act_exetype = aeCode;
  e.has_code = true;
  e.text0_at = field;
}

// The -1 of question is no stored kind: the reader of the kind field turns it into the question
// flag.
const TNameTable kKinds("action kinds", "an action kind",
                        {{"normal", akNormal},
                         {"begin", akBeginBlock},
                         {"end", akEndBlock},
                         {"else", akElse},
                         {"exit", akExit},
                         {"repeat", akRepeat},
                         {"variable", akVariable},
                         {"code", akCode},
                         {"question", -1}});

// self (-1), other (-2) or an object.
int32_t Target(TAt path, TValue v) {
  // The words self and other are tested before the object names, so an object with one of these
  // names can be reached only by its number.
  RWorld& w = World();
  if (v == "self" || v == -1) return -1;
  if (v == "other" || v == -2) return -2;
  if (v.is_string() && w.Object_List.FindByName(v.get<std::string>()) < 0) {
    // An unknown name is refused here rather than by GamePack_Resource, so that self and other
    // stand among the names offered.
    std::vector<std::string> names = GamePack_Names(w.Object_List);
    names.insert(names.begin(), {"self", "other"});
    GamePack_NotA(path, v, "object", names);
  }
  return GamePack_Resource(w.Object_List, "object", path, v, false);
}

// Up to 8 texts (numbers are taken as their text); their count.
int32_t Texts(TAt path, TValue v, std::array<std::string, Action_MaxArguments>& texts) {
  // The size is checked before anything is written, which keeps i inside the array. A list such as
  // [10, "x"] gives the texts 10 and x and the count 2; entries beyond the list stay as they were.
  if (!v.is_array() || v.size() > Action_MaxArguments)
    throw EDescription(path, "expected a list of at most 8 texts");
  for (size_t i = 0; i < v.size(); i++)
    texts[i] = v[i].is_number() ? v[i].dump() : GamePack_Text(GamePack_At(path, i), v[i]);
  return static_cast<int32_t>(v.size());
}

// The short forms first (code, function, kind and their options), then any field of the stored
// record given directly. Code comes after the arguments, whose first text it replaces.
const TFieldTable<TAction> kAction(
    "/objects/*/events/*/actions/*",
    {
        {"args",
         [](TAt p, TValue v, TAction& e) {
           // This count is later compared with the number of arguments the function takes.
           e.a.act_argumentcount = Texts(p, v, e.a.act_argstring);
           e.text0_at = "args/0";
         }},
        {"code", [](TAt p, TValue v, TAction& e) { Code(e, p, GamePack_Text(p, v), "code"); }},
        {"file",
         [](TAt p, TValue v, TAction& e) {
           // Read relative to the game folder, but act_codestring keeps the name as written.
           // e.file is set after Code() has accepted the text and later makes errors refer to the
           // file instead of game.json.
           std::string file = e.dir + "/" + GamePack_Text(p, v);
           Code(e, p, GamePack_ReadFile(p, file), "file");
           e.file = file;
           e.a.act_codestring = GamePack_Text(p, v);  // named by the runner's run-time errors
         }},
        {"function",
         [](TAt p, TValue v, TAction& e) {
           // Whether the function exists is checked in ReadAction, once the arguments are known
           // too.
           e.a.act_functionname = GamePack_Text(p, v);
           e.a.act_exetype = aeFunction;
           e.has_function = true;
         }},
        {"relative",
         [](TAt p, TValue v, TAction& e) {
           // Giving the field turns act_userelative on even when its value is false; applies_to
           // does the same with act_useapplyto.
           e.a.act_relative = GamePack_Flag(p, v);
           e.a.act_userelative = true;
         }},
        {"applies_to",
         [](TAt p, TValue v, TAction& e) {
           e.a.act_who = Target(p, v);
           e.a.act_useapplyto = true;
         }},
        {"question", [](TAt p, TValue v, TAction& e) { e.a.act_isquestion = GamePack_Flag(p, v); }},
        {"not", [](TAt p, TValue v, TAction& e) { e.a.act_isnot = GamePack_Flag(p, v); }},
        // After code and function, which it may make a question of.
        {"kind",
         [](TAt p, TValue v, TAction& e) {
           int32_t kind = kKinds.Read(p, v, akCode);
           e.has_kind = true;
           // A question keeps the kind that code or function set, so code with kind question stays
           // akCode and gains the flag.
           if (kind < 0) {
             e.a.act_isquestion = true;
             return;
           }
           // Code has set akCode by now, while a function leaves the initial akNormal; so code
           // goes with kind code, and a function with kind normal.
           if ((e.has_code || e.has_function) && kind != e.a.act_kind)
             throw EDescription(p, "does not go with code or a function");
           e.a.act_kind = kind;
           if (kind == akVariable || kind == akCode) e.a.act_exetype = aeCode;
         }},
        {"libid", [](TAt p, TValue v, TAction& e) { e.a.act_libid = GamePack_Whole(p, v); }},
        {"id", [](TAt p, TValue v, TAction& e) { e.a.act_id = GamePack_Whole(p, v); }},
        {"userelative",
         [](TAt p, TValue v, TAction& e) { e.a.act_userelative = GamePack_Flag(p, v); }},
        {"isquestion",
         [](TAt p, TValue v, TAction& e) { e.a.act_isquestion = GamePack_Flag(p, v); }},
        {"useapplyto",
         [](TAt p, TValue v, TAction& e) { e.a.act_useapplyto = GamePack_Flag(p, v); }},
        {"exetype",
         [](TAt p, TValue v, TAction& e) {
           e.a.act_exetype = GamePack_Whole(p, v, aeNothing, aeCode);
           e.has_exetype = true;
         }},
        {"functionname",
         [](TAt p, TValue v, TAction& e) { e.a.act_functionname = GamePack_Text(p, v); }},
        {"codestring",
         [](TAt p, TValue v, TAction& e) { e.a.act_codestring = GamePack_Text(p, v); }},
        {"argumentcount",
         [](TAt p, TValue v, TAction& e) {
           e.a.act_argumentcount = GamePack_Whole(p, v, 0, Action_MaxArguments);
         }},
        {"argtype",
         [](TAt p, TValue v, TAction& e) {
           if (!v.is_array() || v.size() > Action_MaxArguments)
             throw EDescription(p, "expected a list of at most 8 integers");
           for (size_t i = 0; i < v.size(); i++)
             e.a.act_argtype[i] = GamePack_Whole(GamePack_At(p, i), v[i]);
         }},
        {"who", [](TAt p, TValue v, TAction& e) { e.a.act_who = Target(p, v); }},
        {"argstring",
         [](TAt p, TValue v, TAction& e) {
           // Unlike args, this drops the count: with argstring the number of arguments comes from
           // the argumentcount field.
           Texts(p, v, e.a.act_argstring);
           e.text0_at = "argstring/0";
           e.args_at = "argstring";
         }},
        {"isnot", [](TAt p, TValue v, TAction& e) { e.a.act_isnot = GamePack_Flag(p, v); }},
    });

// Where an action's code comes from, for errors in it: the field of its code and of its
// arguments.
struct TActionForm {
  // Both are relative to the action's path, for example code and args.
  std::string code_at, args_at;
  std::string file;  // the file of the action's code, "" for game.json
};

// Reads one action, then makes the checks that need several fields at once, and fills form with
// what a later compile error needs to name its place.
CAction ReadAction(TAt path, TValue entry, const std::string& dir, TActionForm& form) {
  TAction e{dir};
  // These two counts cover the whole arrays, used or not; the number of arguments in use stands
  // apart in act_argumentcount.
  e.a.act_argtypecount = e.a.act_argstringcount = Action_MaxArguments;
  kAction.Read(path, entry, e);
  CAction& a = e.a;
  if (e.has_code && e.has_function)
    throw EDescription(path + "/function", "give code or a function, not both");
  // A bare exetype is enough, for entries that give the stored record directly.
  if (!e.has_code && !e.has_function && !e.has_kind && !e.has_exetype)
    throw EDescription(path, "expected code, a function or a kind");
  // The first argument is the variable's name and the second its value, so args of ["x", ""] are
  // refused.
  if (a.act_kind == akVariable && (a.act_argstring[0].empty() || a.act_argstring[1].empty()))
    throw EDescription(path + "/" + e.args_at, "a variable action takes a name and a value");
  // Tested on the record, not on has_function, because the exetype field can choose a function as
  // well; the path then names functionname.
  if (a.act_exetype == aeFunction) {
    std::string at = path + (e.has_function ? "/function" : "/functionname");
    int32_t id = -1;
    if (!Code_Function_Find(a.act_functionname, id))
      throw EDescription(at, "unknown function " + a.act_functionname +
                                 GamePack_SuggestFunction(a.act_functionname));
    // A negative count means the function takes no fixed number, and then the check is skipped. A
    // function that wants 2 and is given 1 is refused with "takes 2 arguments, not 1".
    int32_t wanted = Code_Function_ArgCount(id);
    if (wanted >= 0 && wanted != a.act_argumentcount)
      throw EDescription(path + "/" + e.args_at,
                         a.act_functionname + " takes " + std::to_string(wanted) +
                             (wanted == 1 ? " argument, not " : " arguments, not ") +
                             std::to_string(a.act_argumentcount));
  }
  form.args_at = e.args_at;
  form.file = e.file;
  form.code_at = a.act_kind == akVariable ? e.args_at
                 : a.act_kind == akCode   ? e.text0_at
                                          : "codestring";
  // e.a is a member, so a plain return would copy it; the move has to come last, as a refers to
  // the same action.
  return std::move(e.a);
}

// ---- events

// The built-in constants in table order from the one named first to the one named last, whose
// values are event numbers up to 128.
std::vector<std::pair<std::string, int32_t>> Constants(const std::string& first,
                                                       const std::string& last) {
  // The range goes by position in the table, both ends included, so reordering the table changes
  // which names are accepted. If first is not in the table the list stays empty.
  std::vector<std::pair<std::string, int32_t>> names;
  bool inside = false;
  for (const RBuiltInConstant& c : Code_Constant_BuiltIns) {
    inside = inside || c.name == first;
    if (inside && c.value >= 0 && c.value <= 128) names.emplace_back(c.name, int32_t(c.value));
    if (c.name == last) break;
  }
  return names;
}

const TNameTable kEventTypes("event types", "an event type",
                             {{"create", etCreate},
                              {"destroy", etDestroy},
                              {"alarm", etAlarm},
                              {"step", etStep},
                              {"collision", etCollision},
                              {"keyboard", etKeyboard},
                              {"mouse", etMouse},
                              {"other", etOther},
                              {"draw", etDraw},
                              {"keypress", etKeyPress},
                              {"keyrelease", etKeyRelease},
                              {"trigger", etTrigger}});
const TNameTable kKeys("key names", "a key name", Constants("vk_nokey", "vk_ralt"));
const TNameTable kMouse("mouse event names", "a mouse event name",
                        Constants("ev_left_button", "ev_mouse_wheel_down"));
const TNameTable kOther("other event names", "an other event name",
                        Constants("ev_outside", "ev_close_button"));

// The event number of type etype: a name where the type has them, else a number in its range.
int32_t EventNumber(TAt path, TValue v, int32_t etype) {
  // The highest number the type can have in this game; it bounds the plain numbers given in place
  // of names.
  int32_t last = Event_LastStoredNumber(etype);
  switch (etype) {
    // A collision's number is the index of the other object.
    case etCollision: return GamePack_Resource(World().Object_List, "object", path, v, false);
    case etStep: return GamePack_Moment(path, v);
    case etKeyboard:
    case etKeyPress:
    case etKeyRelease: return kKeys.Read(path, v, last);
    case etMouse: return kMouse.Read(path, v, last);
    case etOther: return kOther.Read(path, v, last);
    case etTrigger: {
      // Refused before the names are gathered, since there is nothing to choose from.
      if (last < 0) throw EDescription(path, "this event type has no numbers in this game");
      std::vector<std::pair<std::string, int32_t>> names;
      // Gathered anew on each call, because the triggers belong to the game being read, unlike the
      // fixed names of keys and mouse events.
      World().Trigger_List.ForEach([&names](int32_t i, CTrigger& t) {
        names.emplace_back(t.i_name, i);
        return true;
      });
      return GamePack_Named(path, v, "a trigger of the game", "triggers", names, last);
    }
    default: return GamePack_Whole(path, v, 0, last);
  }
}

// The -1 marks an event whose type was not given. Without a number the event is number 0, and
// without actions it gets an empty list.
struct TEvent {
  int32_t etype = -1, enumb = 0;
  std::string number_at;
  TJson actions = TJson::array();
};

// The type comes before the number, whose meaning and range depend on it.
const TFieldTable<TEvent> kEvent("/objects/*/events/*",
                                 {
                                     {"type",
                                      [](TAt p, TValue v, TEvent& e) {
                                        e.etype = kEventTypes.Read(p, v, Event_TypeCount - 1);
                                      }},
                                     {"number",
                                      [](TAt p, TValue v, TEvent& e) {
                                        if (e.etype < 0) return;  // refused below
                                        e.enumb = EventNumber(p, v, e.etype);
                                        e.number_at = p;
                                      }},
                                     {"actions", [](TAt, TValue v, TEvent& e) { e.actions = v; }},
                                 });

void ReadObjectEvent(TAt path, TValue entry, CObject& obj, const std::string& dir) {
  TEvent e;
  // Stands in when no number field is given, so that a repeated event can still be reported at its
  // own entry.
  e.number_at = path;
  kEvent.Read(path, entry, e);
  if (e.etype < 0) throw EDescription(path + "/type", "an event needs a type");
  // Also catches an event without a number field: for a type whose last number is -1, even the
  // default 0 is too high.
  if (e.enumb > Event_LastStoredNumber(e.etype))
    throw EDescription(path, "this event type has no numbers in this game");
  CEvent* event = obj.CreateEvent(e.etype, e.enumb);
  // A repeat shows by the actions the event already holds, so this test has to come before
  // GamePack_ReadEvent fills it.
  if (event->Count() > 0) throw EDescription(e.number_at, "this event is given twice");
  GamePack_ReadEvent(path + "/actions", e.actions, *event, csObjects, dir);
}

// ---- objects

struct TObject {
  // Refers to the object and folder of the caller, so it must not outlive the reading of its
  // entry.
  CObject& o;
  const std::string& dir;
};

const TFieldTable<TObject> kObject(
    "/objects/*",
    {
        {"name", [](TAt, TValue, TObject&) {}},  // read when the slots are named
        {"sprite",
         [](TAt p, TValue v, TObject& e) {
           e.o.o_spriteindex = GamePack_Resource(World().Sprite_List, "sprite", p, v);
         }},
        {"solid", [](TAt p, TValue v, TObject& e) { e.o.o_solid = GamePack_Flag(p, v); }},
        {"visible", [](TAt p, TValue v, TObject& e) { e.o.o_visible = GamePack_Flag(p, v); }},
        {"depth", [](TAt p, TValue v, TObject& e) { e.o.o_depth = GamePack_Whole(p, v); }},
        {"persistent", [](TAt p, TValue v, TObject& e) { e.o.o_persistent = GamePack_Flag(p, v); }},
        {"parent",
         [](TAt p, TValue v, TObject& e) {
           e.o.o_parent = GamePack_Resource(World().Object_List, "object", p, v);
         }},
        {"mask",
         [](TAt p, TValue v, TObject& e) {
           e.o.o_mask = GamePack_Resource(World().Sprite_List, "sprite", p, v);
         }},
        {"events",
         [](TAt p, TValue v, TObject& e) {
           if (!v.is_array()) throw EDescription(p, "expected a list of events");
           for (size_t i = 0; i < v.size(); i++)
             ReadObjectEvent(GamePack_At(p, i), v[i], e.o, e.dir);
         }},
    });

}  // namespace

void GamePack_ClearObjects() { World().Object_List.Clear(); }

void GamePack_ReadObjects(TAt path, TValue value, const std::string& dir) {
  RWorld& w = World();
  // This pass takes only the names. References between objects are resolved in the pass after it,
  // when all the slots have theirs.
  GamePack_ReadList<CObject>(w.Object_List, "object", path, value,
                             [](TAt at, TValue entry, CObject&, std::string& name) {
                               if (!entry.is_object()) throw EDescription(at, "expected an object");
                               if (entry.contains("name"))
                                 name = GamePack_Text(at + "/name", entry["name"]);
                             });
  for (size_t i = 0; i < value.size(); i++)
    if (!value[i].is_null()) {
      // Relies on the pass above having put an object in slot i for each entry that is not null;
      // Get's result is used without a test.
      TObject entry{*w.Object_List.Get(static_cast<int32_t>(i)), dir};
      kObject.Read(GamePack_At(path, i), value[i], entry);
    }
  // Has to wait until all the parents are read. With object 1 as parent of object 0 and object 0
  // as parent of object 1, object 0 descends from itself and is refused at its parent field.
  w.Object_List.ForEach([&path](int32_t i, CObject& obj) {
    if (obj.IsDecendentOf(i))
      throw EDescription(GamePack_At(path, size_t(i)) + "/parent", "the parents form a cycle");
    return true;
  });
}

// Fills event from the list of actions and hands over the compiling of their code, which reports
// errors by the paths kept here.
void GamePack_ReadEvent(TAt path, TValue actions, CEvent& event, TCodeStage stage,
                        const std::string& dir) {
  if (!actions.is_array()) throw EDescription(path, "expected a list of actions");
  // Shared with the deferred function below, which may run after this call has returned.
  auto record = std::make_shared<CStream>();
  // Version, count and then the actions is the order in which the event is loaded back, so the
  // writes must keep it.
  record->WriteInteger(Event_RecordVersion);
  record->WriteInteger(static_cast<int32_t>(actions.size()));
  // One form per action at the same index, so that the index of a failing action finds its form.
  std::vector<TActionForm> forms(actions.size());
  for (size_t i = 0; i < actions.size(); i++)
    ReadAction(GamePack_At(path, i), actions[i], dir, forms[i]).SaveToStream(*record);
  // Writing left the position at the end; loading has to start at the first byte.
  record->SetPosition(0);
  if (!event.LoadFromStream(*record)) throw EDescription(path, "cannot be stored");
  // Compiled as the runner compiles it, on a copy, so that what is written stays as read.
  GamePack_DeferCode(stage, [path, record, forms] {
    // The load above has moved the position again, so the record is rewound a second time.
    record->SetPosition(0);
    CEvent copy;
    copy.LoadFromStream(*record);
    // On failure these say which action and which argument is at fault; an argument of -1 means
    // the action's own code.
    int32_t action = 0, argument = -1;
    if (GamePack_CompileEvent(copy, action, argument)) return;
    const CAction& a = *copy.GetAction(action);
    const TActionForm& form = forms[size_t(action)];
    bool expression = argument >= 0;
    // For argument 1 of action 2 this gives the event's path followed by /2/args/1; for code read
    // from a file it ends in /2/file.
    std::string at = GamePack_At(path, size_t(action)) + "/" +
                     (expression ? form.args_at + "/" + std::to_string(argument) : form.code_at);
    // Argument expressions stand in game.json even when the action's code comes from a file, so no
    // file is named for them.
    GamePack_RefuseCode(at, expression ? "" : form.file,
                        expression ? a.act_argstring[size_t(argument)] : a.act_codestring,
                        expression);
  });
}
