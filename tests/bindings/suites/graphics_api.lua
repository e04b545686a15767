-- kx.graphics through the game's own bindings: colours, images without a device, particle systems and their
-- timers, and the resolution list with its iterators.

G = kx.graphics
C = G.Color
function argb(c) return string.format("%d,%d,%d,%d", c.Alpha, c.Red, c.Green, c.Blue) end
tm = kx.core.g_Application.GetTimeManager()
-- The report or error of a call that must fail, else "no error".
function failure(fn, ...)
  take_reports()
  local ok, message = pcall(fn, ...)
  return take_reports()[1] or (not ok and tostring(message)) or "no error"
end

test("the area's constants and nested classes", function()
  expect_rows({
    { "G.BlendNormal", 2 }, { "G.BlendAdditive", 3 },
    { "G.CImage.FlagBoxImage", 1 }, { "G.CImage.FlagIntDest", 2 },
    { "G.CParticleSystem.IsStopEmit", 32768 }, { "G.CParticleSystem.IsContinuous", 2048 },
    { "type(G.CRenderer.ResolutionsT)", "table" },
    { "type(G.CRenderer.ResolutionsT.const_reverse_iterator)", "table" },
  })
end)

test("Color: constructors, packed words, arithmetic, clamping and equality", function()
  expect_rows({
    { "argb(C())", "255,255,255,255" },
    { "argb(C(4278190080))", "255,0,0,0" }, { "argb(C(-1))", "255,255,255,255" },
    { "argb(C(0x80FF0000))", "128,255,0,0" }, { "argb(C(true))", "0,0,0,1" },
    { "argb(C(10, 20, 30))", "255,10,20,30" }, { "argb(C(10, 20, 30, 40))", "10,20,30,40" },
    { "argb(C(C(1, 2, 3, 4)))", "1,2,3,4" }, { "argb(C(70000, 0, 0))", "255,4464,0,0" },
    { "argb(C(200, 200, 200) + C(100, 0, 0))", "255,255,200,200" },
    { "argb(C(0, 100, 0) - C(0, 200, 0))", "0,0,0,0" },
    { "argb(C(255, 128, 0) * C(128, 128, 128, 128))", "128,128,64,0" },
    { "argb(C(100, 100, 100) * 0.5)", "127,50,50,50" }, { "argb(C(100, 100, 100) * -1)", "0,0,0,0" },
    { "argb(C(1, 2, 3) * 2)", "255,2,4,6" },
    { "C(255, 0, 0) == C(255, 0, 0)", true }, { "C(255, 0, 0) == C(254, 0, 0)", false },
    { "C(255, 0, 0) == 4294901760", false },
    { "C('x')", error = "Can't match constructor to create kx.graphics.Color, candidates are:\n" },
    { "C(1, 2, 3) * 'x'", error = "Can't match method to call 'kx.graphics.Color.__mul'" },
  })
  for _, name in ipairs({ "UVRect", "Resolution" }) do
    expect_error(function() return G[name]() end,
      "GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for kx.graphics." .. name .. "!\n")
  end
  -- Channels hold any 16-bit value until a clamp: packed words of such colours may coincide.
  local c = C(0, 0, 0)
  c.Red = 300
  expect_eq(c.Red, 300)
  c.Clamp()
  expect_eq(c.Red, 255)
  c.Green = -5.7
  expect_eq(c.Green, -5)
  c.Red = 70000
  expect_eq(c.Red, 4464)
  expect_report("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n",
    function() c.Blue = "blue" end)
  local a, b = C(255, 0, 256, 9), C(255, 1, 0, 9)
  expect_true(a == b, "256 in green packs as 1 in red")
end)

test("a packed number stands for a colour argument", function()
  local image = G.CImage(nil)
  image.SetColor(4278190335)
  expect_eq(argb(image.GetColor()), "255,0,0,255")
  image.SetColor(C(1, 2, 3, 4))
  expect_eq(argb(image.GetColor()), "1,2,3,4")
  -- GetColor refers into the image: read-only, and it follows later changes.
  local held = image.GetColor()
  image.SetColor(C(9, 9, 9))
  expect_eq(held.Red, 9)
  expect_report("MetaOperatorNewIndex: can't assign a value to a member 'Red' of a const object.\n",
    function() held.Red = 1 end)
end)

