-- The particle benchmark's scene for LOVE: one ParticleSystem of PARTICLES white disks 8 pixels
-- across (a 64 x 64 picture at size 0.125) in a 640 x 480 window. Each frame a hundredth of them
-- is emitted in the 400 x 300 area at the centre, living 100 frames, moving 1 to 3 pixels a frame
-- in any direction and fading out; the system is updated by a fixed 1/60 s a frame. After 100
-- frames to fill it, frames are counted for SECONDS; the count ends when the last frame has been
-- read back. Prints "fps N particles M".
local count = tonumber(os.getenv("PARTICLES") or "100000")
local seconds = tonumber(os.getenv("SECONDS") or "5")
local warmup = 100
local ps, frames, start, asked = nil, 0, nil, false

function love.load()
  love.window.setMode(640, 480, {vsync = 0})
  local data = love.image.newImageData(64, 64)
  data:mapPixel(function(x, y)
    local dx, dy = x + 0.5 - 32, y + 0.5 - 32
    return 1, 1, 1, (dx * dx + dy * dy <= 28.5 * 28.5) and 1 or 0
  end)
  ps = love.graphics.newParticleSystem(love.graphics.newImage(data), count)
  ps:setEmissionRate(count / 100 * 60)
  ps:setParticleLifetime(100 / 60)
  ps:setEmissionArea("uniform", 200, 150)
  ps:setSpeed(60, 180)
  ps:setSpread(2 * math.pi)
  ps:setSizes(0.125)
  ps:setColors(1, 1, 1, 1, 1, 1, 1, 0)
  ps:setPosition(320, 240)
end

function love.update()
  if asked then return end
  ps:update(1 / 60)
  frames = frames + 1
  if frames == warmup then start = love.timer.getTime() end
  if start and love.timer.getTime() - start >= seconds then
    asked = true
    love.graphics.captureScreenshot(function()
      local elapsed = love.timer.getTime() - start
      print(string.format("fps %.2f particles %d", (frames - warmup) / elapsed, ps:getCount()))
      love.event.quit()
    end)
  end
end

function love.draw()
  love.graphics.draw(ps)
end
