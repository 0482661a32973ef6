// The second half of the action built-ins: their table, the relative flag on score, lives and
// health, the questions, and the particle actions' own system, types and emitters.
#include "functions/Function_Action_Score.h"
#include "run/World_Context.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "code/Code_Constant.h"
#include "code/Code_Function.h"
#include "graphics/world/Particle_Action.h"
#include "graphics/world/Particle_Effect.h"
#include "graphics/world/Particle_Main.h"
#include "platform/shell/Shell.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "tests/code/Function_Table_Check.h"
#include "tests/functions/Function_Test.h"
#include "windows/Run_Score.h"
#include "windows/Windows_Context.h"

namespace fs = std::filesystem;

namespace {

// Each test starts from a reset world with the relative flag off and puts both back afterwards,
// because the actions keep their particle system, types and emitters in World() from one script to
// the next. Some tests count types and systems from none, so leftovers would upset them. The
// constants are set up because the scripts name some, such as pt_shape_disk and c_red.
class ActionFunctions : public FunctionTest {
 protected:
  void SetUp() override {
    FunctionTest::SetUp();
    Code_Constant_Init();
    World_Reset();
    World().Action_Relative = false;
  }
  void TearDown() override {
    World().Action_Relative = false;
    // One test turns secure mode on. Switching it off here keeps it from the next test even if
    // that one ends early.
    World().Run_SecureMode = false;
    World_Reset();
    FunctionTest::TearDown();
  }
  // Turns an id into script text, so that a test can put an id known only at run time into the
  // code it runs.
  static std::string Text(int32_t n) { return std::to_string(n); }
  double score = 0, lives = 0, health = 0;  // as the last case left them
};

TEST_F(ActionFunctions, FiftyOneBuiltInsInTheirOrderWithTheirArgumentCounts) {
  const RRegistered table[] = {
      {"action_set_score", 1},
      {"action_if_score", 2},
      {"action_draw_score", 3},
      {"action_highscore_show", 5},
      {"action_highscore_clear", 0},
      {"action_set_life", 1},
      {"action_if_life", 2},
      {"action_draw_life", 3},
      {"action_draw_life_images", 3},
      {"action_set_health", 1},
      {"action_if_health", 2},
      {"action_draw_health", 6},
      {"action_set_caption", 6},
      {"action_partsyst_create", 1},
      {"action_partsyst_destroy", 0},
      {"action_partsyst_clear", 0},
      {"action_parttype_create_old", 6},
      {"action_parttype_create", 6},
      {"action_parttype_color", 6},
      {"action_parttype_life", 3},
      {"action_parttype_speed", 6},
      {"action_parttype_gravity", 3},
      {"action_parttype_secondary", 5},
      {"action_partemit_create", 6},
      {"action_partemit_destroy", 1},
      {"action_partemit_burst", 3},
      {"action_partemit_stream", 3},
      {"action_cd_play", 2},
      {"action_cd_stop", 0},
      {"action_cd_pause", 0},
      {"action_cd_resume", 0},
      {"action_cd_present", 0},
      {"action_cd_playing", 0},
      {"action_set_cursor", 2},
      {"action_webpage", 1},
      {"action_draw_sprite", 4},
      {"action_draw_background", 4},
      {"action_draw_text", 3},
      {"action_draw_text_transformed", 6},
      {"action_draw_rectangle", 5},
      {"action_draw_gradient_hor", 6},
      {"action_draw_gradient_vert", 6},
      {"action_draw_ellipse", 5},
      {"action_draw_ellipse_gradient", 6},
      {"action_draw_line", 4},
      {"action_draw_arrow", 5},
      {"action_color", 1},
      {"action_font", 2},
      {"action_fullscreen", 1},
      {"action_snapshot", 1},
      {"action_effect", 6},
  };
  // The function table is emptied first, so that what the check finds comes from this one
  // registration call.
  Code_Function_Clear();
  Register_ActionFunctions_Score();
  ExpectRegisteredAll(table);
}

// Score and lives are whole: the argument is rounded (halves to even) and then added; health
// takes the real. The questions compare the same way whatever the flag.
TEST_F(ActionFunctions, TheRelativeFlagAddsToScoreLivesAndHealth) {
  RWorld& w = World();
  // Each row points at the fixture member to check, which the loop refills after the call. With
  // the flag on and a score of 10, 2.5 rounds to 2 and gives 12, while -0.5 rounds to 0 and leaves
  // 10. Adding 2147483647 wraps in 32 bits: 2147483657 - 4294967296 = -2147483639. An argument of
  // 1.5 takes lives from 3 to 5, but health keeps its fraction: 50 + 12.5 = 62.5.
  const struct {
    const char* call;
    bool relative;
    double* read;
    double result;
  } cases[] = {
      {"action_set_score(5)", false, &score, 5},
      {"action_set_score(5)", true, &score, 15},
      {"action_set_score(2.5)", true, &score, 12},
      {"action_set_score(-0.5)", true, &score, 10},
      {"action_set_score(3.5)", false, &score, 4},
      {"action_set_score(2147483647)", true, &score, -2147483639.0},
      {"action_set_life(-1)", false, &lives, -1},
      {"action_set_life(-1)", true, &lives, 2},
      {"action_set_life(1.5)", true, &lives, 5},
      {"action_set_health(12.5)", false, &health, 12.5},
      {"action_set_health(12.5)", true, &health, 62.5},
      {"action_set_health(-50)", true, &health, 0},
      {"action_if_score(10, 0)", true, &score, 10},
  };
  for (const auto& c : cases) {
    // All three values are set afresh for each row, so no row builds on the sum left by the one
    // before.
    w.Run_Score = 10;
    w.Run_Lives = 3;
    w.Run_Health = 50;
    w.Action_Relative = c.relative;
    Run(c.call);
    // Copied into doubles so that one pointer type can read the whole-number score and lives as
    // well as the real health.
    score = w.Run_Score;
    lives = w.Run_Lives;
    health = w.Run_Health;
    EXPECT_EQ(*c.read, c.result) << c.call << " " << c.relative;
    EXPECT_EQ(w.Action_Relative, c.relative) << "the flag stays as the last action left it";
  }
}

TEST_F(ActionFunctions, QuestionsCompareByTheirOperationMenu) {
  RWorld& w = World();
  w.Run_Score = 10;
  w.Run_Lives = 3;
  w.Run_Health = 50;
  // The last argument is rounded and picks the comparison: with 1 the value must be less than the
  // argument, with 2 greater, and with 0 or 3 equal. A choice of 0.5 rounds to 0, so 10 equals 10,
  // and 1.5 rounds to 2, so 10 > 9 holds. Health is compared as a real: 50 < 50.5 and 50 > 49.5
  // would both fail if the argument were first rounded to 50.
  const Case cases[] = {
      {"return action_if_score(10, 0)", "1"},    {"return action_if_score(11, 0)", "0"},
      {"return action_if_score(11, 1)", "1"},    {"return action_if_score(10, 1)", "0"},
      {"return action_if_score(9, 2)", "1"},     {"return action_if_score(10, 2)", "0"},
      {"return action_if_score(10, 3)", "1"},    {"return action_if_score(10, 0.5)", "1"},
      {"return action_if_score(9, 1.5)", "1"},   {"return action_if_life(3, 0)", "1"},
      {"return action_if_life(4, 1)", "1"},      {"return action_if_life(3, 2)", "0"},
      {"return action_if_health(50, 0)", "1"},   {"return action_if_health(50.5, 1)", "1"},
      {"return action_if_health(49.5, 2)", "1"}, {"return action_if_health(50.5, 2)", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text), c.result) << c.text;
}

TEST_F(ActionFunctions, TheCaptionActionSetsWhatTheCaptionShows) {
  RWorld& w = World();
  // Cleared first, so that the next check can only pass if the action itself sets it.
  w.Run_ShowScoreSet = false;
  Run("action_set_caption(0, 'S ', 1, 'L ', 0.6, 'H ')");
  EXPECT_TRUE(w.Run_ShowScoreSet);
  EXPECT_FALSE(w.Run_ShowScore);
  EXPECT_TRUE(w.Run_ShowLives);
  EXPECT_TRUE(w.Run_ShowHealth);  // 0.6 rounds to 1
  // Joining the three captions checks them in one go, and their trailing spaces show that the
  // texts are stored as given.
  EXPECT_EQ(w.Run_CaptionScore + w.Run_CaptionLives + w.Run_CaptionHealth, "S L H ");
  Run("action_set_caption(1, 'Score: ', 2, 'Lives: ', 0, 'Health: ')");
  EXPECT_TRUE(w.Run_ShowScore);
  // The switch for lives was 2, which leaves them hidden, so a nonzero value alone does not turn a
  // caption part on.
  EXPECT_FALSE(w.Run_ShowLives);
  EXPECT_FALSE(w.Run_ShowHealth);
}

TEST_F(ActionFunctions, TheHighScoreActionTakesItsLookFromTheArguments) {
  RWindows& w = Windows();
  World().Run_Score = 0;               // beats no rank: nothing is written
  testing::internal::CaptureStderr();  // the table, shown where no one sees it
  // The font text has its own double quotes around the name, inside the single quotes of the
  // script's string. Name and size are its first two fields, and with these flags the style comes
  // out as 1.
  Run("action_highscore_show(2, 1, 255, 65280, '\"DejaVu Sans\",14,0,1,0,0,0')");
  EXPECT_EQ(w.Highscore_Background, 2);
  EXPECT_TRUE(w.Highscore_Border);
  EXPECT_EQ(w.Highscore_NewColor, 255u);
  EXPECT_EQ(w.Highscore_OtherColor, 65280u);
  EXPECT_EQ(w.Highscore_FontName, "DejaVu Sans");
  EXPECT_EQ(w.Highscore_FontSize, 14);
  EXPECT_EQ(w.Highscore_FontStyle, 1);
  // A font text that is not one is reported and keeps the font; the rest is still set.
  EXPECT_EQ(RunReport("action_highscore_show(-1, 0.6, 1, 2, 'Arial')"),
            "0 !Wrong font description in action_highscore_show().");
  EXPECT_EQ(w.Highscore_FontName, "DejaVu Sans");
  EXPECT_TRUE(w.Highscore_Border);  // round(0.6) = 1
  EXPECT_EQ(w.Highscore_Background, -1);
  // Reading the capture also ends it, so this waits until both calls are done. Finding the heading
  // shows that the table was really brought up and not just that its settings were stored.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Top Ten Players"), std::string::npos);
  // The look of the table is kept in Windows(), which this fixture's own teardown does not reset.
  Windows_Reset();
}

// ---- particles ----

TEST_F(ActionFunctions, ATypeActionMakesTheSystemAndTheTypeOfItsNumber) {
  RWorld& w = World();
  Run("action_parttype_create(3, pt_shape_disk, -1, 0.5, 2, 0.1)");
  // No script has created a system, so the type action must have made one for itself.
  ASSERT_TRUE(Particle_System_Exists(w.Action_PartSystem));
  // The action's number is not the particle type's id: entry 3 of the table holds the id, and the
  // type is looked up by that. The pointer is kept across the next scripts, since they change this
  // type in place, and is last read before a second type is made.
  const RParticleType* t = Particle_Type_Get(w.Action_PartTypes[3]);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->sizemin, 0.5);
  EXPECT_EQ(t->sizemax, 2);
  EXPECT_EQ(t->sizeincr, 0.1);
  EXPECT_EQ(t->sprite, -1);
  EXPECT_EQ(w.Action_PartTypes[0], -1);
  // The same number keeps its type.
  Run("action_parttype_life(3, 10.5, 20) action_parttype_speed(3, 1, 2, 90, 180, 0.25)");
  Run("action_parttype_color(3, 1, c_red, c_blue, 1, 0) action_parttype_gravity(3, 0.5, 270)");
  EXPECT_EQ(Particle_TypeCount(), 1);
  // The life bounds are whole, and 10.5 rounds to the even 10.
  EXPECT_EQ(t->lifemin, 10);
  EXPECT_EQ(t->lifemax, 20);
  // The direction change was given as 0.25 and is stored with its sign turned round, unlike the
  // direction bounds, which keep theirs.
  EXPECT_EQ(t->spincr, -0.25);
  EXPECT_EQ(t->dirmax, 180);
  EXPECT_EQ(t->alphaend, 0);
  EXPECT_EQ(t->grav, 0.5);
  // Only the second argument of the colour action decides between the two modes compared here. The
  // colours are the same in both calls, so a different mode must come from going from 1 to 0.
  const int32_t changing = t->colmode;
  Run("action_parttype_color(3, 0, c_red, c_blue, 1, 1)");
  EXPECT_NE(t->colmode, changing);
  Run("action_parttype_create(4, 0, 0, 1, 1, 0) action_parttype_secondary(4, 3, 2, 5, 7)");
  const RParticleType* s = Particle_Type_Get(w.Action_PartTypes[4]);
  // The secondary action takes action numbers and stores type ids, so number 3 has to be
  // translated through the table before it reaches the type.
  EXPECT_EQ(s->steptype, w.Action_PartTypes[3]);
  EXPECT_EQ(s->stepnumber, 2);
  EXPECT_EQ(s->deathtype, -1);  // type number 5 as it stands: none
  EXPECT_EQ(s->deathnumber, 7);
}