test("CImage without a texture: flags, scale, rectangles, frames and drawing with no renderer", function()
  local image = G.CImage(nil)
  expect_eq(image.GetTexture(), nil)
  expect_eq(image.GetFrameCount(), 0)
  expect_false(image.IsAnimated())
  expect_eq(image.GetScale(), 1)
  image.SetScale(2.5)
  expect_eq(image.GetScale(), 2.5)
  image.SetFlags(G.CImage.FlagBoxImage + G.CImage.FlagIntDest)
  expect_eq(image.GetFlags(), 3)
  local rect = image.GetRect()
  image.SetRect(kx.misc.FloatRect(1, 2, 30, 40))
  expect_eq(rect.Width, 30, "the rectangle refers into the image")
  image.Draw(nil, 5, 5)
  image.Draw(nil)
  -- An unknown texture name gives an image without a texture, from a Lua string or a fixed string.
  expect_eq(G.CImage("no such texture").GetTexture(), nil)
  expect_eq(G.CImage(kx.StringA88("none")).GetFrameCount(), 0)
  -- The source rectangle is a copy: removing the image's own one frees nothing the script holds.
  image.SetSourceRect(kx.misc.IntRect(1, 1, 4, 4))
  local source = image.GetSourceRect()
  image.SetSourceRect(kx.misc.IntRect(0, 0, -1, -1))
  expect_eq(source.Width, 4)
  -- and const, as the image's own answer: a write to it is refused.
  expect_eq(__get_typeex(source), "kx.misc.ShortRect const owned")
  expect_report("MetaOperatorNewIndex: can't assign a value to a member 'Width' of a const object.\n", function() source.Width = 9 end)
  expect_eq(source.Width, 4)
end)

test("CTexture made by a script: no surface, no frames, no pixels", function()
  local t = G.CTexture()
  expect_eq(t.GetSurface(), nil)
  expect_false(t.SurfaceIsBuffer())
  expect_eq(t.Pixel(0, 0, 0), 0)
  expect_eq(t.Pixel(-1, 0, -1), 0)
  expect_eq(t.EnumFrames(), 0)
  expect_eq(t.GetWidth(), 0)
  expect_eq(t.GetFrameByTime(10), -1)
  t.LoadBuffer()
  t.CommitBits()
end)

test("CParticleSystem: accessors and flags", function()
  local ps = G.CParticleSystem(nil)
  expect_false(ps.LoadById("no such particles"))
  ps.SetEmission(30)
  expect_eq(ps.GetEmission(), 30)
  ps.SetEmission(-5)
  expect_eq(ps.GetEmission(), 0)
  ps.SetEmission(0)
  expect_eq(ps.GetEmission(), 0)
  ps.SetEmiterSize(kx.misc.FloatVector(12, 7))
  local size = ps.GetEmiterSize()
  expect_eq(size.X, 12)
  size.X = 99
  expect_eq(ps.GetEmiterSize().X, 12, "a copy")
  local flags = ps.GetFlags()
  ps.SetFlags(flags + G.CParticleSystem.IsContinuous)
  expect_eq(ps.GetFlags(), flags + 2048)
  ps.SetLocation(10, 20)
  ps.DropOldPos()
  ps.Update()
  expect_eq(ps.GetLifeParticlesCount(), 0)
  expect_false(ps.IsDead(), "continuous")
  ps.Render(nil)
  local copy = G.CParticleSystem(ps)
  expect_eq(copy.GetFlags(), ps.GetFlags())
end)

