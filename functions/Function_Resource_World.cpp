/*
 * Lets scripts query and change scripts, paths, time lines, objects and room definitions while the
 * game runs. Each kind is described by a small family struct holding its list and messages, and
 * the Shape_ templates turn such a struct into ready built-ins. Small getters, setters and edit
 * routines plug into those templates, while operations with rules of their own are written out in
 * full. Edits go straight to the entries of World()'s lists. Changes to an object's parent or
 * events must end with Object_BuildEventLists, and entries whose events may be running are retired
 * before they are deleted.
 */
#include "functions/Function_Resource_World.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "functions/Function_Drawing.h"
#include "functions/Function_Main.h"
#include "functions/Function_Resource_Shapes.h"
#include "run/Event_Main.h"
#include "run/Event_Retire.h"
#include "run/Instance_Class.h"
#include "run/Object_Lists.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Path_Main.h"
#include "runner/resources/Room_Main.h"
#include "runner/resources/Script_Main.h"
#include "runner/resources/TimeLine_Main.h"

namespace {

using Args = RValue*;

// ---- The shapes over a family F: its list, its messages, and whether a deleted entry may still
// be running.

template <typename F>
auto* Entry(const RValue& ind) {
  // The index is checked with Exists before Get, and a missing entry comes back as nullptr. The
  // pointer leads into the list, which keeps ownership, so it must not be held past a deletion of
  // that entry.
  return (World().*F::list).Exists(Arg_Int(ind)) ? (World().*F::list).Get(Arg_Int(ind)) : nullptr;
}

// Forwards to the shared shape, so that a registration can name a family instead of its list.
template <typename F>
void Shape_Exists(CInstance* self, CInstance* other, int32_t argc, Args a, RValue& r) {
  resource::Exists<F::list>(self, other, argc, a, r);
}

// Gives the list's text for a missing entry too, and so needs no message.
template <typename F>
void Shape_Name(CInstance* self, CInstance* other, int32_t argc, Args a, RValue& r) {
  resource::Name<F::list>(self, other, argc, a, r);
}

// The property Get gives as a real; -1 for a missing entry.
template <typename F, auto Get>
void Shape_Query(CInstance* self, CInstance* other, int32_t argc, Args a, RValue& r) {
  resource::Query<F::list, Get>(self, other, argc, a, r);
}

// Set(entry, value) for an existing entry; nothing otherwise.
template <typename F, auto Set>
void Shape_Set(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The value is passed unconverted, which leaves the choice to the setter: PathSetKind reads an
  // integer, PathSetClosed a truth value. No result is written.
  if (auto* e = Entry<F>(a[0])) Set(*e, a[1]);
}

// Takes no arguments; the result is the index of the new, empty entry.
template <typename F>
void Shape_AddEmpty(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  resource::Add(r, (World().*F::list).AddEmpty());
}

// (ind): needs a family with both running and deleteMessage.
template <typename F>
void Shape_Delete(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Decided at compile time, so for paths the retiring code is not even built.
  if constexpr (F::running) {
    // The content is moved out first, because deleting it in place would destroy actions that may
    // be executing at this moment. The emptied entry is still in the list, so the shape below
    // finds it and removes it as usual.
    if (auto* e = Entry<F>(a[0])) Event_RetireValue(std::move(*e));  // one of its events may run
  }
  resource::Delete(World().*F::list, a, r, F::deleteMessage);
}

// (ind): the result is the index of the copy.
template <typename F>
void Shape_Duplicate(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Duplicate(World().*F::list, a, r, F::duplicateMessage);
}

// (ind, source): the message comes from the family, the check of both indices from the list.
template <typename F>
void Shape_Assign(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  resource::Assign(World().*F::list, a, r, F::assignMessage);
}

// ---- Families.

struct FScript {
  // No messages or running flag are needed: template members are looked up only when a shape is
  // used, and no delete, duplicate or assign is registered for scripts.
  static constexpr auto list = &RWorld::Script_List;
};

// Carries the full set, as paths can be deleted, duplicated and assigned.
struct FPath {
  static constexpr auto list = &RWorld::Path_List;
  // No retiring before deletion, in contrast to time lines and objects.
  static constexpr bool running = false;
  static constexpr const char* deleteMessage = "Trying to delete non-existing path.";
  static constexpr const char* duplicateMessage = "Trying to duplicate non-existing path.";
  static constexpr const char* assignMessage = "Error assigning a path.";
};

// Has no duplicate or assign message, so registering those shapes for time lines would fail to
// compile until they are added.
struct FTimeLine {
  static constexpr auto list = &RWorld::TimeLine_List;
  // A time line can be deleted from code that one of its own moments is running.
  static constexpr bool running = true;
  static constexpr const char* deleteMessage = "Trying to delete non-existing timeline.";
};

struct FObject {
  static constexpr auto list = &RWorld::Object_List;
  // An object's event may delete that very object, so its content is retired before the entry
  // goes.
  static constexpr bool running = true;
  static constexpr const char* deleteMessage = "Trying to delete non-existing object.";
};

// Without running and deleteMessage, Shape_Delete cannot be built for rooms.
struct FRoom {
  static constexpr auto list = &RWorld::Room_List;
  static constexpr const char* duplicateMessage = "Trying to duplicate non-existing room.";
  static constexpr const char* assignMessage = "Error assigning a room.";
};

// Registers the name shape under name_name and name_get_name, with exists between them.
template <typename F>
void RegisterNames(const std::string& family) {
  // For "path" this enters path_name, path_exists and path_get_name, the first and last with one
  // routine.
  Code_Function_Add(family + "_name", Shape_Name<F>, 1);
  Code_Function_Add(family + "_exists", Shape_Exists<F>, 1);
  Code_Function_Add(family + "_get_name", Shape_Name<F>, 1);
}

// ---- Scripts.

void Script_GetText(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const CScript* s = Entry<FScript>(a[0]);
  // A missing script gives an empty text, not a message.
  Result_Text(r, s ? s->s_text : std::string());
}

// The most arguments passed on to a script; also the size of the local argument array.
constexpr int32_t kScriptArguments = 15;

// (ind, arguments...): the script's result.
void Script_ExecuteBuiltIn(CInstance* self, CInstance* other, int32_t argc, Args a, RValue& r) {
  // argc is tested before a[0] is read, because this function is registered for a varying number
  // of arguments and may be called with none. Both cases share one message.
  if (argc < 1 || !Entry<FScript>(a[0]))
    return Function_Error(r, "Trying to execute non-existing script.");
  // The script works on copies, so what it assigns to its arguments does not reach the caller's
  // array. Slots beyond those given keep their default value.
  std::array<RValue, kScriptArguments> args;
  // The script's index is not counted: 20 values give argc - 1 = 19, cut to 15, so the last four
  // are dropped. With the index alone n is 0 and nothing is copied.
  const int32_t n = std::min(argc - 1, kScriptArguments);
  std::copy_n(a + 1, n, args.begin());
  // The script writes its result straight into r. A failure is reported only when an error is
  // pending; otherwise it ends quietly.
  if (!Script_Execute(Arg_Int(a[0]), self, other, n, args.data(), true, r) &&
      Script().Code_ErrorPending) {
    // Cleared before the report, so the same error is not still pending when control goes on.
    Script().Code_ErrorPending = false;
    Code_Error_Runtime(Script().Code_ErrorText, false);
  }
}

// ---- Paths.

double PathLength(const CPath& p) { return p.PathLength(); }
// Returned as doubles, these fit the property slot of Shape_Query, which supplies the -1 for a
// missing path.
double PathKind(const CPath& p) { return p.Kind(); }
double PathClosed(const CPath& p) { return p.Closed() ? 1 : 0; }
double PathPrecision(const CPath& p) { return p.Precision(); }
double PathNumber(const CPath& p) { return p.Count(); }

// (ind, n): a field of way point n; -1 for a missing path.
template <double RWayPoint::*Field>
void Path_PointField(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The field is a template argument, so one body serves the x, y and speed of a way point.
  const CPath* p = Entry<FPath>(a[0]);
  Result_Real(r, p ? p->GetPoint(Arg_Int(a[1])).*Field : -1.0);
}

// (ind, pos): the position or speed at the fraction pos of the length; -1 for a missing path.
template <double (CPath::*At)(double) const>
void Path_At(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const CPath* p = Entry<FPath>(a[0]);
  // The method is chosen at compile time in the same manner. The fraction is passed on as given,
  // without being limited to 0 to 1 here.
  Result_Real(r, p ? (p->*At)(Arg_Real(a[1])) : -1.0);
}

// Setters for Shape_Set: it has already found the path, so they need no test.
void PathSetKind(CPath& p, const RValue& v) { p.SetKind(Arg_Int(v)); }
void PathSetClosed(CPath& p, const RValue& v) { p.SetClosed(Arg_Bool(v)); }
void PathSetPrecision(CPath& p, const RValue& v) { p.SetPrecision(Arg_Int(v)); }

// (ind, source)
void Path_Append(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CPath* p = Entry<FPath>(a[0]);
  // The path to be extended is checked first, and its message wins when both are missing.
  if (!p) return Function_Error(r, "Appending to non-existing path.");
  const CPath* src = Entry<FPath>(a[1]);
  if (!src) return Function_Error(r, "Appending a non-existing path.");
  // The source is only read through a const pointer and stays in the list as a path of its own.
  p->Append(src);
}

// The point and shape changers: edit(path, arguments after the index) on an existing path.
template <auto Edit>
void Path_Edit(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The edit routines see the arguments without the index, so their a[0] is the script's second
  // argument. A missing path is skipped without a message.
  if (CPath* p = Entry<FPath>(a[0])) Edit(*p, a + 1);
}

// (x, y, speed)
void PathAddPoint(CPath& p, const RValue* a) {
  p.AddPoint(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]));
}
// (n, x, y, speed): the point number is read as an integer, the rest as reals.
void PathInsertPoint(CPath& p, const RValue* a) {
  p.InsertPoint(Arg_Int(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]));
}
// (n, x, y, speed): same layout as PathInsertPoint.
void PathChangePoint(CPath& p, const RValue* a) {
  p.ChangePoint(Arg_Int(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]));
}
void PathDeletePoint(CPath& p, const RValue* a) { p.DeletePoint(Arg_Int(a[0])); }
// The unused array parameter is there because Path_Edit calls all its routines in the same way.
void PathClear(CPath& p, const RValue*) { p.Clear(); }
void PathReverse(CPath& p, const RValue*) { p.Reverse(); }
void PathMirror(CPath& p, const RValue*) { p.Mirror(); }
void PathFlip(CPath& p, const RValue*) { p.Flip(); }
void PathRotate(CPath& p, const RValue* a) { p.Rotate(Arg_Real(a[0])); }
// Separate factors for x and y, in that order; PathShift takes its two distances likewise.
void PathScale(CPath& p, const RValue* a) { p.Scale(Arg_Real(a[0]), Arg_Real(a[1])); }
void PathShift(CPath& p, const RValue* a) { p.Shift(Arg_Real(a[0]), Arg_Real(a[1])); }

