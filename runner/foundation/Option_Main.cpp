/*
 * Resets, reads and writes the game settings that Foundation() holds. One template names the
 * fields in stream order and serves both directions, so the reader and the writer share a single
 * layout. The stream functions differ in the field visitor they pass and in where a read result
 * lands.
 */
#include "runner/foundation/Option_Main.h"

#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/GameData_Format.h"
#include "runner/foundation/Support_Fields.h"

void Option_SetDefaults() { Foundation().ROptions = TOptions{}; }

namespace {

// The chunk: its version, then the settings in a compressed sub-stream.
template <typename Options, typename Io>
bool Fields(Options& o, Io&& io) {
  if (!io.Version(GameData_OptionsVersion)) return false;
  return io.Compressed([&](auto&& sub) {
    sub(o.fullscreen);
    sub(o.interpolate);
    sub(o.noborder);
    sub(o.showcursor);
    sub(o.scale);
    sub(o.sizeable);
    sub(o.stayontop);
    sub(o.windowcolor);
    sub(o.setresolution);
    sub(o.colordepth);
    sub(o.resolution);
    sub(o.frequency);
    sub(o.nobuttons);
    sub(o.vsync);
    sub(o.noscreensaver);
    sub(o.keyf4);
    sub(o.keyf1);
    sub(o.keyesc);
    sub(o.keyf5f6);
    sub(o.keyf9);
    sub(o.closeasesc);
    sub(o.priority);
    sub(o.freezeonfocus);
    sub(o.showprogress);
    // Tests the value just read, so showprogress has to come before the two pictures it governs.
    if (o.showprogress) {
      sub.Bitmap(o.backimage);
      sub.Bitmap(o.frontimage);
    }
    sub.Bitmap(o.loadimage);
    sub(o.loadtransparent);
    sub(o.loadalpha);
    sub(o.scaleprogress);
    sub(o.showerrors);
    sub(o.logerrors);
    sub(o.aborterrors);
    // Two switches share one integer: uninitzero off and argerrors on gives 2. When reading,
    // sub(flags) overwrites this value before it is split below.
    int32_t flags = (o.uninitzero ? 1 : 0) | (o.argerrors ? 2 : 0);
    sub(flags);
    // Options is const when writing, so these assignments must not be compiled then.
    if constexpr (Fields_Reading<Options>) {
      o.uninitzero = (flags & 1) != 0;
      o.argerrors = (flags & 2) != 0;
    }
    return true;
  });
}

}  // namespace

bool Option_LoadFromStream(CStream& stream) {
  // Done first, so that a refused version or an exception leaves defaults and not the settings of
  // an earlier load.
  Option_SetDefaults();
  TOptions o;  // filled completely before it replaces the defaults
  if (!Option_ReadFromStream(stream, o)) return false;
  Foundation().ROptions = std::move(o);
  return true;
}

bool Option_ReadFromStream(CStream& stream, TOptions& options) {
  return Fields(options, RReadFields{stream});
}

void Option_SaveToStream(CStream& stream, const TOptions& o) { Fields(o, RWriteFields{stream}); }
