// Code given as text, variables by name, outside libraries with their checks and secure mode,
// the address of a built-in, debug messages and the clipboard, run from code against the tiny
// world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "media/Media_Context.h"
#include "media/Support_DLL.h"
#include "platform/filename/FileRead.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "tests/functions/Function_Test.h"
#include "tests/media/dll_fixture/Dll_Fixture.h"
#include "windows/Debug_Main.h"
#include "windows/Windows_Context.h"

namespace {

// Adds a scratch folder for code files and the fixture library to the common function test. The
// folder object is a member, so it outlives TearDown, where DLL_Finalize runs before the base
// class takes down the rest.
class MiscFunctions : public FunctionTest {
 protected:
  void TearDown() override {
    DLL_Finalize();
    FunctionTest::TearDown();
  }
  // A file of the scratch folder with the given bytes; its path.
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = (std::filesystem::path(scratch.path) / name).string();
    // Binary mode keeps the line ends exactly as the test gives them. The temporary stream closes
    // at the end of this statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  DllFixtureFolder scratch;
};

TEST_F(MiscFunctions, ExecuteStringRunsForSelfAndOtherWithItsOwnArguments) {
  // The inner call sees 'in' and 'ner' as its arguments and returns 'inner'. Afterwards argument0
  // must again be 'outer', and argument1, which the caller never received, must read as 0 and not
  // as the leftover 'ner'.
  AddScript("scr_outer",
            "var r; r = execute_string('return argument0 + argument1', 'in', 'ner'); "
            "return r + '/' + argument0 + '/' + string(argument1)");
  // The code text itself takes no argument slot: argument0 is the value after it. In the nested
  // case the outer text gets 5, passes 5 * 2 = 10 on, and the inner one returns 11. Slots that
  // were not given read as 0, even argument15. An assignment to v lands in the calling instance,
  // so 5 + v is 10.
  const Case cases[] = {
      {"return execute_string('return 1 + 2')", "3"},
      {"return execute_string('return argument0 * argument1', 6, 7)", "42"},
      {"return execute_string('return argument15 + argument1', 1)", "0"},
      {"return execute_string('v = 5') + v", "10"},  // the last assignment's value
      {"w = 1; other.w = 3; return execute_string('return other.w - w')", "2"},
      {"return execute_string('return execute_string(\"return argument0 + 1\", argument0 * 2)', 5)",
       "11"},
      {"return execute_string('exit') + execute_string('') + execute_string()", "0"},
      // the caller's argument slots are back after the call
      {"return scr_outer('outer')", "'inner/outer/0'"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

TEST_F(MiscFunctions, ExecuteStringReportsCompileAndRunErrorsAndThenTheCallersOwn) {
  // A failed compile makes execute_string return 0 and reports under its own heading, with \r
  // between the lines. The source line is indented by three spaces, and the caret line has one
  // space more than the position number: five for position 4, nine for position 8.
  EXPECT_EQ(
      RunReport("return execute_string('x = ')"),
      "0 !COMPILATION ERROR in string to be executed\rError in code at line 1:\r   x = \r     ^\r"
      "at position 4: Unexpected symbol in expression.");
  // A run-time error inside is reported as a run-time error, and the caller goes on.
  EXPECT_EQ(RunReport("execute_string('return nothing_here'); return 2"),
            "2 !Error in code at line 1:\r   return nothing_here\r         ^\rat position 8: "
            "Unknown variable nothing_here");
  // After a failed compile the caller's own error is recorded as itself.
  EXPECT_EQ(Run("execute_string('x = '); return also_not_here"),
            "error@32: Unknown variable also_not_here");
}

TEST_F(MiscFunctions, ExecuteFileReadsLinesWhateverEndsThem) {
  // The three files cover a \r\n after every line, a bare \n with no end on the last line, and an
  // error below the first line. That error is given by its line and its position within that line:
  // the second = of "b = = 2" is at 5. The values after the path become argument0 onwards, so the
  // second file computes 2 * 5.
  const std::string crlf = File("crlf.txt", "a = argument0\r\nreturn a + 1\r\n");
  const std::string bare = File("bare.txt", "b = 2\nreturn b * argument1");
  const std::string wrong = File("wrong.txt", "b = 1\r\nb = = 2\r\n");
  EXPECT_EQ(RunReport("return execute_file('" + crlf + "', 4)"), "5");
  EXPECT_EQ(RunReport("return execute_file('" + bare + "', 0, 5)"), "10");
  EXPECT_EQ(
      RunReport("return execute_file('" + wrong + "')"),
      "0 !COMPILATION ERROR in file to be executed\rError in code at line 2:\r   b = = 2\r      ^\r"
      "at position 5: Unexpected symbol in expression.");
  EXPECT_EQ(RunReport("return execute_file('" + scratch.path + "/none.txt')"),
            "0 !Trying to execute non-existing file.");
  // A folder exists as a path but is not a file to run, so it gets the same message as a missing
  // one.
  EXPECT_EQ(RunReport("return execute_file('" + scratch.path + "')"),
            "0 !Trying to execute non-existing file.");
  // One larger than a code file may be is not read.
  const std::string large = File("large.txt", "return 1\r\n");
  // Growing the file pads it with zero bytes to one byte over the limit. Its first line is still
  // valid code, so a result of 1 would mean that the size was not checked before running.
  std::filesystem::resize_file(large, File_LargestText + 1);
  EXPECT_EQ(RunReport("return execute_file('" + large + "')"),
            "0 !Trying to execute non-existing file.");
}

// A user event number is a 32-bit integer: one at either end of the range, or beyond it, names
// no event and overflows nothing.
TEST_F(MiscFunctions, UserEventsAtTheEndsOfTheRange) {
  // The first number is one below the smallest 32-bit integer, and 10^308 is far above the
  // largest. A plain 1 with no message after it shows that none of the four calls reported an
  // error.
  EXPECT_EQ(RunReport("event_user(-2147483649) event_user(2147483647) event_user(-2147483648) "
                      "event_user(power(10, 308)) return 1"),
            "1");
}

TEST_F(MiscFunctions, VariablesByName) {
  // Indexes are rounded before the range check: 2.5 becomes 2, but -0.6 becomes -1 and is refused,
  // with the same message as an index that is too large. A refused set must not leave an empty
  // variable behind, which is why 'lb' and 'n' are then asked for and must not exist. Reading an
  // unknown name, or an element below the one that was set, gives 0 without an error.
  const Case cases[] = {
      {"variable_global_set('g', 5); return global.g", "5"},
      {"global.g = 'text'; return variable_global_get('g')", "'text'"},
      {"global.g = 1; return variable_global_exists('g') + 10 * variable_global_exists('never')",
       "1"},
      {"return variable_global_get('never')", "0"},
      {"variable_global_array_set('a', 3, 7); return global.a[3]", "7"},
      {"global.a[2] = 6; return variable_global_array_get('a', 2.5)", "6"},
      {"variable_global_array2_set('m', 1, 2, 'x'); return global.m[1, 2]", "'x'"},
      {"global.m[2, 5] = 4; return variable_global_array2_get('m', 2, 5)", "4"},
      {"return variable_global_array_get('a', 32000)", "0 !Array index >= 32000"},
      {"return variable_global_array2_get('a', -1, 0)", "0 !Array index >= 32000"},
      {"la[0] = 4; return variable_local_array_get('la', -1)", "0 !Array index >= 32000"},
      {"variable_local_array_set('lb', -0.6, 1); return variable_local_exists('lb')",
       "0 !Array index >= 32000"},
      {"variable_global_array2_set('n', 0, 32000, 1); return variable_global_exists('n')",
       "0 !Array index >= 32000"},
      // the self instance's own variables; the global list is another
      {"variable_local_set('hp', 3); return hp", "3"},
      {"hp = 'full'; return variable_local_get('hp')", "'full'"},
      {"global.mp = 1; return variable_local_exists('mp')", "0"},
      {"variable_local_array_set('b', 5, 1); return b[5] + variable_local_array_get('b', 4)", "1"},
      {"variable_local_array2_set('c', 1, 0, 8); return c[1, 0] + variable_local_array2_get('c', "
       "0, 0)",
       "8"},
      {"return variable_local_get('never') + variable_local_array_get('never', 3)", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
  // With this option unknown names count as existing, in both lists, so the sum is 1 + 1. It is
  // switched on after the table because cases there expect 0 for the same question.
  Foundation().ROptions.uninitzero = true;
  EXPECT_EQ(RunReport("return variable_global_exists('never') + variable_local_exists('never')"),
            "2");
}

TEST_F(MiscFunctions, DatesFarOutsideTheCalendarHaveDefinedParts) {
  // The sum counts the comparisons that hold, so 6 means that they all do. Ten to the power 300
  // days is far beyond any integer type, and in C++ converting such a value directly to an integer
  // is undefined; the parts must still come out in their usual ranges.
  EXPECT_EQ(
      RunReport(
          "d = power(10, 300); e = -d; return (date_get_year(d) > 9999) + (date_get_year(e) < 1) + "
          "(date_get_week(d) >= 1) + (date_get_day(date_inc_year(d, 100000000)) >= 1) + "
          "(date_get_second(date_inc_second(e, -100000000)) >= 0) + (date_days_in_month(e) >= 28)"),
      "6");
}

TEST_F(MiscFunctions, ExternalDefinitionsAreCheckedThenDefined) {
  const std::string lib = scratch.Add("fixture.so");
  const std::string q = "'" + lib + "'";
  // In external_define the fifth value is the argument count, and as many types must follow it.
  // These checks come before loading: 'a' is given as the library, yet the message is about the
  // arguments. A failed check returns 0, a failed load or lookup -1. The numbered forms take the
  // argument types first and the result type last. The working calls add up as 10 + 100 = 110, and
  // as the length of 'four' plus 0.5.
  const std::pair<std::string, std::string> cases[] = {
      {"return external_define('a', 'b', 0, 0)",
       "0 !Wrong number of arguments to external_define()"},
      {"return external_define('a', 'b', 0, 0, 2, 0)",
       "0 !Wrong number of arguments to external_define()"},
      {"return external_define('a', 'b', 0, 0, 5, 0, 0, 1, 0, 0)",
       "0 !DLL functions with more than 4 arguments cannot have string arguments"},
      {"return external_define('a', 'b', 0, 0, 5, 0, 0, 2, 0, 0)",
       "0 !DLL functions with more than 4 arguments cannot have string arguments"},
      {"return external_define('no_such_library.so', 'b', 0, 0, 0)",
       "-1 !Error defining an external function."},
      {"return external_define0(" + q + ", 'no_such_function', 0)",
       "-1 !Error defining an external function."},
      {"f = external_define(" + q +
           ", 'fixture_add4', 0, 0, 4, 0, 0, 0, 0); "
           "return external_call(f, 1, 2, 3, 4) + external_call4(f, 10, 20, 30, 40)",
       "110"},
      {"f = external_define2(" + q +
           ", 'fixture_length_plus', 1, 0, 0); "
           "return external_call2(f, 'four', 0.5)",
       "4.5"},
      {"f = external_define1(" + q + ", 'fixture_echo', 1, 1); return external_call1(f, 'back')",
       "'back'"},
      {"f = external_define0(" + q + ", 'fixture_none', 0); return external_call0(f)", "42"},
  };
  for (const auto& [text, result] : cases) {
    EXPECT_EQ(RunReport(text), result) << text;
    // Run after every case, so that definitions and loaded libraries are not carried into the next
    // one.
    DLL_Finalize();
  }
  // Call failures set only the last error's text: nothing is reported.
  Script().Code_ErrorOccurred = false;
  // The id in f was valid when defined; external_free then takes the library away, so the call
  // must notice this and return 0.
  EXPECT_EQ(RunReport("f = external_define0(" + q + ", 'fixture_none', 0); external_free(" + q +
                      "); return external_call0(f)"),
            "0 !Calling DLL function - unable to load DLL");
  // Without an id nothing is called, not even function 0 that takes no arguments.
  EXPECT_EQ(RunReport("return external_call()"),
            "0 !Calling DLL function with wrong number of arguments.");
  // The flag was cleared before the two failing calls. The message text in their results comes
  // from the last error, and the flag staying false shows that no error was raised with it.
  EXPECT_FALSE(Script().Code_ErrorOccurred);
}

TEST_F(MiscFunctions, LibrariesWithoutAFolderComeFromTheGamesFolder) {
  RMedia& m = Media();
  // The folder is filled in beforehand and really holds fixture.so. The define must still fail,
  // which shows that a value already in DLL_Folder is not used as the place to search, and the
  // field must come out unchanged.
  m.DLL_Folder = scratch.path;  // another user's folder, left as it was
  scratch.Add("fixture.so");
  EXPECT_EQ(RunReport("return external_define0('fixture.so', 'fixture_none', 0)"),
            "-1 !Error defining an external function.");
  EXPECT_EQ(m.DLL_Folder, scratch.path);
  // TearDown calls DLL_Finalize next, so the field is emptied first and the scratch path is no
  // longer in it by then.
  m.DLL_Folder.clear();
}

TEST_F(MiscFunctions, SecureModeRefusesEveryExternalBuiltIn) {
  World().Run_SecureMode = true;
  // Several of these calls would fail anyway, for example the first with its string among five
  // arguments. Getting the secure mode message instead shows that the mode is tested before the
  // arguments. The defines return 0 here, not the -1 of a failed load.
  const char* calls[] = {
      "external_define('a', 'b', 0, 0, 5, 0, 0, 1, 0, 0)",
      "external_call(0)",
      "external_free('a')",
      "external_define0('a', 'b', 0)",
      "external_call0(0)",
      "external_define4('a', 'b', 1, 1, 1, 1, 0)",
      "external_call4(0, 1, 2, 3, 4)",
      "external_define8('a', 'b', 0)",
      "external_call8(0, 1, 2, 3, 4, 5, 6, 7, 8)",
  };
  for (const char* call : calls)
    EXPECT_EQ(RunReport(std::string("return ") + call), "0 !In secure mode you cannot use DLLs")
        << call;
  // get_function_address does not give the refusal in secure mode. The unknown name gives -1, and
  // multiplying the address of sqrt by 0 keeps a number that differs between runs out of the
  // expected text.
  EXPECT_EQ(
      RunReport("return get_function_address('script_none') + get_function_address('sqrt') * 0"),
      "-1");
}

TEST_F(MiscFunctions, FunctionAddressOfBuiltInsOnly) {
  AddScript("scr_mine", "return 1");
  int32_t id = -1;
  // Must stop the test on failure: id would stay -1, and as a size_t that is an index far outside
  // the function table.
  ASSERT_TRUE(Code_Function_Find("sqrt", id));
  // Code receives the address as a real, so the expected value takes the same route through
  // double. A double holds whole numbers exactly up to 2^53, which is enough for user addresses on
  // common 64-bit systems.
  const double sqrt_address = static_cast<double>(
      reinterpret_cast<uintptr_t>(Script().Code_Function_Table[static_cast<size_t>(id)].f_routine));
  EXPECT_EQ(RunReport("return get_function_address('sqrt')"), Num(sqrt_address));
  // A script and an unknown name give -1 each, so the sum is -2.
  EXPECT_EQ(
      RunReport("return get_function_address('scr_mine') + get_function_address('no_function')"),
      "-2");
}

TEST_F(MiscFunctions, DebugMessagesGoToTheDebuggersMessagesWindow) {
  RWindows& w = Windows();
  // Whole numbers are written without decimals, even 10^20, which is beyond 64 bits; others get
  // two decimals, so -1 / 3 becomes -0.33. The -0 must appear as a plain 0.
  const char* code =
      "show_debug_message('text'); show_debug_message(12); show_debug_message(-0); "
      "show_debug_message(power(10, 20)); show_debug_message(2.5); show_debug_message(-1 / 3)";
  testing::internal::CaptureStderr();
  RunReport(code);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "text\n12\n0\n100000000000000000000\n2.50\n-0.33\n")
      << "no debugger: standard error (a file here) shows them";

  // The same code now runs with the debugger present. Both the mode and the form are set before
  // the run, and the message window must exist afterwards. It ends its lines with \r\n, while
  // standard error uses \n.
  World().Runner_DebugMode = true;
  w.DebugForm = new TDebugForm;
  testing::internal::CaptureStderr();
  RunReport(code);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(w.DebugForm->MessageInfoForm);
  EXPECT_EQ(w.DebugForm->MessageInfoForm->ui_text,
            "text\r\n12\r\n0\r\n100000000000000000000\r\n2.50\r\n-0.33\r\n");
  EXPECT_EQ(err,
            "[Messages] text\n[Messages] 12\n[Messages] 0\n[Messages] 100000000000000000000\n"
            "[Messages] 2.50\n[Messages] -0.33\n")
      << "headless, each line is printed too";
  // The pointer is cleared and the mode switched off right after the delete, so that later code
  // does not reach the deleted form.
  delete w.DebugForm;
  w.DebugForm = nullptr;
  World().Runner_DebugMode = false;
}

TEST_F(MiscFunctions, ClipboardHoldsText) {
  // The leading 1 is the answer of clipboard_has_text joined to the text. The check mark takes
  // several bytes in UTF-8 and must come back whole.
  EXPECT_EQ(RunReport("clipboard_set_text('copied ✓'); return string(clipboard_has_text()) + "
                      "clipboard_get_text()"),
            "'1copied ✓'");
  // Setting an empty text replaces the one copied above: the clipboard then reports no text, and
  // reading it adds nothing after the 0.
  EXPECT_EQ(
      RunReport(
          "clipboard_set_text(''); return string(clipboard_has_text()) + clipboard_get_text()"),
      "'0'");
}

}  // namespace
