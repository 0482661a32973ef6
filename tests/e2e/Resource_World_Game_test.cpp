// A packed game changes its scripts, paths, time lines, objects and rooms while it runs: what it
// adds is named and found by code compiled later, duplicates and deletions keep the other
// indices, a parent cycle and missing resources are refused with their messages, code added to an
// event runs (also when added to the event that is running, and when that event is cleared while
// it runs), and an instance put into a room not yet visited is there when the game goes to it.
#include <string>

#include "tests/e2e/Pack_Fixture.h"

namespace {

using ResourceWorldGame = PackFixture;

// The message of error_last without its context, line breaks as "|".
constexpr const char* kLastError =
    "var m, i; m = error_last; i = string_pos(chr(13) + chr(10) + chr(13) + chr(10), m);\n"
    "m = string_copy(m, i + 4, string_length(m));\n"
    "return string_replace_all(string_replace_all(m, chr(13), '|'), chr(10), '');\n";

// The controller's create event.
constexpr const char* kCreate =
    "s = '';\n"
    "p = path_add();\n"
    "s += path_get_name(p) + '=' + string(execute_string('return __newpath1')) + ';';\n"
    "o = object_add();\n"
    "s += object_get_name(o) + '=' + string(execute_string('return ' + object_get_name(o))) + "
    "';';\n"
    "t = timeline_add();\n"
    "s += timeline_get_name(t) + ';';\n"
    "r = room_add();\n"
    "s += room_get_name(r) + '=' + string(execute_string('return __newroom2')) + ';';\n"
    "q = path_duplicate(pth_a);\n"
    "path_delete(pth_a);\n"
    "s += string(path_exists(pth_a)) + string(path_exists(q)) + ',' + path_get_name(q) + ',' +\n"
    "  string(path_get_number(q)) + ',' + path_get_name(p) + ',' + string(path_add()) + ';';\n"
    "object_delete(o);\n"
    "s += string(object_exists(o)) + ',' + object_get_name(obj_child) + ',' + string(object_add()) "
    "+ ';';\n"
    "object_set_parent(obj_parent, obj_child);\n"
    "s += string(object_get_parent(obj_parent)) + ',' + scr_lasterr() + ';';\n"
    "object_set_parent(obj_parent, obj_parent);\n"
    "s += scr_lasterr() + ';';\n"
    "s += string(script_execute(scr_sum, 1, 2)) + ',' +\n"
    "  script_execute(scr_count, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15) + ';';\n"
    "script_execute(99, 1);\n"
    "s += scr_lasterr() + ';';\n"
    "script_execute(scr_broken);\n"
    "s += scr_lasterr() + ';';\n"
    "global.created = 0;\n"
    "object_event_add(obj_seen, ev_create, 0, 'global.created += 1');\n"
    "instance_create(5, 5, obj_seen);\n"
    "s += string(global.created) + ';';\n"
    "global.tl = 0;\n"
    "timeline_moment_add(t, 1, 'global.tl = 7');\n"
    "timeline_index = t; timeline_running = true;\n"
    "s += string(room_instance_add(rm_two, 50, 60, obj_seen) > 0) + ',' +\n"
    "  string(room_instance_add(rm_two, 1, 1, 99)) + ',' + scr_lasterr() + ';';\n"
    "global.s = s; global.added = 0; global.ended = 0; n = 0;\n";

// The controller's step event: in the first step it adds 40 actions to itself and a step-end
// event to its object; in the second it clears itself.
constexpr const char* kStep =
    "n += 1;\n"
    "if (n == 1) {\n"
    "  repeat (40) object_event_add(obj_ctl, ev_step, ev_step_normal, 'global.added += 1');\n"
    "  object_event_add(obj_ctl, ev_step, ev_step_end, 'scr_end()');\n"
    "}\n"
    "if (n == 2) object_event_clear(obj_ctl, ev_step, ev_step_normal);\n";

// The added step-end event, in the third step.
constexpr const char* kEnd =
    "global.ended += 1;\n"
    "if (global.ended == 3) {\n"
    "  global.s += string(global.added) + ',' + string(global.tl) + ';';\n"
    "  room_goto(rm_two);\n"
    "}\n";

// The second room's reporter.
constexpr const char* kLast =
    "var i, f; i = instance_find(obj_seen, 0);\n"
    "global.s += string(instance_number(obj_seen)) + ',' + string(i.x) + ',' + string(i.y) + ',' "
    "+\n"
    "  string(global.created);\n"
    "f = file_text_open_write('report.txt'); file_text_write_string(f, global.s);\n"
    "file_text_close(f); game_end();\n";

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST_F(ResourceWorldGame, ChangesItsResourcesWhileItRuns) {
  WriteFile(dir / "game" / "lasterr.txt", kLastError);
  WriteFile(dir / "game" / "create.txt", kCreate);
  WriteFile(dir / "game" / "step.txt", kStep);
  WriteFile(dir / "game" / "end.txt", kEnd);
  WriteFile(dir / "game" / "last.txt", kLast);
  const std::string json =
      R"js({"game_id": 31, "settings": {"showerrors": false, "argerrors": false},
      "paths": [{"name": "pth_a", "points": [[0, 0], [10, 0]]}],
      "scripts": [{"name": "scr_lasterr", "file": "lasterr.txt"},
                  {"name": "scr_create", "file": "create.txt"},
                  {"name": "scr_step", "file": "step.txt"},
                  {"name": "scr_end", "file": "end.txt"},
                  {"name": "scr_last", "file": "last.txt"},
                  {"name": "scr_sum", "code": "return argument0 + argument1 * 10"},
                  {"name": "scr_count", "code": "return string(argument_count) + ',' + string(argument14) + string(argument15)"},
                  {"name": "scr_broken", "code": "var a; a = 'a'; return 1 + a"}],
      "objects": [{"name": "obj_parent"}, {"name": "obj_child", "parent": "obj_parent"},
                  {"name": "obj_ctl", "events": [
                    {"type": "create", "actions": [{"code": "scr_create()"}]},
                    {"type": "step", "actions": [{"code": "scr_step()"}]}]},
                  {"name": "obj_seen"},
                  {"name": "obj_last", "events": [{"type": "step", "actions": [{"code": "scr_last()"}]}]}],
      "rooms": [{"name": "rm_start", "instances": [{"object": "obj_ctl", "x": 0, "y": 0}]},
                {"name": "rm_two", "instances": [{"object": "obj_last", "x": 0, "y": 0}]}]})js";
  PackResult pack = Pack(json);
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Read(dir / "report.txt"),
            "__newpath1=1;__newobject5=5;__newtimeline0;__newroom2=2;"
            "01,__newpath2,2,__newpath1,3;"
            "0,obj_child,6;"
            "-1,Creating a cycle in the parent relation.;Creating a cycle in the parent relation.;"
            "21,15,150;"
            "Trying to execute non-existing script.;"
            "In script scr_broken:|Error in code at line 1:|   var a; a = 'a'; return 1 + a|"
            "                             ^|at position 28: Wrong type of arguments to +.;"
            "1;"
            "1,-1,Trying to add an instance of a non-existing object.;"
            "40,7;"
            "1,50,60,2")
      << run.err;
}

}  // namespace
