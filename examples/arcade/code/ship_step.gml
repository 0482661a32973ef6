// The autopilot of `--auto`: follow the nearest rock and fire whenever the gun is ready.
if (global.auto) {
  var rock;
  rock = instance_nearest(x, y, obj_rock)
  if (rock != noone) x = max(16, min(room_width - 16, x + max(-6, min(6, rock.x - x))))
  if (can_fire) event_perform(ev_keypress, vk_space)
}
