// Room transitions on the device: what each kind draws at a fraction, the frames a transition
// plays, preparing the two pictures, and kinds defined by a function.
#include "graphics/world/Graphics_Transition.h"

#include <cmath>
#include <string>
#include <vector>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_Surface.h"
#include "graphics/world/Room_Draw.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "tests/graphics/Draw_Recorder.h"
#include "tests/graphics/Graphics_Fixture.h"

namespace {

constexpr int32_t kRoomRed = 0x0000FF, kRoomBlue = 0xFF0000;  // colour values

// One quad as a kind draws it: 'o' the old room's surface, 'n' the new one's; its bounding box
// in pixels and its alpha byte.
struct Quad {
  char which;
  double l, t, r, b;
  uint32_t alpha = 255;
};

class TransitionTest : public GraphicsTest {
 protected:
  void SetUp() override {
    RFoundation& f = Foundation();
    GraphicsTest::SetUp();
    GR_Window_Set_Region_Size(320, 240, true);
    f.ROptions.showerrors = false;
    f.ROptions.logerrors = false;
    room.r_width = 320;
    room.r_height = 240;
    room.r_showcolor = true;
    World().Run_CurrentRoom = &room;
  }
  void TearDown() override {
    World_Reset();
    GraphicsTest::TearDown();
  }

  // The old room red, the new room blue, as a room change leaves them.
  void Prepare(int32_t kind) {
    room.r_color = kRoomRed;
    GR_Transition_Prepare(room, kind);
    room.r_color = kRoomBlue;
    GR_Screen_Redraw(room);
  }

  // The quads of one frame of kind at f.
  std::vector<Quad> Frame(int32_t kind, double f) {
    DrawRecorder recorder;
    GR_Transition_Draw(kind, f);
    std::vector<Quad> out;
    for (const RRecordedQuad& q : recorder.quads) {
      char which = q.texture == Tex(World().GR_Transition_SurfaceOld)   ? 'o'
                   : q.texture == Tex(World().GR_Transition_SurfaceNew) ? 'n'
                                                                        : '?';
      out.push_back({which, q.Left(), q.Top(), q.Right(), q.Bottom(), q.Alpha()});
    }
    return out;
  }
  static const TD3DTexture* Tex(int32_t surface) {
    int32_t tex = GR_Surface_Get_Texture(surface);
    return tex >= 0 ? Device().GR_Texture_List[tex].tex : nullptr;
  }
  static std::string Show(const std::vector<Quad>& quads) {
    std::string s;
    for (const Quad& q : quads)
      s += std::string(1, q.which) + "(" + std::to_string(q.l) + "," + std::to_string(q.t) + "," +
           std::to_string(q.r) + "," + std::to_string(q.b) + " a" + std::to_string(q.alpha) + ") ";
    return s;
  }
  static bool Same(const std::vector<Quad>& a, const std::vector<Quad>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
      if (a[i].which != b[i].which || std::fabs(a[i].l - b[i].l) > 1e-3 ||
          std::fabs(a[i].t - b[i].t) > 1e-3 || std::fabs(a[i].r - b[i].r) > 1e-3 ||
          std::fabs(a[i].b - b[i].b) > 1e-3 || a[i].alpha != b[i].alpha)
        return false;
    return true;
  }

