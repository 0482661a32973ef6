/*
 * Runs the modal colour, file and folder dialogs, and answers from text where no window can be
 * opened. Each dialog function first tries TDialog::Open; on failure it takes its answer through
 * HeadlessAnswer, otherwise it passes TDialog::Run a function that draws the content and sets ok
 * or cancel. The file and folder dialogs share Browse, which reads the current folder again in
 * every frame through Listing. The caller's argument is written only when a choice is accepted, so
 * cancelling leaves it as it was.
 */
#include "platform/ui/Dialogs.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "platform/ui/UI_Window.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEscape = 27;

// Wildcards * and ?, letter case ignored.
bool Matches(const char* pattern, const char* name) {
  if (*pattern == 0) return *name == 0;
  // A star either matches nothing more, or swallows one character and is tried again. For "*.txt"
  // and "a.txt" it swallows "a", and then ".txt" matches the rest.
  if (*pattern == '*') return Matches(pattern + 1, name) || (*name && Matches(pattern, name + 1));
  if (*name == 0) return false;
  if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                             std::tolower(static_cast<unsigned char>(*name)))
    return false;
  return Matches(pattern + 1, name + 1);
}

bool MatchesAny(const std::string& patterns, const std::string& name) {
  // No patterns at all accept every name, while a list such as ";" holds only empty patterns and
  // accepts none.
  if (patterns.empty()) return true;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string p = patterns.substr(start, end - start);
    // Taken literally, "*.*" would miss names without a dot, such as "README".
    if (p == "*.*") p = "*";
    if (!p.empty() && Matches(p.c_str(), name.c_str())) return true;
    start = end + 1;
  }
  return false;
}

struct TFilter {
  std::string description, patterns;
};

// Splits at each "|" and pairs the parts: "Text files|*.txt|All files|*.*" gives two filters. A
// last part without a partner is dropped.
std::vector<TFilter> Filters(const std::string& text) {
  std::vector<TFilter> filters;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) filters.push_back({parts[i], parts[i + 1]});
  // At least one filter must exist, because the file dialog starts with index 0 unchecked.
  if (filters.empty()) filters.push_back({"All files", "*"});
  return filters;
}

// One modal dialog window, closed by OK, Cancel, Escape or its close icon.
class TDialog {
 public:
  TDialog(const std::string& caption, int width, int height) {
    d_window.SetCaption(caption);
    d_window.SetClientSize(width, height);
  }
  bool Open() { return d_window.Open(); }
  // True when OK was chosen.
  bool Run(const std::function<void(bool& ok, bool& cancel)>& draw) {
    bool ok = false, cancel = false;
    d_window.OnMessage = [&](TMessage& m) {
      if (m.kind == TMessageKind::Close || (m.kind == TMessageKind::KeyDown && m.key == kEscape))
        cancel = true;
    };
    d_window.Centre();
    d_window.Show();
    UI_RunModal(
        d_window, [&] { draw(ok, cancel); }, [&] { return ok || cancel; });
    d_window.Hide();
    // Cancel wins if both were set in the same frame.
    return ok && !cancel;
  }

 private:
  TUIWindow d_window;
};

// OK and Cancel at the bottom right of a dialog.
void Buttons(bool& ok, bool& cancel) {
  ImVec2 size = ImGui::GetWindowSize();
  // The 176 pixels hold two 80-pixel buttons and leave 16 for the space between them and the right
  // margin.
  ImGui::SetCursorPos(ImVec2(size.x - 176, size.y - 34));
  if (ImGui::Button("OK", ImVec2(80, 24))) ok = true;
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(80, 24))) cancel = true;
}

// The folders (and files passing keep) of folder, folders first, by name.
std::vector<fs::directory_entry> Listing(const fs::path& folder,
                                         const std::function<bool(const fs::path&)>& keep) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  // The error_code forms do not throw for a folder that cannot be read; the listing just ends
  // there. An error from is_directory does not end it, as increment sets the code afresh.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    bool dir = it->is_directory(error);
    // Folders skip the filter so that they can still be entered; with no keep function only
    // folders are listed.
    if (dir || (keep && keep(it->path()))) entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    std::error_code e;
    bool da = a.is_directory(e), db = b.is_directory(e);
    if (da != db) return da;
    return a.path().filename() < b.path().filename();
  });
  return entries;
}

// A folder browser: the current folder's path, its parent and its entries; a folder clicked
// twice is entered, a file clicked is picked.
void Browse(fs::path& folder, const std::function<bool(const fs::path&)>& keep, std::string* picked,
            float height) {
  ImGui::TextUnformatted(folder.string().c_str());
  ImGui::BeginChild("##entries", ImVec2(0, height), true);
  // At the root there is no way up, as its parent path is the root itself.
  if (folder.has_parent_path() && folder != folder.root_path() &&
      ImGui::Selectable("..", false, ImGuiSelectableFlags_AllowDoubleClick) &&
      ImGui::IsMouseDoubleClicked(0))
    folder = folder.parent_path();
  // The loop runs over its own copy of the listing, so assigning folder inside it is harmless: the
  // old entries are drawn to the end and the new folder appears in the next frame.
  for (const fs::directory_entry& e : Listing(folder, keep)) {
    std::error_code error;
    bool dir = e.is_directory(error);
    std::string name = e.path().filename().string();
    std::string label = dir ? "[" + name + "]" : name;
    // The brackets are only in the label; the comparison and the picked name use the bare file
    // name.
    bool selected = picked && !dir && *picked == name;
    if (ImGui::Selectable(label.c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick)) {
      if (dir && ImGui::IsMouseDoubleClicked(0)) {
        folder = e.path();
      } else if (!dir && picked) {
        *picked = name;
      }
    }
  }
  ImGui::EndChild();
}

