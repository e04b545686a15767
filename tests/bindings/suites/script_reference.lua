-- The examples of docs/script-reference.md run as a game's scripts run them, on samples/minimal (its sound
-- "found", level "room", window "quest_window"): every indented code block of the page, in order, in one
-- environment that holds what the page's examples name (a window, a level and its scene, a sound, a profile).
-- A block fails on a binding report (a misspelt name, arguments no overload takes) or a Lua error. The block that
-- ends the game is compiled, and the function it calls checked to exist.

local here = debug.getinfo(1, "S").source:gsub("^@", "")
local root = here:match("^(.*)/tests/bindings/suites/[^/]*$")
local page = read_file(root .. "/docs/script-reference.md")

-- The page's code blocks: runs of lines indented by four spaces outside lists, each with the line it starts at.
local function Blocks(text)
  local blocks, current = {}, nil
  local number = 0
  for line in (text .. "\n"):gmatch("([^\n]*)\n") do
    number = number + 1
    local code = line:match("^    (.*)$")
    if code and (current or line:match("^    %S")) then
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

local env = setmetatable({
  window = window,
  level = level,
  scene = level.GetSceneById("room"),
  sound = app.GetAudioManager().Play("found", -2, -2, -2, -2, -2),
}, { __index = _G })

local blocks = Blocks(page)
test("the page has its examples", function()
  expect_true(#blocks >= 12, "code blocks found (" .. #blocks .. ")")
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
    local reports = take_reports()
    expect_true(ok, tostring(message))
    expect_eq(reports[1], nil, "the binding's report")
  end)
end
