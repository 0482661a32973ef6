// Objects and rooms written by gamepack and read back by the loader.
#include <algorithm>

#include "code/Code_Function.h"
#include "run/Instance_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"
#include "tests/e2e/Pack_Fixture.h"

namespace {

using WorldPack = PackFixture;

// Looks the id up by name at run time, so the check on the packed action does not rest on a fixed
// number. The result is -1 if the lookup leaves id untouched.
int32_t FunctionId(const std::string& name) {
  int32_t id = -1;
  Code_Function_Find(name, id);
  return id;
}

// Walks from the object to its event to the action, and goes on only while the link before was
// found. The reference returned is to the action in the loaded world, not a copy. With a link
// missing, the expectation fails and the caller gets an empty static action, so its further checks
// report mismatches instead of reading through a null pointer.
const CAction& ActionOf(int32_t obj, int32_t etype, int32_t enumb, int32_t index) {
  static const CAction none;
  const CObject* o = World().Object_List.Get(obj);
  // The object is held as const here, so the cast lifts that for the call; the test only reads
  // through the result.
  const CEvent* e = o ? const_cast<CObject*>(o)->GetEventDirect(etype, enumb) : nullptr;
  const CAction* a = e ? e->GetAction(index) : nullptr;
  // This has to be EXPECT: the ASSERT macros return without a value, which does not compile in a
  // function that returns a reference.
  EXPECT_TRUE(a) << "event " << etype << "/" << enumb << " action " << index;
  return a ? *a : none;
}

}  // namespace

