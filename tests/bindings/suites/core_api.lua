-- kx.core: constants and globals, how calls pick their overload, the settings tree with its ownership
-- rules, the time manager with its timers and owning holders.

local core = kx.core
local app = core.g_Application

-- Every push of an engine pointer is a new Lua value: two values are the same timer or group when a
-- change through one shows through the other.
local function same(a, b)
  if a == nil or b == nil then return a == b end
  local mark = a.GetTime() + 12345
  a.SetTime(mark)
  return b.GetTime() == mark
end

local function gone(class) return "kx.core." .. class .. ": the engine object behind this value no longer exists.\n" end

test("platform and debug constants, and the globals", function()
  expect_rows({
    { "kx.core.KX_Unknown", 0 }, { "kx.core.KX_Windows", 1 }, { "kx.core.KX_MacOSX", 2 }, { "kx.core.KX_iPhone", 3 },
    { "kx.core.g_KXPlatform", 1 },
    { "kx.core.CApplication.DebugNone", 0 }, { "kx.core.CApplication.DebugCheats", 1 },
    { "kx.core.CApplication.DebugLight", 2 }, { "kx.core.CApplication.DebugHeavy", 3 },
    { "__get_typeex(kx.core.g_Application)", "kx.core.CApplication" },
  })
  -- Dropping the global's value frees nothing: the application is the engine's.
  local level = app.GetDebugLevel()
  local copy = core.g_Application
  copy = nil
  collectgarbage("collect")
  expect_eq(core.g_Application.GetDebugLevel(), level)
end)

test("classes without constructors raise when called", function()
  for _, name in ipairs({ "CApplication", "CTextureManager", "CFontManager", "CTimer", "CGroupTimer", "CTimeManager" }) do
    expect_error(function() return core[name]() end,
      "GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for kx.core." .. name .. "!\n")
  end
end)

test("the application: debug level, managers, folders, and results no class stands for", function()
  local before = app.GetDebugLevel()
  app.SetDebugLevel(7) -- stored as it is, named or not
  expect_eq(app.GetDebugLevel(), 7)
  app.SetDebugLevel(before)
  app.LimitFPS(100)
  app.LimitFPS(0)
  expect_eq(__get_typeex(app.GetTimeManager()), "kx.core.CTimeManager")
  expect_eq(__get_typeex(app.GetSettings()), "kx.core.CSettings")
  expect_eq(__get_typeex(app.GetTextureManager()), "kx.core.CTextureManager")
  expect_eq(__get_typeex(app.GetFontManager()), "kx.core.CFontManager")
  expect_true(tostring(app.GetAppDataFolder()):find("kxtest_core_api", 1, true), "the per-user folder")
  expect_eq(app.GetRenderer(), nil) -- the harness draws through no renderer
  -- The declarations are a handle with nothing to call.
  expect_eq(__get_typeex(app.GetResourceDeclarations()), "kx.core.CResourceDeclarations")
  -- Unknown names give nil, not an error; a number is no name.
  local textures, fonts = app.GetTextureManager(), app.GetFontManager()
  expect_eq(textures.GetItem("no such texture"), nil)
  expect_eq(textures.GetItem(nil), nil)
  expect_eq(fonts.GetItem("no such font"), nil)
  expect_report("Can't match method to call 'kx.core.CTextureManager.GetItem', candidates are:\n" ..
    "GetItem(const char*) const\nGetItem(const char*)\nParameters are:\n* number\nCaused by: no one can be used.\n",
    function() return textures.GetItem(5) end)
end)

