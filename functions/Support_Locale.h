#pragma once
// The user's own formats of dates, times and numbers: those of the locale that the environment
// names (LC_ALL, LC_TIME, LC_NUMERIC, LANG), whatever locale the program itself runs in; the
// neutral "C" formats when that locale is not installed.
#include <ctime>
#include <string>

// The date in the user's short form.
std::string Locale_DateText(const std::tm& t);
// The time of day in the user's long form (with seconds).
std::string Locale_TimeText(const std::tm& t);
// What separates the whole part of a number from its decimals.
std::string Locale_DecimalSeparator();
