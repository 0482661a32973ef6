// Deliberate mistakes in game.json and in the game's code, each refused by gamepack with exactly
// its message: the file, the JSON path (or line and column), what is wrong and, for code, the
// line with a caret.
#include <vector>

#include "tests/e2e/Pack_Fixture.h"

namespace {

// One row of a refusal table: a game description that must not pack and the text gamepack must
// print for it. A new mistake is covered by adding a row to one of the tests below, without any
// new checking code.
struct Mistake {
  // Handed to Pack as the whole game description. It is a bare pointer that owns nothing, so a
  // text built at run time has to outlive the ExpectRefusals call that reads it.
  const char* json;
  // Compared in full, so it needs the final line break and, where there is one, the echoed code,
  // the caret and the hint line.
  const char* message;  // the whole standard error, the game folder written as GAME
};

// Adds one table-driven check to PackFixture, which supplies the test folder dir and the calls
// that run gamepack. A test first writes the extra files its rows name into dir/game, then passes
// the rows to ExpectRefusals.
class GamePackMistakes : public PackFixture {
 protected:
  // Each mistake refused with exit status 2, exactly its message and no game written.
  void ExpectRefusals(const std::vector<Mistake>& mistakes) {
    // The test folder's path can differ between runs and machines, so the expected messages cannot
    // contain it. The replacement below turns this text into the fixed word GAME.
    const std::string folder = (dir / "game").string();
    // The rows run one after another in the same folder, so a file written before the call, such
    // as walls.txt, serves whichever rows name it.
    for (const Mistake& m : mistakes) {
      // Clears what an earlier row may have left. Without this, one description that packed by
      // mistake would also fail the last check of the rows after it. Removing a file that does not
      // exist is no error.
      fs::remove(dir / "game.exe");
      // The run's result holds both things compared below: the standard error and the exit status.
      PackResult r = Pack(m.json);
      // One message can name the folder twice: a bad sound gives GAME/game.json at the start and
      // GAME/hit.wav at the end, so a single replacement is not enough. Each pass shortens one
      // occurrence to GAME and searches on from the same place, until find returns npos.
      for (size_t at = r.err.find(folder); at != std::string::npos; at = r.err.find(folder, at))
        r.err.replace(at, folder.size(), "GAME");
      // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
      // description tells which row failed.
      EXPECT_EQ(r.err, m.message) << m.json;
      // Status 2 means gamepack refused its input. It differs from status 1, with which gamepack
      // --run ends when the game itself stops on a fatal run-time error.
      EXPECT_EQ(r.exit_code, 2) << m.json;
      // A refusal must not leave a partly written executable that could be taken for a finished
      // game.
      EXPECT_FALSE(fs::exists(dir / "game.exe")) << m.json;
    }
  }
};

}  // namespace

TEST_F(GamePackMistakes, JsonSyntaxIsNamedByLineAndColumnInOurOwnWords) {
  // These are ordinary literals, so \n here is a real line break in game.json; that is how the row
  // with a = 1 gets a raw break inside a JSON string, at column 29. The last row, [], is valid
  // JSON of the wrong kind, so its message has no line or column.
  ExpectRefusals({
      {"{\n  \"game_id\": 1,\n}",
       "gamepack: GAME/game.json: line 3, column 1: not valid JSON: a comma before this } (JSON "
       "allows none after the last field)\n"},
      {"{\n  \"game_id\": 1\n  \"debug\": true\n}",
       "gamepack: GAME/game.json: line 3, column 3: not valid JSON: a comma is missing before this "
       "field\n"},
      {"{'game_id': 1}",
       "gamepack: GAME/game.json: line 1, column 2: not valid JSON: a field name in single quotes "
       "(JSON takes double quotes)\n"},
      {"{game_id: 1}",
       "gamepack: GAME/game.json: line 1, column 2: not valid JSON: the field name game_id needs "
       "double quotes\n"},
      {"{\n  // the id\n  \"game_id\": 1\n}",
       "gamepack: GAME/game.json: line 2, column 3: not valid JSON: a comment (JSON has no "
       "comments)\n"},
      {"{\"scripts\": [{\"code\": \"a = 1\nb = 2\"}]}",
       "gamepack: GAME/game.json: line 1, column 29: not valid JSON: a line break inside text in "
       "double quotes (write \\n)\n"},
      {"{\"rooms\": [{\"name\": \"rm_main\"}",
       "gamepack: GAME/game.json: line 1, column 31: not valid JSON: the text ends before the "
       "closing ] of the list that opens at line 1, column 11\n"},
      {"{\"debug\": tru}",
       "gamepack: GAME/game.json: line 1, column 11: not valid JSON: the word tru is not a value "
       "(text takes double quotes; the others are numbers, true, false, null, objects and "
       "lists)\n"},
      {"[]", "gamepack: GAME/game.json: the game description must be an object: { … }\n"},
  });
}

