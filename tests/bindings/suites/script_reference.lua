-- The examples of docs/script-reference.md run as a game's scripts run them, on samples/minimal (its sound
-- "found", level "room", window "quest_window"): every indented or fenced Lua block of the page, in order, in one
-- environment that holds what the page's examples name (a window, a level and its scene, a sound, a profile); the
-- entry points a block defines (quest.StartLevel, a window handler) are then called as the engine calls them.
-- A block fails on a binding report (a misspelt name, arguments no overload takes) or a Lua error. The block that
-- stops the game is compiled, and the function it calls checked to exist; the one that calls os.exit runs, and the
-- engine's os.exit refuses it here, where no game runs (Lua's own would end the harness).

local here = debug.getinfo(1, "S").source:gsub("^@", "")
local root = here:match("^(.*)/tests/bindings/suites/[^/]*$")
local page = read_file(root .. "/docs/script-reference.md")

-- The page's code blocks, each with the line it starts at: runs of lines indented by four spaces outside lists, and
-- fenced ```lua blocks.
local function Blocks(text)
  local blocks, current = {}, nil
  local number = 0
  local fenced = false
  for line in (text .. "\n"):gmatch("([^\n]*)\n") do
    number = number + 1
    local code = line:match("^    (.*)$")
    if fenced then
      if line:match("^```%s*$") then
        blocks[#blocks + 1] = current
        current, fenced = nil, false
      else
        current.lines[#current.lines + 1] = line
      end
    elseif line:match("^```lua%s*$") then
      if current then blocks[#blocks + 1] = current end
      current, fenced = { first = number + 1, lines = {} }, true
    elseif code and (current or line:match("^    %S")) then
      current = current or { first = number, lines = {} }
      current.lines[#current.lines + 1] = code
    elseif current and line == "" then
      current.lines[#current.lines + 1] = ""
    elseif current then
      blocks[#blocks + 1] = current
      current = nil
    end
  end
  if current then blocks[#blocks + 1] = current end
  return blocks
end

local app = kx.core.g_Application
-- The game's clock from here on moves only by the suite's frames (__kxtest_frame), whose times the page's countdown
-- is checked against.
__kxtest_frame()
local settings = app.GetSettings()
settings.LoadXml("properties/gui.xml")
settings.LoadXml("properties/guitemplates.xml")
local window = kx.gui.CWindow()
window.Load(settings.GetChild("GUI", false).GetChildByAttributeRef("window", "id", "quest_window", false),
  settings.GetChild("GUITemplates", false))
window.UpdateLayout()
local data = qe.g_QuestData.Instance()
data.Load()
local level = data.CreateLevel("room")
game.g_ProfileManager.Instance().CreateProfile("Reader", true)

-- The level window as the engine gives it to quest.StartLevel: its strip holds an objects box.
local strip = __cast(window.GetWidget("inventory", true).get(), qe.CObjectsBoxWidget)
strip.SetObjectsBox(qe.CObjectsBox())

local env = setmetatable({
  window = window,
  level = level,
  scene = level.GetSceneById("room"),
  sound = app.GetAudioManager().Play("found", -2, -2, -2, -2, -2),
  -- The level state's own table, which quest.lua fills.
  quest = {},
}, { __index = _G })

-- The entry points a block defines are called as the engine calls them, once each, after the block: the level's
-- start with the window and the level, the window's handler with a click on the strip's first cell, and its frame.
local called = {}
local function CallDefined()
  local start = rawget(env.quest, "StartLevel")
  if type(start) == "function" and not called.start then
    called.start = true
    expect_eq(start(window, level, "room", app.GetSettings(), "", "", false), 1, "quest.StartLevel's result")
  end
  local handlers = rawget(env, "Level")
  local handler = type(handlers) == "table" and rawget(handlers, "OnChildAction")
  if type(handler) == "function" and not called.action then
    called.action = true
    expect_true(strip.GetObjectsBox().EnumObjects() > 0, "an item in the strip before the click")
    strip.OnMouseDown(kx.misc.IntVector(1, 1), kx.gui.CBaseWidget.LeftButton, 0, false)
    expect_true(strip.GetSelectedObject(), "the item clicked")
    handler(window, "object_selected", strip)
  end
  local update = type(handlers) == "table" and rawget(handlers, "DoUpdate")
  if type(update) == "function" and not called.update then
    called.update = true
    update(window)
  end
end

local blocks = Blocks(page)
test("the page has its examples", function()
  expect_true(#blocks >= 16, "code blocks found (" .. #blocks .. ")")
end)

for _, block in ipairs(blocks) do
  local source = table.concat(block.lines, "\n")
  local name = "docs/script-reference.md:" .. block.first .. ": " .. block.lines[1]
  test(name, function()
    local chunk, problem = loadstring(source, name)
    expect_true(chunk, problem)
    if source:find("g_Application.Stop()", 1, true) then
      expect_eq(type(app.Stop), "function", "kx.core.g_Application.Stop")
      return
    end
    if source:find("os.exit(", 1, true) then
      expect_error(chunk, "no game runs here to end")
      return
    end
    setfenv(chunk, env)
    take_reports()
    local ok, message = pcall(chunk)
    if ok then ok, message = pcall(CallDefined) end
    local reports = take_reports()
    expect_true(ok, tostring(message))
    expect_eq(reports[1], nil, "the binding's report")
  end)
end
test("the examples' entry points were called", function()
  expect_true(called.start, "quest.StartLevel")
  expect_true(called.action, "Level.OnChildAction")
  expect_true(called.update, "Level.DoUpdate")
end)

-- What the page says its examples give, beyond running without a report.
test("a sound group's volume", function()
  local audio = app.GetAudioManager()
  expect_eq(audio.GetGroupVolume("nothing_set_it"), 100, "the volume of a group nothing set")
  for _, row in ipairs({ { 40, 40 }, { 140, 100 }, { -5, 0 } }) do
    audio.SetGroupVolume("page_group", row[1])
    expect_eq(audio.GetGroupVolume("page_group"), row[2], "SetGroupVolume(" .. row[1] .. ")")
  end
end)

-- The page's reading of the music heard: the loudest track group, as a switch leaves their volumes halfway through.
test("the music heard", function()
  local audio = app.GetAudioManager()
  local ids = { "page_quiet", "page_falling", "page_rising" }
  for _, row in ipairs({ { { 0, 35, 25 }, "page_falling" }, { { 0, 25, 35 }, "page_rising" }, { { 0, 0, 0 }, nil } }) do
    for i, id in ipairs(ids) do audio.SetGroupVolume(id, row[1][i]) end
    expect_eq(env.PlayingMusic(ids), row[2], "the group heard at " .. table.concat(row[1], ", "))
  end
end)

test("a hint and the string references", function()
  local strings = kx.misc.g_StringTable.Instance()
  for _, row in ipairs({ { "40", "40" }, { "$1", "a gold coin" }, { "$$1", "$1" } }) do
    expect_eq(tostring(strings.FormatByStringsID(row[1])), row[2], "FormatByStringsID(" .. row[1] .. ")")
  end
  local coin = env.scene.FindObjectById("coin", true, false)
  expect_eq(coin.GetHint().c_str(), "1", "the minimal game's hint, a bare number")
  expect_eq(strings.GetString(tonumber(coin.GetHint().c_str())), "a gold coin", "its name")
end)

test("a caption set by a script, with its references", function()
  local settings = app.GetSettings()
  local menu = kx.gui.CWindow()
  menu.Load(settings.GetChild("GUI", false).GetChildByAttributeRef("window", "id", "title_menu", false),
    settings.GetChild("GUITemplates", false))
  local play = __cast(menu.GetWidget("play", true).get(), kx.gui.CButtonWidget)
  for _, row in ipairs({ { "Zoë's turn", "Zoë's turn" }, { "Find $1", "Find a gold coin" }, { "$$5", "$5" } }) do
    play.SetText(row[1])
    expect_eq(play.GetText(), row[2], "SetText(" .. row[1] .. ")")
  end
end)

-- The page's countdown (Level.DoUpdate): the game's clock moves by each frame's time, and the label follows it.
test("the clock's countdown", function()
  local clock = app.GetTimeManager()
  local label = __cast(window.GetWidget("count", true).get(), kx.gui.CLabelWidget)
  local before = clock.GetAppTime()
  __kxtest_frame(250)
  expect_eq(clock.GetAppTime() - before, 250, "a frame of 250 ms")
  env.Level.DoUpdate(window)
  expect_eq(tostring(label.GetText()), "Hint in 30 s")
  __kxtest_frame(29000)
  env.Level.DoUpdate(window)
  expect_eq(tostring(label.GetText()), "Hint in 1 s")
  __kxtest_frame(1000)
  env.Level.DoUpdate(window)
  expect_eq(tostring(label.GetText()), "Hint")
end)

-- What the page's examples of a scene object's setters and of the inventory did, as the page says.
test("the setters' arguments", function()
  local cup = env.scene.FindObjectById("cup", true, false)
  expect_eq(cup.GetPos().X, 300, "SetPos: the centre's x")
  expect_eq(cup.GetPos().Y, 160, "SetPos: the centre's y")
  expect_eq(cup.GetSize().X, 64, "SetSize: the width")
  local color = cup.GetColor()
  expect_eq(color.Alpha .. " " .. color.Red .. " " .. color.Green .. " " .. color.Blue, "255 255 128 128",
    "SetColor: alpha, red, green, blue")
end)

test("an item taken out of the inventory by its full id", function()
  local box = strip.GetObjectsBox()
  local coin = kx.StringA88("room/coin")
  expect_false(box.FindObjectInBox(coin), "the coin is out of the strip")
  box.InsertObject(env.scene.FindObjectById("coin", true, false), nil)
  expect_true(box.FindObjectInBox(coin), "found by its full id once back")
end)
