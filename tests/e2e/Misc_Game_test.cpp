// Packed games run code given as text, reach variables by name, perform events from code, call
// an outside library beside the game and work with dates; their code writes what it saw to
// report.txt. Errors are not shown: error_last holds the last one.
#include <time.h>

#include <string>
#include <vector>

#include "tests/e2e/Pack_Fixture.h"

namespace {

// Builds game projects as JSON text around snippets of game code, packs and runs them, and
// compares what the games wrote with literals or with values computed here. Reporter wraps a
// snippet in an object whose create event writes global.s and ends the game; PackAndRun places the
// instances, runs the game and hands the report back. Snippets go into JSON strings unescaped, so
// their own strings take single quotes. The date test builds its game code and its expected text
// side by side, so both must grow in the same order.
class MiscGame : public PackFixture {
 protected:
  // Packs the objects (a JSON list) with one room holding an instance of each object in the list
  // that is named in instances, runs the game in the test's folder and returns report.txt.
  std::string PackAndRun(const std::string& objects, const std::vector<std::string>& instances) {
    std::string placed;
    // Keeps the given order and puts the comma before each entry but the first, since JSON allows
    // none after the last.
    for (const std::string& name : instances)
      placed += (placed.empty() ? "" : ", ") + std::string(R"({"object": ")") + name +
                R"(", "x": 10, "y": 20})";
    PackResult pack = Pack(R"({"settings": {"showerrors": false}, "objects": )" + objects +
                           R"(, "rooms": [{"name": "rm_main", "instances": [)" + placed + "]}]}");
    // EXPECT rather than ASSERT, because a fatal assertion returns no value and this function
    // returns a string. After a failed pack the run is therefore still tried.
    EXPECT_EQ(pack.exit_code, 0) << pack.err;
    // The test's folder is the working directory, so the bare name report.txt lands where Read
    // looks for it. LC_ALL=C fixes the form of the date texts compared below. A game that never
    // ends is killed after 120 seconds, which shows as a non-zero exit code.
    PackResult run =
        Shell("cd '" + dir.string() + "' && env LC_ALL=C SDL_VIDEODRIVER=offscreen TMPDIR='" +
              (dir / "tmp").string() + "' timeout -s KILL 120 ./game.exe");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return Read(dir / "report.txt");
  }

  // An object whose create event runs code and then writes global.s to report.txt and ends the
  // game.
  static std::string Reporter(const std::string& code, const std::string& name = "obj_run") {
    // The writing code follows the snippet in the same action, so the snippet has to end as a
    // complete statement and must have set global.s.
    return R"({"name": ")" + name + R"(", "events": [{"type": "create", "actions": [{"code": ")" +
           code +
           R"( f = file_text_open_write('report.txt'); file_text_write_string(f, global.s); )"
           R"x(file_text_close(f); game_end()"}]}]})x";
  }
};

}  // namespace

TEST_F(MiscGame, ExecuteStringReturnsValuesAndReportsCompileErrors) {
  // Each sum relies on running from left to right: hp is read after the executed string has set
  // it, and error_last after the call that failed.
  const std::string report = PackAndRun(
      "[" +
          Reporter(
              "global.s = string(execute_string('return argument0 * argument1', 6, 7)) + ';'; "
              "global.s += execute_string('return argument0 + string(argument2)', 'text') + ';'; "
              "global.s += string(execute_string('hp = 5; return hp + 1')) + string(hp) + ';'; "
              "global.s += string(execute_string('return 1 +')) + ';' + error_last + ';'; "
              "global.s += string(execute_string('return nothing_set')) + ';' + error_last + "
              "';';") +
          "]",
      {"obj_run"});
  // A missing argument2 counts as 0, hence text0. In 65 the 6 is the returned hp + 1 and the 5 is
  // hp itself, which the string set on the calling instance. Both failing strings give 0, but only
  // the one that fails while running names the action, event and object in its message.
  EXPECT_EQ(report,
            "42;text0;65;0;COMPILATION ERROR in string to be executed\rError in code at line 1:\r  "
            " return 1 +\r"
            "           ^\rat position 10: Unexpected symbol in expression.;0;ERROR in\r\naction "
            "number 1\r\n"
            "of Create Event\r\nfor object obj_run:\r\n\r\nError in code at line 1:\r   return "
            "nothing_set\r"
            "         ^\rat position 8: Unknown variable nothing_set;");
}

