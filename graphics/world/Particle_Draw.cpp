// Drawing particle systems, their merge into the room's depth order, and the shape sprites.
#include <cmath>
#include <memory>

#include "graphics/device/Graphics_D3D.h"
#include "graphics/world/Particle_Form.h"
#include "graphics/world/Particle_Internal.h"
#include "graphics/world/Particle_Main.h"
#include "platform/picture/Picture.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Round.h"
#include "runner/resources/Sprite_Class.h"
#include "runner/resources/Sprite_Main.h"

namespace {

constexpr int kShapeSize = 64;

// The type's own sprite comes first, then its built-in shape; null when the shape number is out of
// range or its sprite has not been made.
const CSprite* SpriteOf(const RParticleType& t) {
  if (const CSprite* spr = World().Sprite_List.Get(t.sprite)) return spr;
  return t.shape >= 0 && t.shape < Particle_ShapeCount
             ? World().Particle_Shapes[static_cast<size_t>(t.shape)].get()
             : nullptr;
}

// additive tells whether the additive blend is on; it is switched only when a particle needs
// the other one.
void DrawParticle(const RParticleSystem& sys, const RParticle& p, bool& additive) {
  // Also keeps the division by lifetime below away from 0.
  if (p.lifetime <= 0) return;
  const RParticleType& t = Particle_TypeOf(p);
  const CSprite* spr = SpriteOf(t);
  if (!spr || spr->Count() == 0) return;
  int32_t image = p.spritestart;
  if (t.spriteanim && t.spritestretch) {
    // Spreads the images over the whole life: with 8 images, age 15 of 30 gives 8 * 15 / 30 = 4,
    // added to the start image.
    image += Trunc_Int32(std::floor(static_cast<double>(spr->Count()) * p.age / p.lifetime));
  } else if (t.spriteanim) {
    image += p.age;
  }
  const double angle =
      p.ang + (t.angdir ? p.dir : 0) + Particle_Wiggle(p.age + 2 * p.ran, 16) * t.angrand;
  const double s = p.size + Particle_Wiggle(p.age + p.ran, 16) * t.sizerand;
  if (t.additiveblend != additive) {
    additive = t.additiveblend;
    GR_D3D_Set_Blend_Mode(additive ? 1 : 0);
  }
  spr->Draw(image, p.x + sys.xdraw, p.y + sys.ydraw, t.xscale * s, t.yscale * s, angle, p.color,
            p.alpha);
}

bool DrawnByRoom(const RParticleSystem& s) { return s.created && s.automaticdraw; }

// A depth belongs to the group drawn at d: d itself or less than the merge step below it.
bool InGroup(double depth, double d) {
  // The range reaches downwards only: a depth above d is outside, however near it is.
  return depth == d || (depth < d && d - depth < Particle_MergeStep);
}

}  // namespace

void Particle_System_Draw(int32_t ind) {
  const RParticleSystem* sys = Particle_System_Get(ind);
  if (!sys) return;
  const bool interpolation = GR_D3D_Get_Texture_Interpolation();
  GR_D3D_Set_Texture_Interpolation(true);
  // Takes the normal blend mode (0) to be on at entry; DrawParticle keeps this flag in step with
  // its switches, so the mode needs putting back only when the last one left it additive.
  bool additive = false;
  // Later particles cover earlier ones, so the direction of the walk through the array decides
  // which end lies on top.
  if (sys->oldtonew) {
    for (int32_t i = 0; i < sys->pcount; i++)
      DrawParticle(*sys, sys->particles[static_cast<size_t>(i)], additive);
  } else {
    for (int32_t i = sys->pcount - 1; i >= 0; i--)
      DrawParticle(*sys, sys->particles[static_cast<size_t>(i)], additive);
  }
  if (additive) GR_D3D_Set_Blend_Mode(0);
  GR_D3D_Set_Texture_Interpolation(interpolation);
}

double Particle_System_Max_Depth() {
  double best = Particle_NoDepth;
  for (const RParticleSystem& s : World().Particle_Systems)
    if (DrawnByRoom(s) && s.depth > best) best = s.depth;
  return best;
}

// Starting from Particle_System_Max_Depth, repeated calls step down through the depths until
// Particle_NoDepth. Leaving out d's own group keeps systems that Particle_System_Draw_At_Depth(d)
// has drawn from being drawn a second time.
double Particle_System_Next_Depth(double d) {
  double best = Particle_NoDepth;
  for (const RParticleSystem& s : World().Particle_Systems)
    if (DrawnByRoom(s) && !InGroup(s.depth, d) && s.depth < d && s.depth > best) best = s.depth;
  return best;
}

// Within a group the systems are drawn in slot order, not by their small differences in depth.
void Particle_System_Draw_At_Depth(double d) {
  for (int32_t i = 0; i < Particle_SystemCount(); i++)
    if (DrawnByRoom(World().Particle_Systems[static_cast<size_t>(i)]) &&
        InGroup(World().Particle_Systems[static_cast<size_t>(i)].depth, d))
      Particle_System_Draw(i);
}

// Each shape is a white image whose alpha is the intensity of its picture, origin at the centre.
void Particle_Init_Shapes() {
  World().Particle_ShapesReady = true;
  TPicture white{kShapeSize, kShapeSize,
                 std::vector<uint32_t>(size_t{kShapeSize} * kShapeSize, 0xFFFFFFFFu)};
  for (int32_t i = 0; i < Particle_ShapeCount; i++) {
    const TPicture& grey = TParticleForm::ShapeImage(i);
    CSprite picture;
    // This sprite only carries the grey picture to SetAlphaFromSprite; the shape that stays is the
    // white one, so its tint can come from the particle's colour.
    picture.CreateFromBitmap(&grey, -1, false, 0, 0);
    auto shape = std::make_unique<CSprite>();
    shape->CreateFromBitmap(&white, -1, false, kShapeSize / 2, kShapeSize / 2);
    shape->SetAlphaFromSprite(&picture);
    World().Particle_Shapes[static_cast<size_t>(i)] = std::move(shape);
  }
}
