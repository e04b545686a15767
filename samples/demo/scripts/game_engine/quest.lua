-- The garden level's rules, run in the level's own state ("qe_level") at every level start. The engine calls the
-- functions below by name: the click road (IsClikThread, quest.SetModifyFlag, quest.SetClickPos, CreateScript,
-- quest.GetModifyFlag, quest.right_click or wrong_click, clear_cursor), the hover calls of cursor_lua_widget and
-- ManageThreads once per frame. The level window's events go to the table Garden.
--
-- Where the player is lives in the current profile's variables, saved at every change and when the game closes,
-- so that Continue after a restart resumes there: "garden_found" (a bit per object of Garden.targets),
-- "garden_key" (0 in the scene, 1 in the inventory, 2 used on the chest), "garden_closeup" (the shed is open),
-- "garden_elapsed" (seconds played), "garden_hint_wait" (milliseconds until the hint is ready), "garden_hints"
-- (hints used), "garden_places" (where each thing hides, see Garden.places), "garden_puzzle" and
-- "garden_puzzle_moves" (the sliding puzzle's tiles and moves while it is under way, 0 before) and "garden_state" (1
-- under way, the sliding puzzle included; 2 once the level complete window has its score).

quest = quest or {}
Garden = Garden or {}

-- The things to find, in the order of the list (each object's "hint" is the number of its name).
Garden.targets = { "coin", "cup", "feather", "apple", "bell", "book", "shell", "leaf", "gem", "candle" }
Garden.hintRecharge = 30000

-- Where each thing may hide: three places each, drawn anew for every new game and kept in the profile, so two games
-- differ and Continue shows the same garden. A place is the centre in scene pixels, the turn in radians and the
-- colour its surroundings cast on it (0xRRGGBB, multiplied in). Most places are partly behind a "front_" piece of
-- the scene (a bush, the reeds, a tuft of grass), which is drawn over the things and answers no click.
Garden.places = {
  coin = { { 194, 292, 0, 0xD8E8C8 }, { 306, 176, 0, 0xF0E0C0 }, { 288, 268, 0, 0xD0D8C0 } },
  cup = { { 136, 318, 0, 0xC8D8C0 }, { 552, 200, 0.1, 0xD8D0C0 }, { 372, 174, 0, 0xE0D8C8 } },
  feather = { { 284, 234, -0.3, 0xD8E0D0 }, { 404, 262, 1.2, 0xF0E8D8 }, { 180, 128, -1.0, 0xC8D8C0 } },
  apple = { { 118, 96, 0, 0xD0C8C0 }, { 28, 318, 0, 0xC8D8C0 }, { 440, 172, 0, 0xE8D8D0 } },
  bell = { { 62, 130, 0.2, 0xC8C8B8 }, { 532, 140, 0, 0xD8D0C0 }, { 610, 352, -0.3, 0xE0D0E0 } },
  book = { { 545, 168, 0.15, 0xC8C0B0 }, { 178, 372, 0.5, 0xC8D8C8 }, { 330, 374, -0.2, 0xD8E8C8 } },
  shell = { { 60, 285, 0.3, 0xD8D0C8 }, { 232, 266, 0, 0xD0D8C8 }, { 300, 345, -0.4, 0xE8E0D0 } },
  leaf = { { 250, 178, 0.8, 0xD0B8A0 }, { 512, 300, -0.5, 0xB8C8A0 }, { 548, 360, 1.9, 0xD0C8B0 } },
  key = { { 440, 226, 0.4, 0xD8D8C0 }, { 26, 268, -0.6, 0xC8D8B0 }, { 600, 240, 2.2, 0xD0D8C0 } },
  -- On the shelves of the shed's close-up.
  candle = { { 260, 200, 0, 0xFFFFFF }, { 420, 120, 0, 0xFFFFFF }, { 180, 280, 0, 0xFFFFFF } },
}
-- The order of the choices in the saved number, one base-3 digit each: never reorder, only append.
Garden.placed = { "coin", "cup", "feather", "apple", "bell", "book", "shell", "leaf", "key", "candle" }
-- Sizes in pixels at the front edge of the lawn; further back a thing is smaller, down to three quarters at the
-- hedge. The close-up is a near view: its candle keeps its size.
Garden.sizes = { coin = 18, cup = 30, feather = 40, apple = 26, bell = 28, book = 36, shell = 24, leaf = 28, key = 32,
  candle = 40 }
Garden.missWindow, Garden.missCount, Garden.lockTime = 2000, 3, 4000

local function Log(text)
  kx.diag.LogA("garden", kx.diag.LogInfo, text)
end

local function Now()
  return kx.core.g_Application.GetTimeManager().GetAppTime()
end

local function Text(id)
  local text = kx.misc.g_StringTable.Instance().GetString(id)
  return text and tostring(text) or ("#" .. id)
end

local function Profile()
  return game.g_ProfileManager.Instance().GetCurrentProfile()
end

local Hidden, Disable = qe.CBaseSceneObject.ObjectFlagHidden, qe.CBaseSceneObject.ObjectFlagDisable

---------------------------------------------------------------------------------------------------------------
-- Script threads: object scripts and the level's own effects run as coroutines; ManageThreads resumes the
-- sleeping ones each frame. Sleep waits on the application's clock, so an effect lasts as long on a slow machine.
local threads = {}

local function Resume(co)
  local ok, err = coroutine.resume(co)
  if not ok then Log("script error: " .. tostring(err)) end
end

local function Start(f, ...)
  local args = { ... }
  local co = coroutine.create(function() f(unpack(args)) end)
  Resume(co)
  if coroutine.status(co) ~= "dead" then threads[#threads + 1] = co end
end

function CreateScript(name, subject)
  local f = _G[name]
  if type(f) == "function" then Start(f, subject) end
end

function ManageThreads()
  for i = #threads, 1, -1 do
    Resume(threads[i])
    if coroutine.status(threads[i]) == "dead" then table.remove(threads, i) end
  end
end

-- Calls step(t) with t from 0 to 1 over ms milliseconds of application time, one step a frame.
local function Animate(ms, step)
  local start = Now()
  while true do
    local t = math.min(1, (Now() - start) / ms)
    step(t)
    if t >= 1 then return end
    coroutine.yield()
  end
end

-- A screen of the level is on show once its effects have played out: most of a second of the game's time after it
-- opened. The log says so, for whoever waits to look at it (the play-through test's screenshots). Counted in the
-- game's time, which the effects run on and recorded input never outruns, and never in frames: a slow machine draws
-- fewer frames in that time, and a count of them would end after the recording's next input.
local function LogWhenSettled(what)
  local start = Now()
  Start(function()
    while Now() - start < 800 do coroutine.yield() end
    Log(what .. " on screen")
  end)
end

-- A click is refused while the cursor is locked after too many misses.
function IsClikThread()
  return Garden.lockedUntil ~= nil and Now() < Garden.lockedUntil
end
function empty_script_function(self) end
function pre_click_event() end
function post_click_event() end
function wrone_item_click() end
function clear_cursor() end

function quest.SetModifyFlag(flag) quest.modified = flag end
function quest.GetModifyFlag() return quest.modified end
function quest.SetClickPos(pos) quest.click = pos end
function quest.SetScriptObject(object) quest.object = object end

cursor_lua_widget = {}
-- The hand over what answers a click with a name (the door, the chest, the close-up's close), never over a thing
-- that hides: it would give the thing away as a name would.
function cursor_lua_widget.SetGameCursor(id)
  quest.over = id
  if Garden.NameOf(Garden.level and Garden.level.GetFocusedObject()) ~= "" then
    kx.gui.g_Cursor.Instance().SetCursor(kx.gui.CCursor.CursorHand)
  end
end
function cursor_lua_widget.DropGameCursor() quest.over = nil end
function cursor_lua_widget.AllowChangeCursor() end

---------------------------------------------------------------------------------------------------------------
-- Hiding places.

-- One choice (1 to 3) per thing of Garden.placed from a seed: the game's own generator (Park and Miller's), so a
-- fixed seed gives the same garden on every machine. KX_GARDEN_SEED fixes it (the recorded play-through).
local function DrawPlaces(seed)
  local state = seed % 2147483646 + 1
  local choice = {}
  for _, id in ipairs(Garden.placed) do
    state = state * 16807 % 2147483647
    choice[id] = state % #Garden.places[id] + 1
  end
  return choice
end

local function EncodePlaces(choice)
  local code = 0
  for i = #Garden.placed, 1, -1 do code = code * 3 + (choice[Garden.placed[i]] - 1) end
  return code
end

-- nil for a number no choice gives (a damaged save).
local function DecodePlaces(code)
  if code < 0 or code >= 3 ^ #Garden.placed or code ~= math.floor(code) then return nil end
  local choice = {}
  for _, id in ipairs(Garden.placed) do
    choice[id] = code % 3 + 1
    code = math.floor(code / 3)
  end
  return choice
end

local function NewSeed()
  -- A whole number below 2^31; anything else ("inf", "nan", words) leaves the draw to the clock.
  local fixed = tonumber(os.getenv("KX_GARDEN_SEED") or "")
  if fixed and math.abs(fixed) < 2 ^ 31 then return math.floor(math.abs(fixed)), "fixed" end
  return (os.time() * 1000 + Now()) % 2147483646, "drawn"
end

-- The profile's places when the level resumes with them, else a new draw.
local function ChoosePlaces(resume, saved)
  local choice = resume and saved > 0 and DecodePlaces(saved - 1)
  if choice then
    Garden.placesNote = "places kept"
  else
    local seed, how = NewSeed()
    choice = DrawPlaces(seed)
    Garden.placesNote = string.format("places drawn (seed %s %d)", how, seed)
  end
  Garden.choice = choice
end

---------------------------------------------------------------------------------------------------------------
-- Progress in the profile.

local function Bit(id)
  for i, name in ipairs(Garden.targets) do
    if name == id then return 2 ^ (i - 1), i end
  end
end

local function IsFound(id)
  local bit = Bit(id)
  return bit ~= nil and math.floor(Garden.found / bit) % 2 == 1
end

local function CountFound()
  local n = 0
  for _, id in ipairs(Garden.targets) do
    if IsFound(id) then n = n + 1 end
  end
  return n
end

function Garden.Elapsed()
  return Garden.elapsed + math.floor((Now() - Garden.since) / 1000)
end

function Garden.HintWait()
  return math.max(0, Garden.hintReadyAt - Now())
end

function Garden.Save(why)
  local profile = Profile()
  if not profile then return false end
  profile.SetVariableValue("garden_found", Garden.found)
  profile.SetVariableValue("garden_key", Garden.key)
  profile.SetVariableValue("garden_closeup", Garden.closeup and 1 or 0)
  profile.SetVariableValue("garden_elapsed", Garden.Elapsed())
  profile.SetVariableValue("garden_hint_wait", Garden.HintWait())
  profile.SetVariableValue("garden_hints", Garden.hints)
  profile.SetVariableValue("garden_places", EncodePlaces(Garden.choice) + 1)
  profile.SetVariableValue("garden_state", 1)
  if not Garden.complete then profile.SetVariableValue("garden_puzzle", 0) end
  local saved = game.g_ProfileManager.Instance().Save()
  Log(string.format("saved (%s): %d found, key %d, %s, %d s, hint in %d ms, %d hints%s", why, CountFound(),
    Garden.key, Garden.closeup and "shed open" or "garden", Garden.Elapsed(), Garden.HintWait(), Garden.hints,
    saved and "" or ", NOT WRITTEN"))
  return saved
end

local function Load()
  local profile = Profile()
  local get = function(name) return profile and profile.GetVariableValue(name) or 0 end
  -- A finished level starts afresh; one under way resumes.
  local resume = get("garden_state") == 1
  Garden.found = resume and get("garden_found") or 0
  Garden.key = resume and get("garden_key") or 0
  Garden.closeup = resume and get("garden_closeup") == 1
  Garden.elapsed = resume and get("garden_elapsed") or 0
  Garden.hints = resume and get("garden_hints") or 0
  ChoosePlaces(resume, get("garden_places"))
  Garden.since = Now()
  Garden.hintReadyAt = Now() + (resume and math.min(get("garden_hint_wait"), Garden.hintRecharge) or 0)
  Garden.complete, Garden.leaving = false, false
  Garden.misses = {}
  Garden.lockedUntil = nil
  return resume
end

---------------------------------------------------------------------------------------------------------------
-- The window and the scene.

local function Widget(id, class)
  local w = Garden.window and Garden.window.GetWidget(id, true).get()
  return w and __cast(w, class)
end

local function SetLabel(id, text)
  local label = Widget(id, kx.gui.CLabelWidget)
  if label then label.SetText(text) end
end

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
  threads = {}
  -- In play the areas are clickable but not drawn: their outlines are the editor's.
  level.SetShowChildSceneAreas(false)
  Log("level " .. id .. (resumed and " resumed" or " started") .. ", " .. level.EnumScenes() .. " scene(s)")
  local tracks = game.g_TrackManager.Instance()
  tracks.SetActiveGroup("garden_music")
  return 1
end

-- Where a point of the level window (a click, the cursor) lies in the scene's own coordinates, in whole pixels as
-- the scene's hit test takes it.
function Garden.ScenePoint(pos)
  local scene = Garden.window and Garden.window.GetWidget("scene", true).get()
  if not scene then return math.floor(pos.X), math.floor(pos.Y) end
  local at = scene.GetAbsPos(true)
  return math.floor(pos.X - at.X), math.floor(pos.Y - at.Y)
end

-- The piece drawn over object at the point (x, y) of the scene that hides it there (a front piece; the close-up's
-- picture over the garden), or nil: the engine's rule, by which a click there finds nothing, and the hover shows no
-- name. A piece covers only what lies under it where it is drawn: the reeds under the open close-up cover nothing.
function Garden.CoverAt(x, y, object)
  return Garden.scene and Garden.scene.CoverAt(object, kx.misc.FloatVector(x, y))
end

-- A point of the thing the player sees (nearest its centre) and one where a front piece hides it, if any; in whole
-- scene pixels, as a click gives them (a click on a pixel finds what is drawn at its centre). The log names both:
-- tests click there, and the second shows it is covered.
local function Spots(object)
  local pos, size = object.GetPos(), object.GetSize()
  local r = math.floor(math.max(size.X, size.Y) / 2)
  local open, behind
  for dy = -r, r, 2 do
    for dx = -r, r, 2 do
      local x, y = math.floor(pos.X + dx), math.floor(pos.Y + dy)
      if object.IsContains(kx.misc.FloatVector(x + 0.5, y + 0.5)) then
        local d, cover = dx * dx + dy * dy, Garden.CoverAt(x + 0.5, y + 0.5, object)
        if cover and (not behind or d < behind.d) then
          behind = { x = x, y = y, d = d, by = cover.GetId().c_str() }
        elseif not cover and (not open or d < open.d) then
          open = { x = x, y = y, d = d }
        end
      end
    end
  end
  return open, behind
end

-- Place n of a thing: its centre, turn, tint and size (smaller for how far back it lies).
function Garden.Place(id, n)
  local place = Garden.places[id][n]
  local depth = id == "candle" and 1 or 0.75 + 0.25 * math.max(0, math.min(1, (place[2] - 150) / 250))
  return place[1], place[2], place[3], place[4], math.floor(Garden.sizes[id] * depth + 0.5)
end

-- Each thing to its place: position, turn, its size for how far back it lies, and the tint of its surroundings.
local function PlaceObjects()
  local partly = 0
  for _, id in ipairs(Garden.placed) do
    local object, n = Garden.Object(id), Garden.choice[id]
    local x, y, angle, tint, size = Garden.Place(id, n)
    -- The key in the inventory shows its own colours.
    if id == "key" and Garden.key ~= 0 then tint = 0xFFFFFF end
    object.SetPos(kx.misc.FloatVector(x, y))
    object.SetSize(kx.misc.FloatVector(size, size))
    object.SetAngle(angle)
    object.SetColor(kx.graphics.Color(0xFF000000 + tint))
    local open, behind = Spots(object)
    if behind then partly = partly + 1 end
    Log(string.format("hidden %s in place %d: click at %s%s", id, n, open and (open.x .. "," .. open.y) or "none",
      behind and string.format(", behind %s at %d,%d", behind.by, behind.x, behind.y) or ""))
  end
  Log(string.format("%s, %d of %d partly behind the front pieces", Garden.placesNote, partly, #Garden.placed))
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
-- Finding.

-- A clip object of the scene (properties/quest.xml: "find_effect", "miss_effect", drawn over everything and answering
-- no click) played from its start at (x, y) of the scene, then hidden again after ms. A second play before the end
-- moves it: the first play's thread leaves it to the second.
local plays = {}
local function PlayAt(id, x, y, ms)
  local object = Garden.Object(id)
  local effect = object and __cast(object, qe.CClipObject)
  if not effect then return end
  local play = (plays[id] or 0) + 1
  plays[id] = play
  effect.SetPos(kx.misc.FloatVector(x, y))
  local clip = effect.GetClip()
  clip.Stop()
  clip.SetTime(0)
  clip.Play()
  effect.ClearObjectFlag(Hidden)
  Start(function()
    Animate(ms, function() end)
    if plays[id] == play then effect.RaiseObjectFlag(Hidden) end
  end)
end

-- Where a point of the scene is on the level window, for the log (the tests look there).
local function WindowPoint(x, y)
  local scene = Garden.window and Garden.window.GetWidget("scene", true).get()
  local at = scene and scene.GetAbsPos(true)
  return math.floor(x + (at and at.X or 0)), math.floor(y + (at and at.Y or 0))
end

Garden.findTime, Garden.missTime = 1900, 2900

-- The found thing rises, grows a little and fades out over most of a second while a golden ring opens and sparks
-- burst where it lay; the list loses its name at once.
local function FoundEffect(object)
  local size, pos = object.GetSize(), object.GetPos()
  PlayAt("find_effect", pos.X, pos.Y, Garden.findTime)
  local x, y = WindowPoint(pos.X, pos.Y)
  Log(string.format("find effect at %d,%d", x, y))
  local grown = false
  Animate(900, function(t)
    -- A quarter of a second in, the ring has opened to half its size at full strength: the log says so for whoever
    -- takes its picture (the README's, from the play-through test).
    if not grown and t >= 250 / 900 then
      grown = true
      Log(string.format("find effect grown at %d,%d", x, y))
    end
    object.SetTransparency(1 - t * t)
    object.SetPos(kx.misc.FloatVector(pos.X, pos.Y - 36 * t))
    object.SetSize(kx.misc.FloatVector(size.X * (1 + 0.4 * t), size.Y * (1 + 0.4 * t)))
  end)
  object.SetTransparency(-1)
  object.SetSize(size)
  object.SetPos(pos)
end

function quest.Find(self)
  local id = self.GetId().c_str()
  -- In the shed only its own things answer; in the garden, only the garden's.
  if Garden.closeup ~= (id == "candle") or IsFound(id) then return end
  Garden.found = Garden.found + Bit(id)
  self.RaiseObjectFlag(Hidden + Disable)
  self.SetTransparency(1)
  Start(FoundEffect, self)
  Garden.HideHint()
  quest.SetModifyFlag(true)
  kx.core.g_Application.GetAudioManager().Play("found", -2, -2, -2, -2, -2)
  Garden.ShowList()
  Log(string.format("found %s (%d of %d)", id, CountFound(), #Garden.targets))
  if CountFound() == #Garden.targets then
    Garden.Complete()
  else
    Garden.Save("found " .. id)
  end
end

function quest.TakeKey(self)
  if Garden.closeup or Garden.key ~= 0 then return end
  Garden.key = 1
  self.RaiseObjectFlag(Hidden)
  self.SetColor(kx.graphics.Color(0xFFFFFFFF))
  quest.inventory.InsertObject(self, nil)
  quest.SetModifyFlag(true)
  Garden.Status(Text(127))
  Log("the key is in the inventory")
  Garden.Save("key")
end

-- The chest cross-fades from closed to open and shows the gem; at once when the level resumes.
function Garden.OpenChest(atOnce)
  local closed, open, gem = Garden.Object("chest_closed"), Garden.Object("chest_open"), Garden.Object("gem")
  Garden.Area("chest").RaiseObjectFlag(Disable)
  local show = function()
    closed.RaiseObjectFlag(Hidden)
    closed.SetTransparency(-1)
    open.ClearObjectFlag(Hidden)
    open.SetTransparency(-1)
    if not IsFound("gem") then gem.ClearObjectFlag(Hidden + Disable) end
  end
  if atOnce then return show() end
  open.SetTransparency(0)
  closed.SetTransparency(1)
  open.ClearObjectFlag(Hidden)
  Start(function()
    Animate(600, function(t)
      closed.SetTransparency(1 - t)
      open.SetTransparency(t)
    end)
    show()
  end)
end

function quest.UseKey(self)
  if Garden.closeup then return end
  -- The locked chest answers with its message: a click on it is no miss.
  quest.SetModifyFlag(true)
  if Garden.key ~= 1 then
    Garden.Status(Text(123))
    return
  end
  -- The inventory knows its things by their full id, "scene/object".
  local key = Garden.Object("key")
  quest.inventory.RemoveObject(kx.StringA88(Garden.scene.GetId().c_str() .. "/" .. key.GetId().c_str()))
  Garden.key = 2
  Garden.OpenChest(false)
  quest.SetModifyFlag(true)
  Garden.Status(Text(124))
  Log("the key opened the chest")
  Garden.Save("chest")
end

-- The shed's close-up lies over the garden, which its picture dims; the garden's objects and areas wait under it, out of
-- reach, until it closes.
local closeupParts = { "closeup", "candle", "closeup_close" }
Garden.closeupRect = { x = 120, y = 70, width = 400, height = 260 }

function Garden.ShowCloseup(open)
  Garden.closeup = open
  for _, id in ipairs(closeupParts) do
    local object = Garden.Object(id)
    if open and (id ~= "candle" or not IsFound("candle")) then
      object.ClearObjectFlag(Hidden)
    else
      object.RaiseObjectFlag(Hidden)
    end
  end
  Garden.Object("closeup").RaiseObjectFlag(Disable)
  for _, id in ipairs(Garden.targets) do
    local object = Garden.Object(id)
    if id ~= "candle" and object and not IsFound(id) and not object.ReadObjectFlag(Hidden) then
      if open then object.RaiseObjectFlag(Disable) else object.ClearObjectFlag(Disable) end
    end
  end
  local key = Garden.Object("key")
  if key and Garden.key == 0 then
    if open then key.RaiseObjectFlag(Disable) else key.ClearObjectFlag(Disable) end
  end
  for _, id in ipairs({ "chest", "door" }) do
    local area = Garden.Area(id)
    if open or (id == "chest" and Garden.key == 2) then area.RaiseObjectFlag(Disable) else area.ClearObjectFlag(Disable) end
  end
end

function quest.OpenCloseup(self)
  if Garden.closeup then return end
  Garden.ShowCloseup(true)
  quest.SetModifyFlag(true)
  Log("the shed is open")
  LogWhenSettled("shed")
  Garden.Save("shed")
end

function quest.CloseCloseup(self)
  if not Garden.closeup then return end
  Garden.ShowCloseup(false)
  quest.SetModifyFlag(true)
  Log("the shed is closed")
  Garden.Save("garden")
end

function quest.right_click(pos) end

-- Misses: three within two seconds lock the cursor for four. A click on the dimmed garden behind the open close-up
-- is no miss: the player only looked away from it.
function wrong_click(pos)
  if Garden.closeup then
    local x, y, r = Garden.ScenePoint(pos)
    r = Garden.closeupRect
    if x < r.x or y < r.y or x >= r.x + r.width or y >= r.y + r.height then return end
  end
  local now = Now()
  local recent = {}
  for _, at in ipairs(Garden.misses) do
    if now - at < Garden.missWindow then recent[#recent + 1] = at end
  end
  recent[#recent + 1] = now
  Garden.misses = recent
  kx.core.g_Application.GetAudioManager().Play("miss", -2, -2, -2, -2, -2)
  local x, y = Garden.ScenePoint(pos)
  PlayAt("miss_effect", x, y, Garden.missTime)
  Log(string.format("nothing at %d,%d", pos.X, pos.Y))
  if #recent >= Garden.missCount then
    Garden.lockedUntil = now + Garden.lockTime
    Garden.misses = {}
    Garden.Status(Text(122), Garden.lockTime)
    Log("the cursor is locked")
  end
end

---------------------------------------------------------------------------------------------------------------
-- The hint: a ring over one object still to find, for three seconds; it recharges for thirty.

function Garden.HideHint()
  local mark = Garden.Object("hint_mark")
  if mark then
    mark.RaiseObjectFlag(Hidden)
    mark.SetTransparency(-1)
  end
  Garden.hinted = nil
end

function Garden.UseHint()
  if Garden.HintWait() > 0 then return end
  local target
  for _, id in ipairs(Garden.targets) do
    local object = Garden.Object(id)
    -- One the player can reach now: visible and in the part of the level on show.
    if not IsFound(id) and not object.ReadObjectFlag(Hidden) and Garden.closeup == (id == "candle") then
      target = object
      break
    end
  end
  if not target then
    -- Nothing in sight: the way on is the key, the chest or the shed.
    target = Garden.key == 0 and Garden.Object("key") or Garden.Object("door_picture")
  end
  local mark = Garden.Object("hint_mark")
  mark.SetPos(target.GetPos())
  mark.ClearObjectFlag(Hidden)
  Garden.hints = Garden.hints + 1
  Garden.hintReadyAt = Now() + Garden.hintRecharge
  Garden.hinted = target.GetId().c_str()
  Log("hint shows " .. Garden.hinted)
  Garden.Save("hint")
  Start(function()
    Animate(3000, function(t) mark.SetTransparency(0.6 + 0.4 * math.sin(t * 12)) end)
    if Garden.hinted then Garden.HideHint() end
  end)
end

---------------------------------------------------------------------------------------------------------------
-- The level window's handlers.

-- The window over the main window in place of the level's (from a thread, not from the level window's handler).
local function Replace(window, id)
  local main = window and window.GetParentWindow()
  if not main then return end
  local settings = kx.core.g_Application.GetSettings()
  local group = settings.GetChild("GUI", false).GetChildByAttributeRef("window", "id", id, false)
  local next = kx.gui.CWindow()
  next.Load(group, settings.GetChild("GUITemplates", false))
  next.UpdateLayout()
  local size = next.GetSize()
  next.SetOffset(math.floor((1024 - size.X) / 2), math.floor((576 - size.Y) / 2))
  main.RemoveChildWindow()
  main.AddChildWindow(next)
  Garden.window = nil
end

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

---------------------------------------------------------------------------------------------------------------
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

-- The game's window lost or got back the focus (the player switched to another window, or minimised it): the
-- application's clock stands still while the window is in the background, and the level's time with it, so a
-- player who leaves finds the level where it was, the seconds away not counted; the log says so.
game = game or {}
function game.OnActivate(active)
  Log(active and "the game has the focus again" or "the game lost the focus")
end

-- A child scene closed (the engine's close of a scene widget): the garden has none, so nothing changes.
function quest._OnCloseScene(scene, argument) end
function quest.OnCloseScene(scene, argument) end
function quest.OnLevelChanged() end

-- The game closes during the level: where the player is goes into the saves first.
function quest.OnClose()
  if Garden.window and not Garden.complete then Garden.Save("close") end
  Log("closed with " .. (Garden.found and CountFound() or 0) .. " found")
  return true
end
