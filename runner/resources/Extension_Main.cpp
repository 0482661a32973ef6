/*
 * Gives every extension function a number and carries out calls made by that number. Loading fills
 * the packages in World() and then numbers their functions in package, file and function order,
 * one slot for each. Extension_Prepare walks the same order to bind library functions and compile
 * scripts, and has to run before the initialization functions or any other call. The slots point
 * into the packages, so a change to the packages calls for a new numbering.
 */
#include "runner/resources/Extension_Main.h"

#include <algorithm>
#include <utility>

#include "code/Code_Arguments.h"
#include "code/Code_Constant.h"
#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "media/Support_DLL.h"
#include "platform/ui/MessageBox.h"
#include "run/Instance_Class.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_File.h"
#include "runner/foundation/Support_Random.h"
#include "runner/foundation/Support_Stream.h"
#include "runner/resources/Script_Main.h"

namespace {

constexpr int32_t kMaxArguments = 16;
const char* const kSecure = "In secure mode you cannot use extension packages.";

// The pointer holds only until Extension_Slots is changed.
RExtensionSlot* Slot(int32_t id) {
  if (id < 0 || id >= static_cast<int32_t>(World().Extension_Slots.size())) return nullptr;
  return &World().Extension_Slots[static_cast<size_t>(id)];
}

// The number of a function, -1 when it has none.
int32_t IdOf(const CExtensionFunction* f) {
  // Compares addresses, not names, so functions of the same name in two packages keep their own
  // numbers. A null f, from a name that was not found, matches no slot and gives -1.
  auto& slots = World().Extension_Slots;
  auto it = std::find_if(slots.begin(), slots.end(),
                         [f](const RExtensionSlot& s) { return s.function == f; });
  return it == slots.end() ? -1 : static_cast<int32_t>(it - slots.begin());
}

// The library function bound: its path in the package's folder, its argument and result kinds.
void DefineLibraryFunction(RExtensionSlot& slot, const std::string& folder,
                           const CExtensionFile& file) {
  const CExtensionFunction& f = *slot.function;
  int32_t kinds[17];
  // ArgTypeAt gives real for index 16, so the last entry is ty_real whatever the record says.
  for (int32_t i = 0; i < 17; i++) kinds[i] = f.ArgTypeAt(i) == etString ? ty_string : ty_real;
  slot.handle = DLL_Define(folder + file.s_filename, f.s_extname,
                           f.s_kind == Extension_CdeclKind ? dll_cdecl : dll_stdcall, f.s_argcount,
                           kinds, f.s_returntype == etString ? ty_string : ty_real);
}

bool CompileScriptFunction(RExtensionSlot& slot, CExtensionFunction& f) {
  // Set before the test for an empty script, so a function without code still counts as a script.
  // A call to it then reports the missing code instead of going to DLL_Call.
  slot.script = true;
  if (f.s_script.empty()) return true;
  // Moves the text out and leaves s_script empty. Numbering the functions again after this would
  // drop the compiled code with the slots, and there would be no text left to compile it from.
  slot.code = std::make_unique<CCode>(std::exchange(f.s_script, std::string()), false);
  if (slot.code->Compile()) return true;
  Code_Error_Report("COMPILATION ERROR in extension package " + slot.package->s_name + "\r" +
                        Script().Code_ErrorText,
                    true);
  return false;
}

// Runs the function each file names by name_of, in package and file order.
bool RunFileFunctions(const std::string CExtensionFile::*name_of) {
  for (CExtensionPackage& package : World().Extension_Packages)
    for (CExtensionFile& file : package.s_includes) {
      // name_of selects s_init or s_final, so one loop serves the start and the end of the run.
      const std::string& name = file.*name_of;
      if (name.empty()) continue;
      // Tested after the skip for empty names: packages that name no such function do not fail in
      // secure mode.
      if (World().Run_SecureMode) {
        Code_Error_Report(kSecure, true);
        return false;
      }
      const int32_t id = IdOf(file.FunctionFindName(name));
      if (id < 0) {
        Code_Error_Report("Could not locate initialization function " + name, true);
        return false;
      }
      // Stands in as both self and other, since no instance of the game makes this call. Each
      // function gets a new one.
      CInstance temporary(0, 0, 0, 0);
      RValue result;
      if (!Extension_CallFunction(id, &temporary, &temporary, result, nullptr, 0)) {
        Code_Error_Report(Script().Code_ErrorText, true);
        return false;
      }
    }
  return true;
}

// The call's own argument frame, and the caller's count and name, given back when the call ends.
struct SavedCall {
  // Members are set up in the order they are declared, so frame exists before entry takes its
  // slots. On the way out the caller's values are restored first, then entry ends before frame.
  // Changing the order of the declarations would break both.
  SavedCall(const std::string& name, const RValue* args, int32_t argc)
      : frame(argc),
        count(std::exchange(Script().Script_Running.argumentCount, argc)),
        index(std::exchange(Script().Script_Running.index, -1)),
        call_name(std::exchange(World().Script_CallName, name)),
        entry(frame.Slots()) {
    std::copy_n(args, argc, frame.Slots());
  }
  ~SavedCall() {
    Script().Script_Running.argumentCount = count;
    Script().Script_Running.index = index;
    World().Script_CallName = std::move(call_name);
  }
  CArgumentFrame frame;
  int32_t count, index;
  std::string call_name;
  CArgumentEntry entry;  // the frame runs
};

}  // namespace