// Once the JSON parses, a mistake is placed by its path, with list entries counted from 0:
// /objects/1/parent is the parent of the second object. A suggestion appears when a known name is
// close, as for colision, and is left out when none is, as for tick and middle. Many rows have no
// room either, so a wrong name must be reported ahead of the missing room that the beginners' test
// expects.
TEST_F(GamePackMistakes, NamesThatDoNotResolveAreEchoedWithTheNearest) {
  // Which names an event's number accepts depends on the event's type: key names for keyboard,
  // mouse event names for mouse, three moments for step and an object of the game for collision.
  // That is why ev_left_press, suggested in the mouse row, is refused in the row of type other. In
  // applies_to the word other is accepted besides the objects, so othr leads to it although that
  // game has no object of that name.
  ExpectRefusals({
      {R"j({"sprite": []})j",
       "gamepack: GAME/game.json: /sprite: not a field of the game description (did you mean "
       "sprites?)\n"},
      {R"j({"settings": {"windowcolour": 0}})j",
       "gamepack: GAME/game.json: /settings/windowcolour: not a field of the settings (did you "
       "mean windowcolor?)\n"},
      {R"j({"objects": [{"name": "obj_a", "sprit": 0}]})j",
       "gamepack: GAME/game.json: /objects/0/sprit: not a field of this entry (did you mean "
       "sprite?)\n"},
      {R"j({"sprites": [{"name": "spr_ball"}], "objects": [{"sprite": "spr_bal"}]})j",
       "gamepack: GAME/game.json: /objects/0/sprite: not a sprite of the game: spr_bal (did you "
       "mean spr_ball?)\n"},
      {R"j({"objects": [{"name": "obj_player"}, {"parent": "obj_playr"}]})j",
       "gamepack: GAME/game.json: /objects/1/parent: not an object of the game: obj_playr (did "
       "you mean obj_player?)\n"},
      {R"j({"objects": [{"events": [{"type": "tick"}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/type: not an event type: tick; expected "
       "create, destroy, alarm, step, collision, keyboard, mouse, other, draw, keypress, "
       "keyrelease, trigger or a number from 0 to 11\n"},
      {R"j({"objects": [{"events": [{"type": "colision"}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/type: not an event type: colision (did you "
       "mean collision?); expected create, destroy, alarm, step, collision, keyboard, mouse, "
       "other, draw, keypress, keyrelease, trigger or a number from 0 to 11\n"},
      {R"j({"objects": [{"events": [{"type": "keyboard", "number": "vk_lft"}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/number: not a key name: vk_lft (did you "
       "mean vk_left?); expected one of the key names (docs/game-format.md) or a number from 0 "
       "to 128\n"},
      {R"j({"objects": [{"events": [{"type": "mouse", "number": "ev_left_pres"}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/number: not a mouse event name: "
       "ev_left_pres (did you mean ev_left_press?); expected one of the mouse event names "
       "(docs/game-format.md) or a number from 0 to 128\n"},
      {R"j({"objects": [{"events": [{"type": "other", "number": "ev_left_press"}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/number: not an other event name: "
       "ev_left_press; expected one of the other event names (docs/game-format.md) or a number "
       "from 0 to 128\n"},
      {R"j({"objects": [{"events": [{"type": "step", "number": "middle"}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/number: not a step moment: middle; "
       "expected normal, begin, end or a number from 0 to 2\n"},
      {R"j({"objects": [{"name": "obj_wall"}, {"events": [{"type": "collision", "number": "obj_wal"}]}]})j",
       "gamepack: GAME/game.json: /objects/1/events/0/number: not an object of the game: obj_wal "
       "(did you mean obj_wall?)\n"},
      {R"j({"objects": [{"events": [{"type": "create", "actions": [{"function": "instance_creat"}]}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/function: unknown function "
       "instance_creat (did you mean instance_create?)\n"},
      {R"j({"objects": [{"events": [{"type": "create", "actions": [{"kind": "begn"}]}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/kind: not an action kind: begn "
       "(did you mean begin?); expected normal, begin, end, else, exit, repeat, variable, code, "
       "question or a number from 0 to 7\n"},
      {R"j({"objects": [{"events": [{"type": "create", "actions": [{"code": "x = 1", "applies_to": "othr"}]}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/applies_to: not an object of the "
       "game: othr (did you mean other?)\n"},
      {R"j({"objects": [{"name": "obj_a"}], "rooms": [{"instances": [{"object": "obj_b"}]}]})j",
       "gamepack: GAME/game.json: /rooms/0/instances/0/object: not an object of the game: obj_b "
       "(did you mean obj_a?)\n"},
      {R"j({"rooms": [{"name": "rm_main"}], "room_order": ["rm_mian"]})j",
       "gamepack: GAME/game.json: /room_order/0: not a room of the game: rm_mian (did you mean "
       "rm_main?)\n"},
      {R"j({"constants": [{"name": "1UP", "value": "1"}]})j",
       "gamepack: GAME/game.json: /constants/0/name: not a valid constant name: \"1UP\" "
       "(letters, digits and _, not beginning with a digit)\n"},
  });
}