// ---- Time lines and objects: code added to an action list.

// Appends a code action with the text and compiles it; a compile error is reported as fatal.
void AddCode(CEvent& event, const RValue& code) { event.AddCodeAction(Arg_Text(code)).Compile(); }

// (ind): the entry and its index remain.
void TimeLine_Clear(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  if (CTimeLine* t = Entry<FTimeLine>(a[0])) t->Clear();
}

// (ind, step)
void TimeLine_MomentClear(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  if (CTimeLine* t = Entry<FTimeLine>(a[0])) t->DeleteMoment(Arg_Int(a[1]));
}

// (ind, step, code)
void TimeLine_MomentAdd(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CTimeLine* t = Entry<FTimeLine>(a[0]);
  if (!t) return;
  const int32_t step = Arg_Int(a[1]);
  // Comes before Find, so that the step has a moment for Find to locate; the event pointer below
  // is dereferenced without a null test and relies on this.
  t->AddMoment(step);
  // Find turns the step into the position GetEvent expects; a step number itself would be the
  // wrong key.
  AddCode(*t->GetEvent(t->Find(step)), a[2]);
}

double ObjectSprite(const CObject& o) { return o.o_spriteindex; }
// Flags are given as 1 or 0; -1 is left to mean that the object does not exist.
double ObjectSolid(const CObject& o) { return o.o_solid ? 1 : 0; }
double ObjectVisible(const CObject& o) { return o.o_visible ? 1 : 0; }
double ObjectDepth(const CObject& o) { return o.o_depth; }
double ObjectPersistent(const CObject& o) { return o.o_persistent ? 1 : 0; }
double ObjectMask(const CObject& o) { return o.o_mask; }
double ObjectParent(const CObject& o) { return o.o_parent; }

