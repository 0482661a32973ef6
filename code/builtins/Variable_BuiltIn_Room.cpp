// The global built-in variables of the current room: its instances, settings, background layers
// and views. Without a current room they read 0 (or "") and writes do nothing.
#include "code/Code_Error.h"
#include "code/builtins/Variable_BuiltIn.h"
#include "code/builtins/Variable_BuiltIn_Rows.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/World_Context.h"
#include "runner/resources/Background_Main.h"

namespace {

template <auto F>
auto* RoomField(CInstance*, int32_t) {
  // The room is looked up on each call, so the rows follow a change of room without being
  // registered again; the instance plays no part.
  return World().Run_CurrentRoom ? &(World().Run_CurrentRoom->*F) : nullptr;
}

template <auto F>
auto* LayerField(CInstance*, int32_t index) {
  // The index is clamped before it reaches the array: background_x[-1] and
  // background_x[Room_LayerCount] both work on layer 0.
  return World().Run_CurrentRoom ? &(World().Run_CurrentRoom->r_background[Variable_BuiltIn_Index(
                                         index, Room_LayerCount)].*
                                     F)
                                 : nullptr;
}

template <auto F>
auto* ViewField(CInstance*, int32_t index) {
  // Views are clamped by their own count, again with 0 for an index out of range.
  return World().Run_CurrentRoom
             ? &(World().Run_CurrentRoom->r_view[Variable_BuiltIn_Index(index, Room_ViewCount)].*F)
             : nullptr;
}

template <auto F>
void AddLayer(const char* name) {
  // For a field of an arithmetic type AddField also makes a real reader, which asks the locator
  // for index 0; read that way, the row gives layer 0.
  Variable_BuiltIn_AddField<LayerField<F>>(name);
}
template <auto F>
void AddView(const char* name) {
  Variable_BuiltIn_AddField<ViewField<F>>(name);
}

bool var_get_instance_count(CInstance*, int32_t, RValue& val) {
  Code_SetReal(val, World().Run_CurrentRoom ? World().Run_CurrentRoom->Number() : 0);
  return true;
}

bool var_get_instance_id(CInstance*, int32_t index, RValue& val) {
  // The index goes to GetInstance unclamped, so a bad one is not turned into instance 0 here as it
  // would be for layers and views. A null answer, or no current room, reads -4.
  const CInstance* inst =
      World().Run_CurrentRoom ? World().Run_CurrentRoom->GetInstance(index) : nullptr;
  Code_SetReal(val, inst ? inst->i_id : -4);
  return true;
}

bool var_set_room_speed(CInstance*, int32_t, const RValue& val) {
  const int32_t speed = Round_Int32(val.val);
  // The test sees the rounded value: 0.4 becomes 0 and is refused, 0.6 becomes 1 and is stored. It
  // comes before the room is looked at, so a bad speed is reported even without a current room,
  // and false tells the caller that nothing was written.
  if (speed <= 0) {
    Code_Error_Report("Trying to set the room speed to a value <= 0.", false);
    return false;
  }
  if (World().Run_CurrentRoom) World().Run_CurrentRoom->r_speed = speed;
  return true;
}

// The width or height of layer index's background resource; 0 when it does not exist.
template <int32_t (CBackground::*Measure)() const>
bool var_get_background_size(CInstance* inst, int32_t index, RValue& val) {
  // Calling the locator directly reuses its clamping and its null without a room. The layer holds
  // only a resource index, so the size comes from the background list and leaves out
  // background_xscale and background_yscale.
  const int32_t* ind = LayerField<&CBack::index>(inst, index);
  const CBackground* back = ind ? World().Background_List.Get(*ind) : nullptr;
  Code_SetReal(val, back ? (back->*Measure)() : 0);
  return true;
}

}  // namespace

void Variable_RegisterRoomBuiltIns() {
  Variable_AddBuiltIn("instance_count", var_get_instance_count, nullptr, false);
  Variable_AddBuiltIn("instance_id", var_get_instance_id, nullptr, false);
  Variable_BuiltIn_AddReadOnly<RoomField<&CRoom::r_width>>("room_width");
  Variable_BuiltIn_AddReadOnly<RoomField<&CRoom::r_height>>("room_height");
  Variable_BuiltIn_AddField<RoomField<&CRoom::r_caption>>("room_caption");
  // The getter comes from the locator but the setter does not: Variable_BuiltIn_Set would store 0
  // or a negative speed without complaint.
  Variable_AddBuiltIn("room_speed", Variable_BuiltIn_Get<RoomField<&CRoom::r_speed>>,
                      var_set_room_speed, true);
  Variable_BuiltIn_AddField<RoomField<&CRoom::r_persistent>>("room_persistent");
  Variable_BuiltIn_AddField<RoomField<&CRoom::r_color>>("background_color");
  Variable_BuiltIn_AddField<RoomField<&CRoom::r_showcolor>>("background_showcolor");
  AddLayer<&CBack::visible>("background_visible");
  AddLayer<&CBack::foreground>("background_foreground");
  AddLayer<&CBack::index>("background_index");
  AddLayer<&CBack::x>("background_x");
  AddLayer<&CBack::y>("background_y");
  Variable_AddBuiltIn("background_width", var_get_background_size<&CBackground::Width>, nullptr,
                      false);
  Variable_AddBuiltIn("background_height", var_get_background_size<&CBackground::Height>, nullptr,
                      false);
  AddLayer<&CBack::htiled>("background_htiled");
  AddLayer<&CBack::vtiled>("background_vtiled");
  AddLayer<&CBack::xscale>("background_xscale");
  AddLayer<&CBack::yscale>("background_yscale");
  AddLayer<&CBack::hspeed>("background_hspeed");
  AddLayer<&CBack::vspeed>("background_vspeed");
  AddLayer<&CBack::blend>("background_blend");
  AddLayer<&CBack::alpha>("background_alpha");
  Variable_BuiltIn_AddField<RoomField<&CRoom::r_enableviews>>("view_enabled");
  // This field lives in the run state and not in the room, so it is read even without a current
  // room.
  Variable_BuiltIn_AddReadOnly<Variable_BuiltIn_Run<&RRunGlobal::Run_ViewCurrent>>("view_current");
  // The view rows differ only in the member pointer; getter, setter and clamping are shared
  // through ViewField.
  AddView<&CView::visible>("view_visible");
  AddView<&CView::xview>("view_xview");
  AddView<&CView::yview>("view_yview");
  AddView<&CView::wview>("view_wview");
  AddView<&CView::hview>("view_hview");
  AddView<&CView::xport>("view_xport");
  AddView<&CView::yport>("view_yport");
  AddView<&CView::wport>("view_wport");
  AddView<&CView::hport>("view_hport");
  AddView<&CView::angle>("view_angle");
  AddView<&CView::hborder>("view_hborder");
  AddView<&CView::vborder>("view_vborder");
  AddView<&CView::hspeed>("view_hspeed");
  AddView<&CView::vspeed>("view_vspeed");
  AddView<&CView::index>("view_object");
}
