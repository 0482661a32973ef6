/*
 * Fills a TOptions from the settings object through one table that pairs each JSON key with a
 * handler. The handlers are templates bound to one member each, so a table row gives the key, the
 * member and, for whole numbers, the bounds. They share a TSettings, which carries the record to
 * fill and the folder that pictures are loaded from. Values go straight into the caller's record,
 * so when a picture is refused with an exception, the fields set before it keep their new values.
 */
#include "tools/gamepack/GamePack_Settings.h"

#include <vector>

#include "platform/picture/Picture.h"

namespace {

// Holds references only, so the options and the folder name must outlive it; GamePack_ReadSettings
// builds one on the stack for a single read.
struct TSettings {
  TOptions& o;
  const std::string& dir;
};

// The member is a template argument rather than a parameter, so every instance has the same
// signature and can stand in the table as a handler.
template <bool TOptions::*F>
void Flag(TAt path, TValue v, TSettings& s) {
  s.o.*F = GamePack_Flag(path, v);
}

// The bounds must lie within int32_t, the type of the member that takes the result.
template <int32_t TOptions::*F, int64_t Low, int64_t High>
void Number(TAt path, TValue v, TSettings& s) {
  s.o.*F = GamePack_Whole(path, v, Low, High);
}

// A PNG file, or null for none.
template <std::unique_ptr<TPicture> TOptions::*F>
void Image(TAt path, TValue v, TSettings& s) {
  // Null is a valid value: it drops a picture that the record already holds.
  if (v.is_null()) {
    (s.o.*F).reset();
    return;
  }
  // Checked before the conversion to a string below, so that a wrong type is reported with its
  // JSON path.
  if (!v.is_string()) throw EDescription(path, "expected a PNG file name or null");
  std::vector<TPicture> frames;
  std::string file = s.dir + "/" + v.get<std::string>();
  // The test for no frames also guards the access to frames[0] below.
  if (!Picture_LoadFile(file, frames) || frames.empty())
    throw EDescription(path, "cannot read the picture " + file);
  // Only the first frame is kept; further frames go with the vector, and a picture set earlier is
  // freed.
  s.o.*F = std::make_unique<TPicture>(std::move(frames[0]));
}

const TFieldTable<TSettings> kSettings(
    "/settings", {
                     {"fullscreen", Flag<&TOptions::fullscreen>},
                     {"interpolate", Flag<&TOptions::interpolate>},
                     {"noborder", Flag<&TOptions::noborder>},
                     {"showcursor", Flag<&TOptions::showcursor>},
                     {"scale", Number<&TOptions::scale, INT32_MIN, INT32_MAX>},
                     {"sizeable", Flag<&TOptions::sizeable>},
                     {"stayontop", Flag<&TOptions::stayontop>},
                     {"windowcolor", Number<&TOptions::windowcolor, 0, 0xFFFFFF>},
                     {"setresolution", Flag<&TOptions::setresolution>},
                     {"colordepth", Number<&TOptions::colordepth, 0, 2>},
                     {"resolution", Number<&TOptions::resolution, 0, 6>},
                     {"frequency", Number<&TOptions::frequency, 0, 5>},
                     {"nobuttons", Flag<&TOptions::nobuttons>},
                     {"vsync", Flag<&TOptions::vsync>},
                     {"noscreensaver", Flag<&TOptions::noscreensaver>},
                     {"keyf4", Flag<&TOptions::keyf4>},
                     {"keyf1", Flag<&TOptions::keyf1>},
                     {"keyesc", Flag<&TOptions::keyesc>},
                     {"keyf5f6", Flag<&TOptions::keyf5f6>},
                     {"keyf9", Flag<&TOptions::keyf9>},
                     {"closeasesc", Flag<&TOptions::closeasesc>},
                     {"priority", Number<&TOptions::priority, 0, 2>},
                     {"freezeonfocus", Flag<&TOptions::freezeonfocus>},
                     {"showprogress", Flag<&TOptions::showprogress>},
                     {"backimage", Image<&TOptions::backimage>},
                     {"frontimage", Image<&TOptions::frontimage>},
                     {"loadimage", Image<&TOptions::loadimage>},
                     {"loadtransparent", Flag<&TOptions::loadtransparent>},
                     {"loadalpha", Number<&TOptions::loadalpha, 0, 255>},
                     {"scaleprogress", Flag<&TOptions::scaleprogress>},
                     {"showerrors", Flag<&TOptions::showerrors>},
                     {"logerrors", Flag<&TOptions::logerrors>},
                     {"aborterrors", Flag<&TOptions::aborterrors>},
                     {"uninitzero", Flag<&TOptions::uninitzero>},
                     {"argerrors", Flag<&TOptions::argerrors>},
                 });

}  // namespace

void GamePack_ReadSettings(TAt path, TValue value, TOptions& options, const std::string& game_dir) {
  TSettings settings{options, game_dir};
  kSettings.Read(path, value, settings);
}
