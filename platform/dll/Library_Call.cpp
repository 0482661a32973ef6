#include <ffi.h>

#include "platform/dll/Library.h"

struct CLibraryCall::RShape {
  ffi_cif cif;
  ffi_type* types[kLibrary_MaxArgs];  // the cif points at these
  int32_t argnumb = 0;
};

CLibraryCall::CLibraryCall() = default;
CLibraryCall::~CLibraryCall() = default;
CLibraryCall::CLibraryCall(CLibraryCall&&) noexcept = default;
CLibraryCall& CLibraryCall::operator=(CLibraryCall&&) noexcept = default;

namespace {

ffi_type* TypeOf(int32_t kind) {
  return kind == kLibrary_Text ? &ffi_type_pointer : &ffi_type_double;
}

}  // namespace

bool CLibraryCall::Prepare(int32_t argnumb, const int32_t* argkinds, int32_t resultkind) {
  c_shape.reset();
  if (argnumb < 0 || argnumb > kLibrary_MaxArgs) return false;
  auto shape = std::make_unique<RShape>();
  shape->argnumb = argnumb;
  for (int32_t i = 0; i < argnumb; i++) shape->types[i] = TypeOf(argkinds[i]);
  if (ffi_prep_cif(&shape->cif, FFI_DEFAULT_ABI, static_cast<unsigned>(argnumb), TypeOf(resultkind),
                   shape->types) != FFI_OK)
    return false;
  c_shape = std::move(shape);
  return true;
}

RLibraryValue CLibraryCall::Call(void* entry, const RLibraryValue* args) const {
  // Both members of a value start at its address, so each argument is passed by that address.
  void* values[kLibrary_MaxArgs];
  for (int32_t i = 0; i < c_shape->argnumb; i++) values[i] = const_cast<RLibraryValue*>(&args[i]);
  union {
    ffi_arg word;  // a pointer result fills a whole return register
    double real;
    const char* text;
  } result{};
  ffi_call(&c_shape->cif, FFI_FN(entry), &result, values);
  RLibraryValue out;
  if (c_shape->cif.rtype == &ffi_type_pointer)
    out.text = result.text;
  else
    out.real = result.real;
  return out;
}
