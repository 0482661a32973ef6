#pragma once
// Text laid out on pages as a PostScript document: fixed-width lines inside the margins, long
// lines wrapped at a blank where they have one, a new page when one is full.
#include <string>
#include <vector>

struct RPrintPage {
  double width = 595.28, height = 841.89;  // the page (A4), in points (1/72 inch)
  double margin = 24;                      // inside every edge, in points
  double font = 10;                        // Courier's size, in points; lines are 1.2 times apart
};

// The lines of text as they fill the pages' width (UTF-8 in, Latin-1 out; what Latin-1 lacks
// becomes "?"; tabs stop every 8 columns).
std::vector<std::string> Print_Lines(const RPrintPage& page, const std::string& text);
// The document: one page for every page's worth of lines (one empty page for no text).
std::string Print_PostScript(const RPrintPage& page, const std::string& title,
                             const std::string& text);
