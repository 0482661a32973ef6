// The game's included files: exporting by their action or to a given place, and freeing them.
#include "code/Code_Function.h"
#include "functions/Function_File.h"
#include "functions/Function_File_Name.h"
#include "functions/Function_Main.h"
#include "runner/resources/DataNew_Main.h"

namespace {

using Args = RValue*;

// The included file of that file name, nullptr after reporting message.
CDataFile* Named(const RValue& arg, RValue& r, const char* message) {
  CDataFile* file = DataFile_Get(DataFile_FindByName(Arg_Text(arg)));
  if (!file) Function_Error(r, message);
  return file;
}

void Export(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (CDataFile* file = Named(a[0], r, "Trying to export non-existing file.")) file->Prepare();
}

void ExportLocation(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  CDataFile* file = Named(a[0], r, "Trying to export non-existing file.");
  if (!file ||
      File_SecureRefuses(r, true, "In secure mode you cannot export a file to a location."))
    return;
  file->ExportIt(File_GamePath(Arg_Text(a[1])));
}

void Discard(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (CDataFile* file = Named(a[0], r, "Trying to discard non-existing file.")) file->Discard();
}

}  // namespace

void Function_File_RegisterIncluded() {
  Code_Function_Add("export_include_file", Export, 1);
  Code_Function_Add("export_include_file_location", ExportLocation, 2);
  Code_Function_Add("discard_include_file", Discard, 1);
}
