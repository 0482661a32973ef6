/*
 * Keeps the game window, the region drawn in it and its view ports in step, and converts points
 * between screen, client area, region and room. The settings live in the shared RDevice: changes
 * of place, size or style first save the real geometry, then alter fields, then push them to the
 * window through GR_Window_Apply_Style. Size and paint messages come back through TWindowCallback.
 * The sign of the region scale picks the layout: 0 stretches the region over the client area,
 * above 0 is a fixed factor, below 0 fits it with its proportions kept. Reading the mouse runs
 * screen to region to view; setting it runs the other way.
 */
#include "graphics/device/Graphics_Window.h"

#include <algorithm>
#include <cmath>

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_D3D.h"
#include "platform/window/Window.h"
#include "platform/window/Window_Frame.h"
#include "runner/foundation/Support_Round.h"
#include "runner/foundation/Support_Various.h"

namespace {

int Div(int a, int b) { return b == 0 ? 0 : a / b; }  // toward zero

// The client area now: from the window system, else what was last set.
void Client(int& x, int& y, int& w, int& h) {
  // The stored rectangle answers before a window exists and when the query fails, so callers need
  // no test of their own.
  RDevice& d = Device();
  if (d.GR_Window_Form && d.GR_Window_Form->HandleAllocated() &&
      Window_GetClientRect(d.GR_Window_Form->NativeHandle(), x, y, w, h))
    return;
  x = d.GR_Window_ClientX;
  y = d.GR_Window_ClientY;
  w = d.GR_Window_ClientW;
  h = d.GR_Window_ClientH;
}

// The factor of a fixed or fitted scale (s > 0 or s < 0) for the present client size.
// What the window system and the device accept, so that every sum and difference of them fits:
// window positions and sizes in 16 bits, the region within a texture's size.
constexpr int kCoordLimit = 32767, kRegionLimit = 16384;

// Positions may be negative, sizes not. RegionSize has no lower bound, so its caller must pass a
// positive length.
int Coord(int v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }
int Size(int v) { return std::clamp(v, 0, kCoordLimit); }
int RegionSize(int v) { return std::min(v, kRegionLimit); }
// A region length at a scale, as far as the window system takes it.
int Scaled(int length, double s) { return Coord(Round_Int32(length * s)); }

// Callers deal with scale 0 before this. A fit takes the smaller ratio so that the whole region
// shows: a 640x480 region in a 1000x600 client gives min(1.5625, 1.25) = 1.25. An empty client
// gives 0, which must not be divided by.
double Factor(int cw, int ch) {
  RDevice& d = Device();
  if (d.GR_Window_RegionScale > 0) return d.GR_Window_RegionScale;
  return std::min(static_cast<double>(cw) / std::max(1, d.GR_Window_RegionWidth),
                  static_cast<double>(ch) / std::max(1, d.GR_Window_RegionHeight));
}

// Does nothing until GR_Window_Init has made the callback.
void Repaint() {
  RDevice& d = Device();
  if (d.GR_Window_Callback) d.GR_Window_Callback->FormPaint();
}

void UpdateMinimumSize() {
  RDevice& d = Device();
  if (!d.GR_Window_Form || !d.GR_Window_Form->HandleAllocated()) return;
  // Without a fixed scale 0 by 0 is passed on, replacing the minimum left by an earlier fixed
  // scale.
  int w = 0, h = 0;
  if (d.GR_Window_RegionScale > 0) {
    w = Scaled(d.GR_Window_RegionWidth, d.GR_Window_RegionScale);
    h = Scaled(d.GR_Window_RegionHeight, d.GR_Window_RegionScale);
  }
  Window_SetMinimumClientSize(d.GR_Window_Form->NativeHandle(), w, h);
}

// A scaled region asks for at least its own size.
void AtLeastScaled(int& w, int& h) {
  RDevice& d = Device();
  if (d.GR_Window_RegionScale <= 0) return;
  w = std::max(w, Scaled(d.GR_Window_RegionWidth, d.GR_Window_RegionScale));
  h = std::max(h, Scaled(d.GR_Window_RegionHeight, d.GR_Window_RegionScale));
}

// The range test comes first because i indexes the array of 32 slots.
bool ValidPort(int i) { return i >= 0 && i < 32 && Device().GR_Window_ViewPorts[i].used; }

// Through a view: from its view rectangle to its port (forward) or back.
void MapThrough(const RViewPort& p, bool to_region, double inx, double iny, double& outx,
                double& outy) {
  double fromx = to_region ? p.xview : p.xport, fromy = to_region ? p.yview : p.yport;
  double fromw = to_region ? p.wview : p.wport, fromh = to_region ? p.hview : p.hport;
  double tox = to_region ? p.xport : p.xview, toy = to_region ? p.yport : p.yview;
  double tow = to_region ? p.wport : p.wview, toh = to_region ? p.hport : p.hview;
  // Offsets are scaled by target size over source size, so the source must not be empty;
  // ThroughView checks that. With a 320x240 view on a 640x480 port, both at 0,0, room point (100,
  // 50) becomes (200, 100).
  double u = (inx - fromx) * tow / fromw, v = (iny - fromy) * toh / fromh;
  if (std::fabs(p.angle) < 0.01) {
    outx = tox + u;
    outy = toy + v;
    return;
  }
  // The turn is about the centre of the target rectangle, after scaling, with angles in degrees.
  // At 90 degrees towards the region, a point 10 right of the centre lands 10 above it, as y grows
  // downwards. Going back uses the negated angle.
  double u2 = u - tow / 2, v2 = v - toh / 2;
  double t = (to_region ? p.angle : -p.angle) * M_PI / 180.0;
  outx = tox + tow / 2 + u2 * std::cos(t) + v2 * std::sin(t);
  outy = toy + toh / 2 - u2 * std::sin(t) + v2 * std::cos(t);
}

// Through view i when it is used and the rectangle mapped from has a size.
bool ThroughView(int i, bool to_region, double inx, double iny, double& outx, double& outy) {
  if (!ValidPort(i)) return false;
  const RViewPort& p = Device().GR_Window_ViewPorts[i];
  // The rectangle tested is the one MapThrough divides by: the view on the way to the region, the
  // port on the way back. On false the outputs are left unset, so callers must test the result
  // before reading them.
  if (to_region ? (p.wview == 0 || p.hview == 0) : (p.wport == 0 || p.hport == 0)) return false;
  MapThrough(p, to_region, inx, iny, outx, outy);
  return true;
}

void ScreenMouse(int& sx, int& sy) {
  RDevice& d = Device();
  int cx, cy, cw, ch;
  Client(cx, cy, cw, ch);
  // Without a window the offset stays 0 and the result is the stored client origin.
  int mx = 0, my = 0;
  if (d.GR_Window_Form && d.GR_Window_Form->HandleAllocated())
    Window_GetClientMouse(d.GR_Window_Form->NativeHandle(), mx, my);
  sx = cx + mx;
  sy = cy + my;
}

}  // namespace

