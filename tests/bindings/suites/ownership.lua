-- Who owns what between scripts and the engine: counted pointers that are empty or hand their object on,
-- script-made counted objects that the engine counts for a while, references and the values derived from them
-- whose owner goes, textures under images and cursors, nil texts, hosts freed while they run. Every case here
-- crashed or read freed memory once; each now works or gets the binding's report (this suite also runs under
-- the sanitizers).

local gui, G, V = kx.gui, kx.graphics, kx.misc.FloatVector

local function gone(class) return class .. ": the engine object behind this value no longer exists.\n" end
local function empty(class) return class .. ": the pointer holds no object.\n" end
local function collect() collectgarbage("collect") collectgarbage("collect") end

local function label(text)
  local l = gui.CLabelWidget()
  l.SetText(text)
  return l
end

test("a method of an empty counted pointer reports and acts as nil", function()
  local window = gui.CWindow()
  expect_report(empty("kx.gui.CWidgetPtrT"), function() return window.GetWidget("typo").GetFlags() end)
  expect_report(empty("probe.GadgetPtrT"), function() return probe.EmptyGadgetPtr().Id() end)
  -- A method read while the pointer held an object reports once it holds none.
  local p = probe.GadgetPtrT(probe.Gadget(3))
  local id = p.Id
  expect_eq(id(), 3)
  p.swap(probe.EmptyGadgetPtr())
  expect_report(empty("probe.GadgetPtrT"), function() return id() end)
end)

test("a counted pointer made from a value converted into its object leaves the value the script's", function()
  -- The pointer holds a window made from the id; the id stays the script's to free (it once leaked).
  local id = kx.StringA88("made")
  local p = gui.CBaseWindowPtrT(id)
  expect_eq(p.GetId().c_str(), "made")
  expect_eq(__get_typeex(id), "kx.StringA88 owned")
  local window = gui.CWindow()
  gui.CBaseWindowPtrT(window)
  expect_eq(__get_typeex(window), "kx.gui.CWindow owned", "a counted object keeps its own count")
end)

test("a method read through a counted pointer calls the object the pointer holds at the call", function()
  local a = gui.CLabelWidgetPtrT(label("first"))
  local b = gui.CLabelWidgetPtrT(label("second"))
  local text = a.GetText
  expect_eq(tostring(text()), "first")
  a.swap(b)
  b = nil
  collect()
  expect_eq(tostring(text()), "second")
  expect_eq(tostring(a.GetText()), "second")
end)

