#include "platform/sharedlib/SharedLib.h"

#include <dlfcn.h>

CSharedLib::CSharedLib(const char* soname)
    : c_handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL)), c_complete(c_handle != nullptr) {}

void* CSharedLib::Symbol(const char* name) {
  // A null handle would search the whole program.
  void* symbol = c_handle ? dlsym(c_handle, name) : nullptr;
  if (!symbol) c_complete = false;
  return symbol;
}
