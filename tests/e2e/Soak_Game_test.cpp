// A packed game that makes and frees, every step, instances, surfaces, data structures, sprites
// (added, duplicated, merged), backgrounds, sounds, paths, fonts, models, particle systems, files
// and compiled code, and reads its own resident memory and open descriptors at fixed steps:
// after a warm-up both stay flat. Judged by step counts, never by the clock. SOAK_STEPS sets the
// number of steps (3000, as fast as the machine goes: about half a minute) and SOAK_SPEED the
// room's speed (9999); docs/internals.md gives the ten-minute run.
#include <cstdlib>
#include <sstream>

#include "runner/foundation/BM32_Bitmap.h"
#include "tests/e2e/Pack_Fixture.h"
#include "tests/media/Sound_Signal.h"

namespace {

constexpr int kSamples = 20;       // readings over the run, the first at step 1
constexpr int kWarmUpSamples = 5;  // the readings of the warm-up
// Resident memory above its level after the warm-up (not judged under AddressSanitizer).
[[maybe_unused]] constexpr double kMostGrowthKiB = 16384;

// One step's work: every kind made, used and freed.
const char* const kStep = R"(
i = instance_create(10, 10, obj_tmp) with (i) instance_destroy()
s = surface_create(64, 64) surface_set_target(s) draw_clear(c_red) draw_sprite(spr_a, 0, 0, 0) surface_reset_target() surface_free(s)
l = ds_list_create() ds_list_add(l, 1) ds_list_add(l, 'text') ds_list_shuffle(l) ds_list_destroy(l)
m = ds_map_create() ds_map_add(m, 'key', string_repeat('v', 100)) ds_map_destroy(m)
g = ds_grid_create(20, 20) ds_grid_set_region(g, 0, 0, 19, 19, 7) ds_grid_destroy(g)
q = ds_priority_create() ds_priority_add(q, 'a', 1) ds_priority_destroy(q)
a = sprite_add('pic.png', 2, true, true, 0, 0) b = sprite_duplicate(a) sprite_merge(a, b) sprite_collision_mask(a, true, 0, 0, 0, 0, 0, 0, 0)
draw_sprite(a, 3, 0, 0) sprite_delete(a) sprite_delete(b)
k = background_add('pic.png', true, false) c = background_duplicate(k) background_delete(k) background_delete(c)
k = background_create_color(48, 48, c_blue) background_delete(k)
n = sound_add('beep.wav', 0, true) sound_play(n) sound_delete(n)
p = path_add() path_add_point(p, 0, 0, 100) path_add_point(p, 50, 90, 100) path_delete(p)
f = font_add('Arial', 14, true, false, 32, 127) draw_set_font(f) draw_text(0, 0, 'soak') draw_set_font(-1) font_delete(f)
d = d3d_model_create() d3d_model_block(d, 0, 0, 0, 10, 10, 10, 1, 1) d3d_model_destroy(d)
ps = part_system_create() pt = part_type_create() part_particles_create(ps, 10, 10, pt, 20) part_system_update(ps) part_type_destroy(pt) part_system_destroy(ps)
t = file_text_open_write('soak.txt') file_text_write_string(t, string(global.step)) file_text_close(t)
t = file_bin_open('soak.bin', 1) file_bin_write_byte(t, 7) file_bin_close(t) file_delete('soak.bin')
global.sum += execute_string('return ' + string(global.step) + ' * 2')
)";

// Every so many steps, and at the last: "step resident-KiB descriptors" into soak.log.
const char* const kSample = R"(
if (global.step == 1 || global.step mod global.every == 0) {
  rss = 0 t = file_text_open_read('/proc/self/status')
  while (!file_text_eof(t)) { line = file_text_read_string(t) file_text_readln(t) if (string_pos('VmRSS:', line) == 1) rss = real(string_digits(line)) }
  file_text_close(t)
  fds = 0 for (e = file_find_first('/proc/self/fd/*', fa_hidden | fa_sysfile | fa_directory); e != ''; e = file_find_next()) fds += 1 file_find_close()
  t = file_text_open_append('soak.log') file_text_write_string(t, string(global.step) + ' ' + string(rss) + ' ' + string(fds)) file_text_writeln(t) file_text_close(t)
}
if (global.step == global.steps) game_end()
global.step += 1
)";