// Code is compiled while packing, and the path tells which piece failed. Line and position count
// from 1 within that piece, not within game.json. The code line is echoed after four spaces with
// its own indentation kept, so the caret stands after 4 + position - 1 spaces: position 5 gives
// eight spaces and then the caret.
TEST_F(GamePackMistakes, CodeIsCompiledAndRefusedWithItsLineAndPosition) {
  std::ofstream(dir / "game" / "walls.txt") << "var i;\nfor (i = 0; i < 4; i += 1)\n  wall(i)\n";
  std::ofstream(dir / "game" / "windows.txt") << "var i;\r\ni = = 1\r\nreturn i\r\n";
  ExpectRefusals({
      {R"j({"objects": [{"name": "obj_a", "events": [{"type": "create", "actions": [
          {"code": "i = instance_creat(0, 0, obj_a)"}]}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 5: "
       "Unknown function or script: instance_creat (did you mean instance_create?)\n"
       "    i = instance_creat(0, 0, obj_a)\n"
       "        ^\n"},
      {R"j({"objects": [{"events": [{"type": "step", "actions": [{"code": "x = 1"},
          {"code": "if (x > 2) {\n  y = (x + 1\n}"}]}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/actions/1/code: line 3, position 1: Symbol "
       ") expected.\n"
       "    }\n"
       "    ^\n"},
      {R"j({"objects": [{"name": "obj_a", "events": [{"type": "create", "actions": [
          {"function": "instance_create", "args": ["0", "0 +* 1", "obj_a"]}]}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/args/1: line 1, position 4: "
       "Unexpected symbol in expression.\n"
       "    0 +* 1\n"
       "       ^\n"},
      {R"j({"objects": [{"events": [{"type": "create", "actions": [
          {"kind": "variable", "args": ["hit points", "3"]}]}]}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/args: line 1, position 5: "
       "Assignment operator expected.\n"
       "    hit points = 3\n"
       "        ^\n"},
      {R"j({"scripts": [{"name": "scr_add", "code": "return argument0 + * argument1"}]})j",
       "gamepack: GAME/game.json: /scripts/0/code: line 1, position 20: Unexpected symbol in "
       "expression.\n"
       "    return argument0 + * argument1\n"
       "                       ^\n"},
      {R"j({"scripts": [{"name": "scr_walls", "file": "walls.txt"}]})j",
       "gamepack: GAME/walls.txt: /scripts/0/file: line 3, position 3: Unknown function or "
       "script: wall\n"
       "      wall(i)\n"
       "      ^\n"},
      {R"j({"scripts": [{"name": "scr_crlf", "file": "windows.txt"}]})j",
       "gamepack: GAME/windows.txt: /scripts/0/file: line 2, position 5: Unexpected symbol in "
       "expression.\n"
       "    i = = 1\n"
       "        ^\n"},
      {R"j({"triggers": [{"name": "tr_low", "condition": "return x <"}]})j",
       "gamepack: GAME/game.json: /triggers/0/condition: line 1, position 10: Unexpected symbol "
       "in expression.\n"
       "    return x <\n"
       "             ^\n"},
      {R"j({"constants": [{"name": "SPEED", "value": "4 +"}]})j",
       "gamepack: GAME/game.json: /constants/0/value: line 1, position 3: Unexpected symbol in "
       "expression.\n"
       "    4 +\n"
       "      ^\n"},
      {R"j({"constants": [{"name": "NONE", "value": "0"}],
          "scripts": [{"name": "scr_share", "code": "return 100 / NONE"}]})j",
       "gamepack: GAME/game.json: /scripts/0/code: line 1, position 14: Division by 0.\n"
       "    return 100 / NONE\n"
       "                 ^\n"},
      {R"j({"rooms": [{"name": "rm_main", "code": "global.level = = 1"}]})j",
       "gamepack: GAME/game.json: /rooms/0/code: line 1, position 16: Unexpected symbol in "
       "expression.\n"
       "    global.level = = 1\n"
       "                   ^\n"},
      {R"j({"objects": [{"name": "obj_a"}], "rooms": [{"instances": [{"object": "obj_a"},
          {"object": "obj_a", "code": "var hp = 5"}]}]})j",
       "gamepack: GAME/game.json: /rooms/0/instances/1/code: line 1, position 8: Unexpected "
       "symbol in expression.\n"
       "    var hp = 5\n"
       "           ^\n"},
      {R"j({"init_code": ["global.lives = 3", "var x"]})j",
       "gamepack: GAME/game.json: /init_code/1: line 1, position 5: Cannot redeclare a builtin "
       "variable.\n"
       "    var x\n"
       "        ^\n"},
      {R"j({"timelines": [{"name": "tl_intro", "moments": [{"step": 10, "actions": [
          {"code": "x = 50%"}]}]}]})j",
       "gamepack: GAME/game.json: /timelines/0/moments/0/actions/0/code: line 1, position 7: "
       "Unexpected symbol.\n"
       "    x = 50%\n"
       "          ^\n"},
  });
}

