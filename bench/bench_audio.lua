-- The sound benchmark's load for LOVE: 16 sounds (a second of noise each), four looping sources
-- on each, every source sending to as many of LOVE's EFX effects as a source may use; prints the
-- process's CPU milliseconds per second of audio over SECONDS.
local seconds = tonumber(os.getenv("SECONDS") or "5")
local names = {"chorus", "echo", "flanger", "ringmodulator", "equalizer", "reverb", "compressor",
               "distortion"}

function love.run()
  local effects = {}
  if love.audio.isEffectsSupported() then
    for _, name in ipairs(names) do
      if #effects < love.audio.getMaxSourceEffects() and love.audio.setEffect(name, {type = name}) then
        effects[#effects + 1] = name
      end
    end
  end
  local sources = {}
  for s = 1, 16 do
    local data = love.sound.newSoundData(44100, 44100, 16, 1)
    for i = 0, 44099 do data:setSample(i, (love.math.random() * 2 - 1) * 0.1) end
    for v = 1, 4 do
      local source = love.audio.newSource(data)
      source:setLooping(true)
      for _, name in ipairs(effects) do source:setEffect(name) end
      source:play()
      sources[#sources + 1] = source
    end
  end
  local cpu, start = os.clock(), love.timer.getTime()
  while love.timer.getTime() - start < seconds do love.timer.sleep(0.05) end
  local wall = love.timer.getTime() - start
  print(string.format("cpu_ms_per_s %.3f effects %d voices %d", (os.clock() - cpu) * 1000 / wall,
                      #effects, #sources))
  return function() return 0 end
end