test("a timer drives one particle system: a second hand-over is refused", function()
  local timer = tm.AttachTimer(nil)
  local first = G.CParticleSystem(timer)
  expect_report("CParticleSystem: the timer already drives another particle system.\n",
    function() return G.CParticleSystem(timer) end)
  local other = G.CParticleSystem(nil)
  expect_report("CParticleSystem: the timer already drives another particle system.\n",
    function() other.SetTimer(timer) end)
  first.SetTimer(timer) -- its own timer again changes nothing
  first.Update()
  -- Taking another timer removes the first: the script's value of it is stale from then on.
  local second = tm.AttachTimer(nil)
  first.SetTimer(second)
  expect_true(failure(function() return timer.GetTime() end) ~= "no error", "the first timer is gone")
  expect_report("CParticleSystem: the timer already drives another particle system.\n",
    function() other.SetTimer(second) end)
end)

test("a timer removed by the script leaves its particle system without one", function()
  local timer = tm.AttachTimer(nil)
  local ps = G.CParticleSystem(timer)
  timer.Destroy()
  expect_true(failure(function() return timer.GetTime() end) ~= "no error", "the removed timer is gone")
  ps.Update()
  ps.Reset()
  ps = nil
  collectgarbage()
  -- The address may come back for a new timer, which a new system takes over as its own: no other system may
  -- have it, and it goes with its system.
  local again = tm.AttachTimer(nil)
  local fresh = G.CParticleSystem(again)
  fresh.Update()
  -- Hundreds of systems come and go with their timers; the one still driving a system stays refused.
  for _ = 1, 300 do
    G.CParticleSystem(tm.AttachTimer(nil))
    collectgarbage()
  end
  expect_report("CParticleSystem: the timer already drives another particle system.\n",
    function() return G.CParticleSystem(again) end)
  expect_eq(failure(function() return again.GetTime() end), "no error", "the new timer lives with its system")
  fresh = nil
  collectgarbage()
  expect_true(failure(function() return again.GetTime() end) ~= "no error", "the new timer went with its system")
end)

