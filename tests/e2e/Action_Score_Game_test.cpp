// A packed game made of actions only (one code action at the end writes what it saw): score,
// lives and health set plainly and relative, the run-out events, the questions, the caption,
// drawing with and without the relative flag, a health bar of each colour menu, life images,
// an effect and particles from the particle actions, and a snapshot of the screen taken by an
// action.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/picture/Picture.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "tests/e2e/Pack_Fixture.h"

namespace {

using ActionScoreGame = PackFixture;

constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00,
                   kYellow = 0xFFFFFF00, kWhite = 0xFFFFFFFF;

// A function action; relative sets its relative flag.
std::string Act(const std::string& function, std::initializer_list<std::string> args,
                bool relative = false) {
  std::string list;
  for (const std::string& a : args) list += (list.empty() ? "" : ", ") + Pack_Quoted(a);
  return R"({"function": ")" + function + R"(", "args": [)" + list + "]" +
         (relative ? R"(, "relative": true})" : "}");
}
// A variable action: name = value.
std::string Set(const std::string& name, const std::string& value) {
  return R"({"kind": "variable", "args": [)" + Pack_Quoted(name) + ", " + Pack_Quoted(value) + "]}";
}
// A question whose answer is written down as T or F.
std::string Ask(const std::string& function, std::initializer_list<std::string> args,
                bool negated = false) {
  std::string q = Act(function, args);
  q.insert(1, std::string(R"("question": true, )") + (negated ? R"("not": true, )" : ""));
  return q + ", " + Set("global.answers", "global.answers + 'T'") + R"(, {"kind": "else"}, )" +
         Set("global.answers", "global.answers + 'F'");
}
std::string List(const std::vector<std::string>& actions) {
  std::string out;
  for (const std::string& a : actions) out += (out.empty() ? "" : ", ") + a;
  return "[" + out + "]";
}

TEST_F(ActionScoreGame, ScoreLivesHealthDrawingAndParticlesFromActionsAlone) {
  ASSERT_TRUE(TBitmap32(8, 8, kGreen).SaveToImageFile((dir / "game" / "green.png").string()));
  const std::string create = List({
      Set("global.lives_events", "0"),
      Set("global.health_events", "0"),
      Set("global.answers", "''"),
      Act("action_set_score", {"10"}),
      Act("action_set_score", {"5"}, true),
      Act("action_set_life", {"1"}),
      Act("action_set_life", {"-1"}, true),  // runs out
      Act("action_set_life", {"-1"}, true),  // already out
      Act("action_set_life", {"3"}),
      Act("action_set_life", {"-1"}, true),
      Act("action_set_health", {"-30"}, true),
      Act("action_set_health", {"0"}),  // runs out
      Act("action_set_health", {"0"}),
      Act("action_set_health", {"25"}),
      Act("action_set_health", {"25"}, true),
      Ask("action_if_score", {"15", "0"}),
      Ask("action_if_score", {"20", "1"}),
      Ask("action_if_score", {"20", "2"}),
      Ask("action_if_life", {"2", "0"}),
      Ask("action_if_life", {"3", "1"}),
      Ask("action_if_health", {"50", "2"}),
      Ask("action_if_health", {"50", "0"}, true),
      Act("action_set_caption", {"1", "'Points: '", "1", "'Lives: '", "0", "'Health: '"}),
      Act("action_partsyst_create", {"-50"}),
      Act("action_parttype_create", {"0", "pt_shape_square", "-1", "0.25", "0.25", "0"}),
      Act("action_parttype_color", {"0", "1", "c_lime", "c_lime", "1", "1"}),
      Act("action_parttype_life", {"0", "1000", "1000"}),
      Act("action_partemit_create", {"0", "0", "240", "260", "150", "170"}),
      Act("action_partemit_burst", {"0", "0", "20"}),
      Act("action_effect", {"ef_star", "-40", "-40", "2", "c_white", "1"}, true),
  });
  const std::string draw = List({
      Act("action_color", {"c_red"}),
      Act("action_draw_rectangle", {"0", "0", "20", "20", "0"}, true),
      Act("action_draw_rectangle", {"150", "100", "170", "120", "1"}),
      Act("action_draw_gradient_hor", {"200", "10", "260", "30", "c_blue", "c_lime"}),
      Act("action_draw_health", {"10", "200", "110", "220", "0", "0"}),
      Act("action_draw_health", {"10", "170", "110", "190", "4", "12"}),
      Act("action_draw_life_images", {"150", "50", "spr_green"}),
      Act("action_draw_sprite", {"spr_green", "-100", "-100", "-1"}, true),
      Act("action_color", {"c_white"}),
      Act("action_draw_score", {"200", "100", "'S: '"}),
  });
  const std::string report =
      "f = file_text_open_write('report.txt') file_text_write_string(f, string(score) + ',' + "
      "string(lives) + ',' + string(health) + ',' + string(global.lives_events) + ',' + "
      "string(global.health_events) + ',' + global.answers + ',' + window_get_caption()) "
      "file_text_close(f) game_end()";
  // The camera draws last; its step comes after the first drawing has set the caption.
  const std::string snapshot = List({Act("action_snapshot", {"'shot.png'"})});
  const std::string camera = List({R"({"code": )" + Pack_Quoted(report) + "}"});
  PackResult pack = Pack(R"({"game_id": 52,
      "sprites": [{"name": "spr_green", "images": ["green.png"]}],
      "objects": [
        {"name": "obj_ctrl", "events": [
          {"type": "create", "actions": )" +
                         create + R"(},
          {"type": "other", "number": "ev_no_more_lives", "actions": [)" +
                         Set("global.lives_events", "global.lives_events + 1") + R"(]},
          {"type": "other", "number": "ev_no_more_health", "actions": [)" +
                         Set("global.health_events", "global.health_events + 1") + R"(]},
          {"type": "draw", "actions": )" +
                         draw + R"(}]},
        {"name": "obj_camera", "depth": -200000, "events": [
          {"type": "draw", "actions": )" +
                         snapshot + R"(},
          {"type": "step", "actions": )" +
                         camera + R"(}]}],
      "rooms": [{"name": "rm_a", "caption": "Game", "width": 320, "height": 240, "speed": 30,
                 "color": 0, "instances": [{"object": "obj_ctrl", "x": 100, "y": 100},
                                           {"object": "obj_camera", "x": 0, "y": 0}]}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Read(dir / "report.txt"), "15,2,50,1,1,TTFTTFF,Game Points: 15 Lives: 2");

  std::vector<TPicture> frames;
  ASSERT_TRUE(Picture_LoadFile((dir / "shot.png").string(), frames));
  const TPicture& p = frames[0];
  ASSERT_EQ(p.width, 320);
  auto at = [&](int x, int y) { return p.pixels[static_cast<size_t>(y * p.width + x)] | kBlack; };
  auto channel = [&](int x, int y, int shift) { return (at(x, y) >> shift) & 0xFF; };
  EXPECT_EQ(at(110, 110), kRed);  // relative: from the instance at (100, 100)
  EXPECT_EQ(at(125, 125), kBlack);
  EXPECT_EQ(at(160, 110), kBlack);                      // the outline's inside
  EXPECT_GT(channel(201, 20, 0), channel(201, 20, 8));  // blue on the left
  EXPECT_GT(channel(259, 20, 8), channel(259, 20, 0));  // green on the right
  EXPECT_EQ(at(35, 210), kYellow);  // health 50 with the first bar menu, no back
  EXPECT_EQ(at(85, 210), kBlack);
  EXPECT_EQ(at(35, 180), kRed);  // back menu 4 white, bar menu 12 red
  EXPECT_EQ(at(85, 180), kWhite);
  EXPECT_EQ(at(154, 54), kGreen);  // two lives, two images
  EXPECT_EQ(at(162, 54), kGreen);
  EXPECT_EQ(at(170, 54), kBlack);
  EXPECT_EQ(at(4, 4), kGreen);  // the sprite, relative at (0, 0)
  bool text = false;
  for (int y = 100; y < 116; y++)
    for (int x = 200; x < 260; x++) text = text || at(x, y) != kBlack;
  EXPECT_TRUE(text);
  EXPECT_EQ(at(250, 160), kGreen);  // the burst
  EXPECT_NE(at(60, 60), kBlack);    // the effect, relative at (60, 60)
  EXPECT_EQ(at(300, 220), kBlack);
}

// The particle actions' system streams until the game restarts; the restarted game starts with
// no system of the actions, and an emitter number of the old game is not known to it.
TEST_F(ActionScoreGame, ARestartedGameStartsWithoutTheActionsParticleSystem) {
  const std::string first =
      "action_parttype_create(0, pt_shape_pixel, -1, 1, 1, 0) "
      "action_partemit_create(0, 0, 0, 10, 0, 10) action_partemit_stream(0, 0, 1) "
      "f = file_text_open_write('first.txt') file_text_write_string(f, "
      "string(part_system_exists(0)) + string(part_emitter_exists(0, 0))) file_text_close(f) "
      "game_restart()";
  const std::string second =
      "s = string(part_system_exists(0)) + '|' action_partemit_burst(0, 0, 1) s += error_last "
      "f = file_text_open_write('report.txt') file_text_write_string(f, s) file_text_close(f) "
      "game_end()";
  PackResult pack = Pack(R"({"game_id": 53, "settings": {"showerrors": false},
      "objects": [{"name": "obj_ctrl", "events": [{"type": "other", "number": "ev_game_start",
        "actions": [{"code": "if (!file_exists('first.txt')) {)" +
                         first + "} else {" + second +
                         R"(}"}]}]}],
      "rooms": [{"name": "rm_a", "instances": [{"object": "obj_ctrl", "x": 0, "y": 0}]}]})");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Run();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Read(dir / "first.txt"), "11");
  const std::string report = Read(dir / "report.txt");
  EXPECT_EQ(report.substr(0, 2), "0|") << report;
  EXPECT_NE(report.find("The particle emitter must first be created."), std::string::npos)
      << report;
}

}  // namespace