TEST_F(MiscGame, VariablesByNameReachGlobalsInstancesAndArrays) {
  const std::string report = PackAndRun(
      "[" +
          Reporter(
              "global.level = 2; hp = 'full'; alarm[3] = 9; "
              "variable_global_set('score_name', 'top'); variable_local_set('x', 50); "
              "variable_local_array_set('alarm', 4, 12); variable_global_array2_set('grid', 2, 3, "
              "'g'); "
              "global.s = string(variable_global_get('level')) + variable_local_get('hp') + "
              "global.score_name + string(x) + string(alarm[4]) + "
              "string(variable_local_array_get('alarm', 3)) + "
              "global.grid[2, 3] + ';'; "
              "global.s += string(variable_global_exists('level')) + "
              "string(variable_local_exists('hp')) + "
              "string(variable_local_exists('level')) + string(variable_global_exists('hp')) + "
              "string(variable_local_exists('x')) + ';'; "
              "global.s += string(variable_global_get('never')) + "
              "string(variable_local_get('never')) + ';'; "
              "global.s += string(variable_local_array_get('alarm', 32000)) + ';' + error_last;") +
          "]",
      {"obj_run"});
  // The first group is 2, full, top, 50, 12, 9 and g run together: values set by plain code are
  // read by name, and the other way round. In 11001 the zeros show that a global is not found as a
  // local, nor a local as a global. Unknown names give 0, and index 32000 is refused with 0 and an
  // error.
  EXPECT_EQ(report,
            "2fulltop50129g;11001;00;0;ERROR in\r\naction number 1\r\nof Create Event\r\nfor "
            "object obj_run:\r\n\r\n"
            "Array index >= 32000");
}

// The child's create event inherits the parent's, performs user events (its own, and the
// parent's through event_perform_object); each event notes the context it runs in, and the create
// event notes its own after each call.
TEST_F(MiscGame, PerformedAndInheritedEventsRestoreTheRunningContext) {
  const char* note =
      "global.s += string(event_object) + ',' + string(event_type) + ',' + string(event_number) + "
      "' '";
  // Builds one event that writes its tag and then the context. User event n has the number 10 + n,
  // so number 11 is what event_user(1) performs.
  auto event = [&](const std::string& type, int number, const std::string& tag) {
    return R"({"type": ")" + type + R"(", "number": )" + std::to_string(number) +
           R"(, "actions": [{"code": "global.s += ')" + tag + "'; " + note + R"("}]})";
  };
  // Objects are numbered in list order, so the parent is 0 and the child 1 in the notes. obj_lone
  // calls event_inherited with no parent, which must not disturb the run.
  const std::string objects =
      R"([{"name": "obj_parent", "events": [)" + event("create", 0, "parent:") + ", " +
      event("other", 10, "parent_user0:") + R"(]},
          {"name": "obj_child", "parent": "obj_parent", "events": [)" +
      event("other", 11, "child_user1:") +
      R"(, {"type": "create", "actions": [{"code": "global.s = ''; )" + note +
      "; event_inherited(); " + note + "; event_user(1); " + note +
      "; event_perform(ev_other, ev_user0); " + note +
      "; event_perform_object(obj_parent, ev_other, ev_user0); " + note +
      "; event_user(5); event_perform(ev_step, ev_step_normal); " + note +
      R"x(; f = file_text_open_write('report.txt'); file_text_write_string(f, global.s); file_text_close(f); game_end()"}]}]},
          {"name": "obj_lone", "events": [{"type": "create", "actions": [{"code": "event_inherited(); global.lone = 1"}]}]}])x";
  const std::string report = PackAndRun(objects, {"obj_lone", "obj_child"});
  // Every return to the child's create event reads 1,0,0 again. The child has no user event 0, so
  // event_perform falls back to the parent's and notes object 0, the event's owner, just as
  // event_perform_object does. The last two calls find no event and add nothing, leaving two 1,0,0
  // notes in a row.
  EXPECT_EQ(report,
            "1,0,0 parent:0,0,0 1,0,0 child_user1:1,7,11 1,0,0 parent_user0:0,7,10 1,0,0 "
            "parent_user0:0,7,10 1,0,0 1,0,0 ");
}

TEST_F(MiscGame, OutsideLibraryBesideTheGame) {
  // The copy is named fixture.so, while the game code asks once for fixture.dll and once for
  // fixture.so; both names must reach this file.
  fs::copy_file(DLL_FIXTURE_FILE, dir / "fixture.so");
  const std::string report = PackAndRun(
      "[" +
          Reporter("f = external_define('fixture.dll', 'fixture_add4', dll_cdecl, ty_real, 4, "
                   "ty_real, ty_real, "
                   "ty_real, ty_real); g = external_define1('fixture.so', 'fixture_echo', "
                   "ty_string, ty_string); "
                   "global.s = string(external_call(f, 1, 2, 3, 4)) + external_call1(g, 'back');") +
          "]",
      {"obj_run"});
  EXPECT_EQ(report, "10back");
}

