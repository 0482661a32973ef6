// Writes models of every kind of entry as seed inputs, saved by d3d_model_save:
// fuzz_model_seed OUT_DIR.
#include <cstdio>
#include <string>

#include "fuzz/Fuzz_Files.h"

namespace {

// Shortens the argument lists below, since built-ins take their numbers as RValue.
RValue R(double v) { return Code_Real(v); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_model_seed OUT_DIR\n");
    return 2;
  }
  Fuzz_Builtins();
  const std::string dir = argv[1];
  const RValue shapes = Fuzz_Call("d3d_model_create");
  Fuzz_Call("d3d_model_block", {shapes, R(0), R(0), R(0), R(10), R(20), R(30), R(1), R(1)});
  // The last two arguments are the closed flag and the number of steps: this cylinder is closed
  // with 12 steps, while the cone below is open with 8.
  Fuzz_Call("d3d_model_cylinder",
            {shapes, R(-1), R(-2), R(-3), R(4), R(5), R(6), R(2), R(3), R(1), R(12)});
  Fuzz_Call("d3d_model_cone", {shapes, R(0), R(0), R(0), R(1), R(1), R(2), R(1), R(1), R(0), R(8)});
  Fuzz_Call("d3d_model_ellipsoid", {shapes, R(0), R(0), R(0), R(3), R(3), R(3), R(1), R(1), R(24)});
  Fuzz_Call("d3d_model_wall", {shapes, R(0), R(0), R(0), R(64), R(0), R(32), R(4), R(1)});
  Fuzz_Call("d3d_model_floor", {shapes, R(0), R(0), R(0), R(64), R(64), R(0), R(1), R(4)});
  // The second model holds one primitive with eight vertices, one from each form of the vertex
  // call, so that each kind of vertex entry gets into a saved file.
  const RValue vertices = Fuzz_Call("d3d_model_create");
  Fuzz_Call("d3d_model_primitive_begin", {vertices, R(4)});
  // A fraction, a negative number and a very large one vary how numbers are written in the file.
  Fuzz_Call("d3d_model_vertex", {vertices, R(0.5), R(-1.25), R(1e12)});
  Fuzz_Call("d3d_model_vertex_color", {vertices, R(1), R(2), R(3), R(0xFF8000), R(0.5)});
  Fuzz_Call("d3d_model_vertex_texture", {vertices, R(1), R(2), R(3), R(0.25), R(0.75)});
  Fuzz_Call("d3d_model_vertex_texture_color",
            {vertices, R(1), R(2), R(3), R(0), R(1), R(255), R(1)});
  Fuzz_Call("d3d_model_vertex_normal", {vertices, R(1), R(2), R(3), R(0), R(0), R(1)});
  Fuzz_Call("d3d_model_vertex_normal_color",
            {vertices, R(1), R(2), R(3), R(0), R(1), R(0), R(65280), R(0.1)});
  Fuzz_Call("d3d_model_vertex_normal_texture",
            {vertices, R(1), R(2), R(3), R(1), R(0), R(0), R(2), R(3)});
  // The fullest form sets the argument order: position, normal, texture position, colour and
  // alpha. The colour 16711680 is 0xFF0000.
  Fuzz_Call("d3d_model_vertex_normal_texture_color", {vertices, R(-1), R(-2), R(-3), R(0), R(0),
                                                      R(-1), R(0.5), R(0.5), R(16711680), R(0.9)});
  Fuzz_Call("d3d_model_primitive_end", {vertices});
  // Nothing is added to this model, so its file shows the form with no entries.
  const RValue empty = Fuzz_Call("d3d_model_create");
  bool ok = true;
  // The first element spells out std::pair so that the list's type can be deduced; the others
  // convert to it. The save stands before && ok, so one failure does not keep the remaining models
  // from being saved.
  for (const auto& [model, name] :
       {std::pair{shapes, "shapes"}, {vertices, "vertices"}, {empty, "empty"}})
    ok =
        Fuzz_Call("d3d_model_save", {model, Code_String(dir + "/" + name + ".d3d")}).val != 0 && ok;
  return ok ? 0 : 1;
}
