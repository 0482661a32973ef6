#include "tools/gamepack/GamePack_Objects.h"

#include <memory>

#include "code/Code_Constant.h"
#include "code/Code_ConstantTable.h"
#include "code/Code_Function.h"
#include "run/Event_Main.h"
#include "runner/Object_Main.h"
#include "runner/Script_Main.h"
#include "runner/Sprite_Main.h"
#include "runner/Support_Stream.h"
#include "runner/Trigger_Main.h"
#include "tools/gamepack/GamePack_Fields.h"

using nlohmann::json;

namespace {

// A name of a table, or a number from 0 to last.
int32_t Named(const std::string& path, const json& v, const std::map<std::string, int32_t>& names,
              int32_t last, const char* what) {
  int32_t n = 0;
  if (v.is_string()) {
    if (auto found = names.find(v.get<std::string>()); found != names.end()) return found->second;
  } else if (GamePack_Integer(v, 0, last, n)) {
    return n;
  }
  throw EDescription(path, std::string("expected ") + what + " or 0 to " + std::to_string(last));
}

// self (-1), other (-2) or an object.
int32_t Target(const std::string& path, const json& v) {
  if (v == "self" || v == -1) return -1;
  if (v == "other" || v == -2) return -2;
  return GamePack_Resource(Object_List, "object", path, v, false);
}

// Up to 8 texts (numbers are taken as their text) into texts; their count.
int32_t Texts(const std::string& path, const json& v,
              std::array<std::string, Action_MaxArguments>& texts) {
  if (!v.is_array() || v.size() > Action_MaxArguments)
    throw EDescription(path, "expected a list of at most 8 texts");
  for (size_t i = 0; i < v.size(); i++) {
    if (v[i].is_number())
      texts[i] = v[i].dump();
    else
      GamePack_Text(texts[i])(GamePack_At(path, i), v[i]);
  }
  return static_cast<int32_t>(v.size());
}

// One action: the short forms first (code, function, kind and their options), then any field of
// the stored record given directly.
CAction ReadAction(const std::string& path, const json& entry) {
  static const std::map<std::string, int32_t> kinds = {
      {"normal", akNormal},     {"begin", akBeginBlock}, {"end", akEndBlock},
      {"else", akElse},         {"exit", akExit},        {"repeat", akRepeat},
      {"variable", akVariable}, {"code", akCode},        {"question", -1}};
  CAction a(akNormal);
  a.act_argtypecount = a.act_argstringcount = Action_MaxArguments;
  bool has_code = false, has_function = false, has_kind = false;
  const TFields short_forms = {
      {"code",
       [&](const std::string& at, const json& v) {
         GamePack_Text(a.act_argstring[0])(at, v);
         a.act_kind = akCode;
         a.act_exetype = aeCode;
         has_code = true;
       }},
      {"function",
       [&](const std::string& at, const json& v) {
         GamePack_Text(a.act_functionname)(at, v);
         a.act_exetype = aeFunction;
         has_function = true;
       }},
      {"args", [&](const std::string& at,
                   const json& v) { a.act_argumentcount = Texts(at, v, a.act_argstring); }},
      {"relative",
       [&](const std::string& at, const json& v) {
         GamePack_Flag(a.act_relative)(at, v);
         a.act_userelative = true;
       }},
      {"applies_to",
       [&](const std::string& at, const json& v) {
         a.act_who = Target(at, v);
         a.act_useapplyto = true;
       }},
      {"question", GamePack_Flag(a.act_isquestion)},
      {"not", GamePack_Flag(a.act_isnot)},
  };
  // The kind after code and function, which it may make a question of.
  const TFields kind_form = {{"kind", [&](const std::string& at, const json& v) {
                                int32_t kind = Named(at, v, kinds, akCode, "an action kind");
                                has_kind = true;
                                if (kind < 0) {
                                  a.act_isquestion = true;
                                  return;
                                }
                                if ((has_code || has_function) && kind != a.act_kind)
                                  throw EDescription(at, "does not go with code or a function");
                                a.act_kind = kind;
                                if (kind == akVariable || kind == akCode) a.act_exetype = aeCode;
                              }}};
  const TFields record = {
      {"libid", GamePack_Whole(a.act_libid, INT32_MIN, INT32_MAX)},
      {"id", GamePack_Whole(a.act_id, INT32_MIN, INT32_MAX)},
      {"userelative", GamePack_Flag(a.act_userelative)},
      {"isquestion", GamePack_Flag(a.act_isquestion)},
      {"useapplyto", GamePack_Flag(a.act_useapplyto)},
      {"exetype", GamePack_Whole(a.act_exetype, aeNothing, aeCode)},
      {"functionname", GamePack_Text(a.act_functionname)},
      {"codestring", GamePack_Text(a.act_codestring)},
      {"argumentcount", GamePack_Whole(a.act_argumentcount, 0, Action_MaxArguments)},
      {"argtype",
       [&](const std::string& at, const json& v) {
         if (!v.is_array() || v.size() > Action_MaxArguments)
           throw EDescription(at, "expected a list of at most 8 integers");
         for (size_t i = 0; i < v.size(); i++)
           GamePack_Whole(a.act_argtype[i], INT32_MIN, INT32_MAX)(GamePack_At(at, i), v[i]);
       }},
      {"who", [&](const std::string& at, const json& v) { a.act_who = Target(at, v); }},
      {"argstring", [&](const std::string& at, const json& v) { Texts(at, v, a.act_argstring); }},
      {"isnot", GamePack_Flag(a.act_isnot)},
  };
  GamePack_ReadFieldsInOrder(path, entry, {&short_forms, &kind_form, &record});
  if (has_code && has_function)
    throw EDescription(path + "/function", "give code or a function, not both");
  if (!has_code && !has_function && !has_kind && entry.find("exetype") == entry.end())
    throw EDescription(path, "expected code, a function or a kind");
  if (a.act_kind == akVariable && (a.act_argstring[0].empty() || a.act_argstring[1].empty()))
    throw EDescription(path + "/args", "a variable action takes a name and a value");
  if (a.act_exetype == aeFunction) {
    std::string at = path + (has_function ? "/function" : "/functionname");
    int32_t id = -1;
    if (!Code_Function_Find(a.act_functionname, id))
      throw EDescription(at, "unknown function " + a.act_functionname);
    int32_t wanted = Code_Function_ArgCount(id);
    if (wanted >= 0 && wanted != a.act_argumentcount)
      throw EDescription(path + "/args",
                         a.act_functionname + " takes " + std::to_string(wanted) + " arguments");
  }
  return a;
}

// The event number of type etype: a name where the type has them, else a number in its range.
int32_t EventNumber(const std::string& path, const json& v, int32_t etype) {
  int32_t last = Event_LastStoredNumber(etype);
  if (etype == etCollision) return GamePack_Resource(Object_List, "object", path, v, false);
  if (etype == etStep) {
    int32_t n = 0;
    GamePack_Moment(n)(path, v);
    return n;
  }
  std::map<std::string, int32_t> names;
  if (etype == etTrigger) {
    Trigger_List.ForEach([&names](int32_t i, CTrigger& t) {
      names.emplace(t.i_name, i);
      return true;
    });
  } else {
    for (const RBuiltInConstant& c : Code_Constant_BuiltIns)
      if (c.value >= 0 && c.value <= last && c.value == static_cast<int32_t>(c.value))
        names.emplace(c.name, static_cast<int32_t>(c.value));
  }
  if (last < 0) throw EDescription(path, "this event type has no numbers in this game");
  return Named(path, v, names, last, etype == etTrigger ? "a trigger name" : "a constant name");
}

void ReadObjectEvent(const std::string& path, const json& entry, CObject& obj) {
  static const std::map<std::string, int32_t> types = {
      {"create", etCreate},     {"destroy", etDestroy},       {"alarm", etAlarm},
      {"step", etStep},         {"collision", etCollision},   {"keyboard", etKeyboard},
      {"mouse", etMouse},       {"other", etOther},           {"draw", etDraw},
      {"keypress", etKeyPress}, {"keyrelease", etKeyRelease}, {"trigger", etTrigger}};
  int32_t etype = -1, enumb = 0;
  std::string number_at = path;
  json actions = json::array();
  const TFields type = {{"type", [&](const std::string& at, const json& v) {
                           etype = Named(at, v, types, Event_TypeCount - 1, "an event type");
                         }}};
  const TFields rest = {
      {"number",
       [&](const std::string& at, const json& v) {
         if (etype < 0) throw EDescription(path + "/type", "an event needs a type");
         enumb = EventNumber(at, v, etype);
         number_at = at;
       }},
      {"actions", [&actions](const std::string&, const json& v) { actions = v; }}};
  GamePack_ReadFieldsInOrder(path, entry, {&type, &rest});
  if (etype < 0) throw EDescription(path + "/type", "an event needs a type");
  if (enumb > Event_LastStoredNumber(etype))
    throw EDescription(path, "this event type has no numbers in this game");
  CEvent* event = obj.CreateEvent(etype, enumb);
  if (event->Count() > 0) throw EDescription(number_at, "this event is given twice");
  GamePack_ReadEvent(path + "/actions", actions, *event);
}

void ReadObject(const std::string& path, const json& entry, CObject& obj) {
  std::string name;
  const TFields fields = {
      {"name", GamePack_Text(name)},
      {"sprite", GamePack_ResourceField(Sprite_List, "sprite", obj.o_spriteindex)},
      {"solid", GamePack_Flag(obj.o_solid)},
      {"visible", GamePack_Flag(obj.o_visible)},
      {"depth", GamePack_Whole(obj.o_depth, INT32_MIN, INT32_MAX)},
      {"persistent", GamePack_Flag(obj.o_persistent)},
      {"parent", GamePack_ResourceField(Object_List, "object", obj.o_parent)},
      {"mask", GamePack_ResourceField(Sprite_List, "sprite", obj.o_mask)},
      {"events",
       [&obj](const std::string& at, const json& v) {
         if (!v.is_array()) throw EDescription(at, "expected a list of events");
         for (size_t i = 0; i < v.size(); i++) ReadObjectEvent(GamePack_At(at, i), v[i], obj);
       }},
  };
  GamePack_ReadFields(path, entry, fields);
}

}  // namespace

