// The world transform and the stack of saved world transforms.
#include <cmath>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_3D.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_D3DX8.h"

namespace {

// Every rotation turns by the negated angle.
float Radians(double angle) { return static_cast<float>(-angle * M_PI / 180.0); }

TD3DMatrix Translation(double x, double y, double z) {
  TD3DMatrix m;
  D3DXMatrixTranslation(&m, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  return m;
}

TD3DMatrix Scaling(double x, double y, double z) {
  TD3DMatrix m;
  D3DXMatrixScaling(&m, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  return m;
}

// The rotation routine is a template argument, so one body serves the X, Y and Z rotations.
template <auto& Rotation>
TD3DMatrix Rotated(double angle) {
  TD3DMatrix m;
  Rotation(&m, Radians(angle));
  return m;
}

TD3DMatrix RotationAxis(double xa, double ya, double za, double angle) {
  TD3DVector axis =
      GR_D3DX8_Vector3(static_cast<float>(xa), static_cast<float>(ya), static_cast<float>(za));
  TD3DMatrix m;
  D3DXMatrixRotationAxis(&m, &axis, Radians(angle));
  return m;
}

// Replaces the world transform outright; without a device the call does nothing and reports
// nothing.
void SetWorld(const TD3DMatrix& m) {
  RDevice& d = Device();
  if (d.GR_D3D_Device) d.GR_D3D_Device->SetTransform(kTS_World, m);
}

// W := W x M: the new transformation applies after those already in place.
void AddWorld(const TD3DMatrix& m) {
  RDevice& d = Device();
  if (!d.GR_D3D_Device) return;
  TD3DMatrix world, product;
  // Direct3D uses row vectors, so the left factor acts on a point first. On an identity world,
  // GR_3D_Transform_Add_Translation(10, 0, 0) followed by GR_3D_Transform_Add_Scaling(2, 2, 2)
  // takes x = 1 to 11 and then to 22; the other order gives 12.
  d.GR_D3D_Device->GetTransform(kTS_World, world);
  D3DXMatrixMultiply(&product, &world, &m);
  d.GR_D3D_Device->SetTransform(kTS_World, product);
}

}  // namespace

void GR_3D_Transform_Set_Identity() {
  TD3DMatrix m;
  GR_D3DX8_Matrix_Identity(m);
  SetWorld(m);
}
void GR_3D_Transform_Set_Translation(double x, double y, double z) {
  SetWorld(Translation(x, y, z));
}
void GR_3D_Transform_Set_Scaling(double x, double y, double z) { SetWorld(Scaling(x, y, z)); }
void GR_3D_Transform_Set_Rotation_X(double angle) { SetWorld(Rotated<D3DXMatrixRotationX>(angle)); }
void GR_3D_Transform_Set_Rotation_Y(double angle) { SetWorld(Rotated<D3DXMatrixRotationY>(angle)); }
void GR_3D_Transform_Set_Rotation_Z(double angle) { SetWorld(Rotated<D3DXMatrixRotationZ>(angle)); }
void GR_3D_Transform_Set_Rotation_Axis(double xa, double ya, double za, double angle) {
  SetWorld(RotationAxis(xa, ya, za, angle));
}

void GR_3D_Transform_Add_Translation(double x, double y, double z) {
  AddWorld(Translation(x, y, z));
}
void GR_3D_Transform_Add_Scaling(double x, double y, double z) { AddWorld(Scaling(x, y, z)); }
void GR_3D_Transform_Add_Rotation_X(double angle) { AddWorld(Rotated<D3DXMatrixRotationX>(angle)); }
void GR_3D_Transform_Add_Rotation_Y(double angle) { AddWorld(Rotated<D3DXMatrixRotationY>(angle)); }
void GR_3D_Transform_Add_Rotation_Z(double angle) { AddWorld(Rotated<D3DXMatrixRotationZ>(angle)); }
void GR_3D_Transform_Add_Rotation_Axis(double xa, double ya, double za, double angle) {
  AddWorld(RotationAxis(xa, ya, za, angle));
}

// A top of -1 means empty; the saved matrices stay in their slots until pushes overwrite them.
void GR_3D_Transform_Stack_Clear() { Device().GR_3D_StackTop = -1; }

bool GR_3D_Transform_Stack_Empty() { return Device().GR_3D_StackTop < 0; }

bool GR_3D_Transform_Stack_Push() {
  RDevice& d = Device();
  // The top is an index, so GR_3D_StackSize - 1 is the last slot; a push on a full stack returns
  // false and changes nothing.
  if (d.GR_3D_StackTop >= GR_3D_StackSize - 1) return false;
  d.GR_3D_StackTop++;
  TD3DMatrix& slot = d.GR_3D_Stack[static_cast<size_t>(d.GR_3D_StackTop)];
  // Without a device the slot keeps its old content, but the level still counts, so pushes and
  // pops stay paired.
  if (d.GR_D3D_Device) d.GR_D3D_Device->GetTransform(kTS_World, slot);
  return true;
}

bool GR_3D_Transform_Stack_Pop() {
  // The matrix is restored before its level is dropped, since GR_3D_Transform_Stack_Top reads the
  // slot at the current top.
  if (!GR_3D_Transform_Stack_Top()) return false;
  Device().GR_3D_StackTop--;
  return true;
}

// Reapplies the saved world and keeps it on the stack, so several objects can start from the same
// base.
bool GR_3D_Transform_Stack_Top() {
  RDevice& d = Device();
  if (GR_3D_Transform_Stack_Empty()) return false;
  SetWorld(d.GR_3D_Stack[static_cast<size_t>(d.GR_3D_StackTop)]);
  return true;
}

// Drops the last saved world without applying it; the current transform stays in force.
bool GR_3D_Transform_Stack_Discard() {
  if (GR_3D_Transform_Stack_Empty()) return false;
  Device().GR_3D_StackTop--;
  return true;
}
