// The per-instance built-in variables: fields of the instance, read plainly or through its
// accessors, written plainly or through the writers that keep position, box, image, direction
// and speed consistent.
#include "code/builtins/Variable_BuiltIn.h"
#include "code/builtins/Variable_BuiltIn_Rows.h"
#include "run/Instance_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Sprite_Main.h"

namespace {

// A locator whose address the generic getter and setter use directly, so a write runs no CInstance
// method. The index is ignored. inst must point at an instance: the address is formed without a
// test, and the null those routines check for never comes from here.
template <auto F>
auto* Field(CInstance* inst, int32_t) {
  return &(inst->*F);
}

// Load picks the conversion from the accessor's return type: a std::string becomes a text,
// everything else a real, so a bool reads 1 or 0.
template <auto Read>
bool var_get_member(CInstance* inst, int32_t, RValue& val) {
  Variable_BuiltIn_Load(val, (inst->*Read)());
  return true;
}

// Gives the number of var_get_member without filling an RValue; rows register both with the same
// Read so that they agree.
template <auto Read>
double var_real_member(CInstance* inst) {
  return static_cast<double>((inst->*Read)());
}

template <auto Write>
bool var_set_member(CInstance* inst, int32_t, const RValue& val) {
  // The writer's own parameter type decides the conversion: for an int32_t parameter 2.6 arrives
  // as 3, for a double it stays 2.6. ArgOf matches only void methods with one parameter, so
  // another signature does not compile.
  typename Variable_BuiltIn_ArgOf<decltype(Write)>::type arg{};
  Variable_BuiltIn_Store(arg, val);
  (inst->*Write)(arg);
  return true;
}

// A row read through an accessor and written through a writer.
template <auto Read, auto Write>
void AddMember(const char* name) {
  Variable_AddBuiltIn(name, var_get_member<Read>, var_set_member<Write>, true,
                      var_real_member<Read>);
}
template <auto Read>
void AddMemberReadOnly(const char* name) {
  Variable_AddBuiltIn(name, var_get_member<Read>, nullptr, false, var_real_member<Read>);
}

// SetPosition takes both coordinates, so each of this pair reads the other one back and passes it
// on unchanged.
void var_setreal_x(CInstance* inst, double v) { inst->SetPosition(v, inst->y()); }
void var_setreal_y(CInstance* inst, double v) { inst->SetPosition(inst->x(), v); }

template <TSetRealRoutine SetReal>
bool var_set_real(CInstance* inst, int32_t, const RValue& val) {
  SetReal(inst, val.val);
  return true;
}

// A position row: read plainly, written through SetPosition.
template <auto Read, TSetRealRoutine SetReal>
void AddPosition(const char* name) {
  // SetReal is registered twice, wrapped for an RValue and bare as the last argument for a plain
  // double, so both ways of writing end in SetPosition.
  Variable_AddBuiltIn(name, var_get_member<Read>, var_set_real<SetReal>, true,
                      var_real_member<Read>, SetReal);
}

bool var_get_alarm(CInstance* inst, int32_t index, RValue& val) {
  Code_SetReal(val, inst->GetAlarm(Variable_BuiltIn_Index(index, Instance_AlarmCount)));
  return true;
}

bool var_set_alarm(CInstance* inst, int32_t index, const RValue& val) {
  // Clamped as in the getter, so alarm[-1] reads and writes alarm 0. The value is rounded: 29.7 is
  // stored as 30.
  inst->SetAlarm(Variable_BuiltIn_Index(index, Instance_AlarmCount), Round_Int32(val.val));
  return true;
}

// The member pointer selects the side at compile time, so one body serves the four bbox_ rows;
// each read asks bbox() anew.
template <int32_t TRect::*Side>
bool var_get_bbox(CInstance* inst, int32_t, RValue& val) {
  Code_SetReal(val, inst->bbox().*Side);
  return true;
}

bool var_get_image_single(CInstance* inst, int32_t, RValue& val) {
  // Any speed other than 0, negative ones too, reads as -1; with speed 0 and image index 3 it
  // reads 3.
  Code_SetReal(val, inst->i_imagespeed != 0 ? -1 : inst->i_imageindex);
  return true;
}

// The inverse of the getter: writing 3 sets the image index to 3 and the speed to 0, so 3 reads
// back. A negative value sets the speed to 1, whatever it was before, and leaves the image index
// alone.
bool var_set_image_single(CInstance* inst, int32_t, const RValue& val) {
  if (val.val >= 0) {
    inst->i_imageindex = val.val;
    inst->i_imagespeed = 0;
  } else {
    inst->i_imagespeed = 1;
  }
  return true;
}

// A measure of the instance's sprite scaled by the instance's scale; 0 without the sprite.
template <int32_t (CSprite::*Measure)() const, bool Vertical>
bool var_get_sprite(CInstance* inst, int32_t, RValue& val) {
  const CSprite* sprite = World().Sprite_List.Get(inst->spriteindex());
  // The scale keeps its sign: a sprite 32 wide at a horizontal scale of -2 gives -64. Vertical
  // must fit Measure, as nothing checks the pairing.
  const double scale = Vertical ? inst->imagescaley() : inst->imagescalex();
  Code_SetReal(val, sprite ? (sprite->*Measure)() * scale : 0);
  return true;
}

}  // namespace

