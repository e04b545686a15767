-- A level run through the game's bindings, as a game's scripts run it: the quest image loaded from the fixture
-- game's properties/quest.xml, the level started in its own state ("qe_level") by qe.StartLevel, then scripted
-- clicks, hovers and closes, each checked against the calls the engine made into the level's quest.lua (recorded
-- there into level_calls, in order), and the mini-game widget of gui.xml driven through the widget manager.

local app = kx.core.g_Application
app.GetSettings().LoadXml("gui.xml")
app.GetSettings().LoadXml("guitemplates.xml")
local windows = app.GetSettings().GetChild("GUI", false)
local templates = app.GetSettings().GetChild("GUITemplates", false)

level_calls = {}
-- The calls recorded since the last look, one per line.
local function Calls()
  local text = table.concat(level_calls, "\n")
  level_calls = {}
  return text
end

local function LoadWindow(id)
  local window = kx.gui.CWindow()
  window.Load(windows.GetChildByAttribute("window", "id", id, false), templates)
  return window
end

-- The log lines written since the suite began.
local function LogText() return read_file(__kxtest_log) or "" end
local function Count(text, what)
  local n, from = 0, 1
  while true do
    local at = string.find(text, what, from, true)
    if not at then return n end
    n, from = n + 1, at + #what
  end
end

local levelLua = kx.lua.CLua("qe_level", false)
local data = qe.g_QuestData.Instance()
data.Load()
local level = data.CreateLevel("L1")
local window = LoadWindow("level_window")
window.SetSize(400, 350)
app.SetMainWindow(window)
__kxtest_frame()
qe.g_LuaThreadManager.Instance().SetLua(levelLua)
local started = qe.StartLevel(levelLua, window, level, "main", app.GetSettings(), "Record('init script')", "t1", "t2",
  true)
local sceneWidget = __cast(window.GetWidget("scene", true).get(), qe.CSceneWidget)
local strip = __cast(window.GetWidget("inventory", true).get(), qe.CObjectsBoxWidget)
local startCalls = Calls()

test("the quest image gives both levels and nothing for an unknown id", function()
  expect_eq(level.GetId().c_str(), "L1")
  expect_eq(level.EnumScenes(), 2)
  expect_eq(data.CreateLevel("L2").GetSceneById("hall").GetId().c_str(), "hall")
  expect_eq(data.CreateLevel("L3"), nil)
  expect_eq(level.GetSceneById("nowhere"), nil)
  local main = level.GetSceneById("main")
  expect_true(main.ReadFlag(qe.CScene.FlagMainScene))
  expect_eq(main.IsContentArea("door").GetId().c_str(), "door")
  expect_eq(main.IsContentObject("door"), nil)
end)

test("qe.StartLevel gives what quest.StartLevel returned, after the init, start, level and scene scripts", function()
  expect_eq(started, 42)
  expect_eq(startCalls, table.concat({ "StartLevel L1 main t1 t2 true", "init script", "start script", "level script",
    "scene script main" }, "\n"))
  expect_eq(sceneWidget.GetScene().GetId().c_str(), "main")
  expect_eq(sceneWidget.GetSceneId().c_str(), "main")
  -- A script's own call runs the state's close and gives its answer each time.
  expect_eq(qe.OnClose(levelLua), true)
  expect_eq(qe.OnClose(levelLua), true)
  expect_eq(Calls(), "OnClose\nOnClose")
end)

-- The scene widget's own click handling for the key (its picture has no pixels to hit without a device here).
test("a click on the key runs the click order and puts the key into the inventory", function()
  local key = level.GetSceneById("main").IsContentObject("key")
  sceneWidget.RunMouseCickScript(key, kx.misc.FloatVector(100, 100))
  expect_eq(Calls(), table.concat({
    "IsClikThread", "SetModifyFlag false", "SetClickPos 100 100", "SetScriptObject key",
    "CreateScript __object_script key", "pre_click_event", "Take key", "SetModifyFlag true", "wrone_item_click",
    "post_click_event", "GetModifyFlag", "right_click 100 100", "clear_cursor" }, "\n"))
  local box = strip.GetObjectsBox()
  expect_eq(box.EnumObjects(), 1)
  expect_true(box.FindObjectInBox(box.GetObject(0).Item.get().GetFullId().c_str()))
  expect_eq(box.GetObject(0).Item.get().GetId().c_str(), "key")
  expect_true(level.GetSceneById("main").IsContentObject("key").ReadObjectFlag(
    qe.CBaseSceneObject.ObjectFlagHidden))
  -- The inventory click of the key runs its own script.
  sceneWidget.RunIventoryClickScript(box.GetObject(0).Item.get())
  expect_eq(Calls(), "SetScriptObject key\nCreateScript __object_script key\npre_click_event\n" ..
    "inventory click key\npost_click_event")
end)

