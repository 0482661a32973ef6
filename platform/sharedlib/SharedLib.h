#pragma once
// System libraries that only some games need (the print service's, the MIDI synthesiser's),
// opened the first time they are needed rather than at start-up, where they would be loaded with
// every library they stand on. A layer keeps the functions it calls in a record whose first
// member is the library and whose others are the functions, typed from the library's own header:
//
//   struct RCups {
//     CSharedLib lib{"libcups.so.2"};
//     SHAREDLIB_FUNCTION(lib, cupsGetDests2);
//   };
//   if (const RCups* cups = SharedLib_Load<RCups>()) cups->cupsGetDests2(...);

// A library opened by its soname as the dynamic loader finds it, everything bound now and its
// symbols kept to itself. It stays open until the program ends.
class CSharedLib {
 public:
  explicit CSharedLib(const char* soname);
  CSharedLib(const CSharedLib&) = delete;
  CSharedLib& operator=(const CSharedLib&) = delete;

  // The function of that name as type F; nullptr, and the library incomplete, when the library
  // did not open or has no such function.
  template <class F>
  F Find(const char* name) {
    return reinterpret_cast<F>(Symbol(name));
  }
  // Opened, and every function asked for was found.
  bool Complete() const { return c_complete; }

 private:
  void* Symbol(const char* name);

  void* c_handle;
  bool c_complete;
};

// A member of a library's record: the function name of the library's header, found in lib.
#define SHAREDLIB_FUNCTION(lib, name) decltype(&::name) name = (lib).Find<decltype(&::name)>(#name)

// The record T, made by the first call from any thread (the others wait for it) and kept to the
// end; nullptr, from then on, when its library did not open or lacks one of its functions.
template <class T>
const T* SharedLib_Load() {
  static const T record{};
  return record.lib.Complete() ? &record : nullptr;
}
