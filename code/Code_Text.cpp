#include "code/Code_Text.h"

#include <array>

#include "code/Script_Context.h"
#include "runner/foundation/Support_Various.h"

namespace {

// This file's own: what it worked out of the texts looked at last, replaced in turn, and of the
// last text that was not lent. An entry is found by its stamp, and a stamp is never used twice,
// so nothing here can stand for another text, before or after a reset of the layer.
std::array<RTextInfo, 4> Known;
size_t NextKnown = 0;
RTextInfo Scratch;

void WorkOut(RTextInfo& info, const std::string& s, uint64_t stamp) {
  info.stamp = stamp;
  info.ascii = true;
  for (unsigned char c : s)
    if (c >= 0x80) {
      info.ascii = false;
      break;
    }
  info.chars = Text_UTF8Length(s);
  if (info.ascii)
    info.units.clear();
  else
    info.units = Code_Utf8ToUtf16(s);
}

}  // namespace

const RTextInfo& Code_Text_Info(const RValue* args, int32_t i) {
  const uint64_t stamp =
      Script().Code_Text_Lent.args == args ? Script().Code_Text_Lent.stamps[i] : 0;
  if (stamp != 0) {
    for (const RTextInfo& info : Known)
      if (info.stamp == stamp) return info;
    RTextInfo& info = Known[NextKnown];
    NextKnown = (NextKnown + 1) % Known.size();
    WorkOut(info, args[i].str, stamp);
    return info;
  }
  WorkOut(Scratch, args[i].str, 0);
  return Scratch;
}
