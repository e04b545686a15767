local common = require("scripts.game_engine.garden.common")
local places = require("scripts.game_engine.garden.places")
local Log, Profile, Start, Animate, LogWhenSettled, Replace =
  common.Log, common.Profile, common.Start, common.Animate, common.LogWhenSettled, common.Replace
local NewSeed = places.NewSeed

-- The mini-game: a sliding puzzle of nine 96-pixel tiles, the gap where the last one belongs. Each new puzzle is
-- shuffled by a walk of the gap of its own (so it can always be solved); the tiles are kept in the profile at every
-- move ("garden_puzzle", see EncodeTiles), so that the menu (its button, or Escape) and Continue, or a restart, bring
-- the puzzle back as it was left. Solved, the whole picture shows for a moment before the level complete window.

Puzzle = {}
local tileSize = 96
Puzzle.walk, Puzzle.wholeTime = 24, 1800

local function PlaceTiles()
  for cell, tile in pairs(Puzzle.cells) do
    if tile ~= 9 then
      Puzzle.images[tile].SetOffset((cell - 1) % 3 * tileSize, math.floor((cell - 1) / 3) * tileSize)
    end
  end
end

local function Solved()
  for cell = 1, 9 do
    if Puzzle.cells[cell] ~= cell then return false end
  end
  return true
end

local function GapCell()
  for c = 1, 9 do
    if Puzzle.cells[c] == 9 then return c end
  end
end

