-- Scene objects through the quest engine's qe table: building a scene from scripts, who owns what, walking the
-- lists, dispatch and name hiding, and the reports of calls that cannot be made.

local V = kx.misc.FloatVector

local function image(id, x, y)
  local o = qe.CImageObject()
  o.SetId(id)
  o.SetPos(V(x, y))
  return o
end

local function ids(walk)
  local out = {}
  while not walk.IsEnd() do
    out[#out + 1] = walk.Get().GetId().c_str()
    walk.Next()
  end
  return table.concat(out, " ")
end

-- A scene of an image, a two-state group and a square area, every object made by the script.
local function build_scene()
  local scene = qe.CScene()
  scene.SetId("main")
  local key = image("key", 10, 20)
  local group = qe.CSceneGroup()
  group.SetId("drawer")
  local closed, open = image("closed", 1, 1), image("open", 3, 3)
  group.InsertChild(closed, nil)
  group.InsertChild(open, closed)
  open.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagHidden)
  local area = qe.CArea()
  area.SetId("door")
  local last = nil
  for _, p in ipairs({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }) do
    local point = qe.CAreaPoint(V(p[1], p[2]))
    area.InsertPoint(point, last)
    last = point
  end
  scene.InsertObject(key, nil)
  scene.InsertObject(group, key)
  scene.InsertArea(area, nil)
  return scene, { key = key, group = group, closed = closed, open = open, area = area, last = last }
end

test("inserting shares a script-made object with its container, and it outlives its userdata", function()
  local scene, o = build_scene()
  expect_eq(__get_typeex(scene), "qe.CScene owned")
  -- Each value keeps the script's count of its object beside the container's.
  expect_eq(__get_typeex(o.key), "qe.CImageObject owned")
  expect_eq(__get_typeex(o.group), "qe.CSceneGroup owned")
  expect_eq(__get_typeex(o.closed), "qe.CImageObject owned")
  expect_eq(__get_typeex(o.last), "qe.CAreaPoint owned")
  o = nil
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(ids(scene.GetObjects()), "key drawer")
  expect_eq(ids(scene.GetAreas()), "door")
  local group = scene.GetObjects()
  group.Next()
  local drawer = group.Get().get()
  expect_eq(__get_type(drawer), "qe.CBaseSceneObject")
  expect_eq(drawer.GetType(), qe.CBaseSceneObject.GroupType)
  local states = __cast(drawer, "qe.CSceneGroup").GetChilds()
  expect_eq(ids(states), "closed open")
  local area = scene.GetAreas().Get().get()
  -- Down to the area through two declared bases.
  expect_eq(__cast(area, "qe.CArea").EnumPoints(), 4)
  expect_eq(area.GetFullId().c_str(), "main/door")
end)

