#pragma once
// Videos on an X display of the test's own (Xvfb with jwm): a clip made by ffmpeg, the colours
// its pictures put on the screen, and clicks made through XTest. Needs Xvfb, jwm and ffmpeg.
#include "tests/e2e/X11_Fixture.h"
// After the fixture: XTest's header needs Xlib's.
#include <X11/extensions/XTest.h>

class VideoX11Fixture : public X11Fixture {
 protected:
  static constexpr int kClipWidth = 160, kClipHeight = 120;
  static constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00C000;

  static bool Tools() {
    return Installed(true) && std::system("command -v ffmpeg >/dev/null") == 0;
  }

  static bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 32) return false;
    return true;
  }

  // Red for some seconds, then blue as long, kClipWidth x kClipHeight, over a tone; the
  // container by the name's extension (an MP4's sound in AAC, others' in PCM).
  void MakeClip(const std::string& name, double seconds = 1.2) {
    const std::string sound = fs::path(name).extension() == ".mp4" ? "aac" : "pcm_s16le";
    const std::string colour = ":s=160x120:d=" + std::to_string(seconds) + ":r=25 ";
    ASSERT_EQ(std::system(("cd '" + dir.string() +
                           "' && ffmpeg -loglevel error -y "
                           "-f lavfi -i color=c=red" +
                           colour + "-f lavfi -i color=c=blue" + colour +
                           "-f lavfi -i sine=f=440:d=" + std::to_string(2 * seconds) +
                           " "
                           "-filter_complex '[0][1]concat=n=2:v=1:a=0[v]' -map '[v]' -map 2 "
                           "-c:v mpeg4 -q:v 2 -c:a " +
                           sound + " '" + name + "'")
                              .c_str()),
              0);
  }

  // The colours seen at a point of the screen (red, blue or green), each change once, until
  // done() says so or 30 s passed.
  template <typename F>
  std::vector<uint32_t> Watch(int at_x, int at_y, F done) {
    std::vector<uint32_t> seen;
    for (int i = 0; i < 1500 && !done(seen); i++) {
      const std::vector<uint32_t> p = Screen(at_x, at_y, 1, 1);
      if (p.empty()) break;
      for (uint32_t colour : {kRed, kBlue, kGreen})
        if (Near(p[0], colour) && (seen.empty() || seen.back() != colour)) seen.push_back(colour);
      Sleep(20);
    }
    return seen;
  }

  void Click(int at_x, int at_y) {
    XTestFakeMotionEvent(x, -1, at_x, at_y, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
  }
};