// Packs four object slots that use names, numbers and nulls side by side, then reads the world
// after loading and checks that names became indices or codes. The slot order in the JSON matters,
// since the expected numbers below are positions in these lists: obj_base 0, obj_player 1, a gap
// at 2, obj_wall 3.
TEST_F(WorldPack, ObjectsReadBackWithTheirEventsAndActions) {
  RWorld& w = World();
  // obj_player refers to obj_wall, which stands after it in the list, both as a collision partner
  // and as the target of an action. So names must resolve against the whole list and not just the
  // entries read so far.
  PackResult pack = Pack(R"({
      "sprites": [{"name": "spr_a"}, {"name": "spr_mask"}],
      "triggers": [{"name": "tr_low", "condition": "return x < 10"}],
      "scripts": [{"name": "scr_add", "code": "return argument0 + argument1"}],
      "objects": [
        {"name": "obj_base"},
        {"name": "obj_player", "sprite": "spr_a", "solid": true, "visible": false, "depth": -5,
         "persistent": true, "parent": "obj_base", "mask": 1, "events": [
           {"type": "create", "actions": [{"code": "hp = 3"}]},
           {"type": "alarm", "number": 11, "actions": [{"code": "a = 1"}]},
           {"type": "step", "number": "end", "actions": [{"code": "s = 1"}]},
           {"type": 4, "number": "obj_wall", "actions": [{"code": "c = 1"}]},
           {"type": "keyboard", "number": "vk_left", "actions": [
             {"function": "scr_add", "args": ["000100000", 4], "relative": true,
              "applies_to": "other"}]},
           {"type": "mouse", "number": "ev_left_press", "actions": [{"kind": "exit"}]},
           {"type": "trigger", "number": "tr_low", "actions": [
             {"function": "abs", "args": ["x"], "applies_to": "obj_wall", "not": true,
              "question": true, "argtype": [1], "libid": 1, "id": 101}]},
           {"type": "other", "number": 10, "actions": [
             {"kind": "question", "function": "abs", "args": ["-2"]},
             {"kind": "begin"}, {"code": "x = 0"}, {"kind": "end"},
             {"kind": "else"}, {"kind": "repeat", "args": ["3"]},
             {"kind": "variable", "args": ["score", "5"], "relative": true},
             {"kind": "question", "code": "return true"}]},
           {"type": "keypress", "number": 65, "actions": []}]},
        null,
        {"name": "obj_wall", "parent": null, "sprite": null}],
      "room_order": []})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  // The load fails, yet the checks below read the objects it left in the world. The test therefore
  // relies on objects being read before the room order is judged, and on a failed load keeping
  // them.
  EXPECT_FALSE(Load());  // stops at the empty room order

  // The null entry counts as a slot, so the count is 4 and not 3, and obj_wall keeps index 3.
  // Closing the gap would shift the indices that events and parents refer to.
  ASSERT_EQ(w.Object_List.Count(), 4);
  EXPECT_FALSE(w.Object_List.Exists(2));
  EXPECT_EQ(w.Object_List.GetName(3), "obj_wall");
  const CObject* player = w.Object_List.Get(1);
  // Stops the test here if the object is missing, as the lines below read through the pointer.
  ASSERT_TRUE(player);
  // The sprite was given by name and the mask as a plain number; both end as indices into the
  // sprite list, spr_a as 0 and spr_mask as 1.
  EXPECT_EQ(player->o_spriteindex, 0);
  EXPECT_TRUE(player->o_solid);
  EXPECT_FALSE(player->o_visible);
  EXPECT_EQ(player->o_depth, -5);
  EXPECT_TRUE(player->o_persistent);
  EXPECT_EQ(player->o_parent, 0);
  EXPECT_EQ(player->o_mask, 1);
  const CObject* wall = w.Object_List.Get(3);
  // An explicit null for sprite or parent is stored as -1, which can't be mistaken for index 0, a
  // real entry. Visible was not given for this object and comes out true.
  EXPECT_EQ(wall->o_spriteindex, -1);
  EXPECT_EQ(wall->o_parent, -1);
  EXPECT_TRUE(wall->o_visible);

  // Code actions by event type and number, the collision with an object listed after it.
  struct Code {
    // The numbers expected after names are resolved: step "end" is 2, and the collision with
    // obj_wall is 3, its index in the object list.
    int32_t etype, enumb;
    const char* text;
  } codes[] = {{etCreate, 0, "hp = 3"},
               {etAlarm, 11, "a = 1"},
               {etStep, 2, "s = 1"},
               {etCollision, 3, "c = 1"}};
  for (const Code& c : codes) {
    const CAction& a = ActionOf(1, c.etype, c.enumb, 0);
    EXPECT_EQ(a.act_kind, akCode) << c.text;
    EXPECT_EQ(a.act_exetype, aeCode) << c.text;
    // The code's text sits in the first argument string although the argument count stays 0, so
    // the count can't be used to tell whether a code action has text.
    EXPECT_EQ(a.act_argstring[0], c.text);
    EXPECT_EQ(a.act_argumentcount, 0);
  }
  // An event given with an empty action list leaves no event behind: the lookup gives null, not an
  // event without actions.
  EXPECT_EQ(const_cast<CObject*>(player)->GetEventDirect(etKeyPress, 65), nullptr);

  // The key was given as vk_left and is looked up by its code, 37.
  const CAction& script = ActionOf(1, etKeyboard, 37, 0);
  EXPECT_EQ(script.act_exetype, aeFunction);
  // Scripts share the id space of functions, starting at Code_Function_ScriptBase. The script
  // scr_add is number 0, hence base + 0.
  EXPECT_EQ(script.act_functionid, Code_Function_ScriptBase + 0);
  EXPECT_EQ(script.act_argumentcount, 2);
  // Arguments are kept as text: "000100000" keeps its leading zeros, which a trip through a number
  // would lose, and the JSON number 4 becomes "4".
  EXPECT_EQ(script.act_argstring[0], "000100000");
  EXPECT_EQ(script.act_argstring[1], "4");
  EXPECT_TRUE(script.act_userelative && script.act_relative && script.act_useapplyto);
  // The word "other" is stored as -2, a negative value that no object index can take; a named
  // object is stored as its index, as with obj_wall below.
  EXPECT_EQ(script.act_who, -2);
  EXPECT_EQ(ActionOf(1, etMouse, 4, 0).act_kind, akExit);

  // The trigger's name resolves to its place in the trigger list, 0. This action also sets the
  // fields an action library would give, such as argtype and libid, to show that they pass through
  // unchanged.
  const CAction& direct = ActionOf(1, etTrigger, 0, 0);
  EXPECT_EQ(direct.act_functionid, FunctionId("abs"));
  EXPECT_EQ(direct.act_functionname, "abs");
  EXPECT_EQ(direct.act_who, 3);
  EXPECT_TRUE(direct.act_isquestion && direct.act_isnot && direct.act_useapplyto);
  EXPECT_EQ(direct.act_argtype[0], 1);
  EXPECT_EQ(direct.act_libid, 1);
  EXPECT_EQ(direct.act_id, 101);

  struct Kind {
    // One row for each action of the "other" event, in the order of the JSON. A question is no
    // kind of its own: with a function it is akNormal, with code it is akCode, and in both the
    // question flag is set. The variable action is of exetype aeCode but, unlike a code action,
    // counts its two arguments.
    int32_t kind, exetype;
    bool question;
    int32_t args;
  } kinds[] = {{akNormal, aeFunction, true, 1}, {akBeginBlock, aeNothing, false, 0},
               {akCode, aeCode, false, 0},      {akEndBlock, aeNothing, false, 0},
               {akElse, aeNothing, false, 0},   {akRepeat, aeNothing, false, 1},
               {akVariable, aeCode, false, 2},  {akCode, aeCode, true, 0}};
  // The bound must match both the table and the action list in the JSON. The index is printed on
  // failure, since the rows look much alike.
  for (int32_t i = 0; i < 8; i++) {
    const CAction& a = ActionOf(1, etOther, 10, i);
    EXPECT_EQ(a.act_kind, kinds[i].kind) << i;
    EXPECT_EQ(a.act_exetype, kinds[i].exetype) << i;
    EXPECT_EQ(a.act_isquestion, kinds[i].question) << i;
    EXPECT_EQ(a.act_argumentcount, kinds[i].args) << i;
    // None of these actions gives applies_to, so the flag stays false; the two actions above that
    // give it have it set.
    EXPECT_FALSE(a.act_useapplyto) << i;
  }
  // Index 6 is the variable action, with the name as argument 0 and the value as argument 1.
  const CAction& variable = ActionOf(1, etOther, 10, 6);
  EXPECT_EQ(variable.act_argstring[1], "5");
  EXPECT_TRUE(variable.act_relative);
}

