// Dates and times in the user's local time zone, as date-time values (functions/Support_Date.h).
// Adding, spans and comparisons work on the straight day scale, so that they hold across day 0.
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>

#include "code/Code_Function.h"
#include "functions/Function_Main.h"
#include "functions/Function_Misc_Families.h"
#include "functions/Support_Date.h"
#include "functions/Support_Locale.h"

namespace {

using Args = RValue*;

// One millisecond as a fraction of a day, about 1.16e-8. It is the tolerance of the datetime and
// time comparisons, which absorbs the rounding that day fractions pick up in arithmetic.
constexpr double kMillisecond = 1.0 / Date_MillisecondsPerDay;

// Now in the local time zone, as a day count and a time of day.
struct RNow {
  // The day and the time of day stay apart here, so a caller can take one alone or join both
  // through Date_Make.
  int64_t day;
  double time;
};
RNow Now() {
  // A single clock reading supplies both the day and the time. Two readings could fall on either
  // side of midnight and pair the old day with the new time.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. The nanoseconds
  // are cut, not rounded, to milliseconds: 999,999,999 gives 999 and never a full 1000.
  return {Date_DayCount(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday),
          Date_TimeValue(local.tm_hour, local.tm_min, local.tm_sec,
                         static_cast<int32_t>(now.tv_nsec / 1000000))};
}

void Misc_DateCurrentDatetime(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  const RNow now = Now();
  Result_Real(r, Date_Make(static_cast<double>(now.day), now.time));
}
void Misc_DateCurrentDate(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, static_cast<double>(Now().day));
}
void Misc_DateCurrentTime(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, Now().time);
}

// --- making and checking

void Misc_DateCreateDatetime(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t year = Arg_Int(a[0]), month = Arg_Int(a[1]), day = Arg_Int(a[2]);
  const int32_t hour = Arg_Int(a[3]), minute = Arg_Int(a[4]), second = Arg_Int(a[5]);
  // Both checks come before the conversion, so the day count and time value are built from valid
  // fields only. When either fails, r is not written and keeps the value it came in with.
  if (Date_IsValidDate(year, month, day) && Date_IsValidTime(hour, minute, second))
    Result_Real(r, Date_Make(static_cast<double>(Date_DayCount(year, month, day)),
                             Date_TimeValue(hour, minute, second, 0)));
}
void Misc_DateCreateDate(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t year = Arg_Int(a[0]), month = Arg_Int(a[1]), day = Arg_Int(a[2]);
  // As with the datetime form, an invalid date leaves r unwritten.
  if (Date_IsValidDate(year, month, day))
    Result_Real(r, static_cast<double>(Date_DayCount(year, month, day)));
}
void Misc_DateCreateTime(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t hour = Arg_Int(a[0]), minute = Arg_Int(a[1]), second = Arg_Int(a[2]);
  if (Date_IsValidTime(hour, minute, second))
    Result_Real(r, Date_TimeValue(hour, minute, second, 0));
}
void Misc_DateValidDatetime(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // These are the same tests date_create_datetime makes, so the answer is true exactly when that
  // built-in would write a result.
  Result_Bool(r, Date_IsValidDate(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2])) &&
                     Date_IsValidTime(Arg_Int(a[3]), Arg_Int(a[4]), Arg_Int(a[5])));
}
void Misc_DateValidDate(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Date_IsValidDate(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2])));
}
void Misc_DateValidTime(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Date_IsValidTime(Arg_Int(a[0]), Arg_Int(a[1]), Arg_Int(a[2])));
}

// --- adding

// (d, n): n × MonthsPerStep months later, the day clamped to the target month, the time kept.
template <int32_t MonthsPerStep>
void Misc_DateIncMonths(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const double d = Arg_Real(a[0]);
  // The month count is multiplied in 64 bits because years pass through here as 12 months each:
  // 200,000,000 years are 2,400,000,000 months, more than 32 bits hold. The time of day is dropped
  // for the month step and put back when the result is made.
  const int64_t day =
      Date_AddMonths(Date_Decode(Date_DayOf(d)), int64_t{Arg_Int(a[1])} * MonthsPerStep);
  Result_Real(r, Date_Make(static_cast<double>(day), Date_TimeOf(d)));
}

// (d, n): n × StepsOf units later, for units of which a day has UnitsPerDay.
template <int32_t UnitsPerDay, int32_t StepsOf = 1>
void Misc_DateInc(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The count is rounded to a whole number first, so fractions of a unit cannot be added.
  // Multiplying as doubles keeps a large count of weeks from overflowing.
  const double units = static_cast<double>(Arg_Int(a[1])) * StepsOf;
  // The value is scaled to units, moved by whole units and scaled back in one division. Six hours
  // after 10.5 on the linear scale: 10.5 × 24 = 252, plus 6 is 258, and 258 / 24 = 10.75.
  // Date_Linear and Date_FromLinear must stay paired around the sum.
  Result_Real(r,
              Date_FromLinear((Date_Linear(Arg_Real(a[0])) * UnitsPerDay + units) / UnitsPerDay));
}