// The object setters store into the definition as given and write no result.
void ObjectSetSprite(CObject& o, const RValue& v) { o.o_spriteindex = Arg_Int(v); }
void ObjectSetSolid(CObject& o, const RValue& v) { o.o_solid = Arg_Bool(v); }
void ObjectSetVisible(CObject& o, const RValue& v) { o.o_visible = Arg_Bool(v); }
void ObjectSetDepth(CObject& o, const RValue& v) { o.o_depth = Arg_Int(v); }
void ObjectSetPersistent(CObject& o, const RValue& v) { o.o_persistent = Arg_Bool(v); }
void ObjectSetMask(CObject& o, const RValue& v) { o.o_mask = Arg_Int(v); }

// (ind1, ind2): -1 without ind1; else whether ind2 is on ind1's parent chain.
void Object_IsAncestor(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CObject* o = Entry<FObject>(a[0]);
  // Three answers are possible: -1 without the object, 1 for an ancestor and 0 otherwise.
  if (!o) return Result_Real(r, -1);
  const int32_t ancestor = Arg_Int(a[1]);
  // A negative index is answered with 0 without walking the chain, so the -1 that marks an object
  // without parent never counts as an ancestor.
  Result_Bool(r, ancestor >= 0 && o->IsDecendentOf(ancestor));
}