// The helper chosen for a row decides what a write does: AddMember goes through a CInstance
// writer, while Variable_BuiltIn_AddField stores into the field and does nothing more. A field
// that other state is derived from belongs with the first.
void Variable_RegisterInstanceBuiltIns() {
  AddPosition<&CInstance::x, var_setreal_x>("x");
  AddPosition<&CInstance::y, var_setreal_y>("y");
  Variable_BuiltIn_AddField<Field<&CInstance::i_xprevious>>("xprevious");
  Variable_BuiltIn_AddField<Field<&CInstance::i_yprevious>>("yprevious");
  Variable_BuiltIn_AddField<Field<&CInstance::i_xstart>>("xstart");
  Variable_BuiltIn_AddField<Field<&CInstance::i_ystart>>("ystart");
  AddMember<&CInstance::hspeed, &CInstance::SetHSpeed>("hspeed");
  AddMember<&CInstance::vspeed, &CInstance::SetVSpeed>("vspeed");
  AddMember<&CInstance::direction, &CInstance::SetDirection>("direction");
  AddMember<&CInstance::speed, &CInstance::SetSpeed>("speed");
  AddMember<&CInstance::friction, &CInstance::SetFriction>("friction");
  AddMember<&CInstance::gravity, &CInstance::SetGravity>("gravity");
  Variable_BuiltIn_AddField<Field<&CInstance::i_gravitydir>>("gravity_direction");
  AddMemberReadOnly<&CInstance::objectindex>("object_index");
  Variable_BuiltIn_AddReadOnly<Field<&CInstance::i_id>>("id");
  // No real reader is given: such a routine takes only the instance and could not tell which alarm
  // is meant.
  Variable_AddBuiltIn("alarm", var_get_alarm, var_set_alarm, true);
  Variable_BuiltIn_AddField<Field<&CInstance::i_solid>>("solid");
  AddMember<&CInstance::visible, &CInstance::SetVisible>("visible");
  Variable_BuiltIn_AddField<Field<&CInstance::i_persistent>>("persistent");
  AddMember<&CInstance::depth, &CInstance::SetDepth>("depth");
  Variable_AddBuiltIn("bbox_left", var_get_bbox<&TRect::Left>, nullptr, false);
  Variable_AddBuiltIn("bbox_right", var_get_bbox<&TRect::Right>, nullptr, false);
  Variable_AddBuiltIn("bbox_top", var_get_bbox<&TRect::Top>, nullptr, false);
  Variable_AddBuiltIn("bbox_bottom", var_get_bbox<&TRect::Bottom>, nullptr, false);
  AddMember<&CInstance::spriteindex, &CInstance::SetSpriteIndex>("sprite_index");
  // image_index, image_single and image_speed share two fields: after image_single = 2,
  // image_index reads 2 and image_speed 0.
  Variable_BuiltIn_AddField<Field<&CInstance::i_imageindex>>("image_index");
  Variable_AddBuiltIn("image_single", var_get_image_single, var_set_image_single, true);
  AddMemberReadOnly<&CInstance::imagenumber>("image_number");
  Variable_AddBuiltIn("sprite_width", var_get_sprite<&CSprite::Width, false>, nullptr, false);
  Variable_AddBuiltIn("sprite_height", var_get_sprite<&CSprite::Height, true>, nullptr, false);
  Variable_AddBuiltIn("sprite_xoffset", var_get_sprite<&CSprite::XOrigin, false>, nullptr, false);
  Variable_AddBuiltIn("sprite_yoffset", var_get_sprite<&CSprite::YOrigin, true>, nullptr, false);
  AddMember<&CInstance::imagescalex, &CInstance::SetImageScaleX>("image_xscale");
  AddMember<&CInstance::imagescaley, &CInstance::SetImageScaleY>("image_yscale");
  AddMember<&CInstance::imageangle, &CInstance::SetImageAngle>("image_angle");
  Variable_BuiltIn_AddField<Field<&CInstance::i_imagealpha>>("image_alpha");
  Variable_BuiltIn_AddField<Field<&CInstance::i_imageblend>>("image_blend");
  Variable_BuiltIn_AddField<Field<&CInstance::i_imagespeed>>("image_speed");
  AddMember<&CInstance::maskindex, &CInstance::SetMaskIndex>("mask_index");
  AddMemberReadOnly<&CInstance::pathindex>("path_index");
  AddMember<&CInstance::pathposition, &CInstance::SetPathPosition>("path_position");
  AddMember<&CInstance::pathpositionprevious, &CInstance::SetPathPositionPrevious>(
      "path_positionprevious");
  AddMember<&CInstance::pathspeed, &CInstance::SetPathSpeed>("path_speed");
  Variable_BuiltIn_AddField<Field<&CInstance::i_pathscale>>("path_scale");
  Variable_BuiltIn_AddField<Field<&CInstance::i_pathorientation>>("path_orientation");
  Variable_BuiltIn_AddField<Field<&CInstance::i_pathend>>("path_endaction");
  Variable_BuiltIn_AddField<Field<&CInstance::i_timelineindex>>("timeline_index");
  Variable_BuiltIn_AddField<Field<&CInstance::i_timelineposition>>("timeline_position");
  Variable_BuiltIn_AddField<Field<&CInstance::i_timelinespeed>>("timeline_speed");
  Variable_BuiltIn_AddField<Field<&CInstance::i_timelinerunning>>("timeline_running");
  Variable_BuiltIn_AddField<Field<&CInstance::i_timelineloop>>("timeline_loop");
}
