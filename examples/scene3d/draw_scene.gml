// Drawn first (the camera has the greatest depth): the camera circles the middle of the room,
// looking down at it. x and y are the room's, z points up.
var cx, cy;
cx = 240 + lengthdir_x(distance, angle)
cy = 180 + lengthdir_y(distance, angle)
d3d_set_projection_ext(cx, cy, distance * 0.6, 240, 180, 0, 0, 0, 1, 60, room_width / room_height, 1, 2000)

draw_set_color(c_white)
d3d_draw_floor(0, 0, 0, 480, 360, 0, background_get_texture(bg_floor), 6, 6)
d3d_draw_block(80, 80, 0, 140, 140, 60, background_get_texture(bg_crate), 1, 1)
d3d_draw_block(340, 220, 0, 400, 280, 60, background_get_texture(bg_crate), 1, 1)
d3d_draw_block(350, 230, 60, 390, 270, 100, background_get_texture(bg_crate), 1, 1)
draw_set_color(c_silver)
d3d_draw_cylinder(360, 60, 0, 400, 100, 120, -1, 1, 1, true, 24)
draw_set_color(c_red)
d3d_draw_cone(80, 240, 0, 140, 300, 90, -1, 1, 1, true, 24)

