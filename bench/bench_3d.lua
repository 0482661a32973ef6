-- The 3D benchmark's scenes for LOVE: MODE "model" draws a static mesh of 50,001 vertices a
-- frame; MODE "stream" sets 100,000 vertices of a stream mesh one call each a frame and draws
-- it. Small lit triangles in a grid at 640 x 480 with a depth buffer, as the runner draws them;
-- prints the frames per second after SECONDS.
local mode = os.getenv("MODE") or "model"
local seconds = tonumber(os.getenv("SECONDS") or "3")
local warmup = 10
local frames, start = 0, nil
local mesh, shader
local format = {{"VertexPosition", "float", 3}, {"VertexTexCoord", "float", 2},
                {"VertexNormal", "float", 3}}

-- Corner i of the grid of triangles 4 pixels apart, 150 to a row.
local function corner(i)
  local t, c = math.floor(i / 3), i % 3
  return (t % 150) * 4 + (c == 1 and 3 or 0), math.floor(t / 150) * 4 + (c == 2 and 3 or 0)
end

function love.load()
  love.window.setMode(640, 480, {vsync = 0, depth = 16})
  shader = love.graphics.newShader([[
    varying vec4 lit;
    vec4 effect(vec4 color, Image tex, vec2 uv, vec2 sc) { return lit * color; }
  ]], [[
    attribute vec3 VertexNormal;
    varying vec4 lit;
    vec4 position(mat4 transform_projection, vec4 vertex_position) {
      float d = max(dot(normalize(VertexNormal), vec3(0.0, 0.0, -1.0)), 0.0);
      lit = vec4(vec3(0.25 + d), 1.0);
      return transform_projection * vertex_position;
    }
  ]])
  if mode == "model" then
    local v = {}
    for i = 0, 50000 do
      local x, y = corner(i)
      v[i + 1] = {x, y, 0, 0, 0, 0, 0, -1}
    end
    mesh = love.graphics.newMesh(format, v, "triangles", "static")
  else
    mesh = love.graphics.newMesh(format, 100000, "triangles", "stream")
  end
end

function love.draw()
  love.graphics.clear(0, 0, 0, 1, true, true)
  love.graphics.setDepthMode("lequal", true)
  love.graphics.setShader(shader)
  if mode == "stream" then
    for i = 0, 99999 do
      local x, y = corner(i % 25000)
      mesh:setVertex(i + 1, x, y, 0, 0, 0, 0, 0, -1)
    end
  end
  love.graphics.draw(mesh)
end

function love.update()
  frames = frames + 1
  if frames == warmup then start = love.timer.getTime() end
  if start and love.timer.getTime() - start >= seconds then
    print(string.format("fps %.2f", (frames - warmup) / (love.timer.getTime() - start)))
    love.event.quit()
  end
end