// --- parts

template <auto Part>
void Misc_DateGet(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Part is fixed at compile time, so each part gets its own plain handler that fits the function
  // table.
  Result_Real(r, Part(Date_Decode(Arg_Real(a[0]))));
}

// yearday starts at 1, hence the subtraction: the first hour of the year is 0. For 2 January 05:30
// this gives 24 + 5 = 29 hours, and MinuteOfYear builds on it with 29 × 60 + 30 = 1770.
int64_t HourOfYear(const RDateParts& p) { return (p.yearday - 1) * int64_t{24} + p.hour; }
int64_t MinuteOfYear(const RDateParts& p) { return HourOfYear(p) * 60 + p.minute; }

// --- spans and comparisons

// (d1, d2): the distance in days, scaled.
template <auto Scale>
void Misc_DateSpan(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The absolute value makes the order of the two dates irrelevant. Nothing is rounded, so 1.5
  // days apart is 36 in hours and about 0.214 in weeks.
  Result_Real(r, Scale(std::fabs(Date_Linear(Arg_Real(a[0])) - Date_Linear(Arg_Real(a[1])))));
}

// 0 when the values are within tolerance, else -1 when the first is below the second, else 1.
double Compare(double v1, double v2, double tolerance) {
  const double diff = v1 - v2;
  // This test must come before the sign test, or values differing only by rounding would be
  // ordered. A difference of exactly the tolerance no longer counts as equal.
  if (std::fabs(diff) < tolerance) return 0;
  return diff < 0 ? -1 : 1;
}

void Misc_DateCompareDatetime(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Compare(Date_Linear(Arg_Real(a[0])), Date_Linear(Arg_Real(a[1])), kMillisecond));
}
void Misc_DateCompareDate(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const double d1 = Arg_Real(a[0]), d2 = Arg_Real(a[1]);
  // On the same day r is not written, whatever the times. Once the days differ, the whole values
  // can be compared directly, with no tolerance.
  if (Date_DayOf(d1) != Date_DayOf(d2)) Result_Real(r, d1 < d2 ? -1 : 1);
}
void Misc_DateCompareTime(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Only the times of day count, without wrapping at midnight: 23:59 is above 00:01 even when its
  // date is the earlier one.
  Result_Real(r, Compare(Date_TimeOf(Arg_Real(a[0])), Date_TimeOf(Arg_Real(a[1])), kMillisecond));
}

void Misc_DateDateOf(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Date_DayOf(Arg_Real(a[0])));
}
void Misc_DateTimeOf(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Date_TimeOf(Arg_Real(a[0])));
}

// --- texts

std::tm AsTm(const RDateParts& p) {
  // Undoes the 1-based counting of RDateParts, as tm counts months, weekdays and days of the year
  // from 0 and years from 1900. Weekday 1 is therefore Sunday. tm has no field for milliseconds,
  // so they are lost here.
  std::tm t{};
  t.tm_year = p.year - 1900;
  t.tm_mon = p.month - 1;
  t.tm_mday = p.mday;
  t.tm_hour = p.hour;
  t.tm_min = p.minute;
  t.tm_sec = p.second;
  t.tm_wday = p.weekday - 1;
  t.tm_yday = p.yearday - 1;
  return t;
}

void Misc_DateDatetimeString(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const RDateParts p = Date_Decode(Arg_Real(a[0]));
  const std::tm t = AsTm(p);
  // Milliseconds are tested too, although the text is built from a tm without them: half a second
  // past midnight still gets its time shown, while exact midnight gives the date alone.
  const bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0;
  Result_Text(r, midnight ? Locale_DateText(t) : Locale_DateText(t) + " " + Locale_TimeText(t));
}
void Misc_DateDateString(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, Locale_DateText(AsTm(Date_Decode(Arg_Real(a[0])))));
}
void Misc_DateTimeString(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Text(r, Locale_TimeText(AsTm(Date_Decode(Arg_Real(a[0])))));
}

}  // namespace

