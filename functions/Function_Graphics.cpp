/*
 * Exposes display modes, the game window, presenting and screen capture to scripts. Simple setters
 * and getters are stamped out from a few handler templates that take the engine function as a
 * template argument; the handlers written by hand reorder arguments, check names or touch shared
 * state. That state lives in World(), Device() and Foundation(): the automatic drawing flag, the
 * pending reset, the swap and multisample settings and the cursor option. Mode changes reset the
 * device within the call, whereas display_reset records settings and leaves the reset for later.
 */
#include "functions/Function_Graphics.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "functions/Function_File_Name.h"
#include "functions/Function_Main.h"
#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_D3D.h"
#include "graphics/device/Graphics_Sync.h"
#include "graphics/device/Graphics_Window.h"
#include "graphics/world/Room_Draw.h"
#include "platform/picture/Picture.h"
#include "run/Run_Screenshot.h"
#include "run/Run_Secure.h"
#include "run/World_Context.h"
#include "runner/foundation/BM32_Bitmap.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Various.h"

namespace {

using Args = RValue*;

// Thin handlers: a setter of a truth, a getter answering 1 or 0, a getter of a number, a call
// without arguments and a setter of two integers.
template <void (*Set)(bool)>
void SetFlag(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Set(Arg_Bool(a[0]));
}
template <bool (*Get)()>
void GetFlag(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Bool(r, Get());
}
// The auto parameter lets one body serve getters with different numeric return types, as long as
// Result_Real accepts the value.
template <auto Get>
void GetNumber(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, Get());
}
template <void (*Do)()>
void Call(CInstance*, CInstance*, int32_t, Args, RValue&) {
  Do();
}
template <void (*Set)(int, int)>
void SetPair(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Set(Arg_Int(a[0]), Arg_Int(a[1]));
}

// ---- display ----

// A mode change answers whether it took, and the device is reset either way.
void ModeChanged(RValue& r, bool ok) {
  // The mode change was made while the caller evaluated its ok argument, so the device reset below
  // already meets the new mode.
  Result_Bool(r, ok);
  GR_D3D_Reset();
}
void Graphics_DisplaySize(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  ModeChanged(r, Display_SetSize(Arg_Int(a[0]), Arg_Int(a[1])));
}
void Graphics_DisplaySetDepth(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  ModeChanged(r, Display_SetColorDepth(Arg_Int(a[0])));
}
void Graphics_DisplaySetFreq(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  ModeChanged(r, Display_SetFrequency(Arg_Int(a[0])));
}
void Graphics_DisplayAll(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  ModeChanged(r, Display_SetMode(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2]), Arg_Int(a[3])));
}
void Graphics_DisplayTest(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // This asks about a mode without switching to it, so it does not go through ModeChanged and the
  // device is not reset.
  Result_Bool(r, Display_TestMode(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2]), Arg_Int(a[3])));
}

// The reset itself waits for the main loop, after the frame is presented.
void Graphics_DisplayReset(CInstance*, CInstance*, int32_t argc, Args a, RValue&) {
  RDevice& d = Device();
  // Copy is the starting choice and is replaced below when multisampling is chosen, so an earlier
  // call's discard setting does not linger.
  d.GR_D3D_SwapEffect = kSwap_Copy;
  // The argument is optional: without one, wanted is 0 and multisampling is turned off. A fraction
  // is cut downwards, so 4.7 becomes 4.
  double wanted = argc > 0 ? std::floor(Arg_Real(a[0])) : 0.0;
  // Just 2, 4 and 8 get through; 3 or 16 gives 0. Testing the double before the cast also keeps
  // huge values and NaN away from the integer conversion.
  d.GR_D3D_MultiSample =
      wanted == 2 || wanted == 4 || wanted == 8 ? static_cast<int32_t>(wanted) : 0;
  // Direct3D allows multisampling only with the discard swap effect, so the two settings have to
  // change together.
  if (d.GR_D3D_MultiSample != 0) d.GR_D3D_SwapEffect = kSwap_Discard;
  World().Display_ResetPending = true;
}