// ---- the event sink ----

void TWindowCallback::FormPaint() {
  // The bars around the drawing rectangle take the window colour as the frame is presented.
  GR_D3D_Refresh();
}

// While a style is being applied the save does nothing, but the frame is still refreshed.
void TWindowCallback::FormResize() {
  GR_Window_Save_Geometry();
  FormPaint();
}

void TWindowCallback::FormCanResize(int& new_width, int& new_height) {
  RDevice& d = Device();
  // Sizes set by GR_Window_Apply_Style itself pass unchanged; the limit is for resizes from
  // outside.
  if (d.GR_Window_Applying || d.GR_Window_RegionScale <= 0) return;
  // The proposed sizes include the frame, while the limit is for the client area, so the frame
  // comes off and goes back on. With a frame of 16 and a scaled width of 640, a request for 500
  // becomes max(484, 640) + 16 = 656.
  new_width = std::max(new_width - d.GR_Window_FrameW,
                       Scaled(d.GR_Window_RegionWidth, d.GR_Window_RegionScale)) +
              d.GR_Window_FrameW;
  new_height = std::max(new_height - d.GR_Window_FrameH,
                        Scaled(d.GR_Window_RegionHeight, d.GR_Window_RegionScale)) +
               d.GR_Window_FrameH;
}

