#pragma once
// Date-time values: the whole part counts days from 30 December 1899 (day 0), the fraction is the
// time of day (0.25 is 6:00). Before day 0 the value is negative and keeps a positive fraction
// for the time: -1.25 is 29 December 1899 at 6:00. Dates follow the Gregorian calendar back
// beyond its introduction.
#include <cstdint>

inline constexpr double Date_MillisecondsPerDay = 86400000.0;

// A value taken apart; the time is rounded to the millisecond, and a time that rounds to a whole
// day is 0:00 of the next day.
struct RDateParts {
  int64_t day = 0;  // the day count, 0 for 30 December 1899
  int32_t year = 1899, month = 12, mday = 30;
  int32_t hour = 0, minute = 0, second = 0, millisecond = 0;
  int32_t weekday = 7;    // 1 Sunday .. 7 Saturday
  int32_t yearday = 364;  // 1 on 1 January
};

bool Date_IsLeapYear(int64_t year);
int32_t Date_DaysInMonth(int64_t year, int32_t month);  // 0 for a month outside 1..12
// Year 1..9999, month 1..12, day within the month.
bool Date_IsValidDate(int32_t year, int32_t month, int32_t day);
// 0..23, 0..59, 0..59, or exactly 24:00:00.
bool Date_IsValidTime(int32_t hour, int32_t minute, int32_t second);

// The day count of a date with a month of 1..12; a day beyond the month counts on.
int64_t Date_DayCount(int64_t year, int32_t month, int32_t day);
// The time of day as a fraction of a day (24:00:00 is 1).
double Date_TimeValue(int32_t hour, int32_t minute, int32_t second, int32_t millisecond);
// The value of a day count and a time of day from 0 to 1 (1 is 0:00 of the next day).
double Date_Make(double day, double time);

// The day count (truncated toward zero) and the time of day (the positive fraction) of a value.
double Date_DayOf(double d);
double Date_TimeOf(double d);
// Days on a straight scale, on which adding and comparing work across day 0 too (-1.25, 6:00 on
// day -1, is -0.75), and back.
double Date_Linear(double d);
double Date_FromLinear(double linear);

RDateParts Date_Decode(double d);
// The ISO 8601 week of the year: weeks begin on Monday, week 1 holds the year's first Thursday.
int32_t Date_IsoWeek(const RDateParts& parts);
// The same day of the month n months later, clamped to the length of the target month.
int64_t Date_AddMonths(const RDateParts& parts, int64_t n);
