-- The examples of docs/script-reference.md run as a game's scripts run them, on samples/minimal (its sound
-- "found", level "room", window "quest_window"): every indented or fenced Lua block of the page, in order, in one
-- environment that holds what the page's examples name (a window, a level and its scene, a sound, a profile); the
-- entry points a block defines (quest.StartLevel, a window handler) are then called as the engine calls them.
-- A block fails on a binding report (a misspelt name, arguments no overload takes) or a Lua error. The block that
-- ends the game is compiled, and the function it calls checked to exist.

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
-- start with the window and the level, and the window's handler with a click on the strip's first cell.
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
end)
