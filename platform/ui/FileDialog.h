#pragma once
// A modal dialog that chooses a file to open or to save: a folder's listing filtered by one of
// the filter's patterns, and a file name line. When no one can see a window it prints
// "[title] file name" and takes the next scripted answer (see MessageBox.h) as the file name; with
// none left it is cancelled.
#include <string>

class TUIFileDialog {
 public:
  // True with the chosen file in FileName (absolute, or as answered headless). A name without an
  // extension gets DefaultExt. Opening takes only a file that exists; saving over one asks first.
  bool Execute();

  std::string Title;
  std::string Filter;      // "Text Files|*.txt|All Files|*.*": descriptions and patterns in pairs
  std::string DefaultExt;  // without the dot; empty for none
  std::string FileName;    // the name proposed, and then the one chosen
  bool Save = false;

 private:
  // The name as it will be used, or empty when the answer is refused (the reason in why).
  std::string Accept(const std::string& name, std::string& why) const;
};
