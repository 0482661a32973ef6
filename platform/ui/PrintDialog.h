#pragma once
// The print dialog: the print service's printers, the default one chosen first, and Print and
// Cancel. Without a printer it says "No printers are installed." and is cancelled. When no one
// can see a window it prints "[Print] printer: name" and takes the next scripted answer: a
// printer's name, or "Cancel" (see MessageBox.h); with none left, the default printer.
#include <string>

class TUIPrintDialog {
 public:
  // True with the chosen printer in PrinterName.
  bool Execute();

  std::string PrinterName;
};