// ---- the window ----

void Graphics_WindowCaption(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Window_Set_Caption(Arg_Text(a[0]));
}
void Graphics_WindowGetCaption(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Text(r, GR_Window_Get_Caption());
}
void Graphics_WindowCursor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The cursor option is kept in step with the window: -1 switches showcursor off and other
  // numbers switch it on. Changing one without the other would leave them disagreeing.
  int cursor = Arg_Int(a[0]);
  GR_Window_Set_Cursor(cursor);
  Foundation().ROptions.showcursor = cursor != -1;
}
void Graphics_WindowColor(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The signed script integer is reinterpreted as unsigned, keeping its bits.
  GR_Window_Set_Color(static_cast<uint32_t>(Arg_Int(a[0])));
}
void Graphics_WindowRectangle(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Window_Set_Rectangle(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2]), Arg_Int(a[3]));
}
void Graphics_WindowRegionSize(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Window_Set_Region_Size(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Bool(a[2]));
}
void Graphics_WindowRegionScale(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The script gives the scale first and the flag second, while the window function takes them the
  // other way round.
  GR_Window_Set_Region_Scale(Arg_Bool(a[1]), Arg_Real(a[0]));
}

void Graphics_WindowViewMouseX(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The argument picks the view through which the mouse position is expressed; the setter below
  // takes the same index first, followed by x and y.
  Result_Real(r, GR_Window_View_Mouse_Get_X(Arg_Int(a[0])));
}
void Graphics_WindowViewMouseY(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, GR_Window_View_Mouse_Get_Y(Arg_Int(a[0])));
}
void Graphics_WindowViewMouse(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_Window_View_Mouse_Set(Arg_Int(a[0]), Arg_Real(a[1]), Arg_Real(a[2]));
}
void Graphics_WindowViewsMouse(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // Unlike the single-view setter there is no index here, so the two arguments are just the
  // position.
  GR_Window_Views_Mouse_Set(Arg_Real(a[0]), Arg_Real(a[1]));
}

// ---- presenting ----

void Graphics_ScreenSync(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  GR_D3D_Set_Synchronization(Arg_Bool(a[0]));
}
void Graphics_ScreenAutomaticDraw(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // This only stores the flag; nothing is drawn or presented by the call.
  World().Run_AutomaticDraw = Arg_Bool(a[0]);
}
void Graphics_ScreenRedraw(CInstance*, CInstance*, int32_t, Args, RValue&) {
  // Without a current room there is nothing to draw, yet the frame is still closed and reopened.
  if (CRoom* room = World().Run_CurrentRoom) GR_Screen_Redraw(*room);
  // Ending the frame and at once starting another leaves a frame open for whatever the script
  // draws after this call. Swapping the two, or dropping the second, would break that pairing.
  GR_D3D_End_Frame();
  GR_D3D_Start_Frame();
}
void Graphics_ScreenRefresh(CInstance*, CInstance*, int32_t, Args, RValue&) { GR_D3D_Refresh(); }

// ---- saving the screen and reading it ----

// A PNG of opaque pixels for ".png" names, a Windows bitmap otherwise; failures are silent.
void SaveScreenImage(const std::string& name, std::unique_ptr<TPicture> shot) {
  // Both the name as the script gave it and the path derived from it are passed on. The picture's
  // ownership moves along, so shot is empty afterwards.
  Screen_SaveImage(name, File_GamePath(name), std::move(shot));
}

// A name to save under: not empty, and in secure mode without a folder.
bool ScreenNameGiven(RValue& r, const std::string& name) {
  // The empty name is dealt with first and has its own message, so the secure-mode check below
  // always receives some text.
  if (name.empty()) {
    Function_Error(r, "Trying to save screen to empty image file name.");
    return false;
  }
  // File_SecureRefuses answers true when the save is refused, hence the negation: true from this
  // function means the caller may go on.
  return !File_SecureRefuses(r, Run_SecureWriteRefused(name),
                             "In secure mode you cannot save screen to file " + name);
}

