#include "code/Code_Script.h"

#include "code/Script_Context.h"

namespace {

// The file's own: the interpreter remembers what it found through the record, so the record
// changes only through Code_Script_Install, which makes it look again.
RScriptWorld Installed{
    [](int32_t, CInstance*, CInstance*, int32_t, RValue*, bool, RValue&) { return false; }};

}  // namespace

const RScriptWorld& Code_Script_World() { return Installed; }

void Code_Script_Install(const RScriptWorld& world) {
  Installed = world;
  ++Script().Code_Script_Epoch;
}