test("a click on empty space runs the miss order", function()
  sceneWidget.OnMouseDown(kx.misc.IntVector(10, 150), kx.gui.CBaseWidget.LeftButton, 0, false)
  expect_eq(Calls(), "IsClikThread\nAllowChangeCursor\nwrong_click 10 150\nclear_cursor")
  -- A click while a click's thread runs does nothing more.
  levelLua.Run(std.string("click_thread = true"))
  sceneWidget.OnMouseDown(kx.misc.IntVector(10, 150), kx.gui.CBaseWidget.LeftButton, 0, false)
  levelLua.Run(std.string("click_thread = false"))
  expect_eq(Calls(), "IsClikThread")
end)

test("the door's area opens the close-up scene, whose button closes it in the close order", function()
  sceneWidget.OnMouseDown(kx.misc.IntVector(350, 250), kx.gui.CBaseWidget.LeftButton, 0, false)
  expect_eq(Calls(), table.concat({
    "IsClikThread", "SetModifyFlag false", "SetClickPos 350 250", "SetScriptObject door",
    "CreateScript __object_script door", "pre_click_event", "OpenCloseUp", "wrone_item_click", "post_click_event",
    "GetModifyFlag", "right_click 350 250", "clear_cursor" }, "\n"))
  local closeup = __cast(sceneWidget.GetWidgets().Get().get(), qe.CSceneWidget)
  expect_eq(closeup.GetSceneId().c_str(), "closeup")
  expect_false(closeup.IsDead())
  local button = closeup.GetCloseButton()
  expect_true(button ~= nil, "close button")
  button.OnButtonPressed()
  expect_eq(Calls(), "_OnCloseScene closeup false\nOnCloseScene closeup false\nOnLevelChanged")
  expect_true(closeup.IsDead())
end)

test("a missing callback is reported by name and the click goes on to its end", function()
  levelLua.Run(std.string("saved_right_click = quest.right_click quest.right_click = nil"))
  sceneWidget.RunMouseCickScript(level.GetSceneById("main").FindObjectById("closed", true, false),
    kx.misc.FloatVector(300, 100))
  levelLua.Run(std.string("quest.right_click = saved_right_click"))
  expect_eq(Calls(), table.concat({
    "IsClikThread", "SetModifyFlag false", "SetClickPos 300 100", "SetScriptObject drawer",
    "CreateScript __object_script drawer", "pre_click_event", "drawer click", "SetModifyFlag true",
    "wrone_item_click", "post_click_event", "GetModifyFlag", "clear_cursor" }, "\n"))
  -- Looked up at the call: the missing one is skipped and said once in the log, not at every click.
  expect_eq(Count(LogText(), "quest.right_click is not defined in scripts/game_engine/quest.lua: the engine's call is skipped"), 1)
  expect_eq(Count(LogText(), "can't find function quest.right_click"), 0)
  -- An object without a click script still completes the click, through the empty script function.
  sceneWidget.RunMouseCickScript(level.GetSceneById("main").IsContentObject("plain"), kx.misc.FloatVector(200, 40))
  expect_eq(Calls(), table.concat({
    "IsClikThread", "SetModifyFlag false", "SetClickPos 200 40", "SetScriptObject plain",
    "CreateScript empty_script_function plain", "empty_script_function plain", "GetModifyFlag",
    "wrong_click 200 40", "clear_cursor" }, "\n"))
end)

