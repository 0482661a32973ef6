// Web pages in the browser engine: addresses as the engine takes them, and, on an X display of
// the test's own (Xvfb), a page of the test's that shows its colour and one that cannot load.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/webview/WebView.h"
#include "tests/Xvfb.h"

namespace fs = std::filesystem;

namespace {

class WebView : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = fs::temp_directory_path() / ("webview_test_" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  static void TearDownTestSuite() {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    fs::remove_all(folder);
  }
  // Xvfb on a display number it finds, made this process's display; false without it.
  static bool StartDisplay() {
    if (server > 0) return true;
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return false;
    std::string display;
    server = Test_StartXvfb("640x480x24", display);
    if (display.empty()) return false;
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return true;
  }
  // Pumps the view until its state is no longer loading and it has a picture, or 60 s passed.
  static void Settle(TWebView& view, bool picture) {
    for (int i = 0; i < 6000; i++) {
      view.Pump();
      if (view.State() != TWebView::TState::Loading && (!picture || view.Picture())) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  static inline fs::path folder;
  static inline pid_t server = 0;
};

}  // namespace

TEST_F(WebView, AddressesAsTheEngineTakesThem) {
  std::ofstream(folder / "Page.html") << "<p>hi</p>";
  const std::string page = (folder / "page.HTML").string();  // the game's name, any case
  struct {
    std::string address, uri;
  } cases[] = {
      {"https://example.org/a?b=1", "https://example.org/a?b=1"},
      {"about:blank", "about:blank"},
      {"www.example.org", "http://www.example.org"},
      {"C:\\\\missing.html", "http://C:\\\\missing.html"},
      {page, "file://" + (folder / "Page.html").string()},
  };
  for (const auto& c : cases) EXPECT_EQ(WebView_Uri(c.address), c.uri) << c.address;
}

TEST_F(WebView, APageShowsItsColourAndAMissingOneFails) {
  if (!StartDisplay()) GTEST_SKIP() << "Xvfb is not installed";
  std::ofstream(folder / "green.html")
      << "<html><body style='background: #00c000; margin: 0'></body></html>\n";
  TWebView view;
  ASSERT_TRUE(view.Navigate((folder / "green.html").string(), 200, 100));
  Settle(view, true);
  ASSERT_EQ(view.State(), TWebView::TState::Shown);
  // A snapshot taken before the engine's first paint is white; the next ones show the page.
  auto picture = view.Picture();
  const auto centre = [&] { return picture->pixels[50 * 200 + 100] & 0xFFFFFF; };
  for (int i = 0; i < 6000 && picture && picture->width == 200 && picture->height == 100 &&
                  centre() != 0x00C000u;
       i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    view.Pump();
    picture = view.Picture();
  }
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 200);
  EXPECT_EQ(picture->height, 100);
  EXPECT_EQ(picture->pixels[50 * 200 + 100] & 0xFFFFFF, 0x00C000u);
  view.Close();
  EXPECT_EQ(view.State(), TWebView::TState::None);

  ASSERT_TRUE(view.Navigate("file:///nonexistent/folder/page.html", 200, 100));
  Settle(view, false);
  EXPECT_EQ(view.State(), TWebView::TState::Failed);
}