// Each template instance below is a separate handler, and the last number is the argument count
// the handler reads from its array. The two must be changed together, since nothing here checks
// one against the other.
void Function_Misc_RegisterDates() {
  using P = const RDateParts&;
  Code_Function_Add("date_current_datetime", Misc_DateCurrentDatetime, 0);
  Code_Function_Add("date_current_date", Misc_DateCurrentDate, 0);
  Code_Function_Add("date_current_time", Misc_DateCurrentTime, 0);
  Code_Function_Add("date_create_datetime", Misc_DateCreateDatetime, 6);
  Code_Function_Add("date_create_date", Misc_DateCreateDate, 3);
  Code_Function_Add("date_create_time", Misc_DateCreateTime, 3);
  Code_Function_Add("date_valid_datetime", Misc_DateValidDatetime, 6);
  Code_Function_Add("date_valid_date", Misc_DateValidDate, 3);
  Code_Function_Add("date_valid_time", Misc_DateValidTime, 3);
  Code_Function_Add("date_inc_year", Misc_DateIncMonths<12>, 2);
  Code_Function_Add("date_inc_month", Misc_DateIncMonths<1>, 2);
  // A week is seven steps of a one-per-day unit, so adding 2 weeks adds 14 days.
  Code_Function_Add("date_inc_week", Misc_DateInc<1, 7>, 2);
  Code_Function_Add("date_inc_day", Misc_DateInc<1>, 2);
  Code_Function_Add("date_inc_hour", Misc_DateInc<24>, 2);
  Code_Function_Add("date_inc_minute", Misc_DateInc<1440>, 2);
  Code_Function_Add("date_inc_second", Misc_DateInc<86400>, 2);
  Code_Function_Add("date_get_year", Misc_DateGet<[](P p) { return p.year; }>, 1);
  Code_Function_Add("date_get_month", Misc_DateGet<[](P p) { return p.month; }>, 1);
  Code_Function_Add("date_get_week", Misc_DateGet<Date_IsoWeek>, 1);
  Code_Function_Add("date_get_day", Misc_DateGet<[](P p) { return p.mday; }>, 1);
  Code_Function_Add("date_get_hour", Misc_DateGet<[](P p) { return p.hour; }>, 1);
  Code_Function_Add("date_get_minute", Misc_DateGet<[](P p) { return p.minute; }>, 1);
  Code_Function_Add("date_get_second", Misc_DateGet<[](P p) { return p.second; }>, 1);
  Code_Function_Add("date_get_weekday", Misc_DateGet<[](P p) { return p.weekday; }>, 1);
  Code_Function_Add("date_get_day_of_year", Misc_DateGet<[](P p) { return p.yearday; }>, 1);
  Code_Function_Add("date_get_hour_of_year", Misc_DateGet<HourOfYear>, 1);
  Code_Function_Add("date_get_minute_of_year", Misc_DateGet<MinuteOfYear>, 1);
  Code_Function_Add("date_get_second_of_year",
                    Misc_DateGet<[](P p) { return MinuteOfYear(p) * 60 + p.second; }>, 1);
  // Years and months have no fixed length, so their averages are used: 365.25 days, and a twelfth
  // of that, 30.4375. A span of 365 days is thus about 0.9993 years, not 1.
  Code_Function_Add("date_year_span", Misc_DateSpan<[](double days) { return days / 365.25; }>, 2);
  Code_Function_Add("date_month_span", Misc_DateSpan<[](double days) { return days / 30.4375; }>,
                    2);
  Code_Function_Add("date_week_span", Misc_DateSpan<[](double days) { return days / 7; }>, 2);
  Code_Function_Add("date_day_span", Misc_DateSpan<[](double days) { return days; }>, 2);
  Code_Function_Add("date_hour_span", Misc_DateSpan<[](double days) { return days * 24; }>, 2);
  Code_Function_Add("date_minute_span", Misc_DateSpan<[](double days) { return days * 1440; }>, 2);
  Code_Function_Add("date_second_span", Misc_DateSpan<[](double days) { return days * 86400; }>, 2);
  Code_Function_Add("date_compare_datetime", Misc_DateCompareDatetime, 2);
  Code_Function_Add("date_compare_date", Misc_DateCompareDate, 2);
  Code_Function_Add("date_compare_time", Misc_DateCompareTime, 2);
  Code_Function_Add("date_date_of", Misc_DateDateOf, 1);
  Code_Function_Add("date_time_of", Misc_DateTimeOf, 1);
  Code_Function_Add("date_datetime_string", Misc_DateDatetimeString, 1);
  Code_Function_Add("date_date_string", Misc_DateDateString, 1);
  Code_Function_Add("date_time_string", Misc_DateTimeString, 1);
  // The month and year come from the decoded date, so any day in February 2024 gives 29.
  Code_Function_Add("date_days_in_month",
                    Misc_DateGet<[](P p) { return Date_DaysInMonth(p.year, p.month); }>, 1);
  Code_Function_Add("date_days_in_year",
                    Misc_DateGet<[](P p) { return Date_IsLeapYear(p.year) ? 366 : 365; }>, 1);
  Code_Function_Add("date_leap_year",
                    Misc_DateGet<[](P p) { return Date_IsLeapYear(p.year) ? 1 : 0; }>, 1);
  // The clock is read again on each call, and only day counts are compared, so the time of day in
  // the argument does not matter.
  Code_Function_Add("date_is_today", Misc_DateGet<[](P p) { return p.day == Now().day ? 1 : 0; }>,
                    1);
}
