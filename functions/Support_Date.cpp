/*
 * Converts between date-time values and calendar fields, using the proleptic Gregorian calendar of
 * std::chrono. Date_Decode takes a value apart, and Date_IsoWeek and Date_AddMonths work on the
 * parts it fills. Date_DayCount leads back from a date to a day count, which Date_Make joins with
 * a time of day. Nothing here keeps state between calls.
 */
#include "functions/Support_Date.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "runner/foundation/Support_Round.h"

namespace {

namespace chr = std::chrono;

constexpr int64_t kDayZero = -25569;    // 30 December 1899, counted from 1 January 1970
constexpr int64_t kMaxDays = 10000000;  // about 27,000 years either side: the calendar's range
constexpr int64_t kMaxYear = 30000;
constexpr int64_t kMillisecondsPerDay = 86400000;

chr::sys_days SysDays(int64_t day) { return chr::sys_days{chr::days{day + kDayZero}}; }

// Rounds down where plain division rounds toward zero: -1 by 12 gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

bool Date_IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t Date_DaysInMonth(int64_t year, int32_t month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return kDays[month - 1] + (month == 2 && Date_IsLeapYear(year) ? 1 : 0);
}

bool Date_IsValidDate(int32_t year, int32_t month, int32_t day) {
  return year >= 1 && year <= 9999 && day >= 1 && day <= Date_DaysInMonth(year, month);
}

bool Date_IsValidTime(int32_t hour, int32_t minute, int32_t second) {
  if (hour == 24) return minute == 0 && second == 0;
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

int64_t Date_DayCount(int64_t year, int32_t month, int32_t day) {
  // Keeps the year within what chr::year can hold (-32767 to 32767).
  const int32_t y = static_cast<int32_t>(std::clamp(year, -kMaxYear, kMaxYear));
  const chr::sys_days first{chr::year{y} / chr::month{static_cast<unsigned>(month)} / 1};
  // The day is added to the first of the month as a plain number, so 31 April comes out as 1 May.
  return first.time_since_epoch().count() - kDayZero + day - 1;
}

double Date_TimeValue(int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
  const int64_t ms = ((int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<double>(ms) / Date_MillisecondsPerDay;
}

double Date_Make(double day, double time) {
  // The carry must come before the sign test: day -1 with time 1 becomes day 0 at 0:00, not -2.
  if (time >= 1) {
    day += 1;
    time -= 1;
  }
  return day >= 0 ? day + time : day - time;
}

double Date_DayOf(double d) { return std::trunc(d); }
double Date_TimeOf(double d) { return std::fabs(d - std::trunc(d)); }

double Date_Linear(double d) { return Date_DayOf(d) + Date_TimeOf(d); }

double Date_FromLinear(double linear) {
  // Rounding down leaves a fraction from 0 up: -0.75 gives day -1 and time 0.25, which Date_Make
  // turns into -1.25.
  const double day = std::floor(linear);
  return Date_Make(day, linear - day);
}

RDateParts Date_Decode(double d) {
  RDateParts p;
  p.day = std::clamp<int64_t>(Trunc_Int32(d), -kMaxDays, kMaxDays);
  int64_t ms = Round_Int64(Date_TimeOf(d) * Date_MillisecondsPerDay);  // NaN gives 0
  // 23:59:59.9996 rounds to 86400000 ms, which would otherwise decode as hour 24.
  if (ms >= kMillisecondsPerDay) {
    p.day += 1;
    ms = 0;
  }
  const chr::sys_days days = SysDays(p.day);
  const chr::year_month_day ymd{days};
  p.year = static_cast<int32_t>(ymd.year());
  p.month = static_cast<int32_t>(static_cast<unsigned>(ymd.month()));
  p.mday = static_cast<int32_t>(static_cast<unsigned>(ymd.day()));
  p.hour = static_cast<int32_t>(ms / 3600000);
  p.minute = static_cast<int32_t>(ms / 60000 % 60);
  p.second = static_cast<int32_t>(ms / 1000 % 60);
  p.millisecond = static_cast<int32_t>(ms % 1000);
  p.weekday = static_cast<int32_t>(chr::weekday{days}.c_encoding()) + 1;
  p.yearday = static_cast<int32_t>(p.day - Date_DayCount(p.year, 1, 1)) + 1;
  return p;
}

int32_t Date_IsoWeek(const RDateParts& parts) {
  const int32_t monday_based = parts.weekday == 1 ? 7 : parts.weekday - 1;  // Monday 1 .. Sunday 7
  // The week belongs to the year of its Thursday. Friday 1 January 2021 has monday_based 5, so its
  // Thursday is 31 December 2020, 365 days after 1 January 2020: 365 / 7 + 1 is week 53.
  const int64_t thursday = parts.day - (monday_based - 1) + 3;              // of the same week
  const int32_t year = static_cast<int32_t>(chr::year_month_day{SysDays(thursday)}.year());
  return static_cast<int32_t>((thursday - Date_DayCount(year, 1, 1)) / 7) + 1;
}

int64_t Date_AddMonths(const RDateParts& parts, int64_t n) {
  const int64_t months =
      std::clamp(int64_t{parts.year} * 12 + (parts.month - 1) + n, -kMaxYear * 12, kMaxYear * 12);
  // Rounding down keeps the month in 1..12 for negative totals too: -1 is month 12 of year -1.
  const int64_t year = FloorDiv(months, 12);
  const int32_t month = static_cast<int32_t>(months - year * 12) + 1;
  return Date_DayCount(year, month, std::min(parts.mday, Date_DaysInMonth(year, month)));
}