// ---- the window ----

void GR_Window_Init(TWindow* form) {
  RDevice& d = Device();
  d.GR_Window_Form = form;
  if (!d.GR_Window_Callback) d.GR_Window_Callback = std::make_unique<TWindowCallback>();
  form->SetOpenGL(true);  // the device draws into it
  // The form's earlier handler is kept by copy and still gets each message, after the callback has
  // dealt with it.
  auto previous = form->OnMessage;
  form->OnMessage = [previous](TMessage& m) {
    if (m.kind == TMessageKind::Paint) Device().GR_Window_Callback->FormPaint();
    if (m.kind == TMessageKind::Size) Device().GR_Window_Callback->FormResize();
    if (previous) previous(m);
  };
  // Pushes style and geometry stored before there was a form.
  GR_Window_Apply_Style();
}

TWindow* GR_Window_Get_Form() { return Device().GR_Window_Form; }

void* GR_Window_Get_Handle() {
  TWindow* form = Device().GR_Window_Form;
  return form ? form->NativeHandle() : nullptr;
}

void GR_Window_Save_Geometry() {
  RDevice& d = Device();
  // In full screen the stored rectangle must stay the windowed one, to be restored on leaving.
  // While a style is being applied, size messages may report halfway geometry that would overwrite
  // the wanted values.
  if (d.GR_Window_Fullscreen || d.GR_Window_Applying || !d.GR_Window_Form ||
      !d.GR_Window_Form->HandleAllocated())
    return;
  void* handle = d.GR_Window_Form->NativeHandle();
  if (!Window_GetClientRect(handle, d.GR_Window_ClientX, d.GR_Window_ClientY, d.GR_Window_ClientW,
                            d.GR_Window_ClientH))
    return;
  // FormCanResize relies on this frame size.
  Window_GetFrameSize(handle, d.GR_Window_FrameW, d.GR_Window_FrameH);
}

void GR_Window_Apply_Style() {
  RDevice& d = Device();
  if (!d.GR_Window_Form) return;
  // Blocks GR_Window_Save_Geometry and FormCanResize while the calls below move the window; it
  // must be cleared on the way out or geometry would no longer be saved.
  d.GR_Window_Applying = true;
  void* handle = d.GR_Window_Form->NativeHandle();
  if (d.GR_Window_Fullscreen) {
    Window_SetStyle(handle, false, false, d.GR_Window_StayOnTop);
    // When the window system refuses full screen, a borderless window the size of the display
    // takes its place.
    if (!Window_SetFullscreen(handle, true)) {
      d.GR_Window_Form->SetBounds(0, 0, Display_GetWidth(), Display_GetHeight());
    }
  } else {
    // Full screen is left before the windowed style and bounds are set. The bounds come last, once
    // the frame and the minimum size are those of the new style.
    Window_SetFullscreen(handle, false);
    Window_SetStyle(handle, d.GR_Window_ShowBorder, d.GR_Window_Sizeable, d.GR_Window_StayOnTop);
    Window_SetBorderIcons(handle, d.GR_Window_ShowIcons, d.GR_Window_ShowIcons,
                          d.GR_Window_ShowIcons && d.GR_Window_Sizeable);
    UpdateMinimumSize();
    d.GR_Window_Form->SetBounds(d.GR_Window_ClientX, d.GR_Window_ClientY, d.GR_Window_ClientW,
                                d.GR_Window_ClientH);
  }
  d.GR_Window_Applying = false;
}

void GR_Window_Set_Visible(bool on) {
  RDevice& d = Device();
  if (!d.GR_Window_Form) return;
  on ? d.GR_Window_Form->Show() : d.GR_Window_Form->Hide();
  GR_Window_Save_Geometry();
}

