/*
 * Parses RTF in one pass over the bytes into paragraphs of styled runs; text without the RTF
 * signature is split at line ends instead. The reader keeps a stack of groups, and the top one
 * decides both the style of new text and where it goes: onto the page, into the font or colour
 * table, or nowhere. Control words change that top group, the tables or the open paragraph, while
 * ordinary bytes pass through Char. The font and colour tables have to come before the text that
 * uses them, since numbers are looked up as soon as they are read.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

#include "platform/font/Font.h"
#include "platform/ui/UI_Text.h"

namespace {

// Destinations whose text is not part of the page.
const std::set<std::string> kSkipped = {
    "stylesheet",   "info",      "pict",      "object",
    "header",       "footer",    "headerl",   "headerr",
    "headerf",      "footerl",   "footerr",   "footerf",
    "footnote",     "fldinst",   "listtable", "listoverridetable",
    "rsidtbl",      "generator", "themedata", "colorschememapping",
    "latentstyles", "datastore", "xmlnstbl",  "mmathPr",
    "pgdsctbl",     "filetbl",   "revtbl",    "bkmkstart",
    "bkmkend",      "xe",        "tc"};

enum class TDest { Text, Fonts, Colours, Skip };

// The state that a closing brace undoes: "{" pushes a copy of the current group and "}" drops it,
// so a \b inside braces ends with them.
struct TGroup {
  TRichStyle style;
  TDest dest = TDest::Text;
  int uc = 1;  // characters that stand in for a \u character
};

class TReader {
 public:
  // The data is held by reference and must outlive the reader. The first group is the page itself
  // in the base style.
  TReader(const std::string& data, const TRichStyle& base) : r_data(data), r_base(base) {
    r_groups.push_back({base, TDest::Text, 1});
  }

  TRichText Read() {
    while (r_pos < r_data.size()) {
      char c = r_data[r_pos++];
      if (c == '{') {
        r_groups.push_back(r_groups.back());
        r_groupStart = true;
        continue;
      }
      // True only for the token right after "{", the one place where a word from kSkipped makes
      // its group disappear.
      bool starting = r_groupStart;
      r_groupStart = false;
      if (c == '}') {
        if (Top().dest == TDest::Fonts) EndFontName();
        // A surplus "}" leaves the bottom group in place, because Top() needs one.
        if (r_groups.size() > 1) r_groups.pop_back();
        continue;
      }
      if (c == '\\') {
        Control(starting);
      } else if (c != '\r' && c != '\n') {
        Char(static_cast<unsigned char>(c));
      }
    }
    // Text after the last \par gets its paragraph here; a document that ends in \par gains no
    // empty one.
    if (!r_paragraph.runs.empty()) EndParagraph();
    return std::move(r_text);
  }

 private:
  TGroup& Top() { return r_groups.back(); }

  // Reads what follows a backslash: a single symbol, or a word of letters with an optional signed
  // number. For \fs24 the word is "fs" and the number 24.
  void Control(bool starting) {
    if (r_pos >= r_data.size()) return;
    char c = r_data[r_pos];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      r_pos++;
      Symbol(c);
      return;
    }
    std::string word;
    while (r_pos < r_data.size() && std::isalpha(static_cast<unsigned char>(r_data[r_pos])))
      word += r_data[r_pos++];
    bool has_number = false;
    long number = 0;
    size_t start = r_pos;
    if (r_pos < r_data.size() &&
        (r_data[r_pos] == '-' || std::isdigit(static_cast<unsigned char>(r_data[r_pos])))) {
      r_pos++;
      while (r_pos < r_data.size() && std::isdigit(static_cast<unsigned char>(r_data[r_pos])))
        r_pos++;
      number = std::strtol(r_data.substr(start, r_pos - start).c_str(), nullptr, 10);
      has_number = r_pos > start + (r_data[start] == '-' ? 1 : 0);
    }
    // One space ends the control word and is not text; a second space would be.
    if (r_pos < r_data.size() && r_data[r_pos] == ' ') r_pos++;
    Word(word, has_number, number, starting);
  }

  void Symbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}': Char(static_cast<unsigned char>(c)); break;
      case '~': Unicode(0xA0); break;
      case '_': Unicode(0x2011); break;
      case '\'': {
        if (r_pos + 2 > r_data.size()) return;
        unsigned value =
            static_cast<unsigned>(std::strtoul(r_data.substr(r_pos, 2).c_str(), nullptr, 16));
        r_pos += 2;
        Char(value);
        break;
      }
      case '*': Top().dest = TDest::Skip; break;
      case '\r':
      case '\n': Paragraph(); break;
      default: break;  // \- optional hyphen, \| and the like
    }
  }

  void Word(const std::string& w, bool has_number, long n, bool starting) {
    TRichStyle& s = Top().style;
    // \b and \b1 switch the style on, \b0 switches it off.
    const bool on = !has_number || n != 0;
    if (starting && kSkipped.count(w)) {
      Top().dest = TDest::Skip;
    } else if (w == "fonttbl") {
      Top().dest = TDest::Fonts;
    } else if (w == "colortbl") {
      Top().dest = TDest::Colours;
      r_colours.clear();
      r_colour = 0;
    } else if (w == "ansicpg" && has_number) {
      r_codepage = static_cast<int32_t>(n);
    } else if (w == "deff" && has_number) {
      r_defaultFont = static_cast<int>(n);
    } else if (w == "f" && has_number) {
      if (Top().dest == TDest::Fonts) {
        r_fontNumber = static_cast<int>(n);
        r_fontName.clear();
      } else {
        s.font = FontName(static_cast<int>(n));
      }
    } else if (w == "red" || w == "green" || w == "blue") {
      int shift = w == "red" ? 0 : (w == "green" ? 8 : 16);
      // Replaces one byte of the pending colour, red lowest: \red255\green128\blue0 gives
      // 0x0080FF.
      r_colour = (r_colour & ~(0xFFu << shift)) | ((static_cast<uint32_t>(n) & 0xFF) << shift);
    } else if (w == "fs" && has_number) {
      // \fs counts half points, so \fs24 is 12 points; \fs25 is rounded down to 12 too.
      s.size = static_cast<int>(n / 2);
    } else if (w == "cf" && has_number) {
      // Number 0, or one beyond the table, falls back to the base colour.
      s.color = n > 0 && static_cast<size_t>(n) < r_colours.size() ? r_colours[n] : r_base.color;
    } else if (w == "b") {
      s.bold = on;
    } else if (w == "i") {
      s.italic = on;
    } else if (w == "ul") {
      s.underline = on;
    } else if (w == "ulnone") {
      s.underline = false;
    } else if (w == "plain") {
      s = r_base;
      s.font = FontName(r_defaultFont);
    } else if (w == "par") {
      Paragraph();
    } else if (w == "line") {
      Text("\n");
    } else if (w == "tab") {
      Text("\t");
    } else if (w == "pard") {
      r_paragraph.align = TRichAlign::Left;
    } else if (w == "qc") {
      r_paragraph.align = TRichAlign::Centre;
    } else if (w == "qr") {
      r_paragraph.align = TRichAlign::Right;
    } else if (w == "ql" || w == "qj") {
      r_paragraph.align = TRichAlign::Left;
    } else if (w == "uc" && has_number) {
      Top().uc = static_cast<int>(std::max(0L, n));
    } else if (w == "u" && has_number) {
      Unicode(static_cast<char32_t>(n < 0 ? n + 65536 : n));
      r_skipChars = Top().uc;
    } else if (w == "emdash") {
      Unicode(0x2014);
    } else if (w == "endash") {
      Unicode(0x2013);
    } else if (w == "bullet") {
      Unicode(0x2022);
    } else if (w == "lquote" || w == "rquote") {
      Unicode(w == "lquote" ? 0x2018 : 0x2019);
    } else if (w == "ldblquote" || w == "rdblquote") {
      Unicode(w == "ldblquote" ? 0x201C : 0x201D);
    }
  }

  std::string FontName(int number) const {
    auto found = r_fonts.find(number);
    return found != r_fonts.end() ? found->second : r_base.font;
  }

  void EndFontName() {
    while (!r_fontName.empty() && r_fontName.back() == ' ') r_fontName.pop_back();
    if (!r_fontName.empty()) r_fonts[r_fontNumber] = r_fontName;
    r_fontName.clear();
  }

  // One byte of text in the document's code page.
  void Char(unsigned byte) {
    if (r_skipChars > 0) {
      r_skipChars--;
      return;
    }
    switch (Top().dest) {
      case TDest::Skip: return;
      case TDest::Fonts:
        if (byte == ';') {
          EndFontName();
        } else {
          UI_AppendUtf8(r_fontName, byte < 0x80
                                        ? byte
                                        : Font_DecodeByte(r_codepage, static_cast<uint8_t>(byte)));
        }
        return;
      case TDest::Colours:
        // A colour table that opens with a bare ";" stores 0 as entry 0, so \cf1 means the first
        // colour spelled out.
        if (byte == ';') {
          r_colours.push_back(r_colour);
          r_colour = 0;
        }
        return;
      case TDest::Text: break;
    }
    std::string utf8;
    UI_AppendUtf8(utf8,
                  byte < 0x80 ? byte : Font_DecodeByte(r_codepage, static_cast<uint8_t>(byte)));
    Text(utf8);
  }

  void Unicode(char32_t c) {
    if (Top().dest != TDest::Text || c == 0) return;
    std::string utf8;
    UI_AppendUtf8(utf8, c);
    Text(utf8);
  }

  void Text(const std::string& utf8) {
    if (Top().dest != TDest::Text) return;
    const TRichStyle& s = Top().style;
    // A run is extended while the style stays equal, so bytes that arrive one at a time still
    // gather into one run.
    if (r_paragraph.runs.empty() || !(r_paragraph.runs.back().style == s))
      r_paragraph.runs.push_back({s, ""});
    r_paragraph.runs.back().text += utf8;
  }

  void Paragraph() {
    if (Top().dest == TDest::Text) EndParagraph();
  }

  void EndParagraph() {
    // The style is taken now, at the paragraph's end, because a later "}" may drop it.
    r_paragraph.style = Top().style;
    TRichAlign align = r_paragraph.align;
    r_text.paragraphs.push_back(std::move(r_paragraph));
    r_paragraph = {};
    r_paragraph.align = align;  // paragraph properties last until \pard
  }

  const std::string& r_data;
  TRichStyle r_base;
  size_t r_pos = 0;
  bool r_groupStart = false;
  std::vector<TGroup> r_groups;
  TRichText r_text;
  TRichParagraph r_paragraph;
  std::map<int, std::string> r_fonts;
  int r_fontNumber = 0, r_defaultFont = 0;
  std::string r_fontName;
  std::vector<uint32_t> r_colours;
  uint32_t r_colour = 0;
  int32_t r_codepage = Font_AnsiCodePage;
  int r_skipChars = 0;
};

TRichText ReadPlain(const std::string& data, const TRichStyle& base) {
  TRichText text;
  size_t start = 0;
  // Empty input still passes this test once and gives one empty paragraph; "a\r\nb\n" gives two,
  // "a" and "b".
  while (start <= data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (end == data.size() && line.empty() && start > 0) break;  // the last line's end
    TRichParagraph p;
    p.style = base;
    if (!line.empty()) p.runs.push_back({base, line});
    text.paragraphs.push_back(std::move(p));
    start = end + 1;
  }
  return text;
}

}  // namespace

// Starting rfind at 0 lets it match only at the beginning, without a search through the text.
bool RichText_IsRtf(const std::string& data) { return data.rfind("{\\rtf", 0) == 0; }

TRichText RichText_Read(const std::string& data, const TRichStyle& base) {
  if (!RichText_IsRtf(data)) return ReadPlain(data, base);
  return TReader(data, base).Read();
}

std::string TRichText::PlainText() const {
  std::string all;
  for (size_t i = 0; i < paragraphs.size(); i++) {
    if (i > 0) all += '\n';
    for (const TRichRun& run : paragraphs[i].runs) all += run.text;
  }
  return all;
}