namespace {

// Dates computed here with the C library's calendar: a date-time given as its civil fields.
struct RCivil {
  // The year is written in full and the month counts from 1, unlike in std::tm; UtcSeconds makes
  // the shift.
  int year, month, day, hour, minute, second;
};

// The expression is pasted as text into every getter call of its line and evaluated anew each
// time, so it must give the same value each time.
struct RDateCase {
  const char* expression;  // game code giving a date-time value
  RCivil civil;            // what that value is
};

// timegm reads the fields as UTC, so neither the machine's time zone nor daylight saving can shift
// a day. Dates before 1970 give negative seconds.
time_t UtcSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return timegm(&t);
}

// Days from 30 December 1899.
long long DayCount(int year, int month, int day) {
  // Both ends are midnights, so the division is exact for negative counts too: 29 December 1899
  // gives -1.
  return (UtcSeconds(year, month, day) - UtcSeconds(1899, 12, 30)) / 86400;
}

// What the game writes for a value: its milliseconds, then every field getter.
std::string Expected(const RCivil& c) {
  const long long days = DayCount(c.year, c.month, c.day);
  const long long ms = (c.hour * 3600LL + c.minute * 60 + c.second) * 1000;
  // Before day 0 the time of day is taken away from the day number, not added. 29 December 1899
  // 06:00 is day -1 with 21600000 ms, giving -108000000, which is -1.25 days.
  const long long value = days * 86400000 + (days >= 0 ? ms : -ms);
  const time_t at = UtcSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second);
  std::tm t{};
  gmtime_r(&at, &t);
  char week[8];
  // The ISO week can belong to the neighbouring year: 3 January 2010 is in week 53, 29 December
  // 2008 in week 01, which stoi turns into 1.
  strftime(week, sizeof week, "%V", &t);
  // The first of the next month less the first of this one; for December, 12 % 12 + 1 gives
  // January and the year moves on.
  const int month_days =
      static_cast<int>(DayCount(c.month == 12 ? c.year + 1 : c.year, c.month % 12 + 1, 1) -
                       DayCount(c.year, c.month, 1));
  const int year_days = static_cast<int>(DayCount(c.year + 1, 1, 1) - DayCount(c.year, 1, 1));
  // tm_yday counts from 0, so 29 February 2012 10:00 gives 59 * 24 + 10 = 1426. The day of the
  // year written below counts from 1.
  const long long hour_of_year = t.tm_yday * 24LL + c.hour;
  std::string s;
  // The order is the value first and then that of kGetters; a change in one list needs the same
  // change in the other.
  for (long long v :
       {value, static_cast<long long>(c.year), static_cast<long long>(c.month),
        static_cast<long long>(std::stoi(week)), static_cast<long long>(c.day),
        static_cast<long long>(c.hour), static_cast<long long>(c.minute),
        static_cast<long long>(c.second), t.tm_wday + 1LL, t.tm_yday + 1LL, hour_of_year,
        hour_of_year * 60 + c.minute, (hour_of_year * 60 + c.minute) * 60 + c.second,
        static_cast<long long>(month_days), static_cast<long long>(year_days),
        year_days == 366 ? 1LL : 0LL})
    s += std::to_string(v) + " ";
  return s;
}