test("the walks of a list and of a const owner, and what their entries are", function()
  local scene = build_scene()
  local walk = scene.GetObjects()
  expect_eq(__get_typeex(walk), "qe.CScene.ObjectIteratorT owned")
  local entry = walk.Get()
  expect_eq(__get_typeex(entry), "qe.CBaseSceneObjectPtrT")
  -- The entry is usable as the object itself.
  expect_eq(entry.GetId().c_str(), entry.get().GetId().c_str())
  local fixed = __const(scene).GetObjects()
  expect_eq(__get_typeex(fixed), "qe.CScene.ConstObjectIteratorT owned")
  local constEntry = fixed.Get()
  expect_eq(__get_typeex(constEntry), "qe.CBaseSceneObjectPtrT const")
  expect_eq(constEntry.get().GetId().c_str(), "key")
  take_reports()
  constEntry.swap(entry)
  expect_eq(#take_reports(), 1, "swap on a const entry")
  expect_eq(__get_type(qe.CSceneGroup().GetChilds()), "qe.CSceneGroup.GroupChildIteratorT")
  expect_eq(__get_type(__const(qe.CSceneGroup()).GetChilds()), "qe.CSceneGroup.ConstGroupChildIteratorT")
  expect_eq(__get_type(qe.CArea().GetPoints()), "qe.CArea.PointIteratorT")
  expect_true(qe.CArea().GetPoints().IsEnd(), "an empty list's walk")
  -- Read past its end, a walk reports and gives nothing.
  local empty = qe.CScene().GetObjects()
  expect_report("Get: the iterator is at the end of its list.\n", function() return empty.Get() end)
end)

test("a walk keeps what it walks when the list changes under it", function()
  local scene, o = build_scene()
  local walk = scene.GetObjects()
  scene.RemoveObject(o.key)
  o = nil
  collectgarbage("collect")
  expect_eq(walk.Get().GetId().c_str(), "key")
  expect_eq(scene.EnumObjects(), 1)
end)

test("virtual operations dispatch on the object; a derived declaration hides the base's", function()
  local _, o = build_scene()
  local state = o.group.GetStateById("open")
  expect_eq(__get_type(state), "qe.CBaseSceneObject")
  local pos = state.GetPos()
  expect_eq(pos.X, 3)
  expect_eq(pos.Y, 3)
  -- The group answers with its own position (the middle of its shown states), and no size or angle.
  expect_eq(o.group.GetPos().X, 1)
  expect_eq(o.group.GetSize().X, 0)
  expect_eq(o.group.GetAngle(), 0)
  -- On an image SetPos is the by-value form of qe.CObject; both forms store the same position.
  o.key.SetPos(V(7, 8))
  expect_eq(o.key.GetPos().X, 7)
  __cast(o.key, "qe.CBaseSceneObject").SetPos(V(5, 6))
  expect_eq(o.key.GetPos().Y, 6)
  expect_eq(o.key.GetType(), qe.CBaseSceneObject.ObjectType)
  expect_eq(o.area.GetType(), qe.CBaseSceneObject.ObjectType)
  expect_false(o.group.IsContains(V(2, 2)), "a group's hit test")
  expect_true(o.group.GetColor() == kx.graphics.Color(0xFFFFFFFF), "a group is opaque white")
  expect_eq(o.area.GetSourceId().c_str(), "")
  expect_true(o.key.IsParentGroupVisible(), "no parent group")
end)

test("Clone gives the script an object it owns", function()
  local copy = image("key", 1, 2).Clone()
  expect_eq(__get_typeex(copy), "qe.CBaseSceneObject owned")
  expect_eq(copy.GetId().c_str(), "key")
  expect_eq(copy.GetPos().Y, 2)
end)

test("group states: current, lookup, insertion order", function()
  local _, o = build_scene()
  expect_rows({
    { function() return o.group.IsCurrent("closed") end, true },
    { function() return o.group.IsCurrent("open") end, false },
    { function() return o.group.FindState("open") end, true },
    { function() return o.group.FindState("nope") end, false },
    { function() return o.group.GetStateById("nope") end, nil },
    { function() return o.group.GetFirstVisibleState().c_str() end, "closed" },
    { function() return o.group.EnumChilds() end, 2 },
  })
  local first = image("first", 0, 0)
  o.group.InsertChild(first, nil)
  o.group.InsertChild(image("second", 0, 0), first)
  expect_eq(ids(o.group.GetChilds()), "first second closed open")
  o.group.RemoveChild(first)
  expect_eq(ids(o.group.GetChilds()), "second closed open")
end)

test("a group's state switched from a script fades across on the effects list", function()
  local _, o = build_scene()
  local effects = qe.g_EffectsList.Instance()
  effects.Clear()
  o.group.SetCurrent("open", false, 0.5, nil)
  expect_true(o.group.IsCurrent("open"), "open is shown")
  expect_false(o.group.IsCurrent("closed"), "closed is hidden")
  expect_eq(o.open.GetTransparency(), -1)
  effects.Update()
  -- Both fades are running: the new state from transparent, the old one from opaque.
  expect_true(o.open.GetTransparency() >= 0 and o.open.GetTransparency() < 0.5, "open fades in")
  expect_true(o.closed.GetTransparency() > 0.5, "closed fades out")
  effects.Clear()
  -- Without a time the switch is immediate and makes no effect.
  local _, fresh = build_scene()
  fresh.group.SetCurrent("open", false, 0, nil)
  effects.Update()
  expect_true(fresh.group.IsCurrent("open"), "switched at once")
  expect_eq(fresh.open.GetTransparency(), -1)
end)

test("calls that match no form are reported with their candidates and do nothing", function()
  local key = image("key", 1, 1)
  expect_report("Can't match method to call 'qe.CObject.SetPos', candidates are:\n" ..
    "SetPos(kx.misc.FloatVector)\nParameters are:\n* string\nCaused by: no one can be used.\n",
    function() return key.SetPos("left") end)
  expect_eq(key.GetPos().X, 1)
  -- An empty smart pointer is no object: refused where one is required, a null pointer where one may be absent.
  -- Held by a scene, as groups are: a refused insertion must leave it as it was.
  local group = qe.CSceneGroup()
  local holder = qe.CScene()
  holder.InsertObject(group, nil)
  group.InsertChild(key, nil)
  local empty = qe.CBaseSceneObjectPtrT(nil)
  expect_eq(empty.get(), nil)
  expect_report("Can't match method to call 'qe.CSceneGroup.RemoveChild', candidates are:\n" ..
    "RemoveChild(qe.CBaseSceneObject&)\nParameters are:\n* custom class: qe.CBaseSceneObjectPtrT\n" ..
    "Caused by: no one can be used.\n", function() return group.RemoveChild(empty) end)
  group.InsertChild(image("front", 0, 0), empty)
  expect_eq(ids(group.GetChilds()), "front key")
  -- A group never holds itself, nor an empty state.
  expect_report("qe.CSceneGroup.InsertChild: the group cannot hold itself.\n",
    function() return group.InsertChild(group, nil) end)
  expect_report("qe.CSceneGroup.InsertChild: no object.\n", function() return group.InsertChild(nil, nil) end)
  expect_eq(group.EnumChilds(), 2)
  expect_report("qe.CArea.InsertPoint: no point.\n", function() return qe.CArea().InsertPoint(nil, nil) end)
end)

test("smart pointers share the object with the script", function()
  local scene = qe.CScene()
  local held = qe.CScenePtrT(scene)
  expect_eq(__get_typeex(scene), "qe.CScene owned")
  expect_eq(__get_typeex(held), "qe.CScenePtrT owned")
  scene.SetId("kept")
  scene = nil
  collectgarbage("collect")
  expect_eq(held.GetId().c_str(), "kept")
  local other = qe.CScenePtrT(nil)
  held.swap(other)
  expect_eq(held.get(), nil)
  expect_eq(other.get().GetId().c_str(), "kept")
  -- An inventory entry shares its objects the same way.
  local item = image("coin", 0, 0)
  local entry = qe.BoxItem(item, nil)
  expect_eq(__get_typeex(item), "qe.CImageObject owned")
  expect_eq(entry.Item.get().GetId().c_str(), "coin")
  expect_eq(entry.InventState.get(), nil)
end)

test("flags, scripts and texts of an object", function()
  local o = image("key", 0, 0)
  local B = qe.CBaseSceneObject
  o.RaiseObjectFlag(B.ObjectFlagSavePos)
  o.RaiseFlag(B.FlagSelected)
  expect_rows({
    { function() return o.ReadObjectFlag(B.ObjectFlagSavePos) end, true },
    { function() return o.GetObjectFlags() end, 32 },
    { function() return o.ReadFlag(B.FlagSelected) end, true },
    { function() return o.GetFlags() end, 1 },
    { function() return o.HasScript() end, false },
  })
  o.SetLuaScript("print(1)", B.ScriptInventoryClick)
  expect_eq(o.GetLuaScript(B.ScriptInventoryClick).c_str(), "print(1)")
  expect_true(o.HasScript(), "a script was set")
  o.SetUserData("k")
  expect_eq(o.GetUserData().c_str(), "k")
  o.SetHint("a hint")
  expect_eq(o.GetHint().c_str(), "a hint")
  expect_eq(o.GetFullId().c_str(), "key")
  o.SetColor(0x80FF0000)
  expect_true(o.GetColor() == kx.graphics.Color(0x80FF0000), "a packed colour")
end)

test("an area's corners, nearest-point pair and its second member", function()
  local _, o = build_scene()
  expect_true(o.area.IsContains(V(50, 50)), "inside the square")
  expect_false(o.area.IsContains(V(150, 50)), "outside")
  local pair = o.area.GetNearestPoint(V(1, 1))
  expect_eq(__get_typeex(pair), "qe.BoolAreaPointPair owned")
  local corner = pair.second
  expect_eq(corner.GetPos().X, 0)
  pair.second = qe.CAreaPoint(V(-5, -6))
  expect_eq(corner.GetPos().X, -5)
  local none = qe.BoolAreaPointPair()
  expect_false(none.first, "a new pair")
  expect_report("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n",
    function() none.second = qe.CAreaPoint(V(1, 1)) end)
  local text = qe.BoolStringPair()
  expect_eq(text.second.c_str(), "")
end)

test("the inventory appearance and the classes without constructors", function()
  local _, o = build_scene()
  expect_eq(qe.FindObjectInventCondition(o.key).GetId().c_str(), "key")
  o.group.InsertChild(image("__cur", 0, 0), nil)
  o.group.InsertChild(image("__inv", 0, 0), nil)
  expect_eq(qe.FindObjectInventCondition(o.group).GetId().c_str(), "__inv")
  expect_eq(qe.FindObjectInventCondition(qe.CSceneGroup()), nil)
  for _, name in ipairs({ "CTreeNode", "CBaseSceneObject", "CSceneObject", "CObject" }) do
    expect_error(function() return qe[name]() end,
      "GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for qe." .. name .. "!\n")
  end
  take_reports()
  expect_eq(qe.CAreaPoint(), nil)
  expect_eq(#take_reports(), 1, "a corner without its position")
end)

test("a scene told its level by a script, or cloned from one, forgets the level when it goes", function()
  local told = qe.CScene()
  -- The level lives only inside this call, so that no stack slot keeps it.
  local cloned = (function()
    local level = qe.CLevel()
    local listed = qe.CScene()
    listed.SetId("listed")
    level.InsertScene(listed, nil)
    told.SetParentLevel(level)
    local clone = level.GetSceneById("listed").Clone()
    expect_eq(__get_typeex(clone), "qe.CScene owned")
    expect_true(told.GetParentLevel() ~= nil and clone.GetParentLevel() ~= nil, "both name the level first")
    return clone
  end)()
  collectgarbage("collect")
  collectgarbage("collect")
  for name, scene in pairs({ told = told, cloned = cloned }) do
    expect_eq(scene.GetParentLevel(), nil, name)
    -- A scene widget asks the scene's level for the focus; with the level gone there is none to ask.
    local widget = qe.CSceneWidget()
    widget.SetScene(scene)
    widget.UpdateFocusedObject()
    widget.OnMouseDown(kx.misc.IntVector(1, 1), 0, 0, false)
  end
end)

test("an image object given a script's texture draws nothing once the texture is gone", function()
  local picture = image("picture", 0, 0)
  ;(function() picture.SetTexture(kx.graphics.CTexture()) end)()
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(picture.GetSourceId().c_str(), "")
  expect_eq(picture.GetTotalTime(), 0)
  expect_false(picture.IsContains(V(0, 0)), "a point of an image without a texture")
  picture.Update()
end)

test("the script threads' timer group, removed by a script, measures nothing", function()
  local times = kx.core.g_Application.GetTimeManager()
  local group = times.AttachGroupTimer("threads", nil)
  local threads = qe.g_LuaThreadManager.Instance()
  threads.SetTimer(group)
  expect_eq(threads.GetElapsedTime(), group.GetTime())
  times.RemoveGroupTimer(group)
  expect_eq(threads.GetElapsedTime(), 0)
  threads.SetTimer(nil)
end)
