#pragma once
// The game window: its frame and placement, the drawing region and how it is scaled into the
// client area, and the view ports through which positions map between screen, region and room.
// Its state is the device's, in RDevice (graphics/device/Device_Context.h).
#include <cstdint>
#include <string>

class TWindow;

struct RViewPort {
  bool used = false;
  double xview = 0, yview = 0, wview = 0, hview = 0;  // the room rectangle shown
  double xport = 0, yport = 0, wport = 0, hport = 0;  // where it is shown in the region
  double angle = 0;                                   // degrees
};

// The window's event sink.
class TWindowCallback {
 public:
  void FormResize();
  // Keeps the client area at least as large as the scaled region.
  void FormCanResize(int& new_width, int& new_height);
  void FormPaint();
};

void GR_Window_Init(TWindow* form);
TWindow* GR_Window_Get_Form();
void* GR_Window_Get_Handle();

void GR_Window_Save_Geometry();
void GR_Window_Apply_Style();
void GR_Window_Set_Visible(bool on);
bool GR_Window_Get_Visible();
void GR_Window_Set_Fullscreen(bool on);
bool GR_Window_Get_Fullscreen();
void GR_Window_Set_Show_Border(bool on);
bool GR_Window_Get_Show_Border();
void GR_Window_Set_Show_Icons(bool on);
bool GR_Window_Get_Show_Icons();
void GR_Window_Set_Sizeable(bool on);
bool GR_Window_Get_Sizeable();
void GR_Window_Set_Stay_On_Top(bool on);
bool GR_Window_Get_Stay_On_Top();
void GR_Window_Set_Caption(const std::string& caption);
std::string GR_Window_Get_Caption();
void GR_Window_Set_Cursor(int cursor);
int GR_Window_Get_Cursor();
void GR_Window_Set_Color(uint32_t colour);  // 0x00BBGGRR: the bars around the drawing
uint32_t GR_Window_Get_Color();

void GR_Window_Center();
void GR_Window_Default();
void GR_Window_Set_Rectangle(int x, int y, int w, int h);
void GR_Window_Set_Position(int x, int y);
void GR_Window_Set_Size(int w, int h);
int GR_Window_Get_X();
int GR_Window_Get_Y();
int GR_Window_Get_Width();
int GR_Window_Get_Height();

void GR_Window_Set_Region_Size(int w, int h, bool adapt);
int GR_Window_Get_Region_Width();
int GR_Window_Get_Region_Height();
void GR_Window_Set_Region_Scale(bool adapt, double scale);
double GR_Window_Get_Region_Scale();
void GR_Window_Get_Draw_Rect(int& x, int& y, int& w, int& h);

void GR_Window_Set_View_Port(int i, double xport, double yport, double wport, double hport,
                             double xview, double yview, double wview, double hview, double angle);
void GR_Window_Clear_View_Port(int i);
void GR_Window_Clear_View_Ports();

void GR_Window_Screen_To_Region(int sx, int sy, int& rx, int& ry);
void GR_Window_Screen_To_Room(int i, int sx, int sy, int& x, int& y);
void GR_Window_Screen_To_Room_Views(int sx, int sy, int& x, int& y);
void GR_Window_Room_To_Region(int i, int& rx, int& ry, double x, double y);

int GR_Window_Mouse_Get_X();
int GR_Window_Mouse_Get_Y();
void GR_Window_Mouse_Set(int x, int y);
void GR_Window_Mouse_Set_Region(int rx, int ry);
int GR_Window_View_Mouse_Get_X(int i);
int GR_Window_View_Mouse_Get_Y(int i);
void GR_Window_View_Mouse_Set(int i, double x, double y);
int GR_Window_Views_Mouse_Get_X();
int GR_Window_Views_Mouse_Get_Y();
void GR_Window_Views_Mouse_Set(double x, double y);