  CRoom room;
};

TEST_F(TransitionTest, BuiltInKindsDrawTheirFrames) {
  Prepare(1);
  const Quad o{'o', 0, 0, 320, 240};
  const struct {
    int32_t kind;
    double f;
    std::vector<Quad> quads;
  } cases[] = {
      {1, 0, {o, {'n', 0, 0, 0, 240}}},
      {1, 0.5, {o, {'n', 0, 0, 160, 240}}},
      {1, 1, {o, {'n', 0, 0, 320, 240}}},
      {2, 0.5, {o, {'n', 160, 0, 320, 240}}},
      {4, 0.25, {o, {'n', 0, 180, 320, 240}}},
      {5, 0.5, {o, {'n', 80, 60, 240, 180}}},
      {7, 0.5, {o, {'n', 160, 0, 480, 240}}},
      {8, 0.5, {o, {'n', 0, -120, 320, 120}}},
      {14, 0.5, {{'o', 160, 0, 480, 240}, {'n', -160, 0, 160, 240}}},
      {17, 1, {{'o', 0, -240, 320, 0}, {'n', 0, 0, 320, 240}}},
      // Half a turn at a quarter of the size, centred (the half pixel turns with it).
      {18, 0.25, {o, {'n', 121, 91, 201, 151}}},
      {19, 1, {o, {'n', 0, 0, 320, 240}}},  // a whole turn
      {20, 0, {o, {'n', 0, 0, 320, 240, 0}}},
      {20, 0.5, {o, {'n', 0, 0, 320, 240, 128}}},
      {21, 0.25, {{'o', 0, 0, 320, 240, 128}}},
      {21, 0.5, {{'o', 0, 0, 320, 240, 0}}},
      {21, 1, {{'n', 0, 0, 320, 240, 255}}},
      {10, 1, {{'n', 0, 0, 320, 240}}},
  };
  for (const auto& c : cases) {
    std::vector<Quad> got = Frame(c.kind, c.f);
    EXPECT_TRUE(Same(got, c.quads)) << "kind " << c.kind << " at " << c.f << ": " << Show(got);
  }
}

TEST_F(TransitionTest, InterlacedKindsAddEveryOtherStripThenReveal) {
  Prepare(10);
  ASSERT_EQ(World().GR_Transition_Steps, 80);
  // Count 20 of 80: strips 0..20 of the new room over the old, 4 pixels wide, 8 apart.
  std::vector<Quad> q = Frame(10, 0.25);
  ASSERT_EQ(q.size(), 22u);
  EXPECT_EQ(q[0].which, 'o');
  for (int i = 0; i <= 20; i++)
    EXPECT_TRUE(Same({q[size_t(i) + 1]}, {{'n', 8.0 * i, 0, 8.0 * i + 4, 240}})) << i;
  // From the right: the last 21 strips (20..40).
  q = Frame(11, 0.25);
  ASSERT_EQ(q.size(), 22u);
  EXPECT_TRUE(Same({q[1]}, {{'n', 160, 0, 164, 240}}));
  // Count 60: the side reveal at (60 - 40) / 40 behind all 41 strips; rows for the top.
  q = Frame(10, 0.75);
  ASSERT_EQ(q.size(), 43u);
  EXPECT_TRUE(Same({q[0], q[1]}, {{'o', 0, 0, 320, 240}, {'n', 0, 0, 160, 240}}));
  q = Frame(12, 0.25);
  EXPECT_TRUE(Same({q[2]}, {{'n', 0, 6, 320, 9}}));  // round(240 / 80 x 2), round(3)
}

TEST_F(TransitionTest, OneStepPlaysTwoFramesThenTheScreenShowsTheNewRoom) {
  RWorld& w = World();
  RDevice& d = Device();
  GR_Transition_Set_Steps(1);
  Prepare(20);
  const int32_t old_id = w.GR_Transition_SurfaceOld, new_id = w.GR_Transition_SurfaceNew;
  ASSERT_TRUE(GR_Surface_Exists(old_id));
  ASSERT_EQ(d.GR_Surface_Current, new_id);  // the new room's first picture went there
  EXPECT_EQ(GR_Surface_Get_Pixel(old_id, 10, 10), uint32_t(kRoomRed));
  EXPECT_EQ(GR_Surface_Get_Pixel(new_id, 10, 10), uint32_t(kRoomBlue));
  DrawRecorder recorder;
  GR_Transition_Perform();
  ASSERT_EQ(recorder.quads.size(), 4u);  // old, then new at fractions 0 and 1
  EXPECT_EQ(recorder.quads[1].Alpha(), 0u);
  EXPECT_EQ(recorder.quads[3].Alpha(), 255u);
  EXPECT_FALSE(GR_Surface_Exists(old_id));
  EXPECT_FALSE(GR_Surface_Exists(new_id));
  EXPECT_EQ(w.GR_Transition_SurfaceOld, -1);
  EXPECT_EQ(d.GR_Surface_Current, -1);
  EXPECT_EQ(Pixel(100, 100), 0xFF0000FFu);
}

TEST_F(TransitionTest, WithoutAKindOrASurfaceTheRoomChangesWithoutOne) {
  RWorld& w = World();
  RDevice& d = Device();
  for (int32_t kind : {0, 22, -1}) {
    Prepare(kind);
    EXPECT_EQ(w.GR_Transition_SurfaceOld, -1) << kind;
    EXPECT_EQ(d.GR_Surface_Current, -1) << kind;
    DrawRecorder recorder;
    GR_Transition_Perform();
    EXPECT_TRUE(recorder.quads.empty()) << kind;
    EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu) << kind;  // the new room drawn on the screen
  }
  // No region to make surfaces of: cancelled.
  d.GR_D3D_RegionWidth = 0;
  Prepare(3);
  EXPECT_EQ(w.GR_Transition_Kind, -1);
  EXPECT_EQ(d.GR_Surface_Current, -1);
  // A prepared transition that is not played gives the screen back.
  d.GR_D3D_RegionWidth = 320;
  Prepare(3);
  ASSERT_GE(d.GR_Surface_Current, 0);
  GR_Transition_Drop();
  EXPECT_EQ(d.GR_Surface_Current, -1);
  EXPECT_EQ(w.GR_Transition_SurfaceNew, -1);
}

