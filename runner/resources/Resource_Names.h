#pragma once
// The script compiler finds resources by name in its own copy of each list's names.
#include <string>

#include "code/Code_Constant.h"
#include "code/Script_Context.h"
#include "runner/foundation/Resource_List.h"

// Loads a list chunk and hands the compiler name_of(index, entry) for every slot ("" for an
// empty one), in slot order.
template <typename T, typename NameOf>
bool Resource_LoadAndShareNames(TResourceList<T>& list, RNameList& names, CStream& stream,
                                NameOf name_of) {
  names.Clear();
  bool ok = list.LoadFromStream(stream);
  for (int32_t i = 0; i < list.Count(); i++)
    names.Add(list.Exists(i) ? std::string(name_of(i, *list.Get(i))) : std::string());
  return ok;
}

// From now on the compiler's names of kind follow the list as resources are added, renamed and
// deleted while the game runs; loading the list tells them nothing.
template <typename T>
void Resource_FollowNames(TResourceList<T>& list, RResourceKind kind) {
  list.WatchNames([kind](int32_t i, const std::string& name) {
    Script().Code_Constant_Resources[kind].Set(i, name);
  });
}

// The same with the list's own names, which the compiler follows once Resource_FollowNames has
// been called for the list (at start-up).
template <typename T>
bool Resource_LoadAndShareNames(TResourceList<T>& list, RResourceKind kind, CStream& stream) {
  return Resource_LoadAndShareNames(list, Script().Code_Constant_Resources[kind], stream,
                                    [&list](int32_t i, const T&) { return list.GetName(i); });
}