// The mistakes a new user made that used to pack and then fail, play silently or point the wrong
// way: each refused with a plain reason, and the compiler's own message kept with a hint below.
TEST_F(GamePackMistakes, BeginnersMistakesGetAPlainReason) {
  // Opening an output file does not create its folder, so code/ has to exist before the two .gml
  // files are written.
  fs::create_directories(dir / "game" / "code");
  // The name ends in .wav but the content is plain text, so the refusal has to come from what the
  // file holds.
  std::ofstream(dir / "game" / "hit.wav") << "not a sound\n";
  // Used by both the sprite row and the background row, which must give the same reason under
  // different paths.
  std::ofstream(dir / "game" / "ball.png") << "not a picture\n";
  std::ofstream(dir / "game" / "code" / "player_step.gml")
      << "// walks right\nx += 2\n  instance_destory()\n";
  // Has no line break at its end, yet the echoed line in the message must end with one. The row
  // that gives both code and a file names this file too: there the refusal is about the pair, and
  // the mistake inside is not reported.
  std::ofstream(dir / "game" / "code" / "moment.gml") << "x = = 2";
  // Begins with a comma and ends with the closing } of the description, so it can be appended to
  // an object that is still open. With a room present, the missing room cannot be what is refused.
  const std::string room = R"j(, "rooms": [{"name": "rm_main"}]})j";
  // Wraps a piece of code as the single create action of obj_a, so its mistakes are all reported
  // at /objects/0/events/0/actions/0/code. The template puts no quotes around the code:
  // Pack_Quoted has to return a complete JSON string, with the quotes and line breaks inside the
  // code escaped.
  auto code = [&room](const std::string& text) {
    return R"j({"objects": [{"name": "obj_a", "events": [{"type": "create", "actions": [)j"
           R"j({"code": )j" +
           Pack_Quoted(text) + "}]}]}]" + room;
  };
  // Holds the built descriptions while ExpectRefusals reads them through the pointers in Mistake.
  // The rows below refer to them by index, so a new entry belongs at the end; one put in the
  // middle shifts the later texts away from their messages. The entry for spr_ball is written out
  // because it needs a sprite beside the object.
  const std::string strings[] = {
      code("show_message(\"hello)"),
      code("draw_text(0, 0, \"it's\")\nshow_message('bye)\nx = 1"),
      code("c_red = 5"),
      R"j({"sprites": [{"name": "spr_ball"}], "objects": [{"name": "obj_a", "events": [)j"
      R"j({"type": "create", "actions": [{"code": "spr_ball = 1"}]}]}])j" +
          room,
      code("if (x > 1) y = 1 z = 2 else y = 2"),
      code("var a\na = 5"),
      code("if (x > 1) {\n  y = 1\n"),
      code("i++"),
      code("x = a ? 1 : 2"),
      code("function jump() {\n  vspeed = -4\n}"),
      code("draw_text(0, 0)"),
      code("draw_text(0, 0, 'Score: ' + 10)"),
      code("s = ini_read_text('options', 'name', '')"),
      code("c = string_char(s, 1)"),
      code("grid_path(grid, path, x, y, 0, 0, true)"),
      code("print('hello')"),
  };
  ExpectRefusals({
      {strings[0].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 20: Symbol "
       ") expected.\n"
       "    show_message(\"hello)\n"
       "                       ^\n"
       "hint: the string opened at line 1, position 14 is never closed (a \" is missing)\n"},
      {strings[1].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 3, position 5: Symbol "
       ") expected.\n"
       "    x = 1\n"
       "        ^\n"
       "hint: the string opened at line 2, position 14 is never closed (a ' is missing)\n"},
      {strings[2].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 7: Variable "
       "name expected.\n"
       "    c_red = 5\n"
       "          ^\n"
       "hint: c_red is a constant, not a variable: nothing can be assigned to it\n"},
      {strings[3].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 10: "
       "Variable name expected.\n"
       "    spr_ball = 1\n"
       "             ^\n"
       "hint: spr_ball is the name of a sprite, not a variable: nothing can be assigned to it\n"},
      {strings[4].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 24: "
       "Unexpected symbol in expression.\n"
       "    if (x > 1) y = 1 z = 2 else y = 2\n"
       "                           ^\n"
       "hint: an if takes one statement before its else: put { } around several\n"},
      {strings[5].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 2, position 3: "
       "Unexpected symbol in expression.\n"
       "    a = 5\n"
       "      ^\n"
       "hint: the var list of line 1 goes on into line 2 and takes a as one of its names: end "
       "the var list with ;\n"},
      {strings[6].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 2, position 7: Symbol "
       "} expected.\n"
       "      y = 1\n"
       "          ^\n"
       "hint: the { at line 1, position 12 is never closed (a } is missing)\n"},
      {strings[7].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 2: "
       "Assignment operator expected.\n"
       "    i++\n"
       "     ^\n"
       "hint: the language has no ++: write i += 1\n"},
      {strings[8].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 7: "
       "Unexpected symbol.\n"
       "    x = a ? 1 : 2\n"
       "          ^\n"
       "hint: the language has no a ? b : c: write if (a) x = b else x = c\n"},
      {strings[9].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 10: "
       "Unknown function or script: jump\n"
       "    function jump() {\n"
       "             ^\n"
       "hint: the language has no function definitions: write the function as a script (scripts "
       "in game.json) and call it by its name\n"},
      {strings[10].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 15: Wrong "
       "number of arguments to function or script.\n"
       "    draw_text(0, 0)\n"
       "                  ^\n"
       "hint: draw_text takes 3 arguments, not 2\n"},
      {strings[11].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 29: Wrong "
       "type of arguments to +.\n"
       "    draw_text(0, 0, 'Score: ' + 10)\n"
       "                                ^\n"
       "hint: + does not join a string and a number: write string(10) to make text of the "
       "number\n"},
      {strings[12].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 5: Unknown "
       "function or script: ini_read_text (did you mean ini_read_string?)\n"
       "    s = ini_read_text('options', 'name', '')\n"
       "        ^\n"},
      {strings[13].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 5: Unknown "
       "function or script: string_char (did you mean string_char_at?)\n"
       "    c = string_char(s, 1)\n"
       "        ^\n"},
      {strings[14].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 1: Unknown "
       "function or script: grid_path (did you mean mp_grid_path?)\n"
       "    grid_path(grid, path, x, y, 0, 0, true)\n"
       "    ^\n"},
      {strings[15].c_str(),
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/code: line 1, position 1: Unknown "
       "function or script: print (did you mean show_debug_message?)\n"
       "    print('hello')\n"
       "    ^\n"},
      {R"j({"objects": [{"name": "obj_player"}]})j",
       "gamepack: GAME/game.json: /rooms: the game has no room: it needs one to start in\n"},
      {R"j({"objects": [{"name": "obj_player"}], "rooms": [null]})j",
       "gamepack: GAME/game.json: /rooms: the game has no room: it needs one to start in\n"},
      {R"j({"sounds": [{"name": "snd_hit", "file": "hit.wav"}], "rooms": [{}]})j",
       "gamepack: GAME/game.json: /sounds/0/file: not a sound that can be played (WAV, OGG, FLAC, "
       "MP3 or MIDI): GAME/hit.wav\n"},
      {R"j({"sprites": [{"name": "spr_ball", "images": ["ball.png"]}], "rooms": [{}]})j",
       "gamepack: GAME/game.json: /sprites/0/images/0: cannot read the picture GAME/ball.png\n"},
      {R"j({"backgrounds": [{"name": "bg_sky", "image": "ball.png"}], "rooms": [{}]})j",
       "gamepack: GAME/game.json: /backgrounds/0/image: cannot read the picture GAME/ball.png\n"},
      {R"j({"objects": [{"name": "obj_a", "events": [{"type": "step", "actions": [
          {"code": "x += 1"}, {"file": "code/player_step.gml"}]}]}], "rooms": [{}]})j",
       "gamepack: GAME/code/player_step.gml: /objects/0/events/0/actions/1/file: line 3, position "
       "3: Unknown function or script: instance_destory (did you mean instance_destroy?)\n"
       "      instance_destory()\n"
       "      ^\n"},
      {R"j({"timelines": [{"name": "tl_a", "moments": [{"step": 1, "actions": [
          {"file": "code/moment.gml"}]}]}], "rooms": [{}]})j",
       "gamepack: GAME/code/moment.gml: /timelines/0/moments/0/actions/0/file: line 1, position 5: "
       "Unexpected symbol in expression.\n"
       "    x = = 2\n"
       "        ^\n"},
      {R"j({"objects": [{"events": [{"type": "step", "actions": [{"file": "code/nope.gml"}]}]}],
          "rooms": [{}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/file: cannot read the file "
       "GAME/code/nope.gml\n"},
      {R"j({"objects": [{"events": [{"type": "step", "actions": [{"code": "x = 1",
          "file": "code/moment.gml"}]}]}], "rooms": [{}]})j",
       "gamepack: GAME/game.json: /objects/0/events/0/actions/0/file: give code or a file, not "
       "both\n"},
  });
}

