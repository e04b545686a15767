-- Random creation, removal, clearing and reloading of engine objects (levels, scenes, scene objects, boxes,
-- windows and their widgets) while the script keeps calling methods on every value it ever held: a value whose
-- object the engine freed gets the binding's report and yields nothing, never a read of freed memory (this
-- suite runs under the sanitizers too). lifetimes.* is the engine side, from the test harness. Beside them the
-- script makes labels and textures of its own, hands them to engine windows, images and the cursor and takes
-- them back, holds them through counted pointers that it empties, swaps and resets, keeps references read from
-- them, and forgets values so that collection frees what only it held.
--
-- Later script APIs add their classes to `methods` (the class's full name, then its methods with the kinds of
-- their arguments) and their ways to reach, free or reload objects to `actions`.

local L = lifetimes
local seed, rounds = 20261214, 100000

-- Argument kinds: a held value of a class ("level", "scene", "object", "box", "window", "widget"), "any" held
-- value, "int", "text", "flag".
local methods = {
  ["qe.CLevel"] = { { "GetId" }, { "EnumScenes" }, { "GetSceneById", "text" }, { "GetFocusedObject" } },
  ["qe.CScene"] = { { "GetId" }, { "EnumObjects" }, { "GetParentLevel" } },
  ["qe.CBaseSceneObject"] = { { "GetId" }, { "GetFullId" }, { "GetObjectFlags" }, { "RaiseObjectFlag", "flag" },
    { "ClearObjectFlag", "flag" }, { "ReadObjectFlag", "flag" } },
  ["qe.CObjectsBox"] = { { "EnumObjects" }, { "FindObjectInBox", "text" }, { "InsertObject", "object", "object" },
    { "RemoveObject", "text" }, { "Clear" } },
  ["kx.gui.CWidget"] = { { "GetFlags" }, { "AddFlags", "flag" }, { "RemFlags", "flag" }, { "GetSize" },
    { "SetSize", "int", "int" }, { "GetOffset" }, { "SetOffset", "int", "int" }, { "GetLayer" }, { "IsFocused" } },
  ["kx.gui.CWindow"] = { { "GetFlags" }, { "GetSize" }, { "SetSize", "int", "int" }, { "GetWidget", "text" } },
  ["qe.CSceneWidget"] = { { "GetScene" }, { "SetScene", "scene" }, { "IsDead" } },
  ["qe.CObjectsBoxWidget"] = { { "GetObjectsBox" }, { "SetObjectsBox", "box" }, { "GetOverObject" },
    { "GetSelectedObject" } },
  ["kx.gui.CLabelWidget"] = { { "GetText" }, { "SetText", "text" }, { "GetSize" }, { "GetOffset" },
    { "SetSize", "int", "int" }, { "GetFlags" }, { "GetRotation" } },
  ["kx.gui.CLabelWidgetPtrT"] = { { "GetText" }, { "GetSize" }, { "GetFlags" }, { "swap", "pointer" },
    { "GetRotation" } },
  ["kx.gui.CWidgetPtrT"] = { { "GetFlags" }, { "GetSize" }, { "swap", "anypointer" } },
  ["kx.graphics.CImage"] = { { "GetTextureSize" }, { "GetTexture" }, { "SetTexture", "texture", "flag" } },
  ["kx.graphics.CTexture"] = { { "GetWidth" }, { "GetHeight" } },
}
-- The classes whose values all come from the engine: once it lets everything go, each of them reports.
local engineClasses = {
  ["qe.CLevel"] = true, ["qe.CScene"] = true, ["qe.CBaseSceneObject"] = true, ["qe.CObjectsBox"] = true,
  ["kx.gui.CWidget"] = true, ["kx.gui.CWindow"] = true, ["qe.CSceneWidget"] = true, ["qe.CObjectsBoxWidget"] = true,
}