bool GR_Window_Get_Visible() {
  TWindow* form = Device().GR_Window_Form;
  return form && form->Visible();
}

namespace {

// Saves the geometry, changes the flag and applies the style.
void SetStyleFlag(bool& flag, bool on) {
  // The save must precede the flag. On entering full screen the flag is still false, so the
  // windowed rectangle is recorded; on leaving it is still true, so the save is skipped and that
  // rectangle survives to be restored.
  GR_Window_Save_Geometry();
  flag = on;
  GR_Window_Apply_Style();
}

}  // namespace

void GR_Window_Set_Fullscreen(bool on) {
  RDevice& d = Device();
  // An unchanged value is ignored here, while the other style setters apply the style again
  // regardless.
  if (on != d.GR_Window_Fullscreen) SetStyleFlag(d.GR_Window_Fullscreen, on);
}
bool GR_Window_Get_Fullscreen() { return Device().GR_Window_Fullscreen; }
void GR_Window_Set_Show_Border(bool on) { SetStyleFlag(Device().GR_Window_ShowBorder, on); }
bool GR_Window_Get_Show_Border() { return Device().GR_Window_ShowBorder; }
void GR_Window_Set_Show_Icons(bool on) { SetStyleFlag(Device().GR_Window_ShowIcons, on); }
bool GR_Window_Get_Show_Icons() { return Device().GR_Window_ShowIcons; }
void GR_Window_Set_Sizeable(bool on) { SetStyleFlag(Device().GR_Window_Sizeable, on); }
bool GR_Window_Get_Sizeable() { return Device().GR_Window_Sizeable; }
void GR_Window_Set_Stay_On_Top(bool on) { SetStyleFlag(Device().GR_Window_StayOnTop, on); }
bool GR_Window_Get_Stay_On_Top() { return Device().GR_Window_StayOnTop; }

void GR_Window_Set_Caption(const std::string& caption) {
  RDevice& d = Device();
  d.window_caption = caption;
  if (d.GR_Window_Form) d.GR_Window_Form->SetCaption(caption);
}
std::string GR_Window_Get_Caption() { return Device().window_caption; }

void GR_Window_Set_Cursor(int cursor) {
  Device().window_cursor = cursor;
  Window_SetCursor(cursor);
}
int GR_Window_Get_Cursor() { return Device().window_cursor; }

void GR_Window_Set_Color(uint32_t colour) {
  // Only the low 24 bits are kept; the repaint shows the new colour in the bars at once.
  Device().window_color = colour & 0xFFFFFF;
  Repaint();
}
uint32_t GR_Window_Get_Color() { return Device().window_color; }

// ---- placement ----

void GR_Window_Center() {
  // A window larger than the display gets a negative position, so it overhangs both sides about
  // equally.
  GR_Window_Set_Position(Div(Display_GetWidth() - GR_Window_Get_Width(), 2),
                         Div(Display_GetHeight() - GR_Window_Get_Height(), 2));
}

void GR_Window_Default() {
  RDevice& d = Device();
  // A stretched or fitted region uses its own size, a fixed scale the scaled one. Region 640x480
  // at scale 2 on a 1920x1080 display gives 1280x960 at (320, 60).
  int w = d.GR_Window_RegionWidth, h = d.GR_Window_RegionHeight;
  if (d.GR_Window_RegionScale > 0) {
    w = Scaled(w, d.GR_Window_RegionScale);
    h = Scaled(h, d.GR_Window_RegionScale);
  }
  GR_Window_Set_Rectangle(Div(Display_GetWidth() - w, 2), Div(Display_GetHeight() - h, 2), w, h);
}

void GR_Window_Set_Rectangle(int x, int y, int w, int h) {
  RDevice& d = Device();
  GR_Window_Save_Geometry();
  w = Size(w);
  h = Size(h);
  // Raising after the clamp cannot leave the range, as Scaled is itself limited to kCoordLimit.
  AtLeastScaled(w, h);
  d.GR_Window_ClientX = Coord(x);
  d.GR_Window_ClientY = Coord(y);
  d.GR_Window_ClientW = w;
  d.GR_Window_ClientH = h;
  GR_Window_Apply_Style();
}

