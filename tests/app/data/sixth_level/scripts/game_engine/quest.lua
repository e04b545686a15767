-- The attic's rules, in the level's own state ("qe_level"): a stick and a piece of string taken into the inventory
-- and put together into a fishing rod, which fishes a cup out of the cellar seen close through the hatch; an owl
-- that asks who the player is and remembers the answer; a tune for each scene; a candle whose flame flickers. What
-- was done is kept in the player's profile and read back at the next start. The log lines with "at" give the places
-- to click, in the window's units.

quest = quest or {}
Attic, Talk = {}, {}

local function Log(text)
  kx.diag.LogA("attic", kx.diag.LogInfo, text)
end
local function LogAt(what, at)
  Log(string.format("%s at %d %d", what, math.floor(at.X + 0.5), math.floor(at.Y + 0.5)))
end
local function Centre(widget)
  local corner, size = widget.GetAbsPos(true), widget.GetSize()
  return kx.misc.FloatVector(corner.X + size.X / 2, corner.Y + size.Y / 2)
end

local Hidden, Disable = qe.CBaseSceneObject.ObjectFlagHidden, qe.CBaseSceneObject.ObjectFlagDisable
local audio = kx.core.g_Application.GetAudioManager()
local strings = kx.misc.g_StringTable.Instance()
local answers = { "friend", "stranger" }

