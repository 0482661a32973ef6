// Registry values: the game's own key under the current user, and any key below a chosen root.
#include <string>

#include "code/Code_Function.h"
#include "functions/Function_File.h"
#include "functions/Function_File_Name.h"
#include "functions/Function_Main.h"
#include "platform/registry/Registry.h"
#include "run/World_Context.h"

namespace {

using Args = RValue*;

// The root the registry built-ins use, this file's own: only they set and read it.
TRegistryRoot File_RegistryRoot = TRegistryRoot::CurrentUser;

// The game id is part of the key, so games with different ids keep their values apart. It is built
// anew on each call and follows the current id.
std::string GameKey() { return "\\Software\\Corvane\\" + std::to_string(World().Runner_GameId); }

// A key to write below the root; refused in secure mode.
bool ExtRefused(const std::string& key, RValue& r) {
  // The request always counts as refusable, so only secure mode decides; on true the error is
  // already reported and the caller must return.
  return File_SecureRefuses(r, true, "In Secure mode you cannot write registry entries in " + key);
}

void ReadString(TRegistryRoot root, const std::string& key, const RValue& name, RValue& r) {
  // Whether the read succeeded is not looked at: if nothing is stored in value, the game gets "".
  std::string value;
  Registry_ReadString(root, key, Arg_Text(name), value);
  Result_Text(r, std::move(value));
}
void ReadReal(TRegistryRoot root, const std::string& key, const RValue& name, RValue& r) {
  // The starting 0 is what the game gets when the read stores nothing.
  double value = 0;
  Registry_ReadReal(root, key, Arg_Text(name), value);
  Result_Real(r, value);
}
void Exists(TRegistryRoot root, const std::string& key, const RValue& name, RValue& r) {
  // Asking about a value creates its key first, so this counts as a write; ExistsExt has to test
  // secure mode before calling it.
  Registry_CreateKey(root, key);
  Result_Bool(r, Registry_ValueExists(root, key, Arg_Text(name)));
}

// A value that could not be stored (a full disk) is reported.
void Written(bool stored, RValue& r) {
  if (!stored) Function_Error(r, "Error writing to file.");
}

// The built-ins for the game's own key name CurrentUser outright, so registry_set_root does not
// move them. Their first argument is the value's name, as the key is fixed.
void WriteString(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Written(
      Registry_WriteString(TRegistryRoot::CurrentUser, GameKey(), Arg_Text(a[0]), Arg_Text(a[1])),
      r);
}
void WriteReal(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Written(Registry_WriteReal(TRegistryRoot::CurrentUser, GameKey(), Arg_Text(a[0]), Arg_Real(a[1])),
          r);
}
void Read_String(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  ReadString(TRegistryRoot::CurrentUser, GameKey(), a[0], r);
}
void Read_Real(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  ReadReal(TRegistryRoot::CurrentUser, GameKey(), a[0], r);
}
void Exists_Game(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Exists(TRegistryRoot::CurrentUser, GameKey(), a[0], r);
}

void WriteStringExt(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The key comes first here, then the value's name, then the value. The test stands before the
  // write, so a refused call stores nothing.
  if (ExtRefused(Arg_Text(a[0]), r)) return;
  Written(Registry_WriteString(File_RegistryRoot, Arg_Text(a[0]), Arg_Text(a[1]), Arg_Text(a[2])),
          r);
}
void WriteRealExt(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (ExtRefused(Arg_Text(a[0]), r)) return;
  Written(Registry_WriteReal(File_RegistryRoot, Arg_Text(a[0]), Arg_Text(a[1]), Arg_Real(a[2])), r);
}
void ReadStringExt(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Reading changes nothing, so there is no secure-mode test, and the root last chosen applies.
  ReadString(File_RegistryRoot, Arg_Text(a[0]), a[1], r);
}
void ReadRealExt(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  ReadReal(File_RegistryRoot, Arg_Text(a[0]), a[1], r);
}
// Creating a missing key is a write: in secure mode only an existing key is looked at.
void ExistsExt(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const std::string& key = Arg_Text(a[0]);
  // The order matters: ExtRefused reports an error as it refuses, so it may run only when the key
  // is missing. In secure mode an existing key goes on to Exists, a missing one stops here;
  // outside it both go on.
  if (!Registry_KeyExists(File_RegistryRoot, key) && ExtRefused(key, r)) return;
  Exists(File_RegistryRoot, key, a[1], r);
}

void SetRoot(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The choice lasts until the next call and affects only the _ext built-ins. 0 and every number
  // without a case select the current user.
  switch (Arg_Int(a[0])) {
    case 1: File_RegistryRoot = TRegistryRoot::LocalMachine; break;
    case 2: File_RegistryRoot = TRegistryRoot::ClassesRoot; break;
    case 3: File_RegistryRoot = TRegistryRoot::Users; break;
    default: File_RegistryRoot = TRegistryRoot::CurrentUser; break;
  }
}

}  // namespace

void Function_File_RegisterRegistry() {
  // Registering again puts the root back to its default, so a root chosen before does not carry
  // over.
  File_RegistryRoot = TRegistryRoot::CurrentUser;
  Code_Function_Add("registry_write_string", WriteString, 2);
  Code_Function_Add("registry_write_real", WriteReal, 2);
  Code_Function_Add("registry_read_string", Read_String, 1);
  Code_Function_Add("registry_read_real", Read_Real, 1);
  Code_Function_Add("registry_exists", Exists_Game, 1);
  Code_Function_Add("registry_write_string_ext", WriteStringExt, 3);
  Code_Function_Add("registry_write_real_ext", WriteRealExt, 3);
  Code_Function_Add("registry_read_string_ext", ReadStringExt, 2);
  Code_Function_Add("registry_read_real_ext", ReadRealExt, 2);
  Code_Function_Add("registry_exists_ext", ExistsExt, 2);
  Code_Function_Add("registry_set_root", SetRoot, 1);
}