void GR_Window_Set_Position(int x, int y) {
  RDevice& d = Device();
  // Picks up a size the user may have dragged, which applying the style would otherwise reset to
  // the old stored one. GR_Window_Set_Size does the same for the position.
  GR_Window_Save_Geometry();
  d.GR_Window_ClientX = Coord(x);
  d.GR_Window_ClientY = Coord(y);
  GR_Window_Apply_Style();
}

void GR_Window_Set_Size(int w, int h) {
  RDevice& d = Device();
  GR_Window_Save_Geometry();
  w = Size(w);
  h = Size(h);
  AtLeastScaled(w, h);
  d.GR_Window_ClientW = w;
  d.GR_Window_ClientH = h;
  GR_Window_Apply_Style();
}

namespace {

struct TClientRect {
  int x, y, w, h;
};

// Asks the window afresh on each call, so the four getters below follow moves not yet saved.
TClientRect ClientRect() {
  TClientRect r;
  Client(r.x, r.y, r.w, r.h);
  return r;
}

}  // namespace

int GR_Window_Get_X() { return ClientRect().x; }
int GR_Window_Get_Y() { return ClientRect().y; }
int GR_Window_Get_Width() { return ClientRect().w; }
int GR_Window_Get_Height() { return ClientRect().h; }

// ---- region ----

namespace {

// After a region or scale change: the window follows a fixed scale.
void FitToScale(bool adapt) {
  RDevice& d = Device();
  UpdateMinimumSize();
  if (d.GR_Window_RegionScale > 0) {
    int tw = Scaled(d.GR_Window_RegionWidth, d.GR_Window_RegionScale);
    int th = Scaled(d.GR_Window_RegionHeight, d.GR_Window_RegionScale);
    // With adapt the window takes exactly the scaled size; otherwise it only grows where too
    // small. For 1280x960 wanted and a 1000x1000 client, adapt gives 1280x960 and no adapt gives
    // 1280x1000.
    if (adapt) {
      GR_Window_Set_Size(tw, th);
    } else if (GR_Window_Get_Width() < tw || GR_Window_Get_Height() < th) {
      GR_Window_Set_Size(std::max(tw, GR_Window_Get_Width()), std::max(th, GR_Window_Get_Height()));
    }
  }
  Repaint();
}

}  // namespace

void GR_Window_Set_Region_Size(int w, int h, bool adapt) {
  RDevice& d = Device();
  // Zero or a negative length leaves that side as it was.
  if (w > 0) d.GR_Window_RegionWidth = RegionSize(w);
  if (h > 0) d.GR_Window_RegionHeight = RegionSize(h);
  FitToScale(adapt);
}

int GR_Window_Get_Region_Width() { return Device().GR_Window_RegionWidth; }
int GR_Window_Get_Region_Height() { return Device().GR_Window_RegionHeight; }

void GR_Window_Set_Region_Scale(bool adapt, double scale) {
  // NaN fails both > 0 and <= 0, so the tests of the scale's sign would disagree about it; 1 is
  // used instead.
  Device().GR_Window_RegionScale = std::isnan(scale) ? 1.0 : scale;
  FitToScale(adapt);
}

double GR_Window_Get_Region_Scale() { return Device().GR_Window_RegionScale; }

void GR_Window_Get_Draw_Rect(int& x, int& y, int& w, int& h) {
  RDevice& d = Device();
  int cx, cy, cw, ch;
  Client(cx, cy, cw, ch);
  if (d.GR_Window_RegionScale == 0) {
    x = y = 0;
    w = cw;
    h = ch;
    return;
  }
  // The result is relative to the client area. Fitting 640x480 in 1000x600 gives 800x600 at (100,
  // 0); a fixed scale too large for the client gives negative offsets, cropping evenly.
  double s = Factor(cw, ch);
  w = Scaled(d.GR_Window_RegionWidth, s);
  h = Scaled(d.GR_Window_RegionHeight, s);
  x = Div(cw - w, 2);
  y = Div(ch - h, 2);
}