test("a script that does not compile never runs the previous one in its place", function()
  level.SetLuaScript(std.string("this is not lua"), qe.CLevel.ScriptLevel)
  level.RunLevelScript()
  expect_eq(Calls(), "") -- not "level script" again
  -- Named as the quest file's script, at the script's own line.
  expect_true(Count(LogText(), "[lua][3]: properties/quest.xml: level \"L1\": s1, line 1: ") >= 1)
  local plain = level.GetSceneById("main").IsContentObject("plain")
  plain.SetLuaScript(std.string("this is not lua either"), qe.CBaseSceneObject.ScriptMouseClick)
  sceneWidget.RunMouseCickScript(plain, kx.misc.FloatVector(200, 40))
  plain.SetLuaScript(std.string(""), qe.CBaseSceneObject.ScriptMouseClick)
  -- The click's bookkeeping completes, and its report stands for it: it is no miss, as a run-time error is none.
  expect_eq(Calls(), table.concat({
    "IsClikThread", "SetModifyFlag false", "SetClickPos 200 40", "SetScriptObject plain",
    "CreateScript empty_script_function plain", "empty_script_function plain", "GetModifyFlag",
    "clear_cursor" }, "\n"))
  expect_true(Count(LogText(), 'object "plain" (level "L1", scene "main"): s1, line 1: ') >= 1)
end)

-- Raises value at this line, whatever it is.
local function Raiser(value) return function() error(value) end end
local raiserLine = debug.getinfo(Raiser(nil), "S").linedefined

test("an error of any value from a window or button handler or a click script is logged once, with its place", function()
  Failing = {}
  local window = LoadWindow("failing_window")
  window.SetSize(400, 300)
  local button = kx.gui.CButtonWidget(kx.graphics.CImage(""), nil, "b", 0, 0)
  window.AddWidget(button)
  local plain = level.GetSceneById("main").IsContentObject("plain")
  -- Each value as Lua source, and the text its report gives.
  local values = {
    { "'broke'", "broke" },
    { "{}", "(error object is a table value)" },
    { "setmetatable({}, { __tostring = function() return 'told by its table' end })", "told by its table" },
    { "nil", "(error object is nil)" },
    { "false", "(error object is false)" },
  }
  -- Each way in: how it is made to raise the value, how it is driven, and the places its report names.
  local handlerAt = "qe_level.lua:" .. raiserLine .. ": "
  local paths = {
    { "window handler", function(code) Failing.OnMouseUp = Raiser(loadstring("return " .. code)()) end,
      function() window.OnMouseUp(kx.misc.IntVector(5, 5), 0, 0, true) end,
      { handlerAt, "\nCalled by the engine as Failing.OnMouseUp." } },
    { "button handler", function(code) Failing.OnChildAction = Raiser(loadstring("return " .. code)()) end,
      function() button.OnButtonPressed() end, { handlerAt, "\nCalled by the engine as Failing.OnChildAction." } },
    { "click script",
      function(code) plain.SetLuaScript(std.string("error(" .. code .. ")"), qe.CBaseSceneObject.ScriptMouseClick) end,
      function() sceneWidget.RunMouseCickScript(plain, kx.misc.FloatVector(200, 40)) end,
      { "\nCalled by the engine as CreateScript for properties/quest.xml: object \"plain\" (level \"L1\", scene \"main\")" } },
  }
  for _, path in ipairs(paths) do
    local name, raise, drive, places = unpack(path)
    for _, value in ipairs(values) do
      local case = name .. " raising " .. value[1]
      raise(value[1])
      local mark = #LogText()
      drive()
      take_reports()
      local log = LogText():sub(mark + 1)
      expect_eq(Count(log, "caption: Lua Error\nmessage: "), 1, case .. ": " .. log)
      local report = log:match("caption: Lua Error\nmessage: (.-)\n%[") or log:match("caption: Lua Error\nmessage: (.*)")
      expect_true(report:find(value[2], 1, true), case .. " says " .. value[2] .. ": " .. report)
      expect_true(report:find("\nstack traceback:\n", 1, true), case .. " has its traceback: " .. report)
      for _, place in ipairs(places) do
        expect_true(report:find(place, 1, true), case .. " names " .. place .. ": " .. report)
      end
      -- A click whose script failed is no miss.
      expect_false(Calls():find("wrong_click", 1, true), case .. " counted a miss")
    end
  end
  plain.SetLuaScript(std.string(""), qe.CBaseSceneObject.ScriptMouseClick)
  Failing = nil
end)

test("hovering the door runs the hover calls; leaving it drops the game cursor", function()
  __kxtest_input("move", 350, 250, 0)
  expect_eq(Calls(), "IsClikThread\nSetGameCursor " .. level.GetSceneById("main").IsContentArea("door").GetFullId().c_str())
  expect_eq(level.GetFocusedObject().GetId().c_str(), "door")
  __kxtest_input("move", 10, 150, 0)
  expect_eq(Calls(), "IsClikThread\nDropGameCursor")
  expect_eq(level.GetFocusedObject(), nil)
end)