void GamePack_ClearObjects() { Object_List.Clear(); }

void GamePack_ShareScriptNames() {
  RNameList& names = Code_Constant_Resources[rkScript];
  names.Clear();
  for (int32_t i = 0; i < Script_List.Count(); i++)
    names.Add(Script_List.Exists(i) ? Script_List.GetName(i) : std::string());
}

void GamePack_NameObjects(const std::string& path, const json& value) {
  GamePack_ReadList<CObject>(
      Object_List, "object", path, value,
      [](const std::string& at, const json& entry, CObject&, std::string& name) {
        if (!entry.is_object()) throw EDescription(at, "expected an object");
        if (entry.contains("name")) GamePack_Text(name)(at + "/name", entry["name"]);
      });
}

void GamePack_ReadObjects(const std::string& path, const json& value) {
  for (size_t i = 0; i < value.size(); i++)
    if (!value[i].is_null())
      ReadObject(GamePack_At(path, i), value[i], *Object_List.Get(static_cast<int32_t>(i)));
  Object_List.ForEach([&path](int32_t i, CObject& obj) {
    if (obj.IsDecendentOf(i))
      throw EDescription(GamePack_At(path, size_t(i)) + "/parent", "the parents form a cycle");
    return true;
  });
}

void GamePack_ReadEvent(const std::string& path, const json& actions, CEvent& event) {
  if (!actions.is_array()) throw EDescription(path, "expected a list of actions");
  CStream record;
  record.WriteInteger(Event_RecordVersion);
  record.WriteInteger(static_cast<int32_t>(actions.size()));
  for (size_t i = 0; i < actions.size(); i++)
    ReadAction(GamePack_At(path, i), actions[i]).SaveToStream(record);
  record.SetPosition(0);
  if (!event.LoadFromStream(record)) throw EDescription(path, "cannot be stored");
}
