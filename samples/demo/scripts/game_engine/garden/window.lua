-- The level window and the scene: the level's start, the scene as the profile left it, the list of things to find,
-- the side panel's messages, and the window's handlers (the buttons, Escape, the hover's name, every frame).

local common = require("scripts.game_engine.garden.common")
local places = require("scripts.game_engine.garden.places")
local progress = require("scripts.game_engine.garden.progress")
local Log, Now, Text, Profile, Hidden, Disable =
  common.Log, common.Now, common.Text, common.Profile, common.Hidden, common.Disable
local Start, ForgetThreads, Animate, LogWhenSettled, Widget, SetLabel, Replace = common.Start, common.ForgetThreads,
  common.Animate, common.LogWhenSettled, common.Widget, common.SetLabel, common.Replace
local PlaceObjects = places.PlaceObjects
local IsFound, CountFound, Load = progress.IsFound, progress.CountFound, progress.Load

-- The scene's objects and areas by id, gathered once when the scene shows.
local function Index(walk)
  local byId = {}
  while not walk.IsEnd() do
    local object = walk.Get()
    byId[object.GetId().c_str()] = object
    walk.Next()
  end
  return byId
end

function Garden.Object(id)
  return Garden.objects and Garden.objects[id]
end

function Garden.Area(id)
  return Garden.areas and Garden.areas[id]
end

-- The list shows what is still to find, by name from the string table.
function Garden.ShowList()
  local row = 1
  for _, id in ipairs(Garden.targets) do
    if not IsFound(id) then
      local object = Garden.Object(id)
      SetLabel("find" .. row, object and Text(tonumber(object.GetHint().c_str())) or id)
      row = row + 1
    end
  end
  for i = row, #Garden.targets do SetLabel("find" .. i, "") end
  -- No heading over an empty list once everything is found.
  SetLabel("list_title", row > 1 and Text(120) or "")
  SetLabel("count", string.format(Text(121), CountFound(), #Garden.targets))
end

-- A message in the side panel, gone after a few seconds (ms; Garden.statusTime by default, or nil to keep it).
Garden.statusTime = 4000
function Garden.Status(text, ms)
  Garden.statusText = text
  Garden.statusUntil = text ~= "" and Now() + (ms or Garden.statusTime) or nil
  SetLabel("status", text)
end

function quest.StartLevel(window, level, id, settings, text1, text2, flag)
  Garden.window, Garden.level = window, level
  local strip = __cast(window.GetWidget("inventory", true).get(), qe.CObjectsBoxWidget)
  quest.inventory = strip.GetObjectsBox()
  local resumed = Load()
  ForgetThreads()
  -- In play the areas are clickable but not drawn: their outlines are the editor's.
  level.SetShowChildSceneAreas(false)
  Log("level " .. id .. (resumed and " resumed" or " started") .. ", " .. level.EnumScenes() .. " scene(s)")
  local tracks = game.g_TrackManager.Instance()
  tracks.SetActiveGroup("garden_music")
  return 1
end

-- The garden as the profile left it: found objects gone, the key in the inventory or used, the shed open.
function quest.ShowScene(scene)
  Garden.scene = scene
  Garden.objects, Garden.areas = Index(scene.GetObjects()), Index(scene.GetAreas())
  PlaceObjects()
  for _, id in ipairs(Garden.targets) do
    if IsFound(id) then Garden.Object(id).SetObjectFlags(Hidden + Disable) end
  end
  if Garden.key >= 1 then
    local key = Garden.Object("key")
    key.RaiseObjectFlag(Hidden)
    if Garden.key == 1 then quest.inventory.InsertObject(key, nil) end
  end
  if Garden.key == 2 then Garden.OpenChest(true) end
  if Garden.closeup then Garden.ShowCloseup(true) end
  Garden.ShowList()
  -- Everything found: the game closed during the puzzle, which comes back.
  if CountFound() == #Garden.targets then Garden.Complete() end
  local found = {}
  for _, id in ipairs(Garden.targets) do
    if IsFound(id) then found[#found + 1] = id end
  end
  local inventory = {}
  local walk = quest.inventory.GetObjects()
  while not walk.IsEnd() do
    inventory[#inventory + 1] = walk.Get().Item.GetId().c_str()
    walk.Next()
  end
  Log(string.format("scene %s shown, %d of %d found (%s), inventory (%s)%s", scene.GetId().c_str(), CountFound(),
    #Garden.targets, table.concat(found, " "), table.concat(inventory, " "), Garden.closeup and ", shed open" or ""))
  LogWhenSettled("scene " .. scene.GetId().c_str())
end

---------------------------------------------------------------------------------------------------------------
-- The level window's handlers.

function Garden.Complete()
  Garden.complete = true
  Garden.HideHint()
  local profile = Profile()
  if profile then
    profile.SetVariableValue("garden_time", Garden.Elapsed())
    profile.SetVariableValue("garden_hints", Garden.hints)
  end
  Garden.Save("complete")
  Log(string.format("every object found in %d s with %d hints", Garden.Elapsed(), Garden.hints))
  Start(function()
    -- The last object's effect plays out before the puzzle comes.
    Animate(700, function() end)
    Replace(Garden.window, "puzzle_window")
  end)
end

-- Back to the menu, where the player is kept (not once every thing is found: the puzzle is on its way).
local function LeaveGarden(window)
  if Garden.complete or Garden.leaving then return end
  Garden.leaving = true
  Garden.Save("menu")
  Start(function() Replace(window, "main_menu") end)
end

function Garden.OnChildAction(window, action, child)
  if action ~= "pressed" then return end
  local id = child.GetId().c_str()
  if id == "hint" then
    Garden.UseHint()
  elseif id == "menu" then
    LeaveGarden(window)
  end
end

-- Escape leaves the garden (the shed's close-up too) as the Menu button does, and as it leaves the puzzle.
function Garden.OnKeyDown(window, key, keys, data, pass)
  if key == kx.gui.KX_ESC then
    LeaveGarden(window)
    return true
  end
  return window.SuperOnKeyDown(key, keys, data, pass)
end

-- Whether the object of the id is one of the things that hide in the garden (the things to find and the key).
function Garden.IsHidingThing(id)
  for _, list in ipairs({ Garden.targets, Garden.placed }) do
    for _, thing in ipairs(list) do
      if thing == id then return true end
    end
  end
  return false
end

-- The name the hover shows for an object: only what the player can click has one, nothing found, hidden or out of
-- reach behind the close-up (the engine focuses nothing under a piece drawn over a thing). A thing to find (or the
-- key, which hides as they do) has none: a sweep of the pointer would find it without looking.
function Garden.NameOf(object)
  if not object or object.ReadObjectFlag(Hidden) or object.ReadObjectFlag(Disable) or
    Garden.IsHidingThing(object.GetId().c_str()) then
    return ""
  end
  local number = tonumber(object.GetHint().c_str())
  return number and Text(number) or ""
end

-- Every frame: the hint's charge, the lock's message and the hover hint under the cursor.
function Garden.DoUpdate(window)
  if not Garden.since then return end
  local wait = Garden.HintWait()
  local bar = Widget("hint_charge", kx.gui.CProgressBarWidget)
  if bar then bar.SetValue(1 - wait / Garden.hintRecharge) end
  local hint = Widget("hint", kx.gui.CButtonWidget)
  if hint then hint.SetText(wait > 0 and string.format(Text(126), math.ceil(wait / 1000)) or Text(125)) end
  if Garden.lockedUntil and Now() >= Garden.lockedUntil then
    Garden.lockedUntil = nil
    Garden.Status("")
  elseif Garden.statusUntil and Now() >= Garden.statusUntil then
    Garden.Status("")
  end
  local hover = Widget("hover", kx.gui.CLabelWidget)
  if hover and Garden.level then
    local text = Garden.NameOf(Garden.level.GetFocusedObject())
    local at = kx.gui.g_Cursor.Instance().GetPosition()
    local origin = window.GetAbsPos(true)
    if text ~= Garden.hovering then
      Garden.hovering = text
      Log("hover: " .. (text ~= "" and text or "no name"))
    end
    hover.SetText(text)
    hover.SetOffset(math.floor(at.X - origin.X - 100), math.floor(at.Y - origin.Y + 24))
  end
end