// (ind, parent): a negative parent removes the relation.
void Object_SetParent(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CObject* o = Entry<FObject>(a[0]);
  if (!o) return;
  const int32_t ind = Arg_Int(a[0]);
  const int32_t parent = Arg_Int(a[1]);
  if (parent < 0) {
    // Stored as -1 whichever negative number was given, so -4 also reads back as -1.
    o->o_parent = -1;
  } else {
    CObject* p = Entry<FObject>(a[1]);
    if (!p) return Function_Error(r, "Setting a non-existing parent.");
    // The chain has to end, or walks along it would not. If object 1 has parent 2, giving 2 the
    // parent 1 is refused, since 1 already descends from 2. Being one's own parent is tested
    // apart. A refusal returns before anything is stored.
    if (parent == ind || p->IsDecendentOf(ind))
      return Function_Error(r, "Creating a cycle in the parent relation.");
    o->o_parent = parent;
  }
  // Needed after setting and after removing a parent, because the lists take in what objects
  // inherit along the chain.
  Object_BuildEventLists();
}

// (ind, type, number)
void Object_EventClear(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CObject* o = Entry<FObject>(a[0]);
  // A missing object and a missing event both end as null, and the call then does nothing.
  CEvent* e = o ? o->GetEventDirect(Arg_Int(a[1]), Arg_Int(a[2])) : nullptr;
  if (!e) return;
  // The event is emptied, not removed from the object; the lists are rebuilt afterwards to match.
  e->Clear();
  Object_BuildEventLists();
}

// (ind, type, number, code)
void Object_EventAdd(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CObject* o = Entry<FObject>(a[0]);
  // A number past the type's last is refused, as in a game file: its slots would be made for
  // nothing (2^31 of them for the largest).
  const int32_t type = Arg_Int(a[1]), number = Arg_Int(a[2]);
  // The tests run from left to right, so CreateEvent is reached only with an object and a number
  // within the limit. It may still give null, which the next line catches.
  CEvent* e = o && number <= Event_LastStoredNumber(type) ? o->CreateEvent(type, number) : nullptr;
  if (!e) return;
  // The action is added before the rebuild, so the lists are made from the event as it will run.
  AddCode(*e, a[3]);
  Object_BuildEventLists();
}

// ---- Rooms: their definitions.