test("overloads: exact, near, converted, no match, and const", function()
  local settings = core.CSettings()
  local group = core.CSettingsGroup("g")
  -- Exact (a group) and near (settings reach a group through their up-cast) both run.
  settings.AddValue("k", "v")
  settings.CopyTo(group)
  expect_eq(group.GetValue("k").c_str(), "v")
  group.CopyTo(settings)
  -- Converted: Lua strings become the id classes, numbers are truncated toward zero.
  local tm = app.GetTimeManager()
  local named = tm.AttachGroupTimer("overloads", nil)
  expect_true(same(tm.GetTimer("overloads"), named), "found by id")
  named.SetTime(2.9)
  expect_eq(named.GetTime(), 2)
  named.SetTime(-2.9)
  expect_eq(named.GetTime(), -2)
  named.SetK(true) -- a boolean where a number is expected
  expect_eq(named.GetK(), 1)
  -- No match, with the candidates and the arguments.
  expect_report("Can't match method to call 'kx.core.CTimeManager.GetTimer', candidates are:\n" ..
    "GetTimer(const kx.StringA24&)\nParameters are:\n* number\nCaused by: no one can be used.\n",
    function() return tm.GetTimer(5) end)
  expect_report("Can't match method to call 'kx.core.CTimeManager.RemoveTimer', candidates are:\n" ..
    "RemoveTimer(const kx.core.CTimer*)\nParameters are:\n* custom class: kx.core.CGroupTimer\n" ..
    "Caused by: no one can be used.\n", function() return tm.RemoveTimer(named) end)
  -- A const object offers only the const rows: a group found by a look-up cannot be changed or copied into.
  local found = settings.GetChild("nothing", false)
  expect_eq(__get_typeex(found), "kx.core.CSettingsGroup const")
  expect_report("Can't match method to call 'kx.core.CSettingsGroup.CopyTo', candidates are:\n" ..
    "CopyTo(kx.core.CSettingsGroup&) const\nParameters are:\n* custom class: const kx.core.CSettingsGroup\n" ..
    "Caused by: no one can be used.\n", function() return group.CopyTo(found) end)
  expect_report("Can't match method to call 'kx.core.CSettingsGroup.AddValue const', candidates are:\n" ..
    "AddValue(const kx.StringA88&, const std.string&)\nAddValue(const char*, const char*)\nParameters are:\n" ..
    "* string\n* string\nCaused by: no one can be used.\n", function() return found.AddValue("a", "b") end)
  -- The non-const row wins on a non-const object; the holder's const "Get" gives a const timer.
  local holder = core.CTimerWrapper(tm.AttachTimer(nil))
  expect_eq(__get_typeex(holder.Get()), "kx.core.CTimer")
  expect_eq(__get_typeex(__const(holder).Get()), "kx.core.CTimer const")
  named.Destroy()
end)

test("a settings tree built, copied and handed over by a script", function()
  local root = core.CSettings()
  local a = core.CSettingsGroup("item")
  local pointer = core.SettingsGroupPtrT(a)
  expect_eq(__get_typeex(a), "kx.core.CSettingsGroup") -- no longer owned by its Lua object
  root.AddChild(pointer, "first")
  a.AddValue("size", "3")
  -- A group given where a pointer is expected is taken over by the tree through a temporary pointer.
  local b = core.CSettingsGroup("item")
  root.AddChild(b, "")
  b.AddValue("size", "5")
  local c = core.CSettingsGroup("other")
  root.AddChild(c, "third")
  c.AddChild(core.CSettingsGroup("item"), "deep")
  pointer, a, b = nil, nil, nil
  collectgarbage("collect")
  expect_eq(root.EnumChildren(""), 3)
  expect_eq(root.EnumChildren("item"), 2)
  expect_eq(root.GetNamedChild("first", false).GetValue("size").c_str(), "3")
  expect_eq(root.GetChildByAttribute("item", "size", "5", false).GetValue("size").c_str(), "5")
  expect_eq(root.GetChildByAttributeRef("item", "size", "9", true), nil)
  expect_true(root.GetNamedChildRef("deep", true) ~= nil, "a named child found below")
  expect_eq(root.GetNamedChildRef("deep", false), nil)
  -- Siblings end with the list.
  local first = root.GetFirstChildRef()
  expect_eq(first.GetNextSiblingRef().GetNextSiblingRef().GetId().c_str(), "other")
  expect_eq(first.GetNextSiblingRef().GetNextSiblingRef().GetNextSiblingRef(), nil)
  expect_eq(root.GetNextSiblingRef(), nil)
  -- Absent: nil from the Ref forms, the empty group from the others.
  expect_eq(root.GetChildRef("missing", true), nil)
  expect_eq(root.GetChild("missing", true).GetId().c_str(), "")
  expect_eq(root.GetChild("missing", true).EnumChildren(""), 0)
  -- Values: added or replaced, counted once, listed by name.
  c.AddValue("zeta", "1")
  c.AddValue("alpha", "2")
  c.AddValue("zeta", "3")
  expect_eq(c.EnumAttributes(), 2)
  expect_eq(c.GetAttribute(0).c_str(), "alpha")
  expect_eq(c.GetAttribute(1).c_str(), "zeta")
  expect_eq(c.GetAttribute(2).c_str(), "")
  expect_eq(c.GetValue("zeta").c_str(), "3")
  expect_false(c.IsValue("beta"))
  -- A copy takes the id and values and appends deep copies after the target's own children.
  local target = core.CSettingsGroup("target")
  target.AddChild(core.CSettingsGroup("own"), "")
  target.AddValue("gone", "x")
  c.CopyTo(target)
  expect_eq(target.GetId().c_str(), "other")
  expect_false(target.IsValue("gone"))
  expect_eq(target.GetFirstChild().GetId().c_str(), "own")
  expect_true(target.GetNamedChildRef("deep", false) ~= nil, "named children keep their names")
  -- Copying a group into itself copies what it had before.
  c.CopyTo(c)
  expect_eq(c.EnumChildren(""), 2)
end)

