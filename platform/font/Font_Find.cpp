// Typefaces by family name and style, through fontconfig's matching. Its alias rules map the
// Windows families to their metric-compatible fonts; a face it reaches only through a generic
// alias (cursive, fantasy, monospace) is not taken for the family: the default sans-serif face is.
#include <fontconfig/fontconfig.h>

#include "platform/font/Font.h"

namespace {

struct TPattern {
  FcPattern* p;
  ~TPattern() {
    if (p) FcPatternDestroy(p);
  }
};

// The pattern asked for, with fontconfig's rules applied: the asked family and its
// metric-compatible replacements stay bound strongly, generic aliases come in weakly.
TPattern Wanted(const char* family, bool bold, bool italic) {
  TPattern want{FcPatternCreate()};
  if (!want.p) return want;
  FcPatternAddString(want.p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(want.p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(want.p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, want.p, FcMatchPattern);
  FcDefaultSubstitute(want.p);
  return want;
}

// Whether one of the found face's family names is a family the pattern binds strongly.
bool Strongly_Wanted(const FcPattern* want, const FcPattern* found) {
  FcChar8* name = nullptr;
  for (int k = 0; FcPatternGetString(found, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
    FcValue asked;
    FcValueBinding binding;
    for (int j = 0; FcPatternGetWithBinding(want, FC_FAMILY, j, &asked, &binding) == FcResultMatch;
         ++j)
      if (binding != FcValueBindingWeak && asked.type == FcTypeString &&
          FcStrCmpIgnoreCase(asked.u.s, name) == 0)
        return true;
  }
  return false;
}

}  // namespace

bool Font_Find(const std::string& family, bool bold, bool italic, TFontFile& file) {
  if (!FcInit()) return false;
  TPattern want = Wanted(family.c_str(), bold, italic);
  if (!want.p) return false;
  FcResult result = FcResultNoMatch;
  TPattern found{FcFontMatch(nullptr, want.p, &result)};
  if (found.p && result == FcResultMatch && !Strongly_Wanted(want.p, found.p)) {
    FcPatternDestroy(found.p);
    TPattern fallback = Wanted("sans-serif", bold, italic);
    found.p = fallback.p ? FcFontMatch(nullptr, fallback.p, &result) : nullptr;
  }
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
