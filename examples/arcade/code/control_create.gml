// The game's state, its particles and the first falling rock.
score = 0
lives = 3
// `--auto` on the command line: the ship plays by itself for five seconds, then the game ends as
// a lost game does.
global.auto = false
var i;
for (i = 0; i <= parameter_count(); i += 1)
  if (parameter_string(i) == "--auto") global.auto = true
if (global.auto) alarm[1] = 5 * room_speed

// Sparks for every hit: yellow turning red, flying out and fading.
global.sparks = part_system_create()
part_system_depth(global.sparks, -10)
global.spark = part_type_create()
part_type_shape(global.spark, pt_shape_spark)
part_type_size(global.spark, 0.2, 0.5, -0.01, 0)
part_type_color2(global.spark, c_yellow, c_red)
part_type_alpha2(global.spark, 1, 0)
part_type_speed(global.spark, 1, 4, -0.05, 0)
part_type_direction(global.spark, 0, 360, 0, 0)
part_type_life(global.spark, 15, 30)

alarm[0] = room_speed
