#include "graphics/device/Device_Context.h"

#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Draw.h"

RDevice Device_Context;

RDevice::RDevice() {
  GR_Draw_Circle_Points(GR_Draw_CirclePrecision, GR_Draw_CircleCos, GR_Draw_CircleSin);
}

void Device_Reset() {
  RDevice& d = Device();
  d.GR_Model_List.clear();  // their recordings' buffers go while the device exists
  GR_Texture_Init();
  GR_D3D_Free();  // the surfaces with it
  d = RDevice{};
}