TEST_F(ActionFunctions, EmittersBurstAndStreamTheirTypeOnlyOnceCreated) {
  RWorld& w = World();
  // Neither emitter 2 nor type 0 exists yet, and the report is about the emitter. Unlike types,
  // which an action makes when it needs them, emitters must be created by their own action.
  EXPECT_EQ(RunReport("action_partemit_burst(2, 0, 5)"),
            "0 !The particle emitter must first be created.");
  EXPECT_EQ(RunReport("action_partemit_stream(2, 0, 5)"),
            "0 !The particle emitter must first be created.");
  Run("action_parttype_create(0, 0, -1, 1, 1, 0) action_partemit_create(2, 0, 10, 20, 30, 40)");
  const int32_t ps = w.Action_PartSystem;
  Run("action_partemit_burst(2, 0, 5.5)");
  // This pointer is used through the clear and the second create below, which works because both
  // keep the same system under the same id. It is not read after the destroy.
  const RParticleSystem* sys = Particle_System_Get(ps);
  ASSERT_EQ(sys->pcount, 6);  // halves to even
  // The emitter was created with 10 and 20 as its horizontal bounds, so each particle of the burst
  // must start between them.
  for (int32_t i = 0; i < sys->pcount; i++) {
    EXPECT_GE(sys->particles[i].x, 10);
    EXPECT_LE(sys->particles[i].x, 20);
  }
  Run("action_partemit_stream(2, 0, 3)");
  // Streaming only stores the count on the emitter here; no step is run, so no particles are
  // expected from it.
  EXPECT_EQ(sys->emitters[w.Action_PartEmitters[2]].number, 3);
  Run("action_partsyst_clear()");
  EXPECT_EQ(sys->pcount, 0);
  // Creating the system again clears it and forgets every type and emitter; the types remain.
  const int32_t type = w.Action_PartTypes[0];
  Run("action_partsyst_create(7.5)");
  EXPECT_EQ(w.Action_PartSystem, ps);
  // The depth is whole: 7.5 rounds to 8.
  EXPECT_EQ(sys->depth, 8);
  EXPECT_EQ(w.Action_PartTypes[0], -1);
  EXPECT_EQ(w.Action_PartEmitters[2], -1);
  EXPECT_TRUE(Particle_Type_Exists(type));
  Run("action_partsyst_destroy()");
  EXPECT_FALSE(Particle_System_Exists(ps));
  EXPECT_EQ(w.Action_PartSystem, -1);
  Run("action_partsyst_clear() action_partsyst_destroy()");  // with no system: nothing
  EXPECT_EQ(w.Action_PartSystem, -1);
}