test("groups a script does not own, cycles and removed groups are refused", function()
  local root = core.CSettings()
  expect_report("SettingsGroupPtrT: only a group that the script created and still owns can be taken over.\n",
    function() return core.SettingsGroupPtrT(app.GetSettings()) end)
  local pointer = core.SettingsGroupPtrT(core.CSettingsGroup("held"))
  expect_report("SettingsGroupPtrT: only a group that the script created and still owns can be taken over.\n",
    function() return core.SettingsGroupPtrT(pointer.get()) end)
  expect_eq(core.SettingsGroupPtrT(nil).get(), nil)
  -- An ancestor below its descendant would make every look-up endless.
  local parent = core.CSettingsGroup("parent")
  local child = core.CSettingsGroup("child")
  local childPointer = core.SettingsGroupPtrT(child)
  parent.AddChild(childPointer, "")
  local parentPointer = core.SettingsGroupPtrT(parent)
  expect_report("CSettingsGroup.AddChild: a group cannot hold itself or one of its ancestors.\n",
    function() return child.AddChild(parentPointer, "") end)
  expect_report("CSettingsGroup.AddChild: a group cannot hold itself or one of its ancestors.\n",
    function() return parent.AddChild(parentPointer, "") end)
  -- The tree held the group's only reference: once removed, the script's value refers to nothing.
  local leaf = core.CSettingsGroup("leaf")
  root.AddChild(leaf, "")
  root.RemoveChild(leaf)
  expect_eq(root.EnumChildren(""), 0)
  expect_report(gone("CSettingsGroup"), function() return leaf.GetId() end)
  expect_report(gone("CSettingsGroup"), function() return root.CopyTo(leaf) end)
end)

test("settings files load through the file system and from disk", function()
  local settings = core.CSettings()
  expect_false(settings.LoadXml("no/such/file.xml"))
  local path = __kxtest_scratch .. "/settings.xml"
  local file = io.open(path, "w")
  file:write('<?xml version="1.0"?>\n<root><group id="a" value="1"/><group id="b"/></root>\n')
  file:close()
  expect_true(settings.LoadXmlDirect(path))
  os.remove(path)
  local root = settings.GetChild("root", false)
  expect_eq(root.EnumChildren("group"), 2)
  expect_eq(root.GetChildByAttribute("group", "id", "a", false).GetValue("value").c_str(), "1")
  expect_false(core.CSettings().LoadXmlDirect(path))
end)

test("SetK truncates toward zero and keeps 8 bits", function()
  local tm = app.GetTimeManager()
  local timer = tm.AttachTimer(nil)
  local group = tm.AttachGroupTimer("", nil)
  for _, row in ipairs({ { 2.9, 2 }, { -0.5, 0 }, { -1.5, -1 }, { 200, -56 }, { 127, 127 }, { 128, -128 },
                         { 0 / 0, 0 } }) do
    timer.SetK(row[1])
    group.SetK(row[1])
    expect_eq(timer.GetK(), row[2], "timer K of " .. row[1])
    expect_eq(group.GetK(), row[2], "group K of " .. row[1])
  end
  timer.Destroy()
  group.Destroy()
end)

test("pauses nest and never go below zero", function()
  local tm = app.GetTimeManager()
  local timer = tm.AttachTimer(nil)
  timer.Pause(true)
  timer.Pause(true)
  timer.Pause(false)
  expect_true(timer.IsPaused())
  timer.Pause(false)
  expect_false(timer.IsPaused())
  timer.Pause(false)
  timer.Pause(true)
  expect_true(timer.IsPaused(), "a resume at zero is not kept")
  timer.Destroy()
end)

test("groups by id, children and removal", function()
  local tm = app.GetTimeManager()
  local group = tm.AttachGroupTimer("scene", nil)
  expect_true(same(tm.GetTimer("scene"), group), "found by id")
  expect_eq(group.GetId().c_str(), "scene")
  local child = group.AttachGroupTimer("fx")
  local timer = child.AttachTimer()
  expect_true(same(group.GetChildGroupTimer("fx"), child), "the child by id")
  expect_eq(group.GetChildGroupTimer(""), nil)
  expect_eq(tm.GetTimer(""), nil)
  tm.RemoveGroupTimer(group)
  expect_eq(tm.GetTimer("scene"), nil)
  -- Everything below went with it; removing again does nothing.
  expect_report(gone("CGroupTimer"), function() return child.GetTime() end)
  expect_report(gone("CTimer"), function() return timer.GetTime() end)
  tm.RemoveTimer(nil)
  tm.RemoveGroupTimer(nil)
end)