test("the level script hides the outlines of areas in play", function()
  expect_false(level.GetShowChildSceneAreas())
end)

-- The mini-game window of gui.xml, loaded once the level's state defines the mini-game's table.
local games = LoadWindow("minigame_window")
games.SetSize(200, 100)
local game = __cast(games.GetWidget("mg", true).get(), kminigames.CMiniGameWidget)
local loadCalls = Calls()
MiniGameWindow = { actions = {} }
function MiniGameWindow.OnChildAction(w, action, child) MiniGameWindow.actions[#MiniGameWindow.actions + 1] = action end

test("the mini-game widget of gui.xml runs mg.OnLoad once in the level's state", function()
  expect_eq(loadCalls, "mg.OnLoad mg")
  -- Names are read-only std.string objects that refer to the widget's own.
  expect_eq(__get_typeex(game.GetGroupScriptName()), "std.string const")
  expect_eq(tostring(game.GetGroupScriptName()), "mg.")
  expect_eq(tostring(game.GetOnLoadScriptName()), "mg.OnLoad")
  expect_eq(tostring(game.GetOnKeyDownScriptName()), "OnKeyDown")
  expect_eq(__get_typeex(game.GetLuaTableName()), "std.string const owned")
  expect_rows({
    { function() return game.GetOnKeyDownScriptName().append("x") end, error = "Can't match method to call" },
    { function() return __const(__cast(games.GetWidget("mg", true).get(), kminigames.CMiniGameWidget)).GetLuaTableName() end,
      error = "Can't match method to call 'kminigames.CMiniGameWidget.GetLuaTableName const'" },
  })
  -- The level's kminigames.g_MainLua is the level's state itself.
  expect_true(levelLua.Run(std.string("assert(kminigames.g_MainLua.GetId().c_str() == 'qe_level')")))
end)

test("key and mouse events reach the mini-game's handlers; true stops the base, false falls back", function()
  app.SetMainWindow(games)
  __kxtest_frame()
  __kxtest_input("key", 65, 0, 0)
  __kxtest_input("key", 66, 0, 0)
  expect_eq(Calls(), "mg.OnKeyDown 65 true\nmg.OnKeyDown 66 true")
  -- Taken at its first delivery, the press goes no further; left to the widget, it comes again as a broadcast.
  __kxtest_input("down", 20, 30, 1, 0)
  expect_eq(Calls(), "mg.OnMouseDown 20 30 1 false")
  levelLua.Run(std.string("mg.mouse_answer = nil"))
  __kxtest_input("down", 20, 30, 0, 0)
  levelLua.Run(std.string("mg.mouse_answer = true"))
  -- No answer: one report, and the widget base takes the press.
  expect_eq(Calls(), "mg.OnMouseDown 20 30 0 false")
  expect_eq(Count(LogText(),
    "[lua][3]: CallLuaFunction: return value can't be converted to desired type. mg.OnMouseDown: the engine takes a "
      .. "boolean (bool), the script returned nil (or nothing)."), 1)
  local size = game.GetPreferredSize()
  expect_eq(size.X, 10)
  expect_eq(size.Y, 500)
  expect_true(levelLua.Run(std.string("assert(mg.size_view == 'kminigames.CMiniGameWidget const')")),
    "the preferred-size handler gets the widget read-only")
end)

test("OnEndGame gives the parent end_game; a widget without a parent tells no one", function()
  game.SetGameResult(0.25)
  expect_eq(game.GetGameResult(), 0.25)
  game.OnEndGame()
  expect_eq(table.concat(MiniGameWindow.actions, " "), "end_game")
  kminigames.CMiniGameWidget("alone").OnEndGame()
  kminigames.CMiniGameWidget().OnEndGame()
  expect_eq(table.concat(MiniGameWindow.actions, " "), "end_game")
end)

test("a mini-game widget made by a script lives on in its smart pointer; nil gives an empty one", function()
  local held = kminigames.CMiniGameWidgetPtrT(kminigames.CMiniGameWidget("held"))
  collectgarbage()
  collectgarbage()
  held.get().SetGroupScriptName(std.string("g."))
  expect_eq(tostring(held.get().GetLuaTableName()), "g")
  expect_eq(kminigames.CMiniGameWidgetPtrT(nil).get(), nil)
end)