R = G.CRenderer.ResolutionsT
function dims(list)
  local t, it = {}, list.begin()
  while not (it == list._end()) do
    local v = it.value
    t[#t + 1] = v.Width .. "x" .. v.Height .. (v.Bpp32 and "" or "/16")
    it.inc()
  end
  return table.concat(t, " ")
end
function list_of(...)
  local l = R()
  for _, w in ipairs({ ... }) do
    l.push_back(R(1).front())
    l.back().Width = w
  end
  return l
end

test("ResolutionsT: construction, iteration and the list operations", function()
  local empty = R()
  expect_eq(empty.size(), 0)
  expect_true(empty.empty())
  expect_true(empty.begin() == empty._end())
  expect_eq(dims(R(3)), "0x0/16 0x0/16 0x0/16")
  expect_eq(R(true).size(), 1)
  expect_eq(R(2.9).size(), 2)
  -- The limit follows memory: a list of display modes never reaches 256 MB.
  local most = R().max_size()
  expect_true(most > 100000 and most * 28 <= 256 * 1024 * 1024, "max_size " .. most)
  local l = list_of(1, 2, 3)
  expect_eq(dims(l), "1x0/16 2x0/16 3x0/16")
  expect_eq(dims(R(l)), dims(l))
  local r = l.front()
  l.push_back(r)
  r.Width = 50
  expect_eq(dims(l), "50x0/16 2x0/16 3x0/16 1x0/16", "push_back copies")
  l.remove(l.back())
  expect_eq(l.size(), 4, "no two resolutions compare equal")
  local a, b = list_of(1, 2), list_of(3)
  a.merge(b)
  expect_eq(dims(a), "1x0/16 2x0/16 3x0/16")
  expect_eq(b.size(), 0)
  a.resize(1)
  expect_eq(dims(a), "1x0/16")
  local fill = l.front()
  a.resize(3, fill)
  expect_eq(dims(a), "1x0/16 50x0/16 50x0/16")
  a.reverse()
  expect_eq(dims(a), "50x0/16 50x0/16 1x0/16")
  local two = list_of(7, 8)
  two.swap(5)
  expect_eq(two.size(), 5, "swapped with a temporary of five")
  local rl = list_of(1, 2)
  local ri = rl.rbegin()
  expect_eq(ri.value.Width, 2)
  ri.inc()
  expect_eq(ri.value.Width, 1)
  ri.inc()
  expect_true(ri == rl.rend())
  local big = list_of(1, 2, 3, 4, 5)
  big.assign(2, big.front())
  expect_eq(dims(big), "1x0/16 1x0/16")
  big.assign(rl.begin(), rl._end())
  expect_eq(dims(big), "1x0/16 2x0/16")
  big.assign(rl.rbegin(), rl.rend())
  expect_eq(dims(big), "2x0/16 1x0/16")
  local at = big.insert(big._end(), rl.front())
  expect_eq(at.value.Width, 1)
  big.insert(big.begin(), 2, rl.back())
  expect_eq(dims(big), "2x0/16 2x0/16 2x0/16 1x0/16 1x0/16")
  big.insert(big.begin(), big.begin(), big._end()) -- a range of the list itself is copied first
  expect_eq(big.size(), 10)
  -- Range copies walk the list once, whatever its length; positions kept across insertions stay on their element.
  local long, kept = R(20000), nil
  long.front().Width = 1
  long.back().Width = 2
  kept = long.begin()
  long.push_front(rl.back())
  expect_eq(kept.value.Width, 1, "a position stays on its element when another is inserted")
  local copy = R()
  copy.assign(long.rbegin(), long.rend())
  expect_eq(copy.size(), 20001)
  expect_eq(copy.front().Width .. " " .. copy.back().Width, "2 2")
  copy.insert(copy._end(), kept, long._end())
  expect_eq(copy.size(), 40001)
  expect_eq(copy.back().Width, 2)
  local after = big.erase(big.begin())
  expect_true(after == big.begin())
  big.erase(big.begin(), big._end())
  expect_true(big.empty())
  l.clear()
  expect_eq(l.size(), 0)
end)

test("ResolutionsT: misuse is a script error and touches nothing", function()
  local l = list_of(1, 2)
  local other = list_of(9)
  local e = l._end()
  local cases = {
    { function() e.inc() end, "iterator: the move leaves the list" },
    { function() return e.value end, "iterator: no element at the end of the list" },
    { function() l.begin().dec() end, "iterator: the move leaves the list" },
    { function() l.rend().inc() end, "iterator: the move leaves the list" },
    { function() l.rbegin().dec() end, "iterator: the move leaves the list" },
    { function() R().front() end, "front: the list is empty" },
    { function() R().pop_back() end, "back: the list is empty" },
    { function() R().pop_front() end, "front: the list is empty" },
    { function() l.erase(l._end()) end, "iterator: no element at the end of the list" },
    { function() l.insert(other.begin(), other.front()) end, "iterator: the position belongs to another list" },
    { function() return l.begin() == other.begin() end, "iterator: the iterators belong to different lists" },
    { function() l.assign(l._end(), l.begin()) end, "iterator: the range ends before it starts" },
    { function() l.erase(l._end(), l.begin()) end, "iterator: the range ends before it starts" },
    { function() l.resize(-1) end, "list<T> too long" },
    { function() R(-1) end, "list<T> too long" },
    { function() l.insert(l.begin(), R().max_size(), l.front()) end, "list<T> too long" },
    { function() R(R().max_size() + 1) end, "list<T> too long" },
  }
  for i, case in ipairs(cases) do
    local got = failure(case[1])
    expect_true(got:find(case[2], 1, true), "case " .. i .. ": " .. got)
  end
  expect_eq(dims(l), "1x0/16 2x0/16", "unchanged")
  -- Positions and elements of removed elements or lists are refused.
  local it, first = l.begin(), l.front()
  l.pop_front()
  expect_true(failure(function() return it.value end):find("iterator: its element was removed from its list", 1, true), "a removed element's position")
  -- A removed element's fields: the binding core's one report for values whose object is gone.
  expect_true(failure(function() return first.Width end):find("no longer exists", 1, true), "a removed element")
  expect_true(failure(function() first.Height = 3 end):find("no longer exists", 1, true), "a removed element")
  -- A position stays on its element while others come and go, and a swap takes it along to the other list; an
  -- element merged away is no longer in its position's list. A kept reference writes into its element wherever it is.
  local a, b = list_of(1, 2, 3), list_of(7)
  local second, last = a.begin(), a.back()
  second.inc()
  a.erase(a.begin())
  a.push_front(b.front())
  expect_eq(second.value.Width, 2, "a position stays on its element")
  last.Width = 30
  expect_eq(dims(a), "7x0/16 2x0/16 30x0/16", "a reference writes into its element")
  a.swap(b)
  local onB = b.begin()
  onB.inc()
  expect_true(second == onB, "a swap takes the position along to the other list")
  a.merge(b)
  expect_true(failure(function() return second.value end):find("iterator: its element is no longer in its list", 1,
    true), "a merged element's position")
  last.Width = 31
  expect_eq(dims(a), "7x0/16 7x0/16 2x0/16 31x0/16", "a merged element lives on in its new list")
  local gone = R(2)
  local stale = gone.begin()
  gone = nil
  collectgarbage()
  expect_true(failure(function() stale.inc() end):find("iterator: its list is gone", 1, true), "a collected list's position")
  -- Writable positions take a resolution as their value, and nothing else.
  local fixed = l.begin()
  fixed.value = R(1).front()
  expect_eq(l.front().Width, 0)
  expect_true(failure(function() fixed.value = 5 end):find(
    "FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.", 1, true))
  -- A position read through a read-only value, and a read-only position, refuse with the property's own words.
  expect_report("FreePropertyClass::PerformNewIndexOperator: can't change property at const object.\n",
    function() __const(fixed).value = R(1).front() end)
  expect_report("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n",
    function() __const(l).begin().value = R(1).front() end)
  -- A plain member through a read-only value keeps the binding core's report.
  expect_report("MetaOperatorNewIndex: can't assign a value to a member 'Width' of a const object.\n",
    function() __const(l).front().Width = 3 end)
end)

test("videos: their textures, the loaders' arities, drawing with no renderer, a removed timer group", function()
  local opaque, translucent = G.COpaqueVideo(), G.CTranslucentVideo()
  local texture = opaque.GetTexture()
  expect_eq(__get_typeex(texture), "kx.graphics.CTexture")
  expect_false(texture.SurfaceIsBuffer())
  texture.CommitBits() -- writable: the frame texture is the player's own
  expect_true(failure(function() return opaque.LoadFromFile("a.ogv", "b.ogv") end):find("Can't match method", 1, true))
  expect_true(failure(function() return translucent.LoadFromFile("a.ogv") end):find("Can't match method", 1, true))
  expect_false(opaque.LoadFromFile("no such video.ogv"))
  opaque.Draw(nil, 0, 0)
  translucent.Draw(nil, 0, 0, 10, 10)
  local group = tm.AttachGroupTimer("video group", nil)
  local player = G.CVideoPlayer(group)
  tm.RemoveGroupTimer(group) -- takes the player's timer with it
  player.Update()
  player.Draw(nil, 0, 0)
  expect_eq(player.GetWidth(), 0)
  player = nil
  collectgarbage()
  expect_eq(G.CVideoPlayer(nil).GetTime(), 0)
end)

test("game.misc draws a bordered clip with a colour, given as an object or as a packed word", function()
  -- It comes with what __QEBindGame gives a state, as a game's main script gives it to its own.
  __QEBindGame(kx.lua.CLua.GetLua("main"))
  -- Without a renderer nothing is drawn; what matters here is that both colour forms are accepted.
  game.misc.RenderBorderedClip(nil, nil, 0, 0, C(255, 0, 0, 0))
  game.misc.RenderBorderedClip(nil, nil, 0, 0, 4278190080)
  expect_true(failure(function() game.misc.RenderBorderedClip(nil, nil, 0, 0, "black") end):find(
    "Can't match function to call game.misc.RenderBorderedClip", 1, true))
end)
