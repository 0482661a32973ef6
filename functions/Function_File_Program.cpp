// Running programs and opening documents, the command line and the environment.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "functions/Function_File.h"
#include "functions/Function_File_Name.h"
#include "functions/Function_Main.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Various.h"

namespace {

using Args = RValue*;

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  // getcwd fails when, for example, the current folder has been deleted; "." then stands in.
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// The program's command line, its own name first.
std::vector<std::string> CommandLine() {
  // Linux ends each argument here with a zero byte, so splitting at zeros keeps spaces and empty
  // arguments intact.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

// A program or document named with a folder is a game file name; a bare name or a web address
// is passed on as it is.
std::string Target(const std::string& name) {
  // "tools/run" goes through File_GamePath; "run" and anything containing "://" do not.
  return File_HasPath(name) && name.find("://") == std::string::npos ? File_GamePath(name) : name;
}

void ExecuteProgram(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& program = Arg_Text(a[0]);
  // Refused in secure mode whatever the name, so this comes before anything is started. The
  // messages show the name as the game gave it, not the converted path.
  if (File_SecureRefuses(r, true, "In Secure mode you cannot execute program " + program)) return;
  if (!File_RunProgram(Target(program), Arg_Text(a[1]), CurrentDirectory(), Arg_Real(a[2]) >= 0.5))
    Function_Error(r, "Cannot execute " + program);
}

void ExecuteShell(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& target = Arg_Text(a[0]);
  if (File_SecureRefuses(r, true, "In Secure mode you cannot execute program " + target)) return;
  if (!File_ShellOpen(Target(target), Arg_Text(a[1]), CurrentDirectory()))
    Function_Error(r, "Cannot execute " + target);
}

void ParameterCount(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  size_t count = CommandLine().size();
  // The program's own name is not counted. When the command line could not be read the count is 0,
  // and subtracting 1 from an unsigned 0 would wrap to a huge number.
  Result_Real(r, count > 0 ? static_cast<double>(count - 1) : 0.0);
}

void ParameterString(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  int32_t n = Arg_Int(a[0]);
  std::vector<std::string> args = CommandLine();
  // Parameter 0 comes from Runner_ExePath, not from args[0], which is whatever the starting
  // program passed.
  if (n == 0) return Result_Text(r, Runner_ExePath());
  // Valid numbers run from 1 to parameter_count; a negative or larger one gives "".
  Result_Text(r, n > 0 && static_cast<size_t>(n) < args.size() ? args[static_cast<size_t>(n)] : "");
}

void EnvironmentGet(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const char* value = std::getenv(Arg_Text(a[0]).c_str());
  // getenv returns null for an unset variable, which must not become a string; unset and empty
  // therefore look alike to the game.
  Result_Text(r, value ? value : "");
}

}  // namespace

void Function_File_RegisterPrograms() {
  Code_Function_Add("execute_program", ExecuteProgram, 3);
  Code_Function_Add("execute_shell", ExecuteShell, 2);
  Code_Function_Add("parameter_count", ParameterCount, 0);
  Code_Function_Add("parameter_string", ParameterString, 1);
  Code_Function_Add("environment_get_variable", EnvironmentGet, 1);
}
