#pragma once
// The fonts one window's ImGui context holds, and the ones asked for that it does not hold yet.
#include <map>
#include <set>
#include <string>
#include <tuple>

struct ImFont;

struct TUIFonts {
  using TKey = std::tuple<std::string, int, bool, bool>;  // name, pixels, bold, italic
  std::map<TKey, ImFont*> made;
  std::set<TKey> wanted;
  // Adds the wanted fonts to the current context's atlas and rebuilds its texture.
  void MakeWanted();
};