// Checks the command line instead of the description: what gamepack says when the folder, its
// game.json or the -o name is missing. It calls gamepack through Shell, because the arguments
// themselves are what is tested.
TEST_F(GamePackMistakes, AFolderThatIsNoGameSaysWhatIsMissing) {
  // The single quotes keep a path with spaces together in the shell, and the space at the end lets
  // the arguments be appended directly.
  const std::string gamepack = "'" + std::string(RUNNER_BINARY_DIR) + "/bin/gamepack' ";
  // A folder that exists but holds no game.json, to be told apart from nowhere, which does not
  // exist at all.
  fs::create_directories(dir / "empty");
  // This description has a room, so the cases that name the game folder are refused for their
  // arguments and not for the missing room. The file also serves as the path that exists but is
  // not a folder.
  std::ofstream(dir / "game" / "game.json") << R"j({"rooms": [{}]})j";
  // Follows the message when an argument is missing, but not when the folder is wrong. It is a
  // std::string so that a literal can be joined to it with +.
  const std::string usage =
      "usage: gamepack GAME_DIR -o GAME_EXE [--runner PATH]\n"
      "       gamepack --run GAME_DIR [-o GAME_EXE] [--runner PATH] [-- GAME_ARGS...]\n"
      "gamepack --help tells more\n";
  // Unlike Mistake this owns its texts, since two of the messages are joined with usage at run
  // time.
  struct Case {
    std::string args, message;
  } cases[] = {
      {"nowhere -o game.exe", "gamepack: nowhere: no such folder\n"},
      {"empty -o game.exe",
       "gamepack: empty/game.json: no such file (a game folder holds its description in "
       "game.json)\n"},
      {"game/game.json -o game.exe",
       "gamepack: game/game.json: not a folder (gamepack takes the folder that holds game.json)\n"},
      {"game",
       "gamepack: -o GAME_EXE is missing: name the game executable to write (or play the game at "
       "once with --run)\n" +
           usage},
      {"game -o", "gamepack: -o needs the name of the game executable to write\n" + usage},
  };
  // No GAME replacement is needed here: the messages repeat the folder as it was typed, relative
  // to the test folder.
  for (const Case& c : cases) {
    // Changing into the test folder first makes nowhere, empty and game resolve there, and keeps
    // game.exe there should one be written. The arguments reach the shell unquoted, so it splits
    // them into words.
    PackResult r = Shell("cd '" + dir.string() + "' && " + gamepack + c.args);
    // The whole text is compared, which also proves that the usage lines are absent from the three
    // cases about the folder.
    EXPECT_EQ(r.err, c.message) << c.args;
    // Wrong arguments share status 2 with a refused description, so a script can treat both alike.
    EXPECT_EQ(r.exit_code, 2) << c.args;
  }
  // Arguments for the game go only with --run.
  PackResult r = Shell("cd '" + dir.string() + "' && " + gamepack + "game -o game.exe -- --auto");
  // This command line has a game folder and an -o name, so the part from -- onwards is what must
  // be refused; ignoring it silently would hide the mistake.
  EXPECT_EQ(r.exit_code, 2);
  // Searching backwards from position 0 can match only at the start, so this tests that the error
  // begins with the usage text. The rest is left unchecked.
  EXPECT_EQ(r.err.rfind("usage: gamepack", 0), 0u) << r.err;
  // The shell worked in dir, so this also covers the cases in the loop above: none of them may
  // have written the executable.
  EXPECT_FALSE(fs::exists(dir / "game.exe"));
}