bool HeadlessAnswer(const char* caption, const std::string& start, std::string& answer) {
  // The start value is passed as the default answer too. The word "Cancel" is reserved and cannot
  // be given as a name.
  answer = UI_HeadlessText(caption, start, start);
  return answer != "Cancel";
}

}  // namespace

bool UI_ColorDialog(uint32_t& colour) {
  TDialog dialog("Color", 420, 330);
  if (!dialog.Open()) {
    std::string answer;
    if (!HeadlessAnswer("Color", std::to_string(colour), answer)) return false;
    try {
      // The answer is a decimal number, like the start value. The mask drops the top byte, and
      // text that is no number or is too large throws and counts as cancelled.
      colour = static_cast<uint32_t>(std::stoul(answer)) & 0xFFFFFF;
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }
  // Red is the lowest byte: 0x00FF8000 gives red 0, green 128/255 and blue 1.
  float rgb[3] = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                  ((colour >> 16) & 0xFF) / 255.0f};
  bool chosen = dialog.Run([&](bool& ok, bool& cancel) {
    ImGui::ColorPicker3("##colour", rgb, ImGuiColorEditFlags_NoSidePreview);
    Buttons(ok, cancel);
  });
  if (!chosen) return false;
  // Adding 0.5 rounds to the nearest step, so a channel left alone returns to its old byte even if
  // the float falls just short of it.
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  colour = byte(rgb[0]) | (byte(rgb[1]) << 8) | (byte(rgb[2]) << 16);
  return true;
}

bool UI_FileDialog(bool save, const std::string& filter, const std::string& folder,
                   std::string& file) {
  const char* caption = save ? "Save As" : "Open";
  TDialog dialog(caption, 520, 400);
  if (!dialog.Open()) {
    std::string answer;
    if (!HeadlessAnswer(caption, file, answer) || answer.empty()) return false;
    fs::path p(answer);
    // A relative answer is taken from the start folder, not from the process's working directory.
    file = (p.is_absolute() ? p : fs::path(folder) / p).lexically_normal().string();
    return true;
  }
  std::vector<TFilter> filters = Filters(filter);
  int chosen_filter = 0;
  // A path within file moves the start: folder "/games" and file "maps/a.txt" open "/games/maps"
  // with "a.txt" as the name. An absolute file path replaces folder altogether.
  fs::path at = fs::path(file).has_parent_path() ? fs::path(folder) / fs::path(file).parent_path()
                                                 : fs::path(folder);
  std::string name = fs::path(file).filename().string();
  bool done = dialog.Run([&](bool& ok, bool& cancel) {
    auto keep = [&](const fs::path& p) {
      return MatchesAny(filters[chosen_filter].patterns, p.filename().string());
    };
    Browse(at, keep, &name, 270);
    ImGui::SetNextItemWidth(300);
    if (ImGui::InputText("File name", &name, ImGuiInputTextFlags_EnterReturnsTrue)) ok = true;
    ImGui::SetNextItemWidth(300);
    if (ImGui::BeginCombo("Type", filters[chosen_filter].description.c_str())) {
      for (size_t i = 0; i < filters.size(); i++)
        if (ImGui::Selectable(filters[i].description.c_str(), int(i) == chosen_filter))
          chosen_filter = static_cast<int>(i);
      ImGui::EndCombo();
    }
    Buttons(ok, cancel);
    // OK or Enter without a name is ignored and the dialog stays open; Cancel still works.
    if (ok && name.empty()) ok = false;
  });
  if (!done) return false;
  // Joining works on the text alone: ".." is resolved without looking at the disk, and a typed
  // absolute path replaces the browsed folder.
  file = (at / name).lexically_normal().string();
  return true;
}

bool UI_FolderDialog(const std::string& caption, std::string& folder) {
  const std::string title = caption.empty() ? "Select Directory" : caption;
  TDialog dialog(title, 440, 380);
  if (!dialog.Open()) {
    std::string answer;
    // With an empty start folder and no scripted answer the result is empty, which counts as
    // cancelled.
    if (!HeadlessAnswer(title.c_str(), folder, answer) || answer.empty()) return false;
    folder = answer;
    return true;
  }
  std::error_code error;
  fs::path at = folder.empty() ? fs::current_path(error) : fs::path(folder);
  bool done = dialog.Run([&](bool& ok, bool& cancel) {
    // Nothing is picked by a single click here: the result is the folder currently entered, the
    // one shown above the list.
    Browse(at, nullptr, nullptr, 290);
    Buttons(ok, cancel);
  });
  if (!done) return false;
  folder = at.lexically_normal().string();
  return true;
}