// The rows gather the edges: hour 24 rolling into the next day, month and year steps cut back to
// the month's last day (31 January 2011 plus a month is 28 February), and steps across day 0,
// where the fraction changes direction. So -1.25 is 06:00, and 21600 seconds less is midnight, -1.
const RDateCase kDateCases[] = {
    {"0", {1899, 12, 30, 0, 0, 0}},
    {"-1.25", {1899, 12, 29, 6, 0, 0}},
    {"date_create_datetime(1800, 3, 1, 18, 30, 15)", {1800, 3, 1, 18, 30, 15}},
    {"date_create_datetime(2000, 2, 29, 23, 59, 59)", {2000, 2, 29, 23, 59, 59}},
    {"date_create_datetime(2000, 12, 31, 24, 0, 0)", {2001, 1, 1, 0, 0, 0}},
    {"date_create_datetime(1899, 12, 29, 24, 0, 0)", {1899, 12, 30, 0, 0, 0}},
    {"date_create_datetime(1, 1, 1, 0, 0, 0)", {1, 1, 1, 0, 0, 0}},
    {"date_create_datetime(9999, 12, 31, 23, 59, 59)", {9999, 12, 31, 23, 59, 59}},
    {"date_create_date(2010, 1, 3)", {2010, 1, 3, 0, 0, 0}},
    {"date_create_date(2008, 12, 29)", {2008, 12, 29, 0, 0, 0}},
    {"date_create_date(2004, 12, 31)", {2004, 12, 31, 0, 0, 0}},
    {"date_inc_month(date_create_datetime(2011, 1, 31, 10, 0, 0), 1)", {2011, 2, 28, 10, 0, 0}},
    {"date_inc_month(date_create_datetime(2012, 1, 31, 10, 0, 0), 1)", {2012, 2, 29, 10, 0, 0}},
    {"date_inc_month(date_create_date(2011, 3, 31), -1)", {2011, 2, 28, 0, 0, 0}},
    {"date_inc_month(date_create_datetime(1899, 11, 30, 6, 0, 0), 1)", {1899, 12, 30, 6, 0, 0}},
    {"date_inc_month(date_create_date(2011, 12, 15), 14)", {2013, 2, 15, 0, 0, 0}},
    {"date_inc_year(date_create_date(2012, 2, 29), 1)", {2013, 2, 28, 0, 0, 0}},
    {"date_inc_week(date_create_date(2011, 12, 28), 1)", {2012, 1, 4, 0, 0, 0}},
    {"date_inc_day(date_create_datetime(2011, 1, 31, 12, 0, 0), 1)", {2011, 2, 1, 12, 0, 0}},
    {"date_inc_day(0.25, -1)", {1899, 12, 29, 6, 0, 0}},
    {"date_inc_hour(date_create_datetime(1999, 12, 31, 23, 0, 0), 2)", {2000, 1, 1, 1, 0, 0}},
    {"date_inc_hour(date_create_datetime(1899, 12, 29, 23, 0, 0), 2)", {1899, 12, 30, 1, 0, 0}},
    {"date_inc_minute(date_create_datetime(2011, 4, 30, 23, 59, 0), 2)", {2011, 5, 1, 0, 1, 0}},
    {"date_inc_second(date_create_datetime(2011, 6, 30, 23, 59, 59), 1)", {2011, 7, 1, 0, 0, 0}},
    {"date_inc_second(-1.25, -21600)", {1899, 12, 29, 0, 0, 0}},
};

const char* const kGetters[] = {
    "date_get_year",         "date_get_month",          "date_get_week",
    "date_get_day",          "date_get_hour",           "date_get_minute",
    "date_get_second",       "date_get_weekday",        "date_get_day_of_year",
    "date_get_hour_of_year", "date_get_minute_of_year", "date_get_second_of_year",
    "date_days_in_month",    "date_days_in_year",       "date_leap_year",
};

// Game code that appends the values of the expressions to global.s, each followed by a blank,
// then a line feed.
std::string Line(const std::vector<std::string>& expressions) {
  std::string code;
  for (const std::string& e : expressions) code += "global.s += string(" + e + ") + ' '; ";
  return code + "global.s += chr(10); ";
}

}  // namespace