// ---- view ports ----

void GR_Window_Set_View_Port(int i, double xport, double yport, double wport, double hport,
                             double xview, double yview, double wview, double hview, double angle) {
  RDevice& d = Device();
  if (i < 0 || i >= 32) return;
  RViewPort& p = d.GR_Window_ViewPorts[i];
  // Counts a slot only when it becomes used, so setting it again keeps the count right.
  if (!p.used) d.GR_Window_ViewPortCount++;
  // The fields take the view before the port, the reverse of the parameter order.
  p = {true, xview, yview, wview, hview, xport, yport, wport, hport, angle};
}

void GR_Window_Clear_View_Port(int i) {
  RDevice& d = Device();
  if (i < 0 || i >= 32) return;
  // Clearing an unused slot must not lower the count.
  if (d.GR_Window_ViewPorts[i].used) d.GR_Window_ViewPortCount--;
  d.GR_Window_ViewPorts[i].used = false;
}

void GR_Window_Clear_View_Ports() {
  RDevice& d = Device();
  for (RViewPort& p : d.GR_Window_ViewPorts) p.used = false;
  d.GR_Window_ViewPortCount = 0;
}

// ---- coordinates ----

void GR_Window_Screen_To_Region(int sx, int sy, int& rx, int& ry) {
  RDevice& d = Device();
  int cx, cy, cw, ch;
  Client(cx, cy, cw, ch);
  double dx = sx - cx, dy = sy - cy;
  if (d.GR_Window_RegionScale == 0) {
    rx = Round_Int32(d.GR_Window_RegionWidth * dx / std::max(cw, 1));
    ry = Round_Int32(d.GR_Window_RegionHeight * dy / std::max(ch, 1));
    return;
  }
  double s = Factor(cw, ch);
  // A fitted scale is 0 when the client area has no width or height, as it may when minimised.
  if (s == 0) {
    rx = ry = 0;
    return;
  }
  // Takes off the centring offset of GR_Window_Get_Draw_Rect before dividing. In the 1000x600
  // client above, offset (350, 300) gives ((350 - 100) / 1.25, 300 / 1.25) = (200, 240). Points on
  // the bars fall outside the region and are not clamped.
  int ox = Div(cw - Scaled(d.GR_Window_RegionWidth, s), 2);
  int oy = Div(ch - Scaled(d.GR_Window_RegionHeight, s), 2);
  rx = Round_Int32((dx - ox) / s);
  ry = Round_Int32((dy - oy) / s);
}

void GR_Window_Screen_To_Room(int i, int sx, int sy, int& x, int& y) {
  GR_Window_Screen_To_Region(sx, sy, x, y);
  double ox, oy;
  // If the view is unused or its port is empty, the region point stands as the answer.
  if (!ThroughView(i, false, x, y, ox, oy)) return;
  x = Round_Int32(ox);
  y = Round_Int32(oy);
}

void GR_Window_Screen_To_Room_Views(int sx, int sy, int& x, int& y) {
  RDevice& d = Device();
  if (d.GR_Window_ViewPortCount <= 0) {
    GR_Window_Screen_To_Region(sx, sy, x, y);
    return;
  }
  bool any = false;
  // Higher slots win where views overlap. When no view rectangle holds its mapped point, x and y
  // keep the result of the last one tried, the lowest used slot.
  for (int i = 31; i >= 0; i--) {
    if (!d.GR_Window_ViewPorts[i].used) continue;
    const RViewPort& p = d.GR_Window_ViewPorts[i];
    GR_Window_Screen_To_Room(i, sx, sy, x, y);
    any = true;
    if (p.xview <= x && x < p.xview + p.wview && p.yview <= y && y < p.yview + p.hview) return;
  }
  if (!any) GR_Window_Screen_To_Region(sx, sy, x, y);
}