test("a reference read while the script owned its object stays good after the engine took and dropped it", function()
  local window = gui.CWindow()
  local w = gui.CWidget("w", 0, 0)
  w.SetSize(31, 17)
  local size = w.GetSize()
  window.AddWidget(w)
  expect_true(window.RemoveWidget(w))
  window.Update()
  w = nil
  collect()
  take_reports()
  expect_eq(size.X, 31)
  expect_eq(#take_reports(), 0)
end)

test("a size read from the script's own label keeps the label, and the engine's values of it, until it goes", function()
  -- Once the engine lets go of the window, only the script holds the label: through its value, and through the
  -- size read from it (and an alias of that size), which keeps the value.
  local window = lifetimes.NewWindow(0)
  local l = label("mine")
  l.SetSize(31, 17)
  window.AddWidget(l)
  local child
  for i = 0, 2 do
    local c = lifetimes.ChildAt(window, i)
    if __cast(c, "kx.gui.CLabelWidget") then child = c end
  end
  expect_eq(__get_typeex(child), "kx.gui.CWidget")
  local size = __cast(l.GetSize(), "kx.misc.FloatVector")
  l = nil
  lifetimes.DropAll()
  collect()
  take_reports()
  expect_eq(size.X, 31)
  expect_eq(child.GetSize().Y, 17)
  expect_eq(#take_reports(), 0)
  size = nil
  collect()
  expect_report(gone("kx.gui.CWidget"), function() return child.GetFlags() end)
end)

test("a script-made counted object outlives a count the engine takes for one call or one setting", function()
  local o = qe.CImageObject()
  o.SetId("coin")
  local sw = qe.CSceneWidget()
  sw.RunMouseCickScript(o, V(1, 2))
  expect_eq(o.GetId().c_str(), "coin")
  sw.RunIventoryClickScript(o)
  expect_eq(o.GetId().c_str(), "coin")

  local scene = qe.CScene()
  scene.SetId("room")
  sw.SetScene(scene)
  sw.SetScene(nil)
  expect_eq(scene.GetId().c_str(), "room")

  local boxWidget, box = qe.CObjectsBoxWidget(), qe.CObjectsBox()
  boxWidget.SetObjectsBox(box)
  boxWidget.SetObjectsBox(nil)
  expect_eq(box.EnumObjects(), 0)

  local cursor = qe.CCursor()
  cursor.SetCursorObject(o)
  cursor.ClearCursor(false)
  expect_eq(o.GetId().c_str(), "coin")

  -- A click on an object of the widget's own scene: the click counts the widget and the object for its length.
  local clicked, room, door = qe.CSceneWidget(), qe.CScene(), qe.CArea()
  local last = nil
  for _, p in ipairs({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }) do
    local point = qe.CAreaPoint(V(p[1], p[2]))
    door.InsertPoint(point, last)
    last = point
  end
  door.SetId("door")
  room.InsertArea(door, nil)
  clicked.SetScene(room)
  clicked.SetSize(200, 200)
  clicked.OnMouseDown(kx.misc.IntVector(50, 50), gui.CBaseWidget.LeftButton, 0, false)
  expect_eq(clicked.GetScene().GetId().c_str(), "")
  expect_eq(door.GetId().c_str(), "door")

  local level = qe.CLevel()
  level.UpdateFocusedObject(o)
  level.UpdateFocusedObject(nil)
  expect_eq(o.GetId().c_str(), "coin")
  collect()
  expect_eq(o.GetId().c_str(), "coin")
end)

test("values derived from a reference report once the object they refer into is gone", function()
  -- An alias of a widget's offset, the widget removed by the engine.
  local window = lifetimes.NewWindow(2)
  local child = lifetimes.ChildAt(window, 0)
  local alias = __cast(child.GetOffset(), "kx.misc.FloatVector")
  expect_true(alias ~= nil)
  lifetimes.RemoveChild(window, 0)
  lifetimes.UpdateWindow(window)
  collect()
  expect_report(gone("kx.misc.FloatVector"), function() local _ = alias.X end)

  -- A matrix read through a counted pointer whose widget went with the pointer it was swapped into.
  local p = gui.CWindowPtrT(gui.CWindow())
  local m = p.GetRotation()
  local v = p.GetSize()
  p.swap(gui.CWindowPtrT(nil))
  collect()
  expect_report(gone("kx.misc.FloatMatrix"), function() return m.Elem(1, 1) end)
  expect_report(gone("kx.misc.FloatVector"), function() local _ = v.X end)

  -- An iterator of a string the engine owns, the object gone from its scene.
  local level = lifetimes.NewLevel(1, 2)
  local sceneOf = lifetimes.SceneAt(level, 0)
  local o = lifetimes.ObjectAt(sceneOf, 0)
  local it = o.GetHint().begin()
  lifetimes.RemoveObject(sceneOf, 0)
  collect()
  expect_report(gone("std.wstring.const_iterator"), function() local _ = it.value end)
  lifetimes.DropAll()
end)

test("an image and the cursor hold a script's texture by a live pointer", function()
  local img = G.CImage(G.CTexture())
  collect()
  local size = img.GetTextureSize()
  expect_eq(size.X, 0)
  expect_eq(size.Y, 0)
  expect_eq(img.GetTexture(), nil)

  local cursor = gui.g_Cursor.Instance()
  local texture = G.CTexture()
  cursor.EnableCustomCursors(true)
  cursor.SetCustomCursor(texture)
  __kxtest_frame()
  texture = nil
  collect()
  __kxtest_frame()
  __kxtest_frame()
  cursor.EnableCustomCursors(false)
end)

test("a window's focus and a fade's timer are let go with the script's values they came from", function()
  -- A widget outside the window's tree given the focus, then collected: key messages went to the freed widget.
  local window = gui.CWindow()
  local stray = label("stray")
  window.SetChildFocused(stray)
  stray = nil
  collect()
  expect_eq(window.SuperOnKeyDown(65, 0, 0, false), false)
  window.SetChildFocused(nil)
  -- A fade timed on a script's group timer: the group goes with its holder, and its timers with it. The fade
  -- read and then removed the freed timer; it ends instead.
  local group = kx.core.g_Application.GetTimeManager().AttachGroupTimer("ownership_fade", nil)
  local holder = kx.core.CGroupTimerWrapper(group)
  local object = qe.CImageObject()
  local effects = qe.CEffectsList()
  effects.AddEffect(qe.CAlphaEffect(qe.CBaseSceneObjectPtrT(object), true, false, 1000, holder.Get()))
  effects.Update()
  expect_eq(object.GetTransparency(), 0) -- faded in from nothing
  holder = nil
  collect()
  effects.Update()
  expect_eq(object.GetTransparency(), -1) -- ended: the object's own colour again
  effects.Clear()
  collect()
end)

test("a scene object lets go of a parent group that a script set and then collected", function()
  -- The group does not list the object, so nothing unlinked it: the visibility test and the level's hint of its
  -- focused object read the freed group.
  local object = qe.CImageObject()
  local group = qe.CSceneGroup()
  group.RaiseFlag(qe.CBaseSceneObject.FlagInvisible)
  object.SetParentGroup(group)
  expect_eq(object.IsParentGroupVisible(), false)
  group = nil
  collect()
  expect_eq(object.IsParentGroupVisible(), true)
  expect_eq(object.GetParentGroup(), nil)

  local level = qe.CLevel()
  local hinted = qe.CSceneGroup()
  object.SetParentGroup(hinted)
  level.UpdateFocusedObject(object)
  hinted = nil
  collect()
  level.UpdateHint(object)
  expect_eq(object.GetParentGroup(), nil)
  level.UpdateFocusedObject(nil)
end)

test("nil for a text parameter reaches the loaders as no text", function()
  expect_rows({
    { function() return G.COpaqueVideo().LoadFromFile(nil) end, false },
    { function() return G.COpaqueVideo().AttachSound(nil) end, false },
    { function() return G.CTranslucentVideo().LoadFromFile(nil, nil) end, false },
    { function() return G.CTranslucentVideo().AttachSound(nil) end, false },
    { function() return G.CVideoPlayer(nil).LoadFromFile(nil) end, false },
    { function() return G.CVideoPlayer().LoadFromFile(nil, nil) end, false },
    { function() return G.CVideoPlayer(nil).LoadFromFileAlpha(nil) end, false },
    { function() return G.CVideoPlayer().LoadFromFile("", nil) end, false },
  })
end)

test("a host freed by the script it runs lives until the run ends", function()
  host = kx.lua.CLua("ownership_inner", false)
  kx.lua.BindKX(host)
  expect_true(kx.lua.CLua.GetLua("ownership_inner").Run(std.string(
    "kx.lua.CLua.GetLua('main').Run(std.string('host = nil collectgarbage() collectgarbage()')) return 1")))
  expect_eq(host, nil)
  collect()
  expect_eq(kx.lua.CLua.GetLua("ownership_inner"), nil)
end)

test("EndModal with no modal run only logs", function()
  local before = #(read_file(__kxtest_log) or "")
  gui.CBaseWindow("stray").EndModal(0)
  kx.diag.LogA("test", kx.diag.LogError, "mark") -- flushes what came before
  local log = (read_file(__kxtest_log) or ""):sub(before + 1)
  expect_true(log:find("EndModal(0): no modal run to end", 1, true), "the line: " .. log)
  __kxtest_frame()
end)

test("a value whose __gc a script called itself reports instead of calling through null", function()
  local g = probe.Gadget(7)
  local id = g.Id
  expect_eq(id(), 7)
  local alive = probe.GadgetsAlive()
  getmetatable(g).__gc(g)
  expect_eq(probe.GadgetsAlive(), alive - 1)
  expect_report(gone("probe.Gadget"), id)
  expect_report(gone("probe.Gadget"), function() return g.Id() end)
  g, id = nil, nil
  collect()
  expect_eq(probe.GadgetsAlive(), alive - 1)
end)

-- A Lua widget whose DoUpdate handler runs letGo(me) and then hands the engine's value of the widget out, while the
-- widget's own update waits to run after the handler, on the object the call was made for (w.Update()).
local function dropped_by_its_handler(letGo, handedOut)
  Dropper = {
    __CreateInstance = function() return "" end,
    DoUpdate = function(me)
      letGo()
      collect()
      -- The engine's value of the widget still finds it: the call that runs on it has not returned.
      expect_eq(me.GetId().c_str(), "dropped")
      handedOut(me)
      return false
    end,
  }
  local w = gui.CLuaWidget("dropped", 0, 0)
  w.SetLua("main")
  w.SetOverloadTable("Dropper")
  return w
end

test("a finaliser called by hand while its object's call runs leaves the object to the end of the call", function()
  local w, size, seen
  w = dropped_by_its_handler(function()
    getmetatable(w).__gc(w)
    expect_report(gone("kx.gui.CLuaWidget"), function() return w.GetId() end)
    expect_report(gone("kx.misc.FloatVector"), function() local _ = size.X end)
  end, function(me) seen = me end)
  size = w.GetSize()
  w.Update()
  expect_report(gone("kx.gui.CLuaWidget"), function() return seen.GetId() end)
  Dropper, w, size, seen = nil, nil, nil, nil
  collect()
end)

-- The same through a counted pointer that holds the widget's last count, called through the pointer: its finaliser
-- called by hand, or its count moved into a pointer of the handler's, which a collection frees.
test("a counted pointer let go of while its widget's call runs leaves the widget to the end of the call", function()
  local p, seen
  for _, letGo in ipairs({ function() getmetatable(p).__gc(p) end, function() p.swap(gui.CWidgetPtrT(nil)) end }) do
    p = gui.CWidgetPtrT(dropped_by_its_handler(letGo, function(me) seen = me end))
    collect()
    p.Update()
    expect_report(gone("kx.gui.CLuaWidget"), function() return seen.GetId() end)
  end
  Dropper, p, seen = nil, nil, nil
  collect()
end)

test("reading a method costs a value no memory of its own", function()
  local n = 2000
  local function size(reads)
    collect()
    local before = collectgarbage("count")
    local values = {}
    for i = 1, n do
      local v = probe.Gadget(i)
      for _ = 1, reads do local _ = v.Id end
      values[i] = v
    end
    collect()
    local bytes = (collectgarbage("count") - before) * 1024 / n
    values = nil
    return bytes
  end
  local fresh, read, often = size(0), size(1), size(15)
  expect_true(read <= 300, "bytes of a value after its first method read: " .. read .. " (fresh: " .. fresh .. ")")
  expect_true(read <= fresh + 16, "a method read grows a value from " .. fresh .. " to " .. read .. " bytes")
  expect_true(often <= fresh + 16, "fifteen method reads grow a value from " .. fresh .. " to " .. often .. " bytes")
  -- A value read in a loop has its own metatable and method table: bounded, and paid only by such values.
  local looped = size(40)
  expect_true(looped <= fresh + 1024, "forty method reads grow a value from " .. fresh .. " to " .. looped .. " bytes")
end)

-- A value whose metatable a script gave another class's finaliser never reaches its own class's: the borrowed one
-- finalises it as its own class (its object, else kept for good, is what the sanitizer pass's leak check looks for).
-- Another class's metatable itself is refused (debug_library.lua); a value read often has one of its own to change.
test("another class's finaliser leaves a value alone by hand and finalises a disguised one", function()
  local widgetMeta = getmetatable(kx.gui.CWidget("w", 0, 0))
  local refused = "kx.gui.CWidget.__gc: the value is a kx.misc.FloatVector: left alone"
  local v = kx.misc.FloatVector(1, 2)
  expect_report(refused, function() widgetMeta.__gc(v) end)
  expect_eq(v.X, 1)
  expect_eq(v.Y, 2)
  expect_false(pcall(debug.setmetatable, v, widgetMeta))
  -- Made in a function of its own: no register of this frame keeps the value from being collected.
  local function disguise()
    local disguised = probe.Vec(3, 4)
    for _ = 1, 40 do local _ = disguised.Length end
    local own = getmetatable(disguised)
    expect_false(rawequal(own, getmetatable(probe.Vec(1, 1))), "a metatable of the value's own")
    own.__gc = widgetMeta.__gc
    expect_eq(__get_type(disguised), "probe.Vec")
    expect_eq(disguised.Length(), 5)
  end
  disguise()
  expect_report("kx.gui.CWidget.__gc: the value is a probe.Vec: finalised as one",
    function() collectgarbage() collectgarbage() end)
end)
