-- The scenes of bench_sprites, bench_text and bench_particles drawn by the other engine, each frame as our side
-- draws it. Prints "frames/s <value>" after the given time (at least 20 frames, after 5 unmeasured ones).
-- Usage: love bench/love sprites <N> <seconds>
--        love bench/love text <characters> <glyph height> <seconds>
--        love bench/love particles <systems> <spark png> [frames=N] <seconds>

local scenes = {}

-- The same linear congruential sequence as our side.
local function lcg(seed)
  return function()
    seed = (seed * 1664525 + 1013904223) % 4294967296
    return seed
  end
end

-- N turning 64x64 soft discs with a coloured rim, at the places and spins of our side.
function scenes.sprites(n)
  n = math.floor(tonumber(n) or 2000)
  local data = love.image.newImageData(64, 64)
  data:mapPixel(function(x, y)
    local d = math.sqrt((x - 31.5) ^ 2 + (y - 31.5) ^ 2) / 32
    if d >= 1 then return 1, 0.5, 0, 0 end
    return d, 0x80 / 255, 1 - d, 1 - d
  end)
  local image = love.graphics.newImage(data)
  local random = lcg(12345)
  local function next_float() return math.floor(random() / 256) / 16777216 end
  local sprites = {}
  for i = 1, n do
    sprites[i] = { next_float() * 1024, next_float() * 768, next_float() * 6.2831853, (next_float() - 0.5) * 0.2 }
  end
  return function()
    for i = 1, n do
      local s = sprites[i]
      s[3] = s[3] + s[4]
      love.graphics.draw(image, s[1], s[2], s[3], 1, 1, 32, 32)
    end
  end
end

-- The same words in the same order, wrapped and justified across the window, laid out and drawn every frame.
function scenes.text(characters, height)
  characters = math.floor(tonumber(characters) or 4000)
  local words = { "Tower", "AVENUE", "yard", "Wavy", "To", "LYNX", "brown", "fox", "jumps", "over", "Vale", "Yonder",
                  "quiet", "key", "light", "path" }
  local random = lcg(7)
  local parts, count = {}, 0
  while count < characters do
    local seed = random()
    local w = words[math.floor(seed / 65536) % #words + 1]
    parts[#parts + 1] = w
    parts[#parts + 1] = math.floor(seed / 256) % 97 == 0 and "\n" or " "
    count = count + #w + 1
  end
  local text = table.concat(parts):sub(1, characters)
  love.graphics.setFont(love.graphics.newFont(math.floor(tonumber(height) or 14)))
  return function() love.graphics.printf(text, 0, 0, 1024, "justify") end
end

-- Systems of 512 live sparks each from one continuous additive effect, placed as on our side.
function scenes.particles(systems, png)
  systems = math.floor(tonumber(systems) or 20)
  local file = assert(io.open(png, "rb"), "cannot read " .. tostring(png))
  local bytes = file:read("*a")
  file:close()
  local image = love.graphics.newImage(love.image.newImageData(love.filesystem.newFileData(bytes, "spark.png")))
  local list = {}
  for i = 0, systems - 1 do
    local p = love.graphics.newParticleSystem(image, 512)
    p:setEmissionRate(600)
    p:setParticleLifetime(4, 4)
    p:setEmissionArea("uniform", 30, 10)
    p:setSpread(6.28)
    p:setSpeed(20, 60)
    p:setLinearAcceleration(0, 5, 0, 10)
    -- Our size track (start 1, mid 0.8, end 0.5, spread 0.5 towards mid, 0.2 added at random) as the mean sizes
    -- at birth, half life and end: this engine's list is sizes spread evenly over the life.
    p:setSizes(1.05, 0.9, 0.6)
    p:setSpin(0, 4)
    p:setColors(1, 170 / 255, 40 / 255, 1, 1, 230 / 255, 90 / 255, 220 / 255, 1, 60 / 255, 20 / 255, 0)
    p:setPosition(100 + (i * 197) % (1024 - 200), 100 + (i * 131) % (768 - 200))
    p:start()
    for _ = 1, 125 do p:update(0.016) end -- filled up to the limit before timing starts
    list[#list + 1] = p
  end
  return function()
    love.graphics.setBlendMode("add")
    for _, p in ipairs(list) do
      p:update(0.016)
      love.graphics.draw(p)
    end
    love.graphics.setBlendMode("alpha")
  end
end

function love.run()
  local scene = scenes[arg[2]]
  if not scene then
    print("unknown scene " .. tostring(arg[2]))
    return function() return 1 end
  end
  -- "frames=N" measures exactly N frames instead of the time given last.
  local params, count = {}, nil
  for i = 3, #arg do
    local n = arg[i]:match("^frames=(%d+)$")
    if n then count = tonumber(n) else params[#params + 1] = arg[i] end
  end
  local seconds = tonumber(params[#params]) or 2.0
  local draw = scene(unpack(params))
  local function frame()
    love.event.pump()
    for _ in love.event.poll() do end
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    draw()
    love.graphics.present()
  end
  return function()
    for _ = 1, 5 do frame() end
    local start = love.timer.getTime()
    local frames, elapsed = 0, 0
    while (count and frames < count) or (not count and (frames < 20 or elapsed < seconds)) do
      frame()
      frames = frames + 1
      elapsed = love.timer.getTime() - start
    end
    print(string.format("frames/s %.3f", frames / elapsed))
    io.stdout:flush()
    return 0
  end
end
