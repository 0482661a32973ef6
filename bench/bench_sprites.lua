-- The sprite benchmark's scene for LOVE: SPRITES textured 32 x 32 sprites a frame from four
-- textures, positions moving every frame (unless MOVING is 0). Frames are counted between two
-- screenshots, the first taken at the tenth frame and the second once SECONDS have passed, so
-- every frame counted was drawn; prints "fps N cpu_ms C" (C: the process's processor
-- milliseconds a frame).
local count = tonumber(os.getenv("SPRITES") or "10000")
local seconds = tonumber(os.getenv("SECONDS") or "5")
local moving = tonumber(os.getenv("MOVING") or "1")  -- 0: every sprite stays in its place
local warmup = 10
local textures, frames, start, cpu, first, asked = {}, 0, nil, 0, 0, false

function love.load()
  love.window.setMode(640, 480, {vsync = 0})
  for k = 1, 4 do
    local data = love.image.newImageData(32, 32)
    data:mapPixel(function(x, y) return k / 4, x / 32, y / 32, 1 end)
    textures[k] = love.graphics.newImage(data)
  end
end

function love.draw()
  for i = 0, count - 1 do
    local x = (i * 37 + frames * moving * 3) % 608
    local y = (i * 91 + frames * moving * 5) % 448
    love.graphics.draw(textures[math.floor(i * 4 / count) + 1], x, y)
  end
end

function love.update()
  if asked then return end
  frames = frames + 1
  if frames == warmup then
    love.graphics.captureScreenshot(function()
      start, cpu, first = love.timer.getTime(), os.clock(), frames
    end)
  elseif start and love.timer.getTime() - start >= seconds then
    asked = true
    love.graphics.captureScreenshot(function()
      local n = frames - first
      print(string.format("fps %.3f cpu_ms %.3f", n / (love.timer.getTime() - start),
                          (os.clock() - cpu) * 1000 / n))
      love.event.quit()
    end)
  end
end
