-- The sprite benchmark's scene for LOVE: SPRITES textured 32 x 32 sprites a frame from four
-- textures, positions moving every frame; prints the frames per second after SECONDS.
local count = tonumber(os.getenv("SPRITES") or "10000")
local seconds = tonumber(os.getenv("SECONDS") or "5")
local warmup = 10
local textures, frames, start = {}, 0, nil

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
    local x = (i * 37 + frames * 3) % 608
    local y = (i * 91 + frames * 5) % 448
    love.graphics.draw(textures[math.floor(i * 4 / count) + 1], x, y)
  end
end

function love.update()
  frames = frames + 1
  if frames == warmup then start = love.timer.getTime() end
  if start and love.timer.getTime() - start >= seconds then
    print(string.format("fps %.2f", (frames - warmup) / (love.timer.getTime() - start)))
    love.event.quit()
  end
end