TEST_F(MiscGame, DatesAgainstTheCalendar) {
  std::string code = "global.s = ''; ";
  std::string expected;
  for (const RDateCase& c : kDateCases) {
    // round takes off the floating-point remainder of a day fraction, so whole milliseconds are
    // compared.
    std::vector<std::string> line = {std::string("round((") + c.expression + ") * 86400000)"};
    for (const char* getter : kGetters)
      line.push_back(std::string(getter) + "(" + c.expression + ")");
    code += Line(line);
    expected += Expected(c.civil) + "\n";
  }
  // validity and refused dates and times
  code += Line(
      {"date_valid_date(2012, 2, 29)", "date_valid_date(2011, 2, 29)",
       "date_valid_date(1900, 2, 29)", "date_valid_date(2000, 2, 29)", "date_valid_date(0, 1, 1)",
       "date_valid_date(10000, 1, 1)", "date_valid_date(2000, 13, 1)",
       "date_valid_date(2000, 4, 31)", "date_valid_time(24, 0, 0)", "date_valid_time(24, 0, 1)",
       "date_valid_time(23, 59, 60)", "date_valid_time(-1, 0, 0)",
       "date_valid_datetime(2000, 1, 1, 24, 0, 0)", "date_valid_datetime(2011, 2, 29, 0, 0, 0)"});
  // 1900 is no leap year but 2000 is, years run from 1 to 9999, and 24:00:00 is a valid time while
  // one second more is not.
  expected += "1 0 0 1 0 0 0 0 1 0 0 0 1 0 \n";
  code += Line({"date_create_date(2011, 2, 29)", "date_create_datetime(2011, 2, 29, 1, 0, 0)",
                "date_create_datetime(2012, 2, 29, 24, 0, 1)", "date_create_time(12, 60, 0)",
                "date_create_date(2000, 0, 1)", "round(date_create_time(24, 0, 0) * 86400000)",
                "round(date_create_time(6, 30, 0) * 86400000)"});
  // Refused dates and times give 0, while 24:00:00 alone gives a full day of 86400000 ms.
  expected += "0 0 0 0 0 86400000 23400000 \n";
  // comparisons, parts and spans, also across day 0
  code += "d = date_create_datetime(2011, 5, 6, 7, 8, 9); ";
  code += Line({"date_compare_datetime(d, d + 0.5 / 86400000)",
                "date_compare_datetime(d, d + 2 / 86400000)",
                "date_compare_datetime(d + 2 / 86400000, d)", "date_compare_datetime(-1.25, -1.5)",
                "date_compare_date(-1.25, -1.5)", "date_compare_date(-1.25, -2.5)",
                "date_compare_date(d, d - 1)", "date_compare_time(-1.25, 0.25)",
                "date_compare_time(0.25, 0.5)", "date_date_of(-1.25)", "date_time_of(-1.25)",
                "date_day_span(-1.25, 0.25)", "date_hour_span(0, 1.5)", "date_week_span(0, 14)",
                "date_year_span(0, 365.25)", "date_month_span(0, 60.875)",
                "date_minute_span(0, 0.5)", "date_second_span(0, 0.5)"});
  // Half a millisecond apart counts as equal, two do not. -1.25 comes before -1.5, being 06:00 and
  // 12:00 of the same day. From -1.25 to 0.25 is one day, not 1.5, as both stand at 06:00. A month
  // span counts 30.4375 days a month, so 60.875 days give 2.
  expected += "0 -1 1 -1 0 1 1 0 -1 -1 0.25 1 36 2 1 2 720 43200 \n";
  // texts in the neutral locale
  code += Line({"date_datetime_string(date_create_datetime(2011, 3, 4, 13, 5, 9))",
                "date_datetime_string(date_create_date(2011, 3, 4))", "date_date_string(d)",
                "date_time_string(d)"});
  // A date-time at midnight is written without its time.
  expected += "03/04/11 13:05:09 03/04/11 05/06/11 07:08:09 \n";
  // now: today's day count, and the current values agree with it
  code += Line({"date_current_date()", "date_is_today(date_current_datetime())",
                "date_is_today(date_current_date() + 1)",
                "date_date_of(date_current_datetime()) == date_current_date()",
                "date_current_time() >= 0 && date_current_time() < 1"});
  // Takes the local calendar date, which can differ from the UTC one, and counts its days as plain
  // fields.
  auto today = [] {
    const time_t now = time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(DayCount(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
  };
  // Midnight may pass while the game runs, so the day is taken before and after, and either is
  // accepted.
  const std::string before = today();
  const std::string report = PackAndRun("[" + Reporter(code) + "]", {"obj_run"});
  const std::string after = today();
  // Finds the start of the last line, the only one that depends on the clock; size - 2 steps over
  // the final line feed. An empty report gives 0 here and then fails the comparison instead of
  // throwing.
  const size_t last = report.rfind('\n', report.size() - 2) + 1;
  EXPECT_EQ(report.substr(0, last), expected);
  const std::string now = report.substr(last);
  EXPECT_TRUE(now == before + " 1 0 1 1 \n" || now == after + " 1 0 1 1 \n") << now;
}

// Without a display, standard error holds what show_debug_message wrote (outside debug mode too)
// and nothing the libraries say while the runner looks for a window system.
TEST_F(MiscGame, WithoutADisplayStandardErrorHoldsOnlyTheGamesMessages) {
  // Runs the game itself rather than through PackAndRun, which would set SDL_VIDEODRIVER and so
  // skip the search for a window system.
  PackResult pack = Pack(R"j({"objects": [{"name": "obj_a", "events": [{"type": "create",
      "actions": [{"code": "show_debug_message('hello') show_debug_message(2.5) game_end()"}]}]}],
      "rooms": [{"instances": [{"object": "obj_a"}]}]})j");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Shell("cd '" + dir.string() +
                         "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u "
                         "SDL_VIDEODRIVER LC_ALL=C TMPDIR='" +
                         (dir / "tmp").string() + "' timeout -s KILL 120 ./game.exe");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "hello\n2.50\n");
}