TEST_F(WorldPack, RoomsReadBackWithLayersViewsInstancesAndTiles) {
  // The picture must be in the game folder before packing, as the project names it as a file. Its
  // size of 20 x 10 decides the stretch factors checked below.
  ASSERT_TRUE(TBitmap32(20, 10, 0xFF336699).SaveToImageFile((dir / "game" / "sky.png").string()));
  PackResult pack = Pack(R"({
      "backgrounds": [{"name": "bg_sky", "image": "sky.png"}],
      "objects": [{"name": "obj_a"}, {"name": "obj_b"}],
      "rooms": [
        {"name": "rm_first"},
        null,
        {"name": "rm_main", "caption": "Test", "width": 400, "height": 300, "speed": 60,
         "persistent": true, "color": 255, "showcolor": false, "clearViewBackground": false,
         "code": "global.level = 1",
         "background": [{"visible": true, "foreground": true, "index": "bg_sky", "x": -3, "y": 4,
                         "htiled": false, "vtiled": false, "hspeed": 2, "vspeed": -1,
                         "stretch": true},
                        null, {"index": 0}],
         "enableviews": true,
         "view": [null, {"visible": true, "xview": 1, "yview": 2, "wview": 3, "hview": 4,
                         "xport": 5, "yport": 6, "wport": 7, "hport": 8, "hborder": 9,
                         "vborder": 10, "hspeed": 11, "vspeed": 12, "index": "obj_b"}],
         "instances": [{"object": "obj_b", "x": 32, "y": -8, "code": "hp = 5"},
                       {"object": 0}],
         "tiles": [{"index": "bg_sky", "x": 1, "y": 2, "xo": 3, "yo": 4, "w": 5, "h": 6,
                    "depth": 1000000}, {}]}],
      "room_order": ["rm_main", 0]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  std::string err;
  // Unlike the objects test, this project has a usable room order, so the load must succeed; its
  // error text is shown if not.
  ASSERT_TRUE(Load(&err)) << err;

  // The order is given once by name and once by index, and is kept as written: rm_main is 2
  // because the null room holds slot 1.
  EXPECT_EQ(World().Room_Order, (std::vector<int32_t>{2, 0}));
  ASSERT_EQ(World().Room_List.Count(), 3);
  EXPECT_FALSE(World().Room_List.Exists(1));
  EXPECT_EQ(World().Room_List.GetName(0), "rm_first");
  // This room gives only its name, so what is read here are defaults. Background layer 0 can be
  // read even though the room lists none.
  CRoom& blank = *World().Room_List.Get(0);
  EXPECT_EQ(blank.r_width, 640);
  EXPECT_EQ(blank.Number(), 0);
  EXPECT_FALSE(blank.GetBackground(0)->visible);

  CRoom& r = *World().Room_List.Get(2);
  EXPECT_EQ(r.r_caption, "Test");
  EXPECT_EQ(r.r_width, 400);
  EXPECT_EQ(r.r_height, 300);
  EXPECT_EQ(r.r_speed, 60);
  EXPECT_TRUE(r.r_persistent);
  EXPECT_EQ(r.r_color, 255);
  EXPECT_FALSE(r.r_showcolor);
  EXPECT_FALSE(r.r_clearViewBackground);
  EXPECT_EQ(r.r_code, "global.level = 1");
  const CBack& layer = *r.GetBackground(0);
  EXPECT_TRUE(layer.visible && layer.foreground);
  EXPECT_EQ(layer.index, 0);
  EXPECT_EQ(layer.x, -3);
  EXPECT_EQ(layer.y, 4);
  EXPECT_FALSE(layer.htiled || layer.vtiled);
  EXPECT_EQ(layer.hspeed, 2);
  EXPECT_EQ(layer.vspeed, -1);
  EXPECT_EQ(layer.xscale, 20);  // stretched: 400 / 20 and 300 / 10
  EXPECT_EQ(layer.yscale, 30);
  // A null entry still takes its layer, with index -1 for no background, so the entry after it
  // stays layer 2. That one has no stretch and keeps scale 1.
  EXPECT_EQ(r.GetBackground(1)->index, -1);
  EXPECT_EQ(r.GetBackground(2)->index, 0);
  EXPECT_EQ(r.GetBackground(2)->xscale, 1);
  EXPECT_TRUE(r.r_enableviews);
  EXPECT_FALSE(r.GetView(0)->visible);
  const CView& v = *r.GetView(1);
  EXPECT_TRUE(v.visible);
  // The JSON numbers the fields 1 to 12, so two swapped fields would show as swapped values. The
  // final 1 is obj_b resolved to its index.
  EXPECT_EQ((std::vector<int32_t>{v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport,
                                  v.hport, v.hborder, v.vborder, v.hspeed, v.vspeed, v.index}),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}));

  // Ids go on from where the authoring tool starts them.
  ASSERT_EQ(r.Number(), 2);
  const CInstance& first = *r.GetInstance(0);
  EXPECT_EQ(first.objectindex(), 1);
  EXPECT_EQ(first.x(), 32);
  EXPECT_EQ(first.y(), -8);
  // The JSON gives no ids; they are handed out in list order, 100001 and then 100002.
  EXPECT_EQ(first.i_id, 100001);
  EXPECT_EQ(first.i_initcode, "hp = 5");
  EXPECT_EQ(r.GetInstance(1)->objectindex(), 0);
  EXPECT_EQ(r.GetInstance(1)->i_id, 100002);
  EXPECT_EQ(r.Obj_Number(1), 1);
  // Holds the last id handed out, not the next free one, so a further instance would have to start
  // one above it.
  EXPECT_EQ(World().Instance_LastId, 100002);
  ASSERT_EQ(r.TileNumber(), 2);
  RTile t;
  ASSERT_TRUE(r.GetTile(0, t));
  // The fields are widened to double so that one comparison covers them all and a failure prints
  // the whole tile.
  EXPECT_EQ((std::vector<double>{t.x, t.y, double(t.index), double(t.xo), double(t.yo), double(t.w),
                                 double(t.h), t.depth, double(t.id)}),
            (std::vector<double>{1, 2, 0, 3, 4, 5, 6, 1000000, 10000001}));
  ASSERT_TRUE(r.GetTile(1, t));
  // An empty entry is still a tile: it has no background, -1, but takes up an id.
  EXPECT_EQ(t.index, -1);
  EXPECT_EQ(t.id, 10000002);
  EXPECT_EQ(World().Tile_LastId, 10000002);
}