void Extension_NumberFunctions() {
  RWorld& w = World();
  Code_Function_ClearExtensions();
  w.Extension_Slots.clear();
  for (const CExtensionPackage& package : w.Extension_Packages)
    for (const CExtensionFile& file : package.s_includes)
      for (const CExtensionFunction& f : file.s_functions) {
        // Registration and slot are added in the same step, so both sides see the functions in one
        // order.
        Code_Function_AddExtension(f.s_name, f.s_argcount);
        RExtensionSlot& slot = w.Extension_Slots.emplace_back();
        // A pointer into the package's own vectors, not a copy.
        slot.function = &f;
        slot.package = &package;
      }
}

void Extension_Clear() {
  // Resets only the extension part of World(), packages and slots included.
  static_cast<RExtensionGlobal&>(World()) = RExtensionGlobal{};
  Code_Function_ClearExtensions();
}

bool Extension_LoadFromStream(CStream& stream) {
  Extension_Clear();
  if (stream.ReadInteger() != Extension_RecordVersion) return false;
  const int32_t count = stream.ReadInteger();
  // This and the other failures return before any numbering. The slots then stay empty, so every
  // call by number is refused, even for packages already read.
  if (count < 0) return false;
  for (int32_t i = 0; i < count; i++)
    if (!World().Extension_Packages.emplace_back().LoadFromExeStream(stream)) {
      UI_ShowMessage("Error in loading extension packages.");
      return false;
    }
  // Has to wait until the loop is done: emplace_back may move the packages, and slots filled
  // earlier would point to their old places.
  Extension_NumberFunctions();
  return true;
}

void Extension_SaveToStream(CStream& stream,
                            const std::vector<std::vector<std::string>>& contents) {
  const auto& packages = World().Extension_Packages;
  stream.WriteInteger(Extension_RecordVersion);
  stream.WriteInteger(static_cast<int32_t>(packages.size()));
  // Each package gets its own random key, which it stores in its data block for the reader. A
  // package without an entry in contents is written with empty files.
  for (size_t i = 0; i < packages.size(); i++)
    packages[i].SaveToExeStream(stream,
                                i < contents.size() ? contents[i] : std::vector<std::string>{},
                                static_cast<int32_t>(Random_Below(0x7FFFFFFF)));
}

bool Extension_Prepare() {
  RWorld& w = World();
  // The constants of all packages are defined before any script is compiled, so a script in the
  // first package finds those of the last one in place.
  for (const CExtensionPackage& package : w.Extension_Packages)
    for (const CExtensionFile& file : package.s_includes)
      for (const CExtensionConstant& c : file.s_constants)
        if (!Code_Constant_Define(c.s_name, c.s_value)) return false;
  size_t id = 0;
  for (CExtensionPackage& package : w.Extension_Packages) {
    const std::string folder = File_GetTempDir() + "/" + package.s_folder + "/";
    for (CExtensionFile& file : package.s_includes)
      for (CExtensionFunction& f : file.s_functions) {
        // id counts on for every function of every file kind, just as the numbering did. With 2
        // functions in the first file, the second file starts at slot 2; skipping one here would
        // shift all that follow.
        RExtensionSlot& slot = w.Extension_Slots[id++];
        // Secure mode refuses every call: no outside library is loaded for them.
        if (file.s_kind == ekLibrary && !w.Run_SecureMode)
          DefineLibraryFunction(slot, folder, file);
        if (file.s_kind == ekScript && !CompileScriptFunction(slot, f)) return false;
      }
  }
  return true;
}

bool Extension_RunInitFunctions() { return RunFileFunctions(&CExtensionFile::s_init); }
bool Extension_RunFinalFunctions() { return RunFileFunctions(&CExtensionFile::s_final); }

// When several functions share the name, the lowest number is returned.
int32_t Extension_FindFunctionId(const std::string& name) {
  const auto& slots = World().Extension_Slots;
  for (size_t i = 0; i < slots.size(); i++)
    if (slots[i].function->s_name == name) return static_cast<int32_t>(i);
  return -1;
}

int32_t Extension_GetArgCount(int32_t id) {
  const RExtensionSlot* slot = Slot(id);
  // -1 is a valid count meaning any number of arguments, so an unknown id needs a different value.
  return slot ? slot->function->s_argcount : -100;
}

std::string Extension_GetFunctionName(int32_t id) {
  const RExtensionSlot* slot = Slot(id);
  return slot ? slot->function->s_name : "";
}

bool Extension_CallFunction(int32_t id, CInstance* self, CInstance* other, RValue& result,
                            RValue* args, int32_t argc) {
  const RExtensionSlot* slot = Slot(id);
  if (!slot) return false;
  // Extension_Prepare binds no library in secure mode, so a call must not get as far as the
  // handle.
  if (World().Run_SecureMode) {
    Script().Code_ErrorText = kSecure;
    return false;
  }
  // Limits the count before either branch uses it: 20 becomes 16 and -3 becomes 0.
  argc = std::clamp(argc, 0, kMaxArguments);
  if (!slot->script) {
    DLL_Call(slot->handle, argc, args, result);
    return true;
  }
  if (!slot->code) {
    Script().Code_ErrorText = "Extension function " + slot->function->s_name + " has no code.";
    return false;
  }
  // Lives to the end of the function, so the caller's state comes back after success and failure
  // alike.
  SavedCall saved(slot->function->s_name, args, argc);
  // The result starts as 0, set before the code runs.
  Code_SetReal(result, 0);
  if (Code_Execute_Quiet(self, other, slot->code.get(), result)) return true;
  // Puts the function's name in front of the text left by the failed run; RunFileFunctions shows
  // the whole.
  Script().Code_ErrorText =
      "In extension function " + slot->function->s_name + ":\r" + Script().Code_ErrorText;
  return false;
}
