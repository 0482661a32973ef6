-- The step benchmark's world for LOVE: INSTANCES tables of 20 kinds, each updated once a frame by
-- its kind's method with the same arithmetic as the game's step event; nothing is drawn. After
-- 100 frames, frames are counted for SECONDS. Prints "fps N"; an error is printed and ends the run
-- (LOVE would otherwise wait on its error screen). LuaJIT's Lua 5.1 has no integer division.
-- WORKLOAD=position moves every table instead, wrapping at the room's edges (640 by 480).
local count = tonumber(os.getenv("INSTANCES") or "10000")
local seconds = tonumber(os.getenv("SECONDS") or "5")
local warmup = 100
local position = os.getenv("WORKLOAD") == "position"
local things, frames, start = {}, 0, nil

local function kind()
  local k = {}
  k.__index = k
  if position then
    function k:update()
      self.x = self.x + self.sp
      if self.x > 640 then self.x = 0 end
      self.y = self.y + 1
      if self.y > 480 then self.y = 0 end
    end
  else
    function k:update()
      self.v = self.v * 0.5 + self.x * 0.25 + 1
      if self.v > 100 then self.v = self.v - 100 end
    end
  end
  return k
end

function love.load()
  love.window.setMode(640, 480, {vsync = 0})
  local kinds = {}
  for k = 1, 20 do kinds[k] = kind() end
  for i = 0, count - 1 do
    things[#things + 1] = setmetatable({x = i % 640, y = math.floor(i / 640) * 8, v = 0, w = 0, sp = 2}, kinds[i % 20 + 1])
  end
end

function love.update()
  for i = 1, #things do things[i]:update() end
  frames = frames + 1
  if frames == warmup then start = love.timer.getTime() end
  if start and love.timer.getTime() - start >= seconds then
    print(string.format("fps %.2f", (frames - warmup) / (love.timer.getTime() - start)))
    love.event.quit()
  end
end

function love.draw() end

function love.errorhandler(message)
  print("error " .. tostring(message))
end
