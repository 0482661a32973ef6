/*
 * Formats dates, times and the decimal separator through locale objects of its own, leaving the
 * program's global locale alone. Each locale is created on first use and kept, so later changes to
 * the environment have no effect.
 */
#include "functions/Support_Locale.h"

#include <langinfo.h>
#include <locale.h>

namespace {

// The user's locale for one category, or the neutral one.
locale_t UserLocale(int mask) {
  locale_t user = newlocale(mask, "", static_cast<locale_t>(0));
  return user ? user : newlocale(mask, "C", static_cast<locale_t>(0));
}

locale_t TimeLocale() {
  static const locale_t locale = UserLocale(LC_TIME_MASK);
  return locale;
}

std::string Format(const std::tm& t, nl_item format) {
  char buffer[256];
  // strftime_l returns 0 when the text does not fit, which gives an empty string.
  const size_t n =
      strftime_l(buffer, sizeof buffer, nl_langinfo_l(format, TimeLocale()), &t, TimeLocale());
  return std::string(buffer, n);
}

}  // namespace

std::string Locale_DateText(const std::tm& t) { return Format(t, D_FMT); }
std::string Locale_TimeText(const std::tm& t) { return Format(t, T_FMT); }

std::string Locale_DecimalSeparator() {
  static const locale_t locale = UserLocale(LC_NUMERIC_MASK);
  static const std::string separator = nl_langinfo_l(RADIXCHAR, locale);
  return separator;
}
