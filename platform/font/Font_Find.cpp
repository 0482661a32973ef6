// Typefaces by family name and style, through fontconfig's matching (its alias rules map the
// Windows families to their metric-compatible fonts).
#include <fontconfig/fontconfig.h>

#include "platform/font/Font.h"

namespace {

struct TPattern {
  FcPattern* p;
  ~TPattern() {
    if (p) FcPatternDestroy(p);
  }
};

}  // namespace

bool Font_Find(const std::string& family, bool bold, bool italic, TFontFile& file) {
  if (!FcInit()) return false;
  TPattern want{FcPatternCreate()};
  if (!want.p) return false;
  FcPatternAddString(want.p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(want.p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(want.p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, want.p, FcMatchPattern);
  FcDefaultSubstitute(want.p);
  FcResult result = FcResultNoMatch;
  TPattern found{FcFontMatch(nullptr, want.p, &result)};
  if (!found.p || result != FcResultMatch) return false;

  FcChar8* path = nullptr;
  if (FcPatternGetString(found.p, FC_FILE, 0, &path) != FcResultMatch || !path) return false;
  file = TFontFile{};
  file.path = reinterpret_cast<const char*>(path);
  int index = 0;
  if (FcPatternGetInteger(found.p, FC_INDEX, 0, &index) == FcResultMatch) file.index = index;
  FcChar8* name = nullptr;
  if (FcPatternGetString(found.p, FC_FAMILY, 0, &name) == FcResultMatch && name)
    file.family = reinterpret_cast<const char*>(name);
  // fontconfig's own rules say how to synthesise a style the face lacks; without them the
  // face's weight and slant tell.
  FcBool embolden = FcFalse;
  FcMatrix* matrix = nullptr;
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(found.p, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(found.p, FC_SLANT, 0, &slant);
  if (FcPatternGetBool(found.p, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
    file.embolden = embolden == FcTrue;
  else
    file.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
  if (FcPatternGetMatrix(found.p, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix)
    file.oblique = matrix->xy;
  else if (italic && slant == FC_SLANT_ROMAN)
    file.oblique = Font_ObliqueShear;
  return true;
}