void Graphics_ScreenSave(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& name = Arg_Text(a[0]);
  // The name is checked before the screen is grabbed, so a refused name costs no read of the
  // screen.
  if (ScreenNameGiven(r, name)) SaveScreenImage(name, GR_D3D_Grab_Screen());
}
void Graphics_ScreenSavePart(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& name = Arg_Text(a[0]);
  if (!ScreenNameGiven(r, name)) return;
  // The four integers select the part of the screen and follow the name, which is why they start
  // at a[1].
  SaveScreenImage(
      name, GR_D3D_Grab_Screen_Part(Arg_Int(a[1]), Arg_Int(a[2]), Arg_Int(a[3]), Arg_Int(a[4])));
}

// Through the view being drawn, from the room position to its back-buffer pixel.
void Graphics_DrawGetPixel(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Both are outputs of the conversion below, which fills them before the pixel is read.
  int rx, ry;
  GR_Window_Room_To_Region(World().Run_ViewCurrent, rx, ry, Arg_Real(a[0]), Arg_Real(a[1]));
  Result_Real(r, GR_D3D_Get_Screen_Pixel(rx, ry));
}

}  // namespace

// The last argument is the number of arguments a script must give, and has to agree with the
// indices its handler reads: window_set_rectangle reads a[0] to a[3] and registers 4.
void Function_Graphics_Register() {
  Code_Function_Add("display_get_width", GetNumber<Display_GetWidth>, 0);
  Code_Function_Add("display_get_height", GetNumber<Display_GetHeight>, 0);
  Code_Function_Add("display_get_colordepth", GetNumber<Display_GetColorDepth>, 0);
  Code_Function_Add("display_get_frequency", GetNumber<Display_GetFrequency>, 0);
  Code_Function_Add("display_set_size", Graphics_DisplaySize, 2);
  Code_Function_Add("display_set_colordepth", Graphics_DisplaySetDepth, 1);
  Code_Function_Add("display_set_frequency", Graphics_DisplaySetFreq, 1);
  Code_Function_Add("display_set_all", Graphics_DisplayAll, 4);
  Code_Function_Add("display_test_all", Graphics_DisplayTest, 4);
  // The count of -1 goes with the optional argument: the handler looks at argc before it touches
  // a[0].
  Code_Function_Add("display_reset", Graphics_DisplayReset, -1);
  Code_Function_Add("display_mouse_get_x", GetNumber<Display_GetMouseX>, 0);
  Code_Function_Add("display_mouse_get_y", GetNumber<Display_GetMouseY>, 0);
  Code_Function_Add("display_mouse_set", SetPair<Display_SetMouse>, 2);
  Code_Function_Add("window_set_visible", SetFlag<GR_Window_Set_Visible>, 1);
  Code_Function_Add("window_get_visible", GetFlag<GR_Window_Get_Visible>, 0);
  Code_Function_Add("window_set_fullscreen", SetFlag<GR_Window_Set_Fullscreen>, 1);
  Code_Function_Add("window_get_fullscreen", GetFlag<GR_Window_Get_Fullscreen>, 0);
  Code_Function_Add("window_set_showborder", SetFlag<GR_Window_Set_Show_Border>, 1);
  Code_Function_Add("window_get_showborder", GetFlag<GR_Window_Get_Show_Border>, 0);
  Code_Function_Add("window_set_showicons", SetFlag<GR_Window_Set_Show_Icons>, 1);
  Code_Function_Add("window_get_showicons", GetFlag<GR_Window_Get_Show_Icons>, 0);
  Code_Function_Add("window_set_stayontop", SetFlag<GR_Window_Set_Stay_On_Top>, 1);
  Code_Function_Add("window_get_stayontop", GetFlag<GR_Window_Get_Stay_On_Top>, 0);
  Code_Function_Add("window_set_sizeable", SetFlag<GR_Window_Set_Sizeable>, 1);
  Code_Function_Add("window_get_sizeable", GetFlag<GR_Window_Get_Sizeable>, 0);
  Code_Function_Add("window_set_caption", Graphics_WindowCaption, 1);
  Code_Function_Add("window_get_caption", Graphics_WindowGetCaption, 0);
  Code_Function_Add("window_set_cursor", Graphics_WindowCursor, 1);
  Code_Function_Add("window_get_cursor", GetNumber<GR_Window_Get_Cursor>, 0);
  Code_Function_Add("window_set_color", Graphics_WindowColor, 1);
  Code_Function_Add("window_get_color", GetNumber<GR_Window_Get_Color>, 0);
  Code_Function_Add("window_set_position", SetPair<GR_Window_Set_Position>, 2);
  Code_Function_Add("window_set_size", SetPair<GR_Window_Set_Size>, 2);
  Code_Function_Add("window_set_rectangle", Graphics_WindowRectangle, 4);
  Code_Function_Add("window_center", Call<GR_Window_Center>, 0);
  Code_Function_Add("window_default", Call<GR_Window_Default>, 0);
  Code_Function_Add("window_get_x", GetNumber<GR_Window_Get_X>, 0);
  Code_Function_Add("window_get_y", GetNumber<GR_Window_Get_Y>, 0);
  Code_Function_Add("window_get_width", GetNumber<GR_Window_Get_Width>, 0);
  Code_Function_Add("window_get_height", GetNumber<GR_Window_Get_Height>, 0);
  Code_Function_Add("window_set_region_size", Graphics_WindowRegionSize, 3);
  Code_Function_Add("window_get_region_width", GetNumber<GR_Window_Get_Region_Width>, 0);
  Code_Function_Add("window_get_region_height", GetNumber<GR_Window_Get_Region_Height>, 0);
  Code_Function_Add("window_set_region_scale", Graphics_WindowRegionScale, 2);
  Code_Function_Add("window_get_region_scale", GetNumber<GR_Window_Get_Region_Scale>, 0);
  Code_Function_Add("window_mouse_get_x", GetNumber<GR_Window_Mouse_Get_X>, 0);
  Code_Function_Add("window_mouse_get_y", GetNumber<GR_Window_Mouse_Get_Y>, 0);
  Code_Function_Add("window_mouse_set", SetPair<GR_Window_Mouse_Set>, 2);
  Code_Function_Add("window_view_mouse_get_x", Graphics_WindowViewMouseX, 1);
  Code_Function_Add("window_view_mouse_get_y", Graphics_WindowViewMouseY, 1);
  Code_Function_Add("window_view_mouse_set", Graphics_WindowViewMouse, 3);
  Code_Function_Add("window_views_mouse_get_x", GetNumber<GR_Window_Views_Mouse_Get_X>, 0);
  Code_Function_Add("window_views_mouse_get_y", GetNumber<GR_Window_Views_Mouse_Get_Y>, 0);
  Code_Function_Add("window_views_mouse_set", Graphics_WindowViewsMouse, 2);
  Code_Function_Add("set_synchronization", Graphics_ScreenSync, 1);
  Code_Function_Add("set_automatic_draw", Graphics_ScreenAutomaticDraw, 1);
  Code_Function_Add("screen_redraw", Graphics_ScreenRedraw, 0);
  Code_Function_Add("screen_refresh", Graphics_ScreenRefresh, 0);
  // Call takes a function without arguments or result, so no wrapper has to be written for this
  // one.
  Code_Function_Add("screen_wait_vsync", Call<GR_Sync_Wait_VBlank>, 0);
  Code_Function_Add("screen_save", Graphics_ScreenSave, 1);
  Code_Function_Add("screen_save_part", Graphics_ScreenSavePart, 5);
  Code_Function_Add("draw_getpixel", Graphics_DrawGetPixel, 2);
}