void RoomSetWidth(CRoom& m, const RValue& v) { m.r_width = Arg_Int(v); }
// These change the stored room definition, each writing one field with the conversion that suits
// it.
void RoomSetHeight(CRoom& m, const RValue& v) { m.r_height = Arg_Int(v); }
void RoomSetCaption(CRoom& m, const RValue& v) { m.r_caption = Arg_Text(v); }
void RoomSetPersistent(CRoom& m, const RValue& v) { m.r_persistent = Arg_Bool(v); }
// The code is kept as text and not compiled here, unlike the code added to time lines and objects.
void RoomSetCode(CRoom& m, const RValue& v) { m.r_code = Arg_Text(v); }
void RoomSetViewEnabled(CRoom& m, const RValue& v) { m.r_enableviews = Arg_Bool(v); }

// (ind, col, show)
void Room_SetBackgroundColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  if (CRoom* m = Entry<FRoom>(a[0])) {
    m->r_color = Arg_Int(a[1]);
    m->r_showcolor = Arg_Bool(a[2]);
  }
}

// (ind, bind, vis, fore, back, x, y, htiled, vtiled, hspeed, vspeed, alpha).
void Room_SetBackground(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CRoom* m = Entry<FRoom>(a[0]);
  // A missing room and a slot number without a background both lead to null and a silent return.
  CBack* b = m ? m->GetBackground(Arg_Int(a[1])) : nullptr;
  if (!b) return;
  b->visible = Arg_Bool(a[2]);
  b->foreground = Arg_Bool(a[3]);
  // The background's index is stored without asking the background list about it.
  b->index = Arg_Int(a[4]);
  b->x = Arg_Real(a[5]);
  b->y = Arg_Real(a[6]);
  b->htiled = Arg_Bool(a[7]);
  b->vtiled = Arg_Bool(a[8]);
  b->hspeed = Arg_Real(a[9]);
  b->vspeed = Arg_Real(a[10]);
  b->alpha = Arg_Real(a[11]);
  // The script has no argument for the scale, so it is put back to 1, and a scale set earlier does
  // not survive this call.
  b->xscale = 1;
  b->yscale = 1;
}

// (ind, vind, vis, then the thirteen integers in the order of the fields below).
void Room_SetView(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  CRoom* m = Entry<FRoom>(a[0]);
  CView* v = m ? m->GetView(Arg_Int(a[1])) : nullptr;
  if (!v) return;
  v->visible = Arg_Bool(a[2]);
  // The order of this table is the order of the script's arguments: k = 0 fills xview from a[3]
  // and k = 12 fills index from a[15], hence sixteen arguments. Moving an entry would silently
  // send values to the wrong field.
  int32_t* fields[] = {&v->xview,  &v->yview,  &v->wview, &v->hview,   &v->xport,
                       &v->yport,  &v->wport,  &v->hport, &v->hborder, &v->vborder,
                       &v->hspeed, &v->vspeed, &v->index};
  for (size_t k = 0; k < std::size(fields); k++) *fields[k] = Arg_Int(a[3 + k]);
}

// (ind, x, y, obj): the new instance's id; -1 for a missing room or object.
void Room_InstanceAdd(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CRoom* m = Entry<FRoom>(a[0]);
  // A missing room gives no message, while a missing object does.
  if (!m) return Result_Real(r, -1);
  if (!Entry<FObject>(a[3])) {
    Function_Error(r, "Trying to add an instance of a non-existing object.");
    // Written after the message, because reporting an error leaves 0 as the result, and 0 would
    // not be told as failure.
    return Result_Real(r, -1);
  }
  // The object was checked above, and the id is read at once from the instance the room has just
  // made.
  Result_Real(r, m->AddInstance(Arg_Real(a[1]), Arg_Real(a[2]), Arg_Int(a[3]))->i_id);
}

// (ind)
void Room_InstanceClear(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  if (CRoom* m = Entry<FRoom>(a[0])) m->ClearInstances();
}

// (ind)
void Room_TileClear(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  if (CRoom* m = Entry<FRoom>(a[0])) m->ClearTiles();
}

