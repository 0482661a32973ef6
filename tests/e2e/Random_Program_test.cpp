// Random game code: programs made of assignments, conditions and calls of every built-in with
// arguments drawn from edge values, packed as the scripts of one game that runs them one after
// another in its draw event, in secure mode. A run-time error is part of the game; a crash, a
// hang or a sanitizer report is a fault, reported with the program that caused it.
// RANDOM_PROGRAMS and RANDOM_PROGRAM_SEED set how many programs run and from which seed.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "tests/e2e/Pack_Fixture.h"

namespace {

// Built-ins that end, restart, reload or stop the game, wait for ever, run outside programs,
// take the driving instance away, or make as many particles (or life images) as asked (2^31 of
// them, or a type whose particles make more of themselves, take minutes a step) by design, and
// the actions that do the same.
const std::set<std::string> kLeftOut = {"game_end",
                                        "game_restart",
                                        "game_load",
                                        "sleep",
                                        "keyboard_wait",
                                        "mouse_wait",
                                        "execute_program",
                                        "execute_shell",
                                        "script_execute",
                                        "event_perform",
                                        "event_perform_object",
                                        "event_user",
                                        "event_inherited",
                                        "instance_destroy",
                                        "instance_change",
                                        "position_destroy",
                                        "position_change",
                                        "instance_deactivate_all",
                                        "instance_deactivate_object",
                                        "instance_deactivate_region",
                                        "room_goto",
                                        "room_goto_next",
                                        "room_goto_previous",
                                        "room_restart",
                                        "io_clear",
                                        "set_automatic_draw",
                                        "part_particles_create",
                                        "part_particles_create_color",
                                        "part_emitter_burst",
                                        "part_emitter_stream",
                                        "part_type_step",
                                        "part_type_death",
                                        "action_end_game",
                                        "action_restart_game",
                                        "action_load_game",
                                        "action_sleep",
                                        "action_execute_script",
                                        "action_inherited",
                                        "action_kill_object",
                                        "action_change_object",
                                        "action_kill_position",
                                        "action_previous_room",
                                        "action_next_room",
                                        "action_current_room",
                                        "action_another_room",
                                        "action_partemit_burst",
                                        "action_partemit_stream",
                                        "action_parttype_secondary",
                                        "action_draw_life_images"};

const char* const kNumbers[] = {"0",
                                "1",
                                "-1",
                                "2",
                                "3",
                                "0.5",
                                "-0.5",
                                "10",
                                "255",
                                "1000",
                                "32000",
                                "2147483648",
                                "-2147483649",
                                "4294967296",
                                "power(10, 308)",
                                "-power(10, 308)",
                                "power(10, -308)"};
const char* const kTexts[] = {"''",  "'ab'", "'x.txt'", "'..'",       "'*'",
                              "'0'", "'#'",  "'a#b'",   "'sub/y.ini'"};

class TProgramMaker {
 public:
  explicit TProgramMaker(uint32_t seed) : random(seed) {
    for (const RFunction& f : Code_Function_Table)
      if (f.f_routine && !kLeftOut.count(f.f_name)) functions.push_back(&f);
  }