// Without a room_order, the existing rooms are taken by index and the null slot is skipped, giving
// 0 and 2 rather than 0 and 1.
TEST_F(WorldPack, RoomOrderDefaultsToTheRoomsInListOrder) {
  ASSERT_EQ(Pack(R"({"rooms": [{"name": "a"}, null, {"name": "b"}]})").exit_code, 0);
  ASSERT_TRUE(Load());
  EXPECT_EQ(World().Room_Order, (std::vector<int32_t>{0, 2}));
}

// Packs one faulty project after another and expects a refusal that names the place of the fault.
// The checks are EXPECTs, so one failing case does not hide the rest.
TEST_F(WorldPack, RefusesBadObjectsAndRooms) {
  struct Case {
    const char* json;
    // Matched as a part of the error output, so it may stop early, as "expected create" does. It
    // starts with the path to the faulty entry: /objects/0/events/1 is the second event of the
    // first object.
    const char* message;
  } cases[] = {
      {R"({"objects": [{"parent": "obj_none"}]})", "/objects/0/parent: not an object of the game"},
      {R"({"objects": [{"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]})",
       "/objects/0/parent: the parents form a cycle"},
      {R"({"objects": [{"name": "a", "parent": "a"}]})",
       "/objects/0/parent: the parents form a cycle"},
      {R"({"objects": [{"sprite": 0}]})", "/objects/0/sprite: not a sprite of the game"},
      {R"({"objects": [{"events": [{"number": 1}]}]})",
       "/objects/0/events/0/type: an event needs a type"},
      {R"({"objects": [{"events": [{"type": "tick"}]}]})",
       "/objects/0/events/0/type: not an event type: tick; expected create"},
      {R"({"objects": [{"events": [{"type": 12}]}]})",
       "/objects/0/events/0/type: not an event type: 12; expected create, destroy, alarm, step, "
       "collision, keyboard, mouse, other, draw, keypress, keyrelease, trigger or a number from 0 "
       "to 11"},
      {R"({"objects": [{"events": [{"type": "alarm", "number": 13}]}]})",
       "/objects/0/events/0/number: expected an integer from 0 to 12"},
      {R"({"objects": [{"events": [{"type": "keyboard", "number": 129}]}]})",
       "/objects/0/events/0/number: not a key name: 129; expected one of the key names "
       "(docs/game-format.md) or a number from 0 to 128"},
      {R"({"objects": [{"events": [{"type": "keyboard", "number": "vk_nothing"}]}]})",
       "/objects/0/events/0/number: not a key name: vk_nothing"},
      {R"({"objects": [{"events": [{"type": "collision", "number": "obj_none"}]}]})",
       "/objects/0/events/0/number: not an object of the game"},
      {R"({"objects": [{"events": [{"type": "collision", "number": 1}]}]})",
       "/objects/0/events/0/number: not an object of the game"},
      {R"({"objects": [{"events": [{"type": "trigger"}]}]})",
       "/objects/0/events/0: this event type has no numbers in this game"},
      {R"({"objects": [{"events": [{"type": "create", "actions": [{"code": "a"}]},
                                   {"type": 0, "actions": [{"code": "b"}]}]}]})",
       "/objects/0/events/1: this event is given twice"},
      {R"({"objects": [{"events": [{"type": "draw", "actions": [{"function": "no_such"}]}]}]})",
       "/objects/0/events/0/actions/0/function: unknown function no_such"},
      {R"({"objects": [{"events": [{"type": "draw", "actions": [{"exetype": 1, "functionname": "x"}]}]}]})",
       "/objects/0/events/0/actions/0/functionname: unknown function x"},
      {R"({"objects": [{"events": [{"type": "draw", "actions": [{"function": "abs", "args": []}]}]}]})",
       "/objects/0/events/0/actions/0/args: abs takes 1 argument, not 0"},
      {R"({"objects": [{"events": [{"type": "draw", "actions": [{"kind": "else", "args": [1,2,3,4,5,6,7,8,9]}]}]}]})",
       "/objects/0/events/0/actions/0/args: expected a list of at most 8 texts"},
      {R"({"objects": [{"events": [{"type": "draw", "actions": [{"code": "a", "function": "abs"}]}]}]})",
       "/objects/0/events/0/actions/0/function: give code or a function, not both"},
      {R"({"objects": [{"events": [{"type": "draw", "actions": [{"code": "a", "kind": "begin"}]}]}]})",
       "/objects/0/events/0/actions/0/kind: does not go with code or a function"},
      {R"({"objects": [{"events": [{"type": "draw", "actions": [{"kind": "variable", "args": ["x"]}]}]}]})",
       "/objects/0/events/0/actions/0/args: a variable action takes a name and a value"},
      {R"({"objects": [{"events": [{"type": "draw", "actions": [{"relative": true}]}]}]})",
       "/objects/0/events/0/actions/0: expected code, a function or a kind"},
      {R"({"objects": [{"events": [{"type": "draw", "actions": [{"kind": "end", "applies_to": "me"}]}]}]})",
       "/objects/0/events/0/actions/0/applies_to: not an object of the game"},
      {R"({"rooms": [{"instances": [{"object": "obj_none"}]}]})",
       "/rooms/0/instances/0/object: not an object of the game"},
      {R"({"rooms": [{"instances": [{"x": 3}]}]})",
       "/rooms/0/instances/0/object: an instance needs an object"},
      {R"({"objects": [{}], "rooms": [{"instances": [{"object": 0, "x": 1.5}]}]})",
       "/rooms/0/instances/0/x: expected an integer"},
      {R"({"rooms": [{"background": [{}, {}, {}, {}, {}, {}, {}, {}, {}]}]})",
       "/rooms/0/background: expected a list of at most 8 entries"},
      {R"({"rooms": [{"background": [{"index": "bg_none"}]}]})",
       "/rooms/0/background/0/index: not a background of the game"},
      {R"({"rooms": [{"view": [{"angle": 30}]}]})",
       "/rooms/0/view/0/angle: not a field of this entry"},
      {R"({"rooms": [{"tiles": [{"index": 0}]}]})",
       "/rooms/0/tiles/0/index: not a background of the game"},
      {R"({"rooms": [{"name": "a"}], "room_order": ["b"]})",
       "/room_order/0: not a room of the game"},
      {R"({"rooms": [null], "room_order": [0]})", "/room_order/0: not a room of the game"},
  };
  for (const Case& c : cases) {
    // Clears what an earlier case may have left; otherwise the last check could fail for a file
    // this case did not write.
    fs::remove(dir / "game.exe");
    PackResult r = Pack(c.json);
    EXPECT_EQ(r.exit_code, 2) << c.json;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.json << "\n" << r.err;
    // A refusal must also leave no game file, not just an exit code of 2.
    EXPECT_FALSE(fs::exists(dir / "game.exe"));
  }
}