// (ind, back, left, top, width, height, x, y, depth[, xscale, yscale, alpha]): the tile's id, or
// failed when the room or the background is missing.
template <bool Ext>
void Room_TileAdd(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The two forms fail differently: 0 for the extended one, -1 for the plain one.
  const double failed = Ext ? 0 : -1;
  // Set at the start so that the silent return for a missing room already has its answer.
  Result_Real(r, failed);
  if (!World().Background_List.Exists(Arg_Int(a[1]))) {
    Function_Error(r, "Background does not exist.");
    // Set again because Function_Error has put its own 0 there, which would be wrong for the plain
    // form.
    return Result_Real(r, failed);
  }
  // Starts at the background, skipping the room's index, which the tile arguments do not include.
  RTile tile = Function_Drawing_TileArgs(a + 1);
  // The plain form is called with nine arguments, a[0] to a[8], so a[9] to a[11] may be read only
  // in the extended one.
  if constexpr (Ext) {
    tile.xscale = Arg_Real(a[9]);
    tile.yscale = Arg_Real(a[10]);
    tile.alpha = Arg_Real(a[11]);
  }
  CRoom* m = Entry<FRoom>(a[0]);
  if (!m) return;
  RTile added;
  // The tile is read back from the room because the local one was filled before being added; the
  // id returned is the one in the room's copy.
  m->GetTile(m->AddTile(tile), added);
  Result_Real(r, added.id);
}

}  // namespace