void GR_Window_Room_To_Region(int i, int& rx, int& ry, double x, double y) {
  rx = Round_Int32(x);
  ry = Round_Int32(y);
  double ox, oy;
  // Without a usable view the rounded room point is returned as the region point.
  if (!ThroughView(i, true, x, y, ox, oy)) return;
  rx = Round_Int32(ox);
  ry = Round_Int32(oy);
}

// ---- the mouse ----

int GR_Window_Mouse_Get_X() {
  int sx, sy;
  ScreenMouse(sx, sy);
  return sx - GR_Window_Get_X();
}

int GR_Window_Mouse_Get_Y() {
  int sx, sy;
  ScreenMouse(sx, sy);
  return sy - GR_Window_Get_Y();
}

void GR_Window_Mouse_Set(int x, int y) {
  RDevice& d = Device();
  if (d.GR_Window_Form) Window_SetClientMouse(d.GR_Window_Form->NativeHandle(), x, y);
}

void GR_Window_Mouse_Set_Region(int rx, int ry) {
  RDevice& d = Device();
  int cx, cy, cw, ch;
  Client(cx, cy, cw, ch);
  int x, y;
  if (d.GR_Window_RegionScale == 0) {
    // The cast makes the product a double, so a large rx cannot overflow.
    x = Round_Int32(static_cast<double>(rx) * cw / std::max(1, d.GR_Window_RegionWidth));
    y = Round_Int32(static_cast<double>(ry) * ch / std::max(1, d.GR_Window_RegionHeight));
  } else {
    double s = Factor(cw, ch);
    // The reverse of GR_Window_Screen_To_Region: region x 200 at scale 1.25 in a client 1000 wide
    // gives 500 - 400 + 250 = 350. Each term is already limited, so the sum fits an int before
    // Coord clamps it.
    x = Coord(cw / 2 - Scaled(d.GR_Window_RegionWidth, s) / 2 + Scaled(rx, s));
    y = Coord(ch / 2 - Scaled(d.GR_Window_RegionHeight, s) / 2 + Scaled(ry, s));
  }
  GR_Window_Mouse_Set(x, y);  // client-relative: the client origin is the window's own
}

int GR_Window_View_Mouse_Get_X(int i) {
  int sx, sy, x, y;
  ScreenMouse(sx, sy);
  GR_Window_Screen_To_Room(i, sx, sy, x, y);
  return x;
}

int GR_Window_View_Mouse_Get_Y(int i) {
  int sx, sy, x, y;
  ScreenMouse(sx, sy);
  GR_Window_Screen_To_Room(i, sx, sy, x, y);
  return y;
}

void GR_Window_View_Mouse_Set(int i, double x, double y) {
  double rx, ry;
  // An unused view, or one with an empty view rectangle, leaves the mouse where it is.
  if (!ThroughView(i, true, x, y, rx, ry)) return;
  GR_Window_Mouse_Set_Region(Round_Int32(rx), Round_Int32(ry));
}

int GR_Window_Views_Mouse_Get_X() {
  int sx, sy, x, y;
  ScreenMouse(sx, sy);
  GR_Window_Screen_To_Room_Views(sx, sy, x, y);
  return x;
}

int GR_Window_Views_Mouse_Get_Y() {
  int sx, sy, x, y;
  ScreenMouse(sx, sy);
  GR_Window_Screen_To_Room_Views(sx, sy, x, y);
  return y;
}

void GR_Window_Views_Mouse_Set(double x, double y) {
  // The lowest used slot alone decides, whether or not its view holds the point; reading the mouse
  // starts from the highest.
  for (int i = 0; i < 32; i++) {
    if (Device().GR_Window_ViewPorts[i].used) {
      GR_Window_View_Mouse_Set(i, x, y);
      return;
    }
  }
  // With no view in use, room and region coordinates are taken as the same.
  GR_Window_Mouse_Set_Region(Round_Int32(x), Round_Int32(y));
}
