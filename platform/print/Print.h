#pragma once
// The system's print service (CUPS): its printers, and plain text printed on their pages.
#include <string>
#include <vector>

struct RPrinter {
  std::string name;
  bool is_default = false;
};

// The print service's printers; none when it has none, cannot be reached or its library cannot be
// loaded.
std::vector<RPrinter> Print_Printers();

// Prints text (lines ended by CR LF, LF or CR) in a fixed-width font on the printer's default
// page, margin dots of its resolution inside every edge of the page; title names the job and
// the document. False when the job is refused, with the print service's reason in error.
bool Print_Text(const std::string& printer, const std::string& title, const std::string& text,
                int margin, std::string& error);
