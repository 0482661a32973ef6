/*
 * Turns UTF-8 text into a PostScript document held in one string. The page's size, margin and font
 * decide how many Courier characters and lines fit. Print_Lines splits the text at its line ends,
 * converts each line to one byte a character and wraps it to that width; Print_PostScript deals
 * the lines out over pages and writes each as a quoted string with its own position. Wrapping has
 * to follow the conversion, since only then is a byte a column.
 */
#include "platform/print/Print_Page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kAdvance = 0.6, kLeading = 1.2;  // Courier's width and the line's height, per size

// The default page leaves 547.28 points, 91 columns of 6. With no column at all Print_Lines would
// cut nothing off a line and never end, hence the minimum of 1.
int Columns(const RPrintPage& p) {
  return std::max(1, static_cast<int>(std::floor((p.width - 2 * p.margin) / (p.font * kAdvance))));
}
// The default page holds 793.89 / 12, so 66 rows. Print_PostScript divides by this, so it must not
// be 0.
int Rows(const RPrintPage& p) {
  return std::max(1, static_cast<int>(std::floor((p.height - 2 * p.margin) / (p.font * kLeading))));
}

// One line of UTF-8 as Latin-1 characters, tabs expanded.
std::string Latin1(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    // The number of bytes that should follow the lead byte; -1 marks a continuation byte with no
    // lead.
    const int more = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    uint32_t code = more == 0 ? c : more == 1 ? c & 0x1F : more == 2 ? c & 0x0F : c & 0x07;
    size_t n = 1;
    for (; more > 0 && n <= size_t(more) && i + n < line.size() &&
           (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80;
         n++)
      code = code << 6 | (static_cast<unsigned char>(line[i + n]) & 0x3F);
    // C3 A9 gives 3 << 6 | 0x29 = 0xE9, one character. A broken sequence advances by a single
    // byte, so reading resumes at the next one.
    const bool whole = more >= 0 && n == size_t(more) + 1;
    i += whole ? n : 1;
    if (whole && code == '\t')
      out.append(8 - out.size() % 8, ' ');
    else
      out +=
          whole && code <= 0xFF && code >= 0x20 && (code < 0x7F || code >= 0xA0) ? char(code) : '?';
  }
  return out;
}

// A PostScript string of the characters.
std::string Quoted(const std::string& s) {
  std::string out = "(";
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      char octal[5];
      // Always three digits (0xE9 becomes \351), so a digit that follows in the text is not read
      // as part of the escape.
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      out += octal;
    } else {
      out += ch;
    }
  }
  return out + ")";
}

std::string Number(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.2f", v);
  return s;
}

}  // namespace

std::vector<std::string> Print_Lines(const RPrintPage& page, const std::string& text) {
  std::vector<std::string> lines;
  const size_t columns = static_cast<size_t>(Columns(page));
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = Latin1(text.substr(start, end - start));
    // At the end of the text this steps one past it, which ends the loop; a final line break
    // therefore adds no empty line.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    do {
      size_t cut = line.size();
      if (cut > columns) {
        // The search includes the position just past the last column, so a word that exactly fills
        // the line stays whole. A blank at position 0 is not used, as it would give an empty line.
        const size_t blank = line.rfind(' ', columns);
        cut = blank != std::string::npos && blank > 0 ? blank : columns;
      }
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut < line.size() && line[cut] == ' ' ? cut + 1 : cut);
    } while (!line.empty());
  }
  return lines;
}

std::string Print_PostScript(const RPrintPage& page, const std::string& title,
                             const std::string& text) {
  const std::vector<std::string> lines = Print_Lines(page, text);
  const size_t rows = static_cast<size_t>(Rows(page));
  // Rounded up: 67 lines at 66 rows take 2 pages.
  const size_t pages = std::max<size_t>(1, (lines.size() + rows - 1) / rows);
  const std::string w = Number(page.width), h = Number(page.height);
  // Courier is copied without its FID, which definefont supplies anew, and given the Latin-1
  // encoding so that bytes from 0xA0 up show their characters. Latin1 turns a line break in the
  // title into "?", keeping the title on its comment line.
  std::string ps = "%!PS-Adobe-3.0\n%%Title: " + Latin1(title) +
                   "\n%%Pages: " + std::to_string(pages) + "\n%%BoundingBox: 0 0 " +
                   std::to_string(static_cast<int>(std::ceil(page.width))) + " " +
                   std::to_string(static_cast<int>(std::ceil(page.height))) +
                   "\n%%DocumentMedia: Default " + w + " " + h +
                   " 0 () ()\n%%EndComments\n"
                   "%%BeginProlog\n"
                   "/Courier-Latin1 /Courier findfont dup length dict begin\n"
                   "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
                   "  /Encoding ISOLatin1Encoding def currentdict end definefont pop\n"
                   "/L { moveto show } bind def\n"
                   "%%EndProlog\n%%BeginSetup\n<< /PageSize [" +
                   w + " " + h +
                   "] >> setpagedevice\n"
                   "%%EndSetup\n";
  // On the default page the baselines start at 807.89 and fall by 12; the 66th, at 27.89, is still
  // above the margin.
  const double left = page.margin, leading = page.font * kLeading;
  for (size_t p = 0; p < pages; p++) {
    ps += "%%Page: " + std::to_string(p + 1) + " " + std::to_string(p + 1) + "\n";
    ps += "/Courier-Latin1 findfont " + Number(page.font) + " scalefont setfont\n";
    for (size_t r = 0; r < rows && p * rows + r < lines.size(); r++) {
      // The first line's top at the top margin; each line stands on its baseline.
      const double baseline = page.height - page.margin - page.font - r * leading;
      ps += Quoted(lines[p * rows + r]) + " " + Number(left) + " " + Number(baseline) + " L\n";
    }
    ps += "showpage\n";
  }
  return ps + "%%Trailer\n%%EOF\n";
}
