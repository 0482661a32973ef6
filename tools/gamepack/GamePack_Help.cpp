/*
 * Fills Windows().Help_Settings from one JSON object. The settings go back to their defaults
 * first, then the readers in kHelp write into them through THelpEntry, so a field left out keeps
 * its default.
 */
#include "tools/gamepack/GamePack_Help.h"

#include "windows/Help_Main.h"
#include "windows/Windows_Context.h"

namespace {

struct THelpEntry {
  RHelpSettings& h;
  const std::string& dir;
  // A flag rather than a test for empty text, so that "text": "" counts as given.
  bool has_text = false;
};

// With the member as a template argument each instance is a plain function, which is what the
// table's function pointers take.
template <bool RHelpSettings::*F>
void Flag(TAt path, TValue v, THelpEntry& e) {
  e.h.*F = GamePack_Flag(path, v);
}

template <int32_t RHelpSettings::*F, int64_t Low>
void Whole(TAt path, TValue v, THelpEntry& e) {
  e.h.*F = GamePack_Whole(path, v, Low, 100000);
}

void Text(TAt path, TValue v, THelpEntry& e) {
  if (e.has_text) throw EDescription(path, "give the text or a file, not both");
  e.h.text = GamePack_Text(path, v);
  e.has_text = true;
}

void File(TAt path, TValue v, THelpEntry& e) {
  // "text" stands before "file" in the table, so when both are given the refusal falls on "file".
  if (e.has_text) throw EDescription(path, "give the text or a file, not both");
  e.h.text = GamePack_ReadFile(path, e.dir + "/" + GamePack_Text(path, v));
  e.has_text = true;
}

const TFieldTable<THelpEntry> kHelp(
    "/game_information",
    {
        {"text", Text},
        {"file", File},
        {"color",
         [](TAt p, TValue v, THelpEntry& e) {
           e.h.color = static_cast<uint32_t>(GamePack_Whole(p, v, 0, 0xFFFFFF));
         }},
        {"embedded", Flag<&RHelpSettings::embedded>},
        {"caption", [](TAt p, TValue v, THelpEntry& e) { e.h.caption = GamePack_Text(p, v); }},
        {"left", Whole<&RHelpSettings::left, -1>},
        {"top", Whole<&RHelpSettings::top, -1>},
        {"width", Whole<&RHelpSettings::width, 1>},
        {"height", Whole<&RHelpSettings::height, 1>},
        {"border", Flag<&RHelpSettings::border>},
        {"sizeable", Flag<&RHelpSettings::sizeable>},
        {"stayontop", Flag<&RHelpSettings::stayontop>},
        {"modal", Flag<&RHelpSettings::modal>},
    });

}  // namespace

void GamePack_ClearHelp() { Windows().Help_Settings = RHelpSettings{}; }

void GamePack_ReadHelp(TAt path, TValue v, const std::string& dir) {
  // Comes before the check, so a refused value leaves the defaults and not the previous settings.
  GamePack_ClearHelp();
  if (!v.is_object()) throw EDescription(path, "expected an object");
  THelpEntry entry{Windows().Help_Settings, dir};
  kHelp.Read(path, v, entry);
}