  // A program the compiler takes (one that folds a constant of the wrong kind is made again).
  std::string Program() {
    for (;;) {
      std::string code;
      int count = Pick(1, 6);
      for (int i = 0; i < count; i++) code += Statement(2) + "\n";
      if (CCode(code, false).Compile()) return code;
    }
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  template <size_t N>
  const char* From(const char* const (&list)[N]) {
    return list[Pick(0, N - 1)];
  }
  std::string Variable() { return "v" + std::to_string(Pick(0, 3)); }

  std::string Call(int depth) {
    const RFunction& f = *functions[Pick(0, static_cast<int>(functions.size()) - 1)];
    int argc = f.f_argnumb >= 0 ? f.f_argnumb : Pick(0, 4);
    std::string call = f.f_name + "(";
    for (int i = 0; i < argc; i++) call += (i ? ", " : "") + Expression(depth - 1);
    return call + ")";
  }

  std::string Expression(int depth) {
    static const char* const kBinary[] = {"+", "-",  "*",  "/", " div ", " mod ", "&",  "|",
                                          "^", "<<", ">>", "<", "==",    "!=",    "&&", "||"};
    switch (depth <= 0 ? Pick(0, 2) : Pick(0, 6)) {
      case 0: return From(kNumbers);
      case 1: return From(kTexts);
      case 2: return Variable();
      case 3:
      case 4: return Call(depth);
      case 5: return "(" + Expression(depth - 1) + From(kBinary) + Expression(depth - 1) + ")";
      default: return std::string(Pick(0, 1) ? "-" : "!") + "(" + Expression(depth - 1) + ")";
    }
  }

  std::string Statement(int depth) {
    switch (Pick(0, 5)) {
      case 0:
      case 1: return Variable() + " = " + Expression(depth) + ";";
      case 2: return Variable() + "[" + From(kNumbers) + "] = " + Expression(depth) + ";";
      case 3: return "if (" + Expression(depth - 1) + ") " + Statement(depth - 1);
      default: return Call(depth) + ";";
    }
  }

  std::mt19937 random;
  std::vector<const RFunction*> functions;
};

uint32_t Setting(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

class RandomProgram : public PackFixture {
 protected:
  // Runs the game from program `first` on: the exit code, with progress.txt telling the last
  // program started.
  PackResult RunFrom(size_t first) {
    fs::create_directories(dir / "run");
    std::ofstream(dir / "run" / "start.txt") << first;
    fs::remove(dir / "run" / "progress.txt");
    return Shell("cd '" + (dir / "run").string() + "' && env XDG_CONFIG_HOME='" +
                 (dir / "config").string() + "' SDL_VIDEODRIVER=offscreen TMPDIR='" +
                 (dir / "tmp").string() + "' timeout -s KILL " +
                 std::to_string(Setting("RANDOM_PROGRAM_TIMEOUT", 300)) + " ../game.exe");
  }
};

}  // namespace

TEST_F(RandomProgram, EndsEveryProgramWithoutACrashAHangOrASanitizerReport) {
  const uint32_t count = Setting("RANDOM_PROGRAMS", 300);
  const uint32_t seed = Setting("RANDOM_PROGRAM_SEED", 20261216);
  Code_Constant_Init();
  Code_Function_Clear();
  Function_RegisterAll();
  Foundation().ROptions.showerrors = Foundation().ROptions.logerrors =
      Foundation().ROptions.aborterrors = false;
  TProgramMaker maker(seed);
  std::vector<std::string> programs;
  std::string scripts, calls;
  for (uint32_t i = 0; i < count; i++) {
    calls += "case " + std::to_string(i) + ": prog_" + std::to_string(i) + "(); break; ";
    programs.push_back(maker.Program());
    scripts += std::string(i ? "," : "") + "{\"name\": \"prog_" + std::to_string(i) +
               "\", \"code\": " + Pack_Quoted(programs.back()) + "}";
  }
  // The driver keeps its state in names no program uses; a second driver, made by a program,
  // removes itself; a redraw from inside a program does not start the next one. A run-time
  // error ends the draw event, so the step clears the mark.
  const std::string driver =
      "if (instance_number(obj_driver) > 1) { instance_destroy(); exit; } global.rp_driver = id; "
      "f = file_text_open_read('start.txt'); rp_next = file_text_read_real(f); file_text_close(f); "
      "rp_busy = false; v0 = 0; v1 = 1; v2 = 'ab'; v3 = -1;";
  const std::string draw =
      "if (rp_busy || id != global.rp_driver) exit; rp_busy = true; "
      "repeat (20) { if (rp_next >= " +
      std::to_string(count) +
      ") { game_end(); break; } "
      "f = file_text_open_write('progress.txt'); file_text_write_real(f, rp_next); "
      "file_text_close(f); "
      "rp_run = rp_next; rp_next += 1; switch (rp_run) { " +
      calls + "} } rp_busy = false;";
  ASSERT_TRUE(WriteSecureModePreferences());
  PackResult pack = Pack(R"({"game_id": 77, "settings": {"showerrors": false},
      "scripts": [)" + scripts +
                         R"(],
      "objects": [{"name": "obj_a"}, {"name": "obj_b", "solid": true},
                  {"name": "obj_driver", "events": [{"type": "create", "actions": [{"code": )" +
                         Pack_Quoted(driver) + R"(}]}, {"type": "draw", "actions": [{"code": )" +
                         Pack_Quoted(draw) + R"(}]},
                     {"type": "step", "actions": [{"code": "rp_busy = false;"}]}]}],
      "rooms": [{"name": "rm_a", "width": 320, "height": 240, "speed": 1000,
                 "instances": [{"object": "obj_driver", "x": 10, "y": 10}, {"object": "obj_a", "x": 40, "y": 40},
                               {"object": "obj_b", "x": 48, "y": 40}]}, {"name": "rm_b"}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  size_t first = 0, ended = 0;
  while (first < count) {
    PackResult run = RunFrom(first);
    const std::string progress = Read(dir / "run" / "progress.txt");
    const size_t last = progress.empty() ? first : std::stoul(progress);
    size_t report = std::string::npos;
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
      report = std::min(report, run.err.find(mark));
    const bool sanitizer = report != std::string::npos;
    // The report when there is one, else the end of what the game printed.
    const size_t shown =
        sanitizer ? report : run.err.size() - std::min<size_t>(run.err.size(), 4000);
    if (run.exit_code == 0 && !sanitizer && last + 1 >= count) break;
    // A fatal run-time error ends the game with status 1; the next run starts after its program.
    ASSERT_TRUE(run.exit_code == 1 && !sanitizer && last >= first)
        << "program " << last << " (seed " << seed << ") ended the runner with status "
        << run.exit_code << ":\n"
        << programs[last] << "\n"
        << run.err.substr(shown, 6000);
    ended++;
    first = last + 1;
  }
  RecordProperty("fatal_endings", static_cast<int>(ended));
}
