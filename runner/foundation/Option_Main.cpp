#include "runner/foundation/Option_Main.h"

#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Stream.h"

TOptions ROptions;

void Option_SetDefaults() { ROptions = TOptions{}; }

bool Option_LoadFromStream(CStream& stream) {
  Option_SetDefaults();
  if (stream.ReadInteger() != GameData_OptionsVersion) return false;
  std::unique_ptr<CStream> s = stream.ReadStreamC();
  TOptions o;  // filled completely before it replaces the defaults
  o.fullscreen = s->ReadBoolean();
  o.interpolate = s->ReadBoolean();
  o.noborder = s->ReadBoolean();
  o.showcursor = s->ReadBoolean();
  o.scale = s->ReadInteger();
  o.sizeable = s->ReadBoolean();
  o.stayontop = s->ReadBoolean();
  o.windowcolor = s->ReadInteger();
  o.setresolution = s->ReadBoolean();
  o.colordepth = s->ReadInteger();
  o.resolution = s->ReadInteger();
  o.frequency = s->ReadInteger();
  o.nobuttons = s->ReadBoolean();
  o.vsync = s->ReadBoolean();
  o.noscreensaver = s->ReadBoolean();
  o.keyf4 = s->ReadBoolean();
  o.keyf1 = s->ReadBoolean();
  o.keyesc = s->ReadBoolean();
  o.keyf5f6 = s->ReadBoolean();
  o.keyf9 = s->ReadBoolean();
  o.closeasesc = s->ReadBoolean();
  o.priority = s->ReadInteger();
  o.freezeonfocus = s->ReadBoolean();
  o.showprogress = s->ReadBoolean();
  if (o.showprogress) {
    o.backimage = s->ReadBitmap();
    o.frontimage = s->ReadBitmap();
  }
  o.loadimage = s->ReadBitmap();
  o.loadtransparent = s->ReadBoolean();
  o.loadalpha = s->ReadInteger();
  o.scaleprogress = s->ReadBoolean();
  o.showerrors = s->ReadBoolean();
  o.logerrors = s->ReadBoolean();
  o.aborterrors = s->ReadBoolean();
  int32_t flags = s->ReadInteger();
  o.uninitzero = (flags & 1) != 0;
  o.argerrors = (flags & 2) != 0;
  ROptions = std::move(o);
  return true;
}

void Option_SaveToStream(CStream& stream, const TOptions& o) {
  CStream s;
  s.WriteBoolean(o.fullscreen);
  s.WriteBoolean(o.interpolate);
  s.WriteBoolean(o.noborder);
  s.WriteBoolean(o.showcursor);
  s.WriteInteger(o.scale);
  s.WriteBoolean(o.sizeable);
  s.WriteBoolean(o.stayontop);
  s.WriteInteger(o.windowcolor);
  s.WriteBoolean(o.setresolution);
  s.WriteInteger(o.colordepth);
  s.WriteInteger(o.resolution);
  s.WriteInteger(o.frequency);
  s.WriteBoolean(o.nobuttons);
  s.WriteBoolean(o.vsync);
  s.WriteBoolean(o.noscreensaver);
  s.WriteBoolean(o.keyf4);
  s.WriteBoolean(o.keyf1);
  s.WriteBoolean(o.keyesc);
  s.WriteBoolean(o.keyf5f6);
  s.WriteBoolean(o.keyf9);
  s.WriteBoolean(o.closeasesc);
  s.WriteInteger(o.priority);
  s.WriteBoolean(o.freezeonfocus);
  s.WriteBoolean(o.showprogress);
  if (o.showprogress) {
    s.WriteBitmap(o.backimage.get());
    s.WriteBitmap(o.frontimage.get());
  }
  s.WriteBitmap(o.loadimage.get());
  s.WriteBoolean(o.loadtransparent);
  s.WriteInteger(o.loadalpha);
  s.WriteBoolean(o.scaleprogress);
  s.WriteBoolean(o.showerrors);
  s.WriteBoolean(o.logerrors);
  s.WriteBoolean(o.aborterrors);
  s.WriteInteger((o.uninitzero ? 1 : 0) | (o.argerrors ? 2 : 0));
  stream.WriteInteger(GameData_OptionsVersion);
  stream.WriteStreamC(s);
}