test("a holder's timer is removed when the holder is collected", function()
  local tm = app.GetTimeManager()
  local timer = tm.AttachTimer(nil)
  local holder = core.CTimerWrapper(timer)
  expect_true(same(holder.Get(), timer), "the held timer")
  holder = nil
  collectgarbage("collect")
  expect_report(gone("CTimer"), function() return timer.GetTime() end)
  local group = tm.AttachGroupTimer("held", nil)
  local groupHolder = core.CGroupTimerWrapper(group)
  groupHolder = nil
  collectgarbage("collect")
  expect_eq(tm.GetTimer("held"), nil)
  -- A timer removed behind its holder's back leaves the holder empty, and its collection removes nothing else.
  local removed = tm.AttachTimer(nil)
  local emptied = core.CTimerWrapper(removed)
  tm.RemoveTimer(removed)
  expect_eq(emptied.Get(), nil)
  emptied = nil
  collectgarbage("collect")
  -- An empty holder holds and removes nothing.
  expect_eq(core.CTimerWrapper(nil).Get(), nil)
  expect_eq(core.CGroupTimerWrapper(nil).Get(), nil)
  collectgarbage("collect")
end)

test("a new timer at a removed timer's address is not taken for it", function()
  -- The allocator hands a freed timer's memory to the next timer at once (a sanitizer's quarantine does not:
  -- there the case holds trivially).
  local tm = app.GetTimeManager()
  local old = tm.AttachTimer(nil)
  tm.RemoveTimer(old)
  local newer = tm.AttachTimer(nil)
  newer.SetTime(777)
  expect_report(gone("CTimer"), function() return old.SetTime(5) end)
  expect_eq(newer.GetTime(), 777)
  -- A holder whose timer was removed behind its back leaves the newcomer alone when it is collected.
  local target = tm.AttachTimer(nil)
  local holder = core.CTimerWrapper(target)
  tm.RemoveTimer(target)
  local newcomer = tm.AttachTimer(nil)
  expect_eq(holder.Get(), nil)
  holder = nil
  collectgarbage("collect")
  expect_eq(newcomer.GetTime(), 0)
  -- The same for groups.
  local oldGroup = tm.AttachGroupTimer("", nil)
  tm.RemoveGroupTimer(oldGroup)
  local newGroup = tm.AttachGroupTimer("", nil)
  expect_report(gone("CGroupTimer"), function() return oldGroup.GetTime() end)
  newer.Destroy()
  newcomer.Destroy()
  newGroup.Destroy()
end)

test("copies of holders duplicate what they hold", function()
  local tm = app.GetTimeManager()
  local source = core.CTimerWrapper(tm.AttachTimer(nil))
  source.Get().SetTime(1234)
  source.Get().SetK(-3)
  source.Get().Pause(true)
  local copy = core.CTimerWrapper(source)
  local t = copy.Get()
  expect_eq(t.GetTime(), 1234)
  expect_eq(t.GetK(), -3)
  expect_true(t.IsPaused())
  expect_false(same(t, source.Get()), "a timer of its own")
  t.SetTime(1234)
  source = nil
  collectgarbage("collect")
  expect_eq(t.GetTime(), 1234) -- the copy's timer outlives the source
  -- A group holder's copy: a new unnamed group with duplicates of the timers and child groups.
  local group = tm.AttachGroupTimer("original", nil)
  group.SetTime(70)
  group.SetK(2)
  group.AttachTimer().SetTime(10)
  group.AttachGroupTimer("inner")
  local groupHolder = core.CGroupTimerWrapper(group)
  local cloneHolder = core.CGroupTimerWrapper(groupHolder)
  local clone = cloneHolder.Get()
  expect_eq(clone.GetId().c_str(), "") -- unnamed, so never found by id
  expect_eq(clone.GetTime(), 70)
  expect_false(same(clone, group), "a group of its own")
  clone.SetTime(70)
  expect_eq(clone.GetK(), 2)
  expect_true(same(tm.GetTimer("original"), group), "the source is unchanged")
  groupHolder = nil
  collectgarbage("collect")
  expect_eq(tm.GetTimer("original"), nil)
  expect_eq(clone.GetTime(), 70)
  -- What "Get" handed out keeps its holder alive: the clone is still there while the script holds it.
  cloneHolder = nil
  collectgarbage("collect")
  expect_eq(clone.GetK(), 2)
end)