// Enters the functions family by family. As most routines do not look at argc, the count must
// match what they read; for Path_Edit it is one for the index plus the edit's own arguments, so
// path_add_point has 1 + 3 = 4.
void Function_Resource_World_Register() {
  RegisterNames<FScript>("script");
  Code_Function_Add("script_get_text", Script_GetText, 1);
  // The count -1 stands for a varying number, which is why this routine alone examines argc.
  Code_Function_Add("script_execute", Script_ExecuteBuiltIn, -1);

  RegisterNames<FPath>("path");
  Code_Function_Add("path_get_length", Shape_Query<FPath, PathLength>, 1);
  Code_Function_Add("path_get_kind", Shape_Query<FPath, PathKind>, 1);
  Code_Function_Add("path_get_closed", Shape_Query<FPath, PathClosed>, 1);
  Code_Function_Add("path_get_precision", Shape_Query<FPath, PathPrecision>, 1);
  Code_Function_Add("path_get_number", Shape_Query<FPath, PathNumber>, 1);
  Code_Function_Add("path_get_point_x", Path_PointField<&RWayPoint::x>, 2);
  Code_Function_Add("path_get_point_y", Path_PointField<&RWayPoint::y>, 2);
  Code_Function_Add("path_get_point_speed", Path_PointField<&RWayPoint::speed>, 2);
  Code_Function_Add("path_get_x", Path_At<&CPath::XPosition>, 2);
  Code_Function_Add("path_get_y", Path_At<&CPath::YPosition>, 2);
  Code_Function_Add("path_get_speed", Path_At<&CPath::Speed>, 2);
  Code_Function_Add("path_set_kind", Shape_Set<FPath, PathSetKind>, 2);
  Code_Function_Add("path_set_closed", Shape_Set<FPath, PathSetClosed>, 2);
  Code_Function_Add("path_set_precision", Shape_Set<FPath, PathSetPrecision>, 2);
  Code_Function_Add("path_add", Shape_AddEmpty<FPath>, 0);
  Code_Function_Add("path_duplicate", Shape_Duplicate<FPath>, 1);
  Code_Function_Add("path_assign", Shape_Assign<FPath>, 2);
  Code_Function_Add("path_append", Path_Append, 2);
  Code_Function_Add("path_delete", Shape_Delete<FPath>, 1);
  Code_Function_Add("path_add_point", Path_Edit<PathAddPoint>, 4);
  Code_Function_Add("path_insert_point", Path_Edit<PathInsertPoint>, 5);
  Code_Function_Add("path_change_point", Path_Edit<PathChangePoint>, 5);
  Code_Function_Add("path_delete_point", Path_Edit<PathDeletePoint>, 2);
  Code_Function_Add("path_clear_points", Path_Edit<PathClear>, 1);
  Code_Function_Add("path_reverse", Path_Edit<PathReverse>, 1);
  Code_Function_Add("path_mirror", Path_Edit<PathMirror>, 1);
  Code_Function_Add("path_flip", Path_Edit<PathFlip>, 1);
  Code_Function_Add("path_rotate", Path_Edit<PathRotate>, 2);
  Code_Function_Add("path_scale", Path_Edit<PathScale>, 3);
  Code_Function_Add("path_shift", Path_Edit<PathShift>, 3);

  RegisterNames<FTimeLine>("timeline");
  Code_Function_Add("timeline_add", Shape_AddEmpty<FTimeLine>, 0);
  Code_Function_Add("timeline_delete", Shape_Delete<FTimeLine>, 1);
  Code_Function_Add("timeline_clear", TimeLine_Clear, 1);
  Code_Function_Add("timeline_moment_clear", TimeLine_MomentClear, 2);
  Code_Function_Add("timeline_moment_add", TimeLine_MomentAdd, 3);

  RegisterNames<FObject>("object");
  Code_Function_Add("object_get_sprite", Shape_Query<FObject, ObjectSprite>, 1);
  Code_Function_Add("object_get_solid", Shape_Query<FObject, ObjectSolid>, 1);
  Code_Function_Add("object_get_visible", Shape_Query<FObject, ObjectVisible>, 1);
  Code_Function_Add("object_get_depth", Shape_Query<FObject, ObjectDepth>, 1);
  Code_Function_Add("object_get_persistent", Shape_Query<FObject, ObjectPersistent>, 1);
  Code_Function_Add("object_get_mask", Shape_Query<FObject, ObjectMask>, 1);
  Code_Function_Add("object_get_parent", Shape_Query<FObject, ObjectParent>, 1);
  Code_Function_Add("object_is_ancestor", Object_IsAncestor, 2);
  Code_Function_Add("object_set_sprite", Shape_Set<FObject, ObjectSetSprite>, 2);
  Code_Function_Add("object_set_solid", Shape_Set<FObject, ObjectSetSolid>, 2);
  Code_Function_Add("object_set_visible", Shape_Set<FObject, ObjectSetVisible>, 2);
  Code_Function_Add("object_set_depth", Shape_Set<FObject, ObjectSetDepth>, 2);
  Code_Function_Add("object_set_persistent", Shape_Set<FObject, ObjectSetPersistent>, 2);
  Code_Function_Add("object_set_mask", Shape_Set<FObject, ObjectSetMask>, 2);
  Code_Function_Add("object_set_parent", Object_SetParent, 2);
  Code_Function_Add("object_add", Shape_AddEmpty<FObject>, 0);
  Code_Function_Add("object_delete", Shape_Delete<FObject>, 1);
  Code_Function_Add("object_event_clear", Object_EventClear, 3);
  Code_Function_Add("object_event_add", Object_EventAdd, 4);

  // Rooms get setters but no getters here, and no delete.
  RegisterNames<FRoom>("room");
  Code_Function_Add("room_set_width", Shape_Set<FRoom, RoomSetWidth>, 2);
  Code_Function_Add("room_set_height", Shape_Set<FRoom, RoomSetHeight>, 2);
  Code_Function_Add("room_set_caption", Shape_Set<FRoom, RoomSetCaption>, 2);
  Code_Function_Add("room_set_persistent", Shape_Set<FRoom, RoomSetPersistent>, 2);
  Code_Function_Add("room_set_code", Shape_Set<FRoom, RoomSetCode>, 2);
  Code_Function_Add("room_set_background_color", Room_SetBackgroundColor, 3);
  Code_Function_Add("room_set_background", Room_SetBackground, 12);
  Code_Function_Add("room_set_view", Room_SetView, 16);
  Code_Function_Add("room_set_view_enabled", Shape_Set<FRoom, RoomSetViewEnabled>, 2);
  Code_Function_Add("room_add", Shape_AddEmpty<FRoom>, 0);
  Code_Function_Add("room_duplicate", Shape_Duplicate<FRoom>, 1);
  Code_Function_Add("room_assign", Shape_Assign<FRoom>, 2);
  Code_Function_Add("room_instance_add", Room_InstanceAdd, 4);
  Code_Function_Add("room_instance_clear", Room_InstanceClear, 1);
  // One template under two names; the extra three arguments are the two scales and the alpha.
  Code_Function_Add("room_tile_add", Room_TileAdd<false>, 9);
  Code_Function_Add("room_tile_add_ext", Room_TileAdd<true>, 12);
  Code_Function_Add("room_tile_clear", Room_TileClear, 1);
}
