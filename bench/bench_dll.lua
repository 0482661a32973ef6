-- The library-call benchmark's peer: LOVE's FFI calling the same outside library. Runs each
-- workload CALLS times and prints "<workload> <nanoseconds per call> <checksum>".
local ffi = require("ffi")
ffi.cdef [[
  double fixture_add4(double a, double b, double c, double d);
  double fixture_length_plus(const char* s, double x);
]]
local lib = ffi.load(os.getenv("DLL_FIXTURE"))
local calls = tonumber(os.getenv("CALLS") or "1000000")
local now = love.timer.getTime

local function run(name, body)
  local t0 = now()
  local sum = body()
  io.write(string.format("%s %.3f %.0f\n", name, (now() - t0) * 1e9 / calls, sum))
end

run("real4", function()
  local add4, s = lib.fixture_add4, 0
  for i = 1, calls do s = s + add4(i, 1, 2, 3) end
  return s
end)
run("string_real", function()
  local length_plus, s = lib.fixture_length_plus, 0
  for i = 1, calls do s = s + length_plus("hello", i) end
  return s
end)
io.flush()
love.event.quit()