-- The cells beside cell c (1 to 9, row by row).
local function Neighbours(c)
  local column, row, list = (c - 1) % 3, math.floor((c - 1) / 3), {}
  if column > 0 then list[#list + 1] = c - 1 end
  if column < 2 then list[#list + 1] = c + 1 end
  if row > 0 then list[#list + 1] = c - 3 end
  if row < 2 then list[#list + 1] = c + 3 end
  return list
end

-- The gap wanders Puzzle.walk steps from the solved picture, never straight back, on the game's generator: a
-- fixed KX_GARDEN_SEED gives the same puzzle every time, as it gives the same garden.
local function Shuffle()
  local seed = NewSeed()
  local state = (seed + 7919) % 2147483646 + 1
  local cells = {}
  for c = 1, 9 do cells[c] = c end
  local gap, last = 9, nil
  local steps = 0
  while steps < Puzzle.walk or Solved() do
    local choices = {}
    for _, n in ipairs(Neighbours(gap)) do
      if n ~= last then choices[#choices + 1] = n end
    end
    state = state * 16807 % 2147483647
    local n = choices[state % #choices + 1]
    cells[gap], cells[n] = cells[n], 9
    last, gap = gap, n
    steps = steps + 1
    Puzzle.cells = cells
  end
end

-- The tiles as one number: a base-9 digit per cell, plus one (0 is "no puzzle under way").
local function EncodeTiles()
  local code = 0
  for c = 9, 1, -1 do code = code * 9 + (Puzzle.cells[c] - 1) end
  return code + 1
end

-- nil unless the number holds each tile once (a damaged save starts a new puzzle).
local function DecodeTiles(code)
  if code < 1 or code ~= math.floor(code) or code > 9 ^ 9 then return nil end
  code = code - 1
  local cells, seen = {}, {}
  for c = 1, 9 do
    local tile = code % 9 + 1
    if seen[tile] then return nil end
    seen[tile], cells[c] = true, tile
    code = math.floor(code / 9)
  end
  return cells
end

local function TileLine()
  local names = {}
  for c = 1, 9 do names[c] = Puzzle.cells[c] == 9 and "_" or tostring(Puzzle.cells[c]) end
  return table.concat(names, " ")
end

local function SaveTiles(why)
  local profile = Profile()
  if not profile then return end
  profile.SetVariableValue("garden_puzzle", Puzzle.over and 0 or EncodeTiles())
  profile.SetVariableValue("garden_puzzle_moves", Puzzle.moves)
  game.g_ProfileManager.Instance().Save()
  Log("puzzle " .. why .. ", tiles " .. TileLine())
end

function Puzzle.OnLoad(widget)
  Puzzle.images, Puzzle.over = {}, false
  for tile = 1, 9 do
    local image = kx.gui.CImageWidget("puzzle_tile" .. (tile - 1), "tile" .. tile, 0, 0)
    widget.AddWidget(image)
    Puzzle.images[tile] = image
  end
  -- The last tile is the gap's: it shows when the picture is whole.
  Puzzle.images[9].SetOffset(2 * tileSize, 2 * tileSize)
  Puzzle.images[9].AddFlags(kx.gui.CBaseWidget.FlagHidden)
  local profile = Profile()
  local kept = profile and DecodeTiles(profile.GetVariableValue("garden_puzzle"))
  if kept then
    Puzzle.cells, Puzzle.moves = kept, profile.GetVariableValue("garden_puzzle_moves")
  else
    Shuffle()
    Puzzle.moves = 0
  end
  PlaceTiles()
  widget.SetOnMouseDownScriptName("OnMouseDown")
  Puzzle.widget, Puzzle.placeLogged = widget, false
  Log("puzzle shown")
  SaveTiles(kept and "kept" or "shuffled")
  LogWhenSettled("puzzle")
end

-- The whole picture: the last tile fades in where the gap was.
local function ShowWhole()
  local last = Puzzle.images[9]
  last.SetColor(0x00FFFFFF)
  last.RemFlags(kx.gui.CBaseWidget.FlagHidden)
  last.AddEffect(kx.gui.CColorChangeEffect(0xFFFFFFFF, 500, 0, nil))
  Log("puzzle picture whole")
end

function Puzzle.OnMouseDown(widget, pos, button, keys, broadcast)
  if Puzzle.over then return true end
  local column, row = math.floor(pos.X / tileSize), math.floor(pos.Y / tileSize)
  if column < 0 or column > 2 or row < 0 or row > 2 then return false end
  local cell = row * 3 + column + 1
  local gap = GapCell()
  local gapColumn, gapRow = (gap - 1) % 3, math.floor((gap - 1) / 3)
  if math.abs(gapColumn - column) + math.abs(gapRow - row) ~= 1 then return true end
  Puzzle.cells[gap], Puzzle.cells[cell] = Puzzle.cells[cell], 9
  Puzzle.moves = Puzzle.moves + 1
  PlaceTiles()
  kx.core.g_Application.GetAudioManager().Play("click", -2, -2, -2, -2, -2)
  if Solved() then
    Puzzle.over = true
    SaveTiles("move " .. Puzzle.moves)
    Log("puzzle solved in " .. Puzzle.moves .. " moves")
    ShowWhole()
    widget.SetGameResult(Puzzle.moves)
    widget.OnEndGame()
  else
    SaveTiles("move " .. Puzzle.moves)
  end
  return true
end

PuzzleWindow = {}

-- The first frame, once the window has its place: where the tiles lie on the screen, for whoever clicks them.
function PuzzleWindow.DoUpdate(window)
  if Puzzle.placeLogged or not Puzzle.widget then return end
  Puzzle.placeLogged = true
  local at = Puzzle.widget.GetAbsPos(true)
  Log(string.format("puzzle tiles at %d,%d, %d pixels each", at.X, at.Y, tileSize))
  Puzzle.widget = nil
end

-- Back to the menu, the puzzle kept (from a thread, so that the window whose handler runs stays until it is over).
local function LeavePuzzle(window)
  if Puzzle.over or Puzzle.leaving then return end
  Puzzle.leaving = true
  SaveTiles("left")
  Start(function()
    Replace(window, "main_menu")
    Puzzle.leaving = false
  end)
end

-- The mini-game reports its end to its window: the whole picture shows for a moment, then the level complete window
-- follows.
function PuzzleWindow.OnChildAction(window, action, child)
  if action == "pressed" and child.GetId().c_str() == "menu" then
    LeavePuzzle(window)
  elseif action == "end_game" then
    Start(function()
      Animate(Puzzle.wholeTime, function() end)
      Replace(window, "level_complete")
    end)
  end
end

-- Escape leaves the puzzle as its Menu button does.
function PuzzleWindow.OnKeyDown(window, key, keys, data, pass)
  if key == kx.gui.KX_ESC then
    LeavePuzzle(window)
    return true
  end
  return window.SuperOnKeyDown(key, keys, data, pass)
end