TEST_F(ActionFunctions, NumbersOutsideTheTablesAreRefusedAndTouchNothing) {
  // Numbers are rounded before the range check, so -0.6 becomes -1 and is refused. The secondary
  // action checks both of the types it names besides its own. In action_partemit_burst(0, 16, 1)
  // emitter 0 was never created, yet the report is about the type, so the ranges are checked
  // before the emitter is looked for.
  const Case cases[] = {
      {"action_parttype_life(16, 1, 2)", "0 !The particle type number must be from 0 to 15."},
      {"action_parttype_create(-1, 0, -1, 1, 1, 0)",
       "0 !The particle type number must be from 0 to 15."},
      {"action_parttype_secondary(0, 16, 1, 0, 1)",
       "0 !The particle type number must be from 0 to 15."},
      {"action_parttype_secondary(0, 0, 1, -0.6, 1)",
       "0 !The particle type number must be from 0 to 15."},
      {"action_partemit_create(16, 0, 0, 1, 0, 1)",
       "0 !The particle emitter number must be from 0 to 15."},
      {"action_partemit_destroy(100000)", "0 !The particle emitter number must be from 0 to 15."},
      {"action_partemit_burst(0, 16, 1)", "0 !The particle type number must be from 0 to 15."},
      {"action_partemit_stream(-1, 0, 1)", "0 !The particle emitter number must be from 0 to 15."},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
  // A refused number must not even make the particle system that the actions otherwise create when
  // needed. These counts come before the last call, which is accepted.
  EXPECT_EQ(Particle_TypeCount(), 0);
  EXPECT_EQ(Particle_SystemCount(), 0);
  EXPECT_EQ(World().Action_PartSystem, -1);
  // The upper edge after rounding: 15.4 becomes 15, the last valid number, and nothing is
  // reported.
  EXPECT_EQ(RunReport("action_parttype_life(15.4, 1, 2)"), "0");
}

// Whatever takes a system, type or emitter away, the action entry naming it goes back to -1, so
// a slot that code reuses is never taken for the action's.
TEST_F(ActionFunctions, EntriesLetGoOfWhatIsDestroyedSoReusedSlotsAreNotTheirs) {
  RWorld& w = World();
  Run("action_parttype_create(0, 0, -1, 1, 1, 0) action_partemit_create(0, 0, 0, 10, 0, 10)");
  // The ids are copied now, because the entries are about to go back to -1 and the test must
  // recognise the same slots when code gets them again.
  const int32_t ps = w.Action_PartSystem, type = w.Action_PartTypes[0],
                emitter = w.Action_PartEmitters[0];

  // The system destroyed by code takes the emitters' entries with it; the type stays.
  Run("part_system_destroy(" + Text(ps) + ")");
  EXPECT_EQ(w.Action_PartSystem, -1);
  EXPECT_EQ(w.Action_PartEmitters[0], -1);
  EXPECT_EQ(w.Action_PartTypes[0], type);
  // These two asserts prove that code really received the slots just freed; without that the
  // checks below would show nothing. The variable s outlives its script and is used again further
  // down.
  ASSERT_EQ(Run("s = part_system_create() return s"), Text(ps));
  ASSERT_EQ(Run("return part_emitter_create(s)"), Text(emitter));
  // The reused emitter gets a working region, so that a burst wrongly sent to it would leave
  // particles for the count below to find.
  Run("part_emitter_region(s, 0, 0, 10, 0, 10, 0, 0)");
  EXPECT_EQ(RunReport("action_partemit_burst(0, 0, 5)"),
            "0 !The particle emitter must first be created.");
  EXPECT_EQ(Run("return part_particles_count(s)"), "0");
  EXPECT_NE(w.Action_PartSystem, ps);  // the action made a system of its own

  // A type destroyed by code: the action makes a new one instead of changing the reused slot.
  Run("part_type_destroy(" + Text(type) + ")");
  EXPECT_EQ(w.Action_PartTypes[0], -1);
  ASSERT_EQ(Run("return part_type_create()"), Text(type));
  // With its entry at -1, the action makes a type before setting its life, just as the create
  // action would.
  Run("action_parttype_life(0, 7, 7)");
  EXPECT_NE(w.Action_PartTypes[0], type);
  // The type made by code still has the life a new type starts with, 100 and not 7, so the action
  // did not write to it.
  EXPECT_EQ(Particle_Type_Get(type)->lifemin, 100);

  // An emitter destroyed by code, by the action, all of them, or a cleared system.
  const std::string sys = Text(w.Action_PartSystem);
  const struct {
    const char* what;
    std::string code;
  } goings[] = {
      {"part_emitter_destroy", "part_emitter_destroy(" + sys + ", e)"},
      {"action_partemit_destroy", "action_partemit_destroy(1)"},
      {"part_emitter_destroy_all", "part_emitter_destroy_all(" + sys + ")"},
      {"part_system_clear", "part_system_clear(" + sys + ")"},
  };
  for (const auto& going : goings) {
    // Two emitters are made, so that destroying one and destroying all are different situations.
    // The checks then follow the first of them, entry 1.
    Run("action_partemit_create(1, 0, 0, 10, 0, 10) action_partemit_create(2, 0, 0, 10, 0, 10)");
    const int32_t first = w.Action_PartEmitters[1];
    // The script variable e is set in all rounds to keep the loop plain, though only the first way
    // of destroying reads it.
    Run("e = " + Text(first) + " " + going.code);
    EXPECT_EQ(w.Action_PartEmitters[1], -1) << going.what;
    // Getting the same id back shows that the slot was free, and it also sets the trap for the
    // burst that follows: an entry still holding this id would now find a living emitter.
    EXPECT_EQ(Run("return part_emitter_create(" + sys + ")"), Text(first)) << going.what;
    EXPECT_EQ(RunReport("action_partemit_burst(1, 0, 5)"),
              "0 !The particle emitter must first be created.")
        << going.what;
    // Removes the emitter made by code and any left from this round, so the next round starts with
    // free slots.
    Run("part_emitter_destroy_all(" + sys + ")");
  }
  // Another system's emitters are not the action's.
  Run("action_partemit_create(3, 0, 0, 10, 0, 10) part_emitter_destroy(s, " +
      Text(w.Action_PartEmitters[3]) + ")");
  EXPECT_NE(w.Action_PartEmitters[3], -1);
}

TEST_F(ActionFunctions, AtGameStartTheActionsSystemAndTypesGo) {
  RWorld& w = World();
  Run("action_parttype_create(0, 0, -1, 1, 1, 0) action_parttype_create(5, 0, -1, 1, 1, 0) "
      "action_partemit_create(0, 0, 0, 10, 0, 10) t = part_type_create() s = part_system_create()");
  // Taken before the release, which sets the entries to -1 and would leave no way to ask about the
  // old ids.
  const int32_t ps = w.Action_PartSystem, t0 = w.Action_PartTypes[0], t5 = w.Action_PartTypes[5];
  // Called directly, without starting a game. It works from the action entries, which is why the
  // type and system held in t and s are out of its reach.
  Action_Part_Release();
  EXPECT_FALSE(Particle_System_Exists(ps));
  EXPECT_FALSE(Particle_Type_Exists(t0));
  EXPECT_FALSE(Particle_Type_Exists(t5));
  EXPECT_EQ(w.Action_PartSystem, -1);
  EXPECT_EQ(w.Action_PartEmitters[0], -1);
  EXPECT_EQ(w.Action_PartTypes[5], -1);
  // What code made stays.
  EXPECT_EQ(Run("return part_type_exists(t) + part_system_exists(s)"), "2");
}

// ---- CD, cursor and web pages ----

TEST_F(ActionFunctions, CdActionsAnswerAsAMachineWithoutADrive) {
  // Presence counts in tens and playing in ones, so 0 means that both questions were answered with
  // no. The four commands before them must simply run through.
  EXPECT_EQ(Run("action_cd_play(1, 2) action_cd_pause() action_cd_resume() action_cd_stop() "
                "return action_cd_present() * 10 + action_cd_playing()"),
            "0");
}

TEST_F(ActionFunctions, TheCursorActionStoresTheSpriteAndTheSetting) {
  RFoundation& f = Foundation();
  Run("action_set_cursor(3, 0)");
  EXPECT_EQ(World().Run_CursorSprite, 3);
  EXPECT_FALSE(f.ROptions.showcursor);
  Run("action_set_cursor(-1, 0.5)");
  EXPECT_EQ(World().Run_CursorSprite, -1);
  // The setting counts 0.5 as on. Rounding halves to even would make it 0, so this switch is not
  // read the way the rounded menu choices are.
  EXPECT_TRUE(f.ROptions.showcursor);
}

TEST_F(ActionFunctions, AWebPageGoesToTheDesktopsOpenerAsOneArgumentOutsideSecureMode) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/action_web_XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  const fs::path opener = folder / "opener.sh", opened = folder / "opened.txt";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << opened.string()
                        << "'\n";
  // A newly written file is not executable, and the opener has to be run as a program.
  fs::permissions(opener, fs::perms::owner_all);
  Shell_SetOpener(opener.string());
  // The address has a space, a semicolon and a $(d) that a shell would split or expand. Passed as
  // one argument, they arrive unchanged.
  EXPECT_EQ(RunReport("action_webpage('https://example.org/a b?c=$(d);e')"), "0");
  World().Run_SecureMode = true;
  EXPECT_EQ(RunReport("action_webpage('https://example.org/secure')"),
            "0 !In secure mode you cannot open webpages.");
  World().Run_SecureMode = false;
  Shell_SetOpener((folder / "no-such-opener").string());
  EXPECT_EQ(RunReport("action_webpage('https://example.org/')"), "0 !Failed to open the webpage.");
  // The opener is set for the whole process, so it must not keep pointing into the folder removed
  // below.
  Shell_SetOpener("xdg-open");
  std::ifstream in(opened);
  std::stringstream text;
  text << in.rdbuf();
  // One line only: the call in secure mode never reached the opener, and the 1 shows that the
  // address with its space was a single argument.
  EXPECT_EQ(text.str(), "1|https://example.org/a b?c=$(d);e\n");
  fs::remove_all(folder);
}

}  // namespace
