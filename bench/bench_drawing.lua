-- The drawing benchmark's scenes for LOVE at 640 x 480, chosen by MODE:
--   text     LINES lines of 80 characters a frame, each wrapped at 320 pixels by printf;
--            prints the process CPU milliseconds and the wall milliseconds per frame
--   sprites  SPRITES 32 x 32 sprites a frame, each turned and scaled; prints the frames per
--            second, the last frame read back before the clock stops
-- after SECONDS (frames before the tenth are not counted).
local mode = os.getenv("MODE") or "text"
local lines = tonumber(os.getenv("LINES") or "200")
local count = tonumber(os.getenv("SPRITES") or "10000")
local seconds = tonumber(os.getenv("SECONDS") or "5")
local warmup = 10
local frames, start, cpu_start, done = 0, nil, nil, false
local image
local text = os.getenv("TEXT") or ""

function love.load()
  love.window.setMode(640, 480, {vsync = 0})
  local data = love.image.newImageData(32, 32)
  data:mapPixel(function(x, y) return 1, x / 32, y / 32, 1 end)
  image = love.graphics.newImage(data)
end

function love.draw()
  if mode == "text" then
    for i = 0, lines - 1 do
      love.graphics.printf(text, (i * 7) % 300, (i * 13) % 440, 320)
    end
  else
    for i = 0, count - 1 do
      local x = (i * 37 + frames * 3) % 608
      local y = (i * 91 + frames * 5) % 448
      love.graphics.draw(image, x, y, math.rad((i + frames) % 360), 1.5, 1.5)
    end
  end
end

local function report(elapsed, cpu)
  local n = frames - warmup
  if mode == "text" then
    print(string.format("cpu_ms %.3f wall_ms %.3f", cpu * 1000 / n, elapsed * 1000 / n))
  else
    print(string.format("fps %.2f", n / elapsed))
  end
  love.event.quit()
end

function love.update()
  if done then return end
  frames = frames + 1
  if frames == warmup then
    start, cpu_start = love.timer.getTime(), os.clock()
  end
  if start and love.timer.getTime() - start >= seconds then
    done = true
    -- The shot is taken once this frame is drawn, so every counted frame was really drawn.
    love.graphics.captureScreenshot(function()
      report(love.timer.getTime() - start, os.clock() - cpu_start)
    end)
  end
end