-- Work for the next frame, run by ManageThreads: a click's script does not open or close what it was clicked in.
local later = {}
local function Later(job) later[#later + 1] = job end

kx.lua.CLua.GetLua("qe_level").LoadScript("scripts/game_engine/calls.lua")
function wrong_click(pos)
  Log(string.format("missed at %d %d", pos.X, pos.Y))
end
-- Which tune is heard, read as the script reference says: the track groups' sound groups are all at 0 but the one
-- chosen, which rises to the music volume as the one before falls; the loudest is heard (none above 0: none).
local function PlayingMusic(ids)
  local playing, loudest = nil, 0
  for _, id in ipairs(ids) do
    local volume = audio.GetGroupVolume(id)
    if volume > loudest then playing, loudest = id, volume end
  end
  return playing
end
local heard
function ManageThreads()
  local jobs = later
  later = {}
  for _, job in ipairs(jobs) do job() end
  local now = PlayingMusic({ "attic_music", "cellar_music" }) or "none"
  if now ~= heard then
    heard = now
    Log("music heard: " .. now)
  end
end

-- The progress lives in the player's profile: 1 for a thing taken, made or found, the owl's answer by number.
local function Profile() return game.g_ProfileManager.Instance().GetCurrentProfile() end
local function Kept(name) return Profile().GetVariableValue(name) == 1 end
local function Keep(name, value) Profile().SetVariableValue(name, value or 1) end

local function Thing(id)
  return Attic.level.GetSceneById("attic").FindObjectById(id, true, false) or
    Attic.level.GetSceneById("cellar").FindObjectById(id, true, false)
end
local function Name(thing) return tostring(strings.FormatByStringsID(thing.GetHint())) end

local function Music(group)
  game.g_TrackManager.Instance().SetActiveGroup(group)
  Log("music chosen: " .. group)
end

-- The inventory: its items from the front, and the centre of each cell (the strip's cells are 64 wide).
local function Box() return Attic.strip.GetObjectsBox() end
local function ShowInventory()
  local ids = {}
  for _, id in ipairs({ "rod", "string", "stick" }) do
    if Box().FindObjectInBox(kx.StringA88("attic/" .. id)) then ids[#ids + 1] = id end
  end
  Log("inventory: " .. (#ids > 0 and table.concat(ids, " ") or "empty"))
  local corner = Attic.strip.GetAbsPos(true)
  for i, id in ipairs(ids) do
    LogAt("item " .. id, kx.misc.FloatVector(corner.X + 64 * (i - 1) + 32, corner.Y + 32))
  end
end
local function Insert(id)
  local thing = Thing(id)
  thing.RaiseObjectFlag(Hidden + Disable)
  Box().InsertObject(thing, nil)
end

local function Complete()
  Attic.done = true
  Log("level complete")
  Log("progress saved: " .. tostring(game.g_ProfileManager.Instance().Save()))
  Later(function() kx.core.g_Application.Stop() end)
end
local function CheckComplete()
  if Kept("found_cup") and Profile().GetVariableValue("owl_answer") > 0 then Complete() end
end

-- What an earlier start kept: the items back in the strip, the rod made, the cup found, the owl's answer.
local function ReadBack()
  local done = {}
  if Kept("made_rod") then
    Insert("rod")
    done[#done + 1] = "rod made"
  else
    for _, id in ipairs({ "stick", "string" }) do
      if Kept("took_" .. id) then
        Insert(id)
        done[#done + 1] = id .. " taken"
      end
    end
  end
  if Kept("found_cup") then
    Thing("cup").RaiseObjectFlag(Hidden + Disable)
    done[#done + 1] = "cup found"
  end
  local answer = answers[Profile().GetVariableValue("owl_answer")]
  if answer then done[#done + 1] = "the owl remembers a " .. answer end
  Log("read back: " .. (#done > 0 and table.concat(done, ", ") or "nothing"))
end

function quest.StartLevel(window, level, id, settings, text1, text2, flag)
  Attic.window, Attic.level = window, level
  Attic.scene = __cast(window.GetWidget("scene", true).get(), qe.CSceneWidget)
  Attic.strip = __cast(window.GetWidget("inventory", true).get(), qe.CObjectsBoxWidget)
  level.SetShowChildSceneAreas(false)
  ReadBack()
  LogAt("scene", Attic.scene.GetAbsPos(true))
  LogAt("candle", Attic.scene.GetAbsPos(true) + Thing("candle").GetPos())
  ShowInventory()
  Log("level " .. id .. " started")
  if Kept("found_cup") and Profile().GetVariableValue("owl_answer") > 0 then
    Log("level complete before")
    Attic.done = true
    Later(function() kx.core.g_Application.Stop() end)
  end
  return 1
end

function quest.ShowScene(scene)
  Log("scene " .. scene.GetId().c_str() .. " shown")
  Music("attic_music")
end

-- s1 of the stick and the string: into the inventory.
function quest.Take(self)
  quest.SetModifyFlag(true)
  local id = self.GetId().c_str()
  Insert(id)
  Keep("took_" .. id)
  audio.Play("found", -2, -2, -2, -2, -2)
  Log("took " .. id .. ": " .. Name(self))
  ShowInventory()
end

-- A click on an item holds it; a click on another while one is held puts the two together when they go together.
local function Combine(a, b)
  if not ((a == "stick" and b == "string") or (a == "string" and b == "stick")) then
    Log(a .. " and " .. b .. " do not go together")
    return
  end
  for _, id in ipairs({ "stick", "string" }) do Box().RemoveObject(kx.StringA88("attic/" .. id)) end
  Insert("rod")
  Keep("made_rod")
  Attic.held = nil
  Log("combined " .. a .. " and " .. b .. " into " .. Name(Thing("rod")))
  ShowInventory()
end

function Attic.OnChildAction(window, action, child)
  if action ~= "object_selected" then return end
  local item = __cast(child, qe.CObjectsBoxWidget).GetSelectedObject()
  if not item then return end
  local id = item.GetId().c_str()
  if Attic.held and Attic.held ~= id then
    Combine(Attic.held, id)
  else
    Attic.held = id
    Log("holding " .. id)
  end
end

-- The cellar seen close through the hatch, with its tune while it is open.
function quest.OpenCellar(self)
  quest.SetModifyFlag(true)
  if Attic.cellar then return end
  Attic.cellar = true
  Later(function()
    local templates = kx.core.g_Application.GetSettings().GetChild("GUITemplates", false)
    local cellar = qe.CSceneWidget("cellar", true, templates)
    cellar.SetScene(Attic.level.GetSceneById("cellar"))
    Attic.scene.AddWidget(cellar)
    cellar.GetScene().RunSceneScript()
    Later(function()
      local scene = cellar.GetScene()
      LogAt("cup", Attic.scene.GetAbsPos(true) + scene.GetOffset() + scene.FindObjectById("cup", true, false).GetPos())
      LogAt("close button", Centre(cellar.GetCloseButton()))
    end)
  end)
end

function quest.ShowCellar(scene)
  Log("cellar " .. scene.GetId().c_str() .. " shown")
  Music("cellar_music")
end

function quest.OnCloseScene(widget, flag)
  Log("cellar closed")
  Music("attic_music")
  Later(function()
    widget.GetParentWidget().RemoveWidget(widget)
    Attic.cellar = nil
  end)
end

-- s1 of the cup: out of reach but with the rod held.
function quest.Fish(self)
  quest.SetModifyFlag(true)
  if Attic.held ~= "rod" then
    Log("the cup is out of reach")
    return
  end
  self.RaiseObjectFlag(Hidden + Disable)
  Keep("found_cup")
  audio.Play("found", -2, -2, -2, -2, -2)
  Log("found cup: " .. Name(self) .. ", fished out with the rod")
  CheckComplete()
end

-- The owl's question: a window over the level's, whose two buttons answer it.
function quest.Talk(self)
  quest.SetModifyFlag(true)
  if Attic.talk then return end
  Later(function()
    local settings = kx.core.g_Application.GetSettings()
    local group = settings.GetChild("GUI", false).GetChildByAttributeRef("window", "id", "talk", false)
    local talk = kx.gui.CWindow()
    talk.Load(group, settings.GetChild("GUITemplates", false))
    talk.UpdateLayout()
    talk.SetOffset(200, 200)
    Attic.window.AddChildWindow(talk)
    Attic.talk = talk
    local said = answers[Profile().GetVariableValue("owl_answer")]
    Log("the owl asks: " .. tostring(strings.FormatByStringsID("$8")) .. (said and (" (last time: " .. said .. ")") or ""))
    Later(function()
      for _, id in ipairs(answers) do LogAt(id, Centre(talk.GetWidget(id, true).get())) end
    end)
  end)
end

function Talk.OnChildAction(window, action, child)
  if action ~= "pressed" then return end
  local id = child.GetId().c_str()
  for number, answer in ipairs(answers) do
    if id == answer then
      Keep("owl_answer", number)
      Log("answered the owl: " .. answer)
      window.GetParentWindow().RemoveChildWindow()
      Attic.talk = nil
      CheckComplete()
      return
    end
  end
end

function quest.OnClose()
  Log("level closed")
  return true
end
