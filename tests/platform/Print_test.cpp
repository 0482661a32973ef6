// Printing: text laid out on PostScript pages inside the margins, and jobs sent to a print
// service the tests start, with the printers it lists, their paper and resolution, and no
// printer at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/print/Print.h"
#include "platform/print/Print_Page.h"
#include "platform/ui/PrintDialog.h"
#include "tests/platform/Print_Server.h"

namespace {

// The shown lines of a document, each "x y text", in order.
std::vector<std::string> Shown(const std::string& ps) {
  // A shown line has the form "(text) x y L", so "(1) 50.00 76.00 L" comes out as "50.00 76.00 1".
  // The text keeps its backslash escapes, which the expected values must spell out too.
  std::vector<std::string> lines;
  std::istringstream in(ps);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '(' || line.size() < 2 ||
        line.compare(line.size() - 2, 2, " L") != 0)
      continue;
    // The last parenthesis is the one that closes the text, since the text may hold escaped ones
    // of its own; a search from the front would stop at the first of those.
    const size_t close = line.rfind(')');
    std::string rest = line.substr(close + 2, line.size() - 2 - close - 2);
    lines.push_back(rest + " " + line.substr(1, close - 1));
  }
  return lines;
}

// Each test gets a fixture object of its own and so a cupsd of its own, which the server's
// destructor stops; printers added in one test are not there in the next.
class PrintService : public testing::Test {
 protected:
  void SetUp() override {
    if (!TPrintServer::Installed()) GTEST_SKIP() << "cupsd or lpadmin is not installed";
    ASSERT_TRUE(server.Start()) << "cupsd did not start";
    unsetenv("RUNNER_DIALOG_ANSWERS");
  }
  TPrintServer server;
};

}  // namespace

TEST(PrintPage, LinesWrapAtABlankOrTheEdgeInLatin1) {
  RPrintPage page;
  page.width = 2 * 24 + 10 * 6;  // ten columns of 10-point Courier
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"line ends of every kind", "one\r\ntwo\nthree\rfour\r\n", {"one", "two", "three", "four"}},
      {"empty lines kept", "a\r\n\r\nb", {"a", "", "b"}},
      {"wrapped at the last blank", "alpha beta gamma", {"alpha beta", "gamma"}},
      {"cut at the edge without a blank", "abcdefghijklmnop", {"abcdefghij", "klmnop"}},
      {"tabs every eight columns", "a\tb", {"a       b"}},
      {"Latin-1 kept, the rest a question mark", "caf\xC3\xA9 \xE2\x82\xAC", {"caf\xE9 ?"}},
  };
  // With ten columns "alpha beta" just fits and the blank after it is dropped, the tab after "a"
  // adds seven blanks to reach column eight, and the three bytes of the euro sign give one
  // question mark. The line end after "four" adds no empty line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Print_Lines(page, c.text), c.lines);
  }
}

TEST(PrintPage, PagesHoldTheirLinesInsideTheMargins) {
  RPrintPage page;
  page.width = 300;
  page.height = 2 * 50 + 3 * 12;  // three lines of 10 points, 1.2 apart
  page.margin = 50;
  const std::string ps = Print_PostScript(page, "Debug Information", "1\r\n2\r\n3\r\n4\r\n(5)\\");
  EXPECT_NE(ps.find("%%Title: Debug Information\n"), std::string::npos);
  EXPECT_NE(ps.find("%%Pages: 2\n"), std::string::npos);
  EXPECT_NE(ps.find("/PageSize [300.00 136.00]"), std::string::npos);
  // Each line's top at the top margin, its baseline one font size lower.
  EXPECT_EQ(Shown(ps), (std::vector<std::string>{"50.00 76.00 1", "50.00 64.00 2", "50.00 52.00 3",
                                                 "50.00 76.00 4", "50.00 64.00 \\(5\\)\\\\"}));
  // The first showpage must stand directly before the second page's comment, so page one is put
  // out before page two begins.
  EXPECT_EQ(ps.find("showpage"), ps.find("%%Page: 2 2") - std::string("showpage\n").size());
}

TEST_F(PrintService, ListsThePrintersAndTheDefaultOne) {
  ASSERT_TRUE(server.AddPrinter("Office", false));
  ASSERT_TRUE(server.AddPrinter("Hall", true));
  std::vector<std::pair<std::string, bool>> got;
  for (const RPrinter& p : Print_Printers()) got.push_back({p.name, p.is_default});
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{{"Hall", true}, {"Office", false}}));

  // Headless, the dialog takes a printer's name, the default one, or Cancel.
  TUIPrintDialog dialog;
  // Each Execute takes the next answer between the commas: Office by its name, the empty one for
  // the default, Hall, and Cancel, which makes it return false.
  setenv("RUNNER_DIALOG_ANSWERS", "Office,,Cancel", 1);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.PrinterName, "Office");
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.PrinterName, "Hall");
  EXPECT_FALSE(dialog.Execute());
  unsetenv("RUNNER_DIALOG_ANSWERS");
}

TEST_F(PrintService, TheJobHasTheTextTitleAndMarginsOfThePrintersPage) {
  struct Case {
    const char* options;
    // The margin is the 200 dots given to Print_Text turned into points: 200 * 72 / 600 = 24, and
    // 200 * 72 / 300 = 48 at the lower resolution.
    double width, height, margin;
  } cases[] = {
      {"", 595.28, 841.89, 24},  // A4 at 600 dots per inch where the printer names neither
      {"-o printer-resolution-default=300dpi -o media-default=na_letter_8.5x11in", 612, 792, 48},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // A new name for each case gives a new output file; with the same name Job would find the
    // earlier case's document and return it at once.
    const std::string name = "P" + std::to_string(n++);
    ASSERT_TRUE(server.AddPrinter(name, true, c.options));
    std::string error, document, title;
    ASSERT_TRUE(
        Print_Text(name, "Debug Information", "score:              10\r\nlives: 3\r\n", 200, error))
        << error;
    ASSERT_TRUE(server.Job(name, document, title));
    EXPECT_EQ(title, "Debug Information");
    EXPECT_NE(document.find("%%Title: Debug Information\n"), std::string::npos);
    char size[64], first[128], second[128];
    std::snprintf(size, sizeof size, "/PageSize [%.2f %.2f]", c.width, c.height);
    std::snprintf(first, sizeof first, "%.2f %.2f score:              10", c.margin,
                  c.height - c.margin - 10);
    std::snprintf(second, sizeof second, "%.2f %.2f lives: 3", c.margin, c.height - c.margin - 22);
    EXPECT_NE(document.find(size), std::string::npos);
    EXPECT_EQ(Shown(document), (std::vector<std::string>{first, second}));
  }
}

TEST_F(PrintService, WithoutAPrinterTheDialogSaysSoAndNothingIsPrinted) {
  EXPECT_TRUE(Print_Printers().empty());
  testing::internal::CaptureStderr();
  TUIPrintDialog dialog;
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[Print] No printers are installed.\n[Print] -> OK\n");
  std::string error;
  EXPECT_FALSE(Print_Text("Nowhere", "Debug Information", "text", 200, error));
  EXPECT_FALSE(error.empty());

  // Nor with no print service at all.
  server.Stop();
  // Stop resets the server's name, so this path must be set after it; otherwise libcups would fall
  // back to the machine's own service, which may have printers.
  cupsSetServer("/nonexistent/cups.sock");
  EXPECT_TRUE(Print_Printers().empty());
  // The fixture's destructor finds the service already stopped and resets nothing, so the path is
  // cleared here for the tests that follow.
  cupsSetServer(nullptr);
}
