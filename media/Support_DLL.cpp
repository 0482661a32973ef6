/*
 * Registers functions of outside libraries and runs them later by id. DLL_Define checks the
 * argument kinds, finds or opens the library, prepares the call and appends an entry to
 * Media().DLL_Functions; the entry's index is the id that DLL_Call takes. Entries naming one
 * library share one handle, so DLL_Free closes it once and clears every copy. Freed entries stay
 * in the table, which keeps the other ids valid until DLL_Finalize empties it.
 */
#include "media/Support_DLL.h"

#include <algorithm>
#include <cctype>

#include "code/Code_Error.h"
#include "code/Code_Main.h"
#include "code/Script_Context.h"
#include "media/Media_Context.h"
#include "runner/foundation/Support_Various.h"

namespace {

// Also the size of the value array in DLL_Call; RDllFunction::argtype must have room for at least
// this many.
constexpr int32_t kMaxArgs = 16;
constexpr int32_t kMaxStringArgs = 4;  // beyond this count every argument is a real

bool SameName(const std::string& a, const std::string& b) {
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

int32_t Kind(int32_t kind) { return kind == ty_string ? ty_string : ty_real; }

}  // namespace

int32_t DLL_Define(const std::string& dllname, const std::string& funcname, int32_t calltype,
                   int32_t argnumb, const int32_t* argtypes, int32_t resulttype) {
  if (argnumb < 0 || argnumb > kMaxArgs) return -1;
  RDllFunction f;
  for (int32_t i = 0; i < argnumb; i++) f.argtype[i] = Kind(argtypes[i]);
  // Four strings pass, five arguments with one string do not. Checked before the library is
  // opened, so this return has nothing to undo.
  if (argnumb > kMaxStringArgs && std::count(f.argtype, f.argtype + argnumb, ty_string) > 0)
    return -1;

  RMedia& m = Media();
  LibraryHandle handle = nullptr;
  // The last match wins. After a free and a new definition, older entries of that name hold
  // nullptr and only the newer ones hold the live handle.
  for (const RDllFunction& d : m.DLL_Functions)
    if (SameName(d.dll_name, dllname)) handle = d.dll_handle;
  const bool loaded_now = handle == nullptr;
  if (loaded_now) {
    handle = Library_Open(dllname, m.DLL_Folder.empty() ? Runner_ExeFolder() : m.DLL_Folder);
    if (!handle) return -1;
  }

  f.dll_handle = handle;
  f.dll_name = dllname;
  f.function_name = funcname;
  f.function_addr = Library_Symbol(handle, funcname);
  f.calltype = calltype;
  f.argnumb = argnumb;
  f.resulttype = Kind(resulttype);
  if (!f.function_addr || !f.call.Prepare(argnumb, f.argtype, f.resulttype)) {
    if (loaded_now) Library_Close(handle);  // no definition holds it
    return -1;
  }
  m.DLL_Functions.push_back(std::move(f));
  return static_cast<int32_t>(m.DLL_Functions.size() - 1);
}

void DLL_Call(int32_t id, int32_t argc, const RValue* args, RValue& result) {
  RMedia& m = Media();
  // Set first, so each early return below leaves the real 0.
  Code_SetReal(result, 0);
  if (id < 0 || id >= static_cast<int32_t>(m.DLL_Functions.size())) {
    Script().Code_ErrorLast = "Unable to find DLL function with id=" + std::to_string(id);
    return;
  }
  const RDllFunction& f = m.DLL_Functions[static_cast<size_t>(id)];
  // Equality with argnumb also keeps argc within kMaxArgs, since DLL_Define refused larger counts.
  if (argc != f.argnumb) {
    Script().Code_ErrorLast = "Calling DLL function with wrong number of arguments.";
    return;
  }
  if (!f.dll_handle) {
    Script().Code_ErrorLast = "Calling DLL function - unable to load DLL";
    return;
  }
  // A value of the other kind passes an empty text or 0 rather than what its unused field holds.
  RLibraryValue values[kMaxArgs];
  for (int32_t i = 0; i < argc; i++) {
    const RValue& v = args[i];
    if (f.argtype[i] == ty_string)
      values[i].text = v.kind == vkString ? v.str.c_str() : "";
    else
      values[i].real = v.kind == vkReal ? v.val : 0.0;
  }
  // The text pointers refer to strings inside args, which must stay unchanged during the call. A
  // returned text is copied into the result straight away.
  const RLibraryValue r = f.call.Call(f.function_addr, values);
  if (f.resulttype == ty_string) {
    result.kind = vkString;
    result.str.assign(r.text ? r.text : "");
  } else {
    result.val = r.real;
  }
}

void DLL_Free(const std::string& dllname) {
  bool freed = false;
  for (RDllFunction& f : Media().DLL_Functions) {
    if (!f.dll_handle || !SameName(f.dll_name, dllname)) continue;
    // Matching entries share the handle, so only the first one closes it.
    if (!freed) Library_Close(f.dll_handle);
    freed = true;
    f.dll_handle = nullptr;
  }
}

void DLL_FreeAll() {
  // DLL_Free clears handles but leaves the table's size alone, so this loop stays valid and skips
  // further entries of a library already closed.
  for (const RDllFunction& f : Media().DLL_Functions)
    if (f.dll_handle) DLL_Free(f.dll_name);
}

void DLL_Finalize() {
  // Must come before the clear, because the table holds the handles needed for closing.
  DLL_FreeAll();
  Media().DLL_Functions.clear();
}
