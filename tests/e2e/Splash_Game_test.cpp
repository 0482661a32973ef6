// The libraries of videos and web pages (FFmpeg's, WebKitGTK), and those of enhanced metafiles and
// X pixmaps, are opened only when a game shows or decodes one: a game that does neither starts and
// ends without loading them (the dynamic loader's log).
#include "tests/e2e/Pack_Fixture.h"

namespace {

class SplashGame : public PackFixture {};

}  // namespace

TEST_F(SplashGame, AGameWithoutVideosPagesMetafilesOrPixmapsLoadsNoneOfTheirLibraries) {
  PackResult pack = Pack(R"J({"game_id": 85, "objects": [{"name": "obj", "events": [
      {"type": "create", "actions": [{"code": "game_end()"}]}]}],
      "rooms": [{"name": "rm", "width": 64, "height": 64,
                 "instances": [{"object": "obj", "x": 0, "y": 0}]}]})J");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  PackResult run = Shell("cd '" + dir.string() +
                         "' && env LD_DEBUG=libs SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "
                         "TMPDIR='" +
                         (dir / "tmp").string() + "' ./game.exe");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_NE(run.err.find("libSDL2"), std::string::npos);  // the log is there
  for (const char* library : {"libavformat", "libavcodec", "libwebkit2gtk", "libgtk-3",
                              "libemf2svg", "librsvg", "libcairo", "libXpm", "libpango"})
    EXPECT_EQ(run.err.find(library), std::string::npos) << library;
}
