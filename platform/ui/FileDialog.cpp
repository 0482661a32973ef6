/*
 * Runs a modal file chooser on Dear ImGui, or answers it from the scripted queue when no window
 * can be opened. Execute parses the filter string once, then redraws the dialog from the current
 * folder, entries, name and filter index, which its lambdas and the widgets change. A name from
 * either route goes through Accept, which completes and checks it, and only a non-empty result
 * ends the dialog as a success. FileName is written at that point alone, so a cancelled dialog
 * leaves the proposed name as it was.
 */
#include "platform/ui/FileDialog.h"

#include <fnmatch.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "platform/ui/UI_Window.h"
#include "platform/window/Display.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 520, kHeight = 380;

struct RFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.txt;*.log" split at ";"
};

// Splits at "|" and pairs the parts: "Text|*.txt|All|*.*" makes four parts and two filters. A
// description left without a pattern part at the end is dropped.
std::vector<RFilter> ParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // With "<=", a string that ends in "|" still yields its last, empty part. After the last part
  // start is size + 1, which ends the loop.
  while (start <= filter.size()) {
    size_t end = filter.find('|', start);
    if (end == std::string::npos) end = filter.size();
    parts.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  std::vector<RFilter> filters;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    RFilter f{parts[i], {}};
    size_t s = 0;
    const std::string& list = parts[i + 1];
    while (s <= list.size()) {
      size_t e = list.find(';', s);
      if (e == std::string::npos) e = list.size();
      // Empty patterns are skipped, so "*.txt;;*.log" gives two.
      if (e > s) f.patterns.push_back(list.substr(s, e - s));
      s = e + 1;
    }
    filters.push_back(f);
  }
  // At least one filter is guaranteed here; Execute indexes filters[0] without a check.
  if (filters.empty()) filters.push_back({"All Files", {"*"}});
  return filters;
}

// Letter case is ignored, so "*.txt" takes "README.TXT". A filter without patterns matches no
// file.
bool Matches(const RFilter& filter, const std::string& name) {
  for (const std::string& p : filter.patterns) {
    // "*.*" names every file, with or without a dot, as the dialogs of Windows read it.
    if (p == "*.*" || fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  }
  return false;
}

struct REntry {
  std::string name;
  bool folder;
};

// Errors come back in a code instead of an exception, so a folder that can't be read gives an
// empty list.
std::vector<REntry> Listing(const fs::path& folder, const RFilter& filter) {
  std::vector<REntry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    // Dot names stay hidden; the ".." row is drawn by Execute and isn't an entry.
    if (name.empty() || name[0] == '.') continue;
    // A failure here makes the entry count as a file and doesn't stop the listing, since increment
    // sets the code anew before the loop tests it.
    bool is_folder = it->is_directory(error);
    if (is_folder || Matches(filter, name)) entries.push_back({name, is_folder});
  }
  std::sort(entries.begin(), entries.end(), [](const REntry& a, const REntry& b) {
    // Folders come first, then names in byte order: "Zed" sorts before "alpha".
    return a.folder != b.folder ? a.folder : a.name < b.name;
  });
  return entries;
}

}  // namespace

// An empty result has two meanings: with why filled the name was refused, with why empty there was
// no name or the user declined to replace the file.
std::string TUIFileDialog::Accept(const std::string& name, std::string& why) const {
  why.clear();
  if (name.empty()) return {};
  std::string chosen = name;
  // The extension is added before the existence test, so the test sees the final name. With "txt",
  // "notes" becomes "notes.txt" while "notes.v2" stays.
  if (!DefaultExt.empty() && !fs::path(chosen).has_extension()) chosen += "." + DefaultExt;
  std::error_code error;
  bool exists = fs::is_regular_file(chosen, error);
  if (!Save && !exists) {
    why = chosen + "\nFile not found.";
    return {};
  }
  // "No" (index 1) is the default, so closing the box keeps the old file. In a scripted run this
  // question takes an answer of its own, after the one for the file name.
  if (Save && exists &&
      UI_MessageBox(Title, chosen + " already exists.\nDo you want to replace it?", {"Yes", "No"},
                    1) != 0)
    return {};
  return chosen;
}