std::vector<std::vector<double>> calls;
bool fail_call = false;

bool RecordCall(int32_t index, CInstance*, CInstance*, int32_t argc, RValue* args, bool checkargs,
                RValue&) {
  std::vector<double> call{double(index), double(argc), checkargs ? 1.0 : 0.0};
  for (int i = 0; i < argc; i++) call.push_back(args[i].val);
  calls.push_back(call);
  if (fail_call) Script().Code_ErrorText = "boom";
  return !fail_call;
}

TEST_F(TransitionTest, DefinedKindsRunTheirFunction) {
  RWorld& w = World();
  const RScriptWorld installed = Code_Script_World();
  Code_Script_Install({RecordCall});
  w.GR_Transition_Funcs.assign(1030, -1);
  w.GR_Transition_Names.assign(1030, "");
  w.GR_Transition_Funcs[3] = Code_Function_ScriptBase + 7;  // a built-in kind played by a script
  w.GR_Transition_Names[3] = "scr_wipe";
  w.GR_Transition_Funcs[40] = 5;  // a built-in function: calls nothing
  w.GR_Transition_Steps = 2;
  Prepare(3);
  calls.clear();
  GR_Transition_Perform();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1], (std::vector<double>{7, 5, 0, 0, 1, 320, 240, 0.5}));
  EXPECT_EQ(calls[2][7], 1.0);

  Prepare(3);
  fail_call = true;
  Script().Code_ErrorLast.clear();
  GR_Transition_Draw(3, 0.5);
  fail_call = false;
  EXPECT_EQ(Script().Code_ErrorLast.substr(Script().Code_ErrorLast.rfind('\n') + 1),
            "ERROR in transition function scr_wipe\rboom");
  calls.clear();
  Script().Code_ErrorLast.clear();
  EXPECT_TRUE(Frame(40, 0.5).empty());
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Script().Code_ErrorLast, "");
  GR_Transition_Draw(25, 0.5);
  EXPECT_EQ(Script().Code_ErrorLast.substr(Script().Code_ErrorLast.rfind('\n') + 1),
            "Transition Function does not exist.");
  Code_Script_Install(installed);
}

}  // namespace