-- The kind of each class's values, for picking arguments.
local kinds = {
  ["qe.CLevel"] = "level", ["qe.CScene"] = "scene", ["qe.CBaseSceneObject"] = "object",
  ["qe.CObjectsBox"] = "box", ["kx.gui.CWindow"] = "window", ["kx.gui.CWidget"] = "widget",
  ["qe.CSceneWidget"] = "widget", ["qe.CObjectsBoxWidget"] = "widget",
  ["kx.gui.CLabelWidget"] = "label", ["kx.gui.CLabelWidgetPtrT"] = "pointer", ["kx.gui.CWidgetPtrT"] = "anypointer",
  ["kx.graphics.CImage"] = "image", ["kx.graphics.CTexture"] = "texture", ["kx.misc.FloatVector"] = "vector",
  ["kx.misc.FloatMatrix"] = "matrix",
}

local function gone(text) return text:find(": the engine object behind this value no longer exists.\n", 1, true) end
-- Reports a random call may rightly get: a freed object, or arguments of the wrong kind (nil among them).
local function empty(text) return text:find(": the pointer holds no object.\n", 1, true) end
local function expected(text)
  return gone(text) or empty(text) or text:find("^Can't match ") or text:find("^LuaCast: the value to cast is nil")
end

test("random removals while every value held keeps being called", function()
  local pick = random_picker(seed)
  -- Collections come every thousand rounds, as whole cycles, and nowhere else. Left to itself the collector
  -- steps when the bytes allocated reach a mark, and those depend on where values lie in memory (the binding
  -- remembers the methods last read by the address of the value), so when a forgotten label went, and with it
  -- every later pick, would follow the process's address layout and not the seed.
  local function collect()
    collectgarbage("collect")
    collectgarbage("stop")
  end
  collect()
  local held, byKind = {}, {}
  local gui, G = kx.gui, kx.graphics
  local cursor = gui.g_Cursor.Instance()
  cursor.EnableCustomCursors(true)
  -- Lets a held value go (the engine may still hold its object): the next collection frees what only it held.
  local function forget(kind)
    local list = byKind[kind]
    if not list or #list == 0 then return end
    local i = pick(#list)
    local v = list[i]
    list[i] = list[#list]
    list[#list] = nil
    for j = 1, #held do
      if held[j] == v then
        held[j] = held[#held]
        held[#held] = nil
        break
      end
    end
  end
  local function keep(v)
    if type(v) ~= "userdata" then return end
    -- A bounded set of values: the oldest are let go at random, as a script lets its locals go.
    if #held >= 1000 then
      local kind = kinds[__get_type(held[pick(#held)])]
      if kind then forget(kind) else table.remove(held, pick(#held)) end
    end
    held[#held + 1] = v
    local kind = kinds[__get_type(v)]
    if kind then
      byKind[kind] = byKind[kind] or {}
      local list = byKind[kind]
      list[#list + 1] = v
    end
  end
  local function some(kind)
    local list = kind == "any" and held or byKind[kind]
    return list and #list > 0 and list[pick(#list)] or nil
  end
  local texts = { "object0", "object1", "object4", "scene0", "scene2", "state1", "", "w" }
  local function argument(kind)
    if pick(8) == 1 then return nil end
    if kind == "int" then return pick(400) - 100 end
    if kind == "flag" then return 2 ^ (pick(8) - 1) end
    if kind == "text" then return texts[pick(#texts)] end
    return some(kind)
  end

  local actions = {
    function() keep(L.NewLevel(pick(3), pick(7) - 1)) end,
    function() keep(L.NewBox()) end,
    function() keep(L.NewWindow(pick(6))) end,
    function() keep(L.SceneAt(some("level"), pick(4) - 1)) end,
    function() keep(L.ObjectAt(some("scene"), pick(7) - 1)) end,
    function() keep(L.StateAt(some("object"), pick(3) - 1)) end,
    function() keep(L.ParentScene(some("object"))) end,
    function() keep(L.ParentGroup(some("object"))) end,
    function() keep(L.ChildAt(some("window"), pick(9) - 1)) end,
    function() keep(__cast(some("widget"), pick(2) == 1 and "qe.CSceneWidget" or "qe.CObjectsBoxWidget")) end,
    function() L.DropLevel(some("level")) end,
    function() L.ReloadLevel(some("level"), pick(3), pick(7) - 1) end,
    function() L.RemoveScene(some("level"), pick(4) - 1) end,
    function() L.RemoveObject(some("scene"), pick(7) - 1) end,
    function() L.RemoveState(some("object"), pick(3) - 1) end,
    function() L.DropBox(some("box")) end,
    function() L.DropWindow(some("window")) end,
    function() L.RemoveChild(some("window"), pick(9) - 1) end,
    function() L.ClearChildren(some("window")) end,
    function() L.UpdateWindow(some("window")) end,
    -- The script's own objects, handed to the engine and taken back.
    function()
      local l = gui.CLabelWidget()
      l.SetText("label")
      keep(l)
    end,
    function() keep(gui.CLabelWidgetPtrT(pick(4) == 1 and nil or some("label"))) end,
    function() keep(gui.CWidgetPtrT(some("label"))) end,
    function() some("window").AddWidget(some("label")) end,
    function() some("window").RemoveWidget(some("label")) end,
    function() keep(some("window").GetWidget("")) end,
    function() some("pointer").swap(some("pointer")) end,
    -- The object a pointer holds, used and let go at once: it may be the script's own.
    function() local p = some(pick(2) == 1 and "pointer" or "anypointer") if p then return p.get().GetFlags() end end,
    function() some("pointer").swap(gui.CLabelWidgetPtrT(nil)) end,
    function() keep(some("label").GetSize()) end,
    function() keep(some("pointer").GetSize()) end,
    function() keep(some("pointer").GetRotation()) end,
    function() keep(__cast(some("vector"), "kx.misc.FloatVector")) end,
    function() local v = some("vector") if v then return v.X + v.Y end end,
    function() local m = some("matrix") if m then return m.Elem(1, 1) end end,
    function() keep(G.CTexture()) end,
    function() keep(G.CImage(some("texture"))) end,
    function() cursor.SetCustomCursor(some("texture")) end,
    function() if pick(20) == 1 then __kxtest_frame() end end,
    function() forget("label") end,
    function() forget("pointer") end,
    function() forget("anypointer") end,
    function() forget("texture") end,
    function() forget("image") end,
    function() forget("vector") end,
    function() forget("matrix") end,
  }

  local calls, stale, unexpected = 0, 0, nil
  local function call()
    local v = some("any")
    local rows = v and methods[__get_type(v)]
    if not rows then return end
    local row = rows[pick(#rows)]
    local m = v[row[1]]
    if type(m) == "function" then
      keep(m(argument(row[2]), argument(row[3])))
      calls = calls + 1
    end
  end
  for round = 1, rounds do
    -- Most rounds call what was held; the rest make, reach and free objects.
    if pick(3) == 1 then
      pcall(actions[pick(#actions)])
    else
      pcall(call)
    end
    for _, text in ipairs(take_reports()) do
      if gone(text) then stale = stale + 1 elseif not expected(text) then unexpected = unexpected or text end
    end
    if round % 1000 == 0 then collect() end
  end
  expect_eq(unexpected, nil, "a report other than a freed object or a mismatch")
  expect_true(calls >= rounds / 2, "calls made: " .. calls)
  expect_true(stale > 1000, "calls on freed objects: " .. stale)
  cursor.EnableCustomCursors(false)
  collectgarbage("restart")

  -- Once the engine lets everything go, every engine value held reports on its next use. The script's own values go
  -- first, for they rightly keep what they hold: a label it made, or a counted pointer (one that GetWidget gave),
  -- keeps its widget alive, and with it the engine's value of that widget (a window's child that is the script's
  -- label). So does every value that refers into one of them: a size read from a label, or a cast of that size,
  -- holds the label's value as long as it lives. Only the engine's values stay.
  for i = #held, 1, -1 do
    if not engineClasses[__get_type(held[i])] or __get_typeex(held[i]):find(" owned$") then table.remove(held, i) end
  end
  byKind = {}
  collectgarbage("collect")
  L.DropAll()
  collectgarbage("collect")
  for i, v in ipairs(held) do
    local rows = engineClasses[__get_type(v)] and methods[__get_type(v)]
    if rows and not __get_typeex(v):find(" owned$") then
      local m = v[rows[1][1]]
      take_reports()
      local results = select("#", m())
      local got = take_reports()
      if #got ~= 1 or not gone(got[1]) or results ~= 0 then
        error("value " .. i .. " (" .. __get_type(v) .. ") is still usable after the engine freed everything")
      end
    end
  end
end)