struct RSample {
  int step;
  double rss_kib;
  int fds;
};

class SoakGame : public PackFixture {};

}  // namespace

TEST_F(SoakGame, MemoryAndDescriptorsStayFlatAfterTheWarmUp) {
  const char* asked = std::getenv("SOAK_STEPS");
#if defined(__SANITIZE_ADDRESS__)
  const int most_steps = 600;  // each step several times slower
#else
  const int most_steps = 3000;
#endif
  const int steps = asked ? std::max(std::atoi(asked), kSamples) : most_steps;
  const char* speed = std::getenv("SOAK_SPEED");
  // Two sub-images of 160 KB: blocks of that size, freed between blocks that stay, are what
  // the heap's allocator can lose.
  TBitmap32 pic(400, 200, 0xFFFF0000);
  pic.FillRect(200, 0, 200, 200, 0xFF0000FF, BM32_BLEND_COPY);
  ASSERT_TRUE(pic.SaveToImageFile((dir / "pic.png").string()));
  ASSERT_TRUE(TBitmap32(16, 16, 0xFF00FF00).SaveToImageFile((dir / "game" / "a.png").string()));
  const std::vector<uint8_t> beep = Sound_Wav({Sound_Sine(440, 0.05)});
  std::ofstream(dir / "beep.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(beep.data()), std::streamsize(beep.size()));
  const std::string create =
      "global.step = 1 global.sum = 0 global.steps = real(parameter_string(1)) "
      "global.every = max(1, global.steps div " +
      std::to_string(kSamples) + ") room_speed = real(parameter_string(2))";
  PackResult pack = Pack(R"json({"settings": {"showerrors": false},
      "sprites": [{"name": "spr_a", "images": ["a.png"]}],
      "objects": [{"name": "obj_tmp", "sprite": "spr_a"},
        {"name": "obj_soak", "events": [
          {"type": "create", "actions": [{"code": )json" +
                         Pack_Quoted(create) + R"json(}]},
          {"type": "step", "actions": [{"code": )json" +
                         Pack_Quoted(kStep) + R"json(}]},
          {"type": "draw", "actions": [{"code": )json" +
                         Pack_Quoted(kSample) + R"json(}]}]}],
      "rooms": [{"name": "rm", "speed": 30, "width": 160, "height": 120,
                 "instances": [{"object": "obj_soak"}]}]})json");
  ASSERT_EQ(pack.exit_code, 0) << pack.err;
  pid_t pid = Start({std::to_string(steps), speed ? speed : "9999"});
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Read(dir / "err.txt");
  EXPECT_EQ(Read(dir / "err.txt").find("ERROR"), std::string::npos) << Read(dir / "err.txt");

  std::vector<RSample> samples;
  std::istringstream log(Read(dir / "soak.log"));
  for (RSample s{}; log >> s.step >> s.rss_kib >> s.fds;) samples.push_back(s);
  ASSERT_GE(samples.size(), static_cast<size_t>(kSamples)) << Read(dir / "soak.log");
  ASSERT_GT(samples[0].rss_kib, 0) << "no resident memory read";
  ASSERT_GT(samples[0].fds, 2) << "no descriptors counted";
  const RSample& base = samples[kWarmUpSamples];
  double most = 0;
  for (size_t i = kWarmUpSamples; i < samples.size(); i++) {
    std::printf("step %d: %.0f KiB resident, %d descriptors\n", samples[i].step, samples[i].rss_kib,
                samples[i].fds);
    most = std::max(most, samples[i].rss_kib - base.rss_kib);
    EXPECT_LE(samples[i].fds, base.fds) << "step " << samples[i].step;
  }
  std::printf("after the warm-up (step %d): at most %+.0f KiB\n", base.step, most);
#if !defined(__SANITIZE_ADDRESS__)  // whose quarantine holds freed memory for a while
  EXPECT_LE(most, kMostGrowthKiB);
#endif
}
