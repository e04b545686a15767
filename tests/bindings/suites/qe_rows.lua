-- Rows of the qe table that follow the engine's declarations: colours as colour objects, the constructors of the quest
-- widgets, what read-only views may call, and what the copies of a quest and a level share.

local C = kx.graphics.Color

local function channels(c) return table.concat({ c.Alpha, c.Red, c.Green, c.Blue }, " ") end

test("scene objects give colours as colour objects and take a colour or a packed number", function()
  local rows = {
    { "qe.CImageObject", qe.CImageObject() },
    { "qe.CClipObject", qe.CClipObject() },
    { "qe.CBaseSceneObject", __cast(qe.CImageObject(), "qe.CBaseSceneObject") },
    { "qe.CSceneObject", __cast(qe.CClipObject(), "qe.CSceneObject") },
  }
  for _, row in ipairs(rows) do
    local o = row[2]
    o.SetColor(C(200, 10, 20, 30))
    local got = o.GetColor()
    expect_eq(__get_type(got), "kx.graphics.Color", row[1])
    expect_eq(channels(got), "200 10 20 30", row[1] .. " with a colour")
    o.SetColor(0x80FF0001)
    expect_eq(channels(o.GetColor()), "128 255 0 1", row[1] .. " with a packed number")
    -- The colour is a copy: changing it leaves the object as it was.
    got = o.GetColor()
    got.Red = 7
    expect_eq(o.GetColor().Red, 255, row[1] .. ": a copy")
  end
  -- A group is opaque white and keeps no colour.
  local group = qe.CSceneGroup()
  group.SetColor(C(1, 2, 3, 4))
  expect_eq(channels(group.GetColor()), "255 255 255 255")
  expect_refused("qe.CSceneObject.SetColor", "SetColor(const kx.graphics.Color&)",
    function() return qe.CImageObject().SetColor("red") end)
end)

test("quest widgets are built from the arguments their classes declare", function()
  local W = qe.CAlphaImageWidget
  expect_eq(W(kx.StringA88(""), "a", 1, 0).GetId().c_str(), "a")
  expect_eq(W(kx.graphics.CImage(""), "b", 2, -1).GetLayer(), 2)
  expect_eq(__get_type(qe.CSceneWidget("frame", true, kx.core.CSettingsGroup("templates"))), "qe.CSceneWidget")
  expect_rows({
    { function() return qe.CSceneWidget("frame", true, nil) end,
      error = "Can't match constructor to create qe.CSceneWidget" },
    { function() return W("t", "a", "layer", 0) end, error = "Can't match constructor to create qe.CAlphaImageWidget" },
  })
end)

test("operations the engine declares for changeable objects refuse read-only views", function()
  -- __const marks the value it is given: each call gets a value of its own.
  local makers = {
    cursor = qe.g_Cursor.Instance, level = qe.CLevel, box = qe.CObjectsBox, strip = qe.CObjectsBoxWidget,
    quest = qe.CQuest, scene = qe.CScene, frame = qe.CSceneWidget,
  }
  local rows = {
    { "cursor", "qe.CCursor", "GetCursorObject" }, { "cursor", "qe.CCursor", "GetDisableHints" },
    { "cursor", "qe.CCursor", "GetHintOffset" }, { "cursor", "qe.CCursor", "GetIsDrag" },
    { "cursor", "qe.CCursor", "GetShowHints" },
    { "level", "qe.CLevel", "FindObjectById", "s", "x", false, false }, { "level", "qe.CLevel", "GetLuaScript", 0 },
    { "level", "qe.CLevel", "GetSceneById", "x" },
    { "box", "qe.CObjectsBox", "FindObjectInBox", "x" },
    { "strip", "qe.CObjectsBoxWidget", "GetOverObject" }, { "strip", "qe.CObjectsBoxWidget", "GetSelectedObject" },
    { "quest", "qe.CQuest", "GetLevelById", "x" },
    { "scene", "qe.CScene", "FindObjectById", "x", false, false }, { "scene", "qe.CScene", "GetScript" },
    { "scene", "qe.CScene", "IsContentArea", "x" }, { "scene", "qe.CScene", "IsContentObject", "x" },
    { "frame", "qe.CSceneWidget", "GetCloseButton" },
  }
  for _, row in ipairs(rows) do
    local make, class, method = makers[row[1]], row[2], row[3]
    local call = class .. "." .. method
    take_reports()
    make()[method](unpack(row, 4))
    expect_eq(take_reports()[1], nil, call .. " on a changeable object")
    expect_rows({
      { function() return __const(make())[method](unpack(row, 4)) end, error = "Can't match method to call '" .. call .. " const'" },
    })
  end
  -- Save and Clone change nothing a script sees, but they too are not for read-only views.
  expect_rows({
    { function() return __const(qe.CQuest()).Save("nowhere.xml") end,
      error = "Can't match method to call 'qe.CQuest.Save const'" },
    { function() return __const(qe.CScene()).Clone() end, error = "Can't match method to call 'qe.CScene.Clone const'" },
  })
end)

test("the cursor's hint offset is a copy of the script's own", function()
  local cursor = qe.g_Cursor.Instance()
  local offset = cursor.GetHintOffset()
  local x = offset.X
  offset.X = x + 100
  expect_eq(cursor.GetHintOffset().X, x)
  expect_eq(__get_typeex(offset), "kx.misc.FloatVector owned")
end)

test("a copied quest shares its levels and a copied level its scenes; read-only ones are not copied", function()
  local quest, level, scene = qe.CQuest(), qe.CLevel(), qe.CScene()
  level.SetId("L")
  scene.SetId("S")
  level.InsertScene(scene, nil)
  quest.InsertLevel(level, nil)
  local quest2 = qe.CQuest(quest)
  expect_eq(__get_typeex(quest2), "qe.CQuest owned")
  expect_eq(quest2.EnumLevels(), 1)
  expect_eq(qe.TreeNodeToInt(quest2.GetLevelById("L")), qe.TreeNodeToInt(quest.GetLevelById("L")), "one level")
  local level2 = qe.CLevel(quest.GetLevelById("L"))
  expect_eq(__get_typeex(level2), "qe.CLevel owned")
  expect_eq(level2.GetId().c_str(), "L")
  expect_eq(qe.TreeNodeToInt(level2.GetSceneById("S")), qe.TreeNodeToInt(level.GetSceneById("S")), "one scene")
  -- A change through one is seen through the other; the source may go first.
  quest2.GetLevelById("L").SetLuaScript(std.string("x = 1"), qe.CLevel.ScriptLevel)
  expect_eq(quest.GetLevelById("L").GetLuaScript(qe.CLevel.ScriptLevel).c_str(), "x = 1")
  quest, level, scene = nil, nil, nil
  collectgarbage()
  collectgarbage()
  expect_eq(quest2.GetLevelById("L").GetSceneById("S").GetId().c_str(), "S")
  expect_eq(level2.GetSceneById("S").GetId().c_str(), "S")
  expect_rows({
    { function() return qe.CQuest(__const(quest2)) end, error = "Can't match constructor to create qe.CQuest" },
    { function() return qe.CLevel(__const(level2)) end, error = "Can't match constructor to create qe.CLevel" },
  })
end)