bool TUIFileDialog::Execute() {
  TUIWindow window;
  window.SetCaption(Title);
  TDisplayMode screen;
  if (Window_DisplayCurrent(screen))
    window.SetBounds((screen.width - kWidth) / 2, (screen.height - kHeight) / 2, kWidth, kHeight);
  else
    window.SetClientSize(kWidth, kHeight);
  std::string why;
  if (!window.Open()) {
    std::fprintf(stderr, "[%s] %s\n", Title.c_str(), FileName.c_str());
    auto answer = UI_NextScriptedAnswer();
    if (!answer) return false;
    std::string chosen = Accept(*answer, why);
    if (!why.empty()) std::fprintf(stderr, "[%s] %s\n", Title.c_str(), why.c_str());
    if (chosen.empty()) return false;
    std::fprintf(stderr, "[%s] -> %s\n", Title.c_str(), chosen.c_str());
    FileName = chosen;
    return true;
  }

  const std::vector<RFilter> filters = ParseFilter(Filter);
  std::error_code error;
  // The proposed name is split into a starting folder and a name: "/tmp/a.txt" opens "/tmp" with
  // "a.txt" filled in, while an existing folder opens with the name line empty.
  fs::path folder = fs::absolute(FileName.empty() ? fs::path(".") : fs::path(FileName), error);
  std::string name;
  if (!fs::is_directory(folder, error)) {
    name = folder.filename().string();
    folder = folder.parent_path();
  }
  int filter = 0;
  std::vector<REntry> entries = Listing(folder, filters[0]);
  std::string chosen;
  bool closed = false;
  window.OnMessage = [&](TMessage& m) {
    if (m.kind == TMessageKind::Close) closed = true;
  };
  // Folder and entries are replaced together so that the rows belong to the path shown above them.
  auto enter = [&](const fs::path& to) {
    folder = fs::weakly_canonical(to, error);
    entries = Listing(folder, filters[static_cast<size_t>(filter)]);
  };
  // A folder typed as the name is entered instead of chosen. An empty name joins to the folder
  // itself, so it only lists that folder again.
  auto accept = [&] {
    fs::path full = fs::path(name).is_absolute() ? fs::path(name) : folder / name;
    if (fs::is_directory(full, error)) {
      enter(full);
      name.clear();
      return;
    }
    // A refusal leaves chosen empty, which keeps the dialog open with the reason shown under the
    // buttons.
    chosen = Accept(full.string(), why);
  };
  window.Show();
  UI_RunModal(
      window,
      [&] {
        ImGui::TextUnformatted(folder.string().c_str());
        ImGui::BeginChild("Files", ImVec2(0, kHeight - 120), true);
        if (ImGui::Selectable("..", false, ImGuiSelectableFlags_AllowDoubleClick) &&
            ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
          enter(folder.parent_path());
        for (const REntry& e : entries) {
          std::string label = e.folder ? "[" + e.name + "]" : e.name;
          if (ImGui::Selectable(label.c_str(), !e.folder && e.name == name,
                                ImGuiSelectableFlags_AllowDoubleClick)) {
            bool twice = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
            if (e.folder && twice) {
              enter(folder / e.name);
              // enter has just replaced the vector this loop walks, so the loop must end before it
              // touches another entry.
              break;
            }
            // One click on a file only fills the name line; the second click accepts it.
            if (!e.folder) name = e.name;
            if (!e.folder && twice) accept();
          }
        }
        ImGui::EndChild();
        ImGui::SetNextItemWidth(-1);
        if (ImGui::InputText("##name", &name, ImGuiInputTextFlags_EnterReturnsTrue)) accept();
        ImGui::SetNextItemWidth(kWidth - 2 * 80 - 40);
        if (ImGui::BeginCombo("##filter",
                              filters[static_cast<size_t>(filter)].description.c_str())) {
          for (size_t i = 0; i < filters.size(); i++)
            if (ImGui::Selectable(filters[i].description.c_str(), static_cast<int>(i) == filter)) {
              filter = static_cast<int>(i);
              entries = Listing(folder, filters[i]);
            }
          ImGui::EndCombo();
        }
        ImGui::SameLine();
        if (ImGui::Button(Save ? "Save" : "Open", ImVec2(80, 0))) accept();
        ImGui::SameLine();
        if (ImGui::Button("Cancel", ImVec2(80, 0)) ||
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
          closed = true;
        if (!why.empty()) ImGui::TextColored(ImVec4(0.7f, 0, 0, 1), "%s", why.c_str());
      },
      [&] { return closed || !chosen.empty(); });
  window.Hide();
  if (chosen.empty()) return false;
  FileName = chosen;
  return true;
}
