#pragma once
// Rich text as the runner's text views show it: paragraphs of runs, each run in one style. The
// reader takes the rich-text format (RTF) that the game information is written in, as far as a
// page of help needs it: fonts, sizes, colours, bold, italic, underline, paragraphs, line breaks
// and alignment; other destinations (pictures, style sheets, document information) are skipped.
// Text that does not begin with "{\rtf" is plain text, one paragraph per line.
#include <cstdint>
#include <string>
#include <vector>

struct TRichStyle {
  std::string font = "Arial";
  int size = 12;       // points
  uint32_t color = 0;  // 0x00BBGGRR
  bool bold = false, italic = false, underline = false;
  bool operator==(const TRichStyle&) const = default;
};

struct TRichRun {
  TRichStyle style;
  std::string text;  // UTF-8; "\n" breaks the line, "\t" is a tab
};

enum class TRichAlign { Left, Centre, Right };

struct TRichParagraph {
  TRichAlign align = TRichAlign::Left;
  TRichStyle style;  // the style at its end: the height of an empty paragraph
  std::vector<TRichRun> runs;
};

struct TRichText {
  std::vector<TRichParagraph> paragraphs;
  // The text alone, paragraphs joined by "\n".
  std::string PlainText() const;
};

// Reads RTF, or plain text in the style given (which also stands for what RTF leaves unsaid).
TRichText RichText_Read(const std::string& data, const TRichStyle& base);
bool RichText_IsRtf(const std::string& data);
