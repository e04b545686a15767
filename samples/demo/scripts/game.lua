-- The sample game's flow in the main state: the main menu over the start screen, the players' profiles, the
-- options, the record table and the end of a level. The level itself plays in its own state
-- (scripts/game_engine/quest.lua); the two meet in the current profile, whose variables hold the level's progress
-- ("garden_*"), and in the windows each opens for the other.

Game = { level = "garden", width = 1024, height = 576 }

local gui = kx.gui

-- What the game does goes into the game's log at once, where tests and the curious can follow it.
function Game.Log(text)
  kx.diag.LogA("game", kx.diag.LogInfo, text)
end

local function Settings()
  return kx.core.g_Application.GetSettings()
end

local function Profiles()
  return game.g_ProfileManager.Instance()
end

function Game.Find(window, id, class)
  local found = window.GetWidget(id, true).get()
  return found and __cast(found, class)
end

-- Window id of properties/gui.xml, opened over parent, centred on the design area or with its corner at (x, y) of
-- it (a child window's offset counts from its parent's). The place is set before the window joins its parent, which
-- places a new child as it adds it.
function Game.OpenWindow(parent, id, x, y)
  local settings = Settings()
  local group = settings.GetChild("GUI", false).GetChildByAttributeRef("window", "id", id, false)
  if not group then
    Game.Log("no window " .. id)
    return nil
  end
  local window = gui.CWindow()
  window.Load(group, settings.GetChild("GUITemplates", false))
  window.UpdateLayout()
  local own, at = window.GetSize(), parent.GetAbsPos(true)
  x, y = x or (Game.width - own.X) / 2, y or (Game.height - own.Y) / 2
  window.SetOffset(math.floor(x - at.X), math.floor(y - at.Y))
  parent.AddChildWindow(window)
  return window
end

-- Whether window has a child of this id. GetWidget would do, but it logs each id it does not find, and this asks
-- of windows that have none yet.
function Game.HasChild(window, id)
  local walk = window.GetWidgets()
  while not walk.IsEnd() do
    if walk.Get().get().GetId().c_str() == id then return true end
    walk.Next()
  end
  return false
end

-- True once per window, at its first frame: a hidden marker child remembers it (the script's values of one window
-- are new userdata on every call, so they cannot be compared).
function Game.FirstFrame(window)
  if Game.HasChild(window, "seen_by_script") then return false end
  local mark = gui.CWidget("seen_by_script", 0, 0)
  mark.AddFlags(gui.CBaseWidget.FlagHidden)
  window.AddWidget(mark)
  return true
end

-- The window that runs a handler closes itself through its parent, as the engine's own windows do; the main menu
-- is on show again once the window's closing has played out.
function Game.Close(window)
  local parent = window.GetParentWindow()
  if parent then
    parent.RemoveChildWindow()
    Game.Settle("main menu")
  end
end

-- A screen is on show once its window's effects have played out: most of a second of the game's time after it
-- opened. The log says so, for whoever waits to look at it (the tests' screenshots and clicks). Counted in the game's
-- time, which the effects run on and recorded input never outruns, and never in frames: a slow machine draws fewer
-- frames in that time, and a count of them would end after the recording's next input. The windows' DoUpdate looks
-- each frame (the main state's threads rest while a level's state is about).
function Game.Settle(what)
  Game.settling = { what = what, start = kx.core.g_Application.GetTimeManager().GetAppTime() }
end

function Game.CountSettling()
  local s = Game.settling
  if s and kx.core.g_Application.GetTimeManager().GetAppTime() - s.start >= 800 then
    Game.settling = nil
    Game.Log(s.what .. " on screen")
  end
end

-- Escape closes the window in front as its own button does (close(window) does that); a window with another one
-- over it passes the key on to that one. The log names what Escape closed (what).
function Game.EscapeCloses(handlers, what, close)
  local keyDown = handlers.OnKeyDown
  function handlers.OnKeyDown(window, key, keys, data, pass)
    if key == kx.gui.KX_ESC and not window.GetChildWindow().get() then
      Game.Log("escape: " .. what)
      close(window)
      return true
    end
    if keyDown then return keyDown(window, key, keys, data, pass) end
    return window.SuperOnKeyDown(key, keys, data, pass)
  end
end

function Game.SaveProfiles()
  local ok = Profiles().Save()
  if not ok then Game.Log("the profiles could not be saved") end
  return ok
end

-- The record table lives for one run: every start enters each player's best garden score again.
function Game.FillRecords()
  local records = game.g_RecordTable.Instance()
  records.Clear()
  local profiles = Profiles()
  for i = 0, profiles.EnumProfiles() - 1 do
    local profile = profiles.GetProfile(i)
    local best = profile.GetVariableValue("garden_best")
    if best > 0 then records.AddRecord(profile, best) end
  end
end

function Game.RecordLines()
  local lines = {}
  local walk = game.g_RecordTable.Instance().GetRecords()
  while not walk.IsEnd() do
    local entry = walk.Get()
    if entry.Score > 0 then lines[#lines + 1] = { name = tostring(entry.Name), score = entry.Score } end
    walk.Next()
  end
  return lines
end

-- A level is under way while the profile's state says so: Continue takes the player back into it.
function Game.LevelUnderWay()
  local profile = Profiles().GetCurrentProfile()
  return profile and profile.GetVariableValue("garden_state") == 1
end

---------------------------------------------------------------------------------------------------------------
MainMenu = {}

function MainMenu.Refresh(window)
  local profile = Profiles().GetCurrentProfile()
  local greeting = Game.Find(window, "greeting", gui.CLabelWidget)
  if greeting then
    greeting.SetText(profile and ("Welcome, " .. tostring(profile.GetName()) .. "!") or "Welcome!")
  end
  local underWay = Game.LevelUnderWay()
  local play = Game.Find(window, "play", gui.CButtonWidget)
  if play then play.SetText(underWay and "Continue" or "Play") end
  -- Enabled or disabled only on a change: enabling resets the button's highlight.
  local newGame = Game.Find(window, "new_game", gui.CButtonWidget)
  if newGame and MainMenu.offersNewGame ~= underWay then
    MainMenu.offersNewGame = underWay
    newGame.DisableButton(not underWay)
  end
end

-- The garden afresh: the profile forgets the level under way (its places, finds and puzzle), then the level starts.
function Game.NewGame()
  local profile = Profiles().GetCurrentProfile()
  if not profile then return end
  profile.SetVariableValue("garden_state", 0)
  profile.SetVariableValue("garden_puzzle", 0)
  Game.SaveProfiles()
  Game.Log("new game")
  Game.inLevel = true
  qe.PlayLevel(Game.level)
end

function MainMenu.DoUpdate(window)
  Game.CountSettling()
  if Game.FirstFrame(window) then
    -- A new menu (at the start, or back from a level): the players are asked for when there are none yet.
    Game.inLevel = false
    MainMenu.offersNewGame, MainMenu.shown = nil, nil
    Game.Settle("main menu")
    Game.FillRecords()
    local profiles = Profiles()
    if profiles.GetCorruptFlag() then
      profiles.SetCorruptFlag(false)
      Game.Message(window, "The saved game was damaged: it was kept aside and the last good state was loaded.")
    end
    if not profiles.GetCurrentProfile() then
      Game.OpenWindow(window, "profile_window")
    end
    Game.Log("main menu, " .. (profiles.GetCurrentProfile() and tostring(profiles.GetCurrentProfile().GetName())
      or "no player yet"))
  end
  MainMenu.Refresh(window)
  local child = window.GetChildWindow().get()
  Game.dialog = child ~= nil
  Game.showcase = Showcase.IsScreen(child)
  MainMenu.Show(window, not Game.dialog)
end

-- The menu gives way to a window opened over it: the windows are smaller than the menu, whose frame and greeting
-- would show around them. Its own widgets hide (the script's marker stays hidden) until the window closes.
function MainMenu.Show(window, shown)
  if MainMenu.shown == shown then return end
  MainMenu.shown = shown
  local walk = window.GetWidgets()
  while not walk.IsEnd() do
    local widget = walk.Get().get()
    if widget.GetId().c_str() ~= "seen_by_script" then
      if shown then widget.RemFlags(gui.CBaseWidget.FlagHidden) else widget.AddFlags(gui.CBaseWidget.FlagHidden) end
    end
    walk.Next()
  end
end

-- A notice in words on the menu, for as long as the menu shows.
function Game.Message(window, text)
  local notice = Game.Find(window, "notice", gui.CLabelWidget)
  if notice then notice.SetText(text) end
  Game.Log("" .. text)
end

function MainMenu.OnChildAction(window, action, child)
  if action ~= "pressed" then return end
  local id = child.GetId().c_str()
  Game.Log("menu " .. id)
  if id == "play" then
    if not Profiles().GetCurrentProfile() then
      Game.OpenWindow(window, "profile_window")
      return
    end
    Game.inLevel = true
    qe.PlayLevel(Game.level)
  elseif id == "new_game" then
    if Game.LevelUnderWay() then Game.OpenWindow(window, "new_game_window") else Game.NewGame() end
  elseif id == "options" then
    Game.OpenWindow(window, "game_options")
  elseif id == "records" then
    Game.OpenWindow(window, "records_window")
  elseif id == "players" then
    Game.OpenWindow(window, "profile_window")
  elseif id == "showcase" then
    Showcase.Open(window)
  elseif id == "quit" then
    Game.Quit()
  end
end

function Game.Quit()
  Game.SaveProfiles()
  -- As a close of the window: quest.OnClose of this state (init.lua) and of a level played runs first.
  kx.core.g_Application.Stop()
end

-- Escape on the bare main menu asks whether to quit; over a window it closes that one.
Game.EscapeCloses(MainMenu, "quit asked", function(window)
  Game.OpenWindow(window, "quit_window")
end)

---------------------------------------------------------------------------------------------------------------
-- A window that asks before something is done (its "yes" button does yes(window)); its "no" button and Escape
-- leave things as they are, and the log says so (kept).
function Game.Question(what, yes, kept)
  local question = {}
  function question.DoUpdate(window)
    Game.CountSettling()
    if Game.FirstFrame(window) then Game.Settle(what) end
  end
  local function no(window)
    Game.Log(kept)
    Game.Close(window)
  end
  function question.OnChildAction(window, action, child)
    if action ~= "pressed" then return end
    local id = child.GetId().c_str()
    if id == "yes" then
      yes(window)
    elseif id == "no" then
      no(window)
    end
  end
  Game.EscapeCloses(question, what, no)
  return question
end

-- Asked when Escape is pressed on the main menu.
QuitWindow = Game.Question("quit question", function()
  Game.Log("quit confirmed")
  Game.Quit()
end, "the game goes on")

-- Asked before a new game replaces the one under way.
NewGameWindow = Game.Question("new game question", function(window)
  local main = window.GetParentWindow()
  if main then main.RemoveChildWindow() end
  Game.NewGame()
end, "the game under way is kept")

---------------------------------------------------------------------------------------------------------------
ProfileWindow = {}

-- The list's scroll bar, a child of the list, moved so that line shows (the list itself leaves its lines where
-- they are when one is selected).
local function ScrollToLine(list, line)
  local walk = list.GetWidgets()
  while not walk.IsEnd() do
    local scroll = __cast(walk.Get().get(), gui.CScrollWidget)
    if scroll then
      local top, page = scroll.GetValue(), scroll.GetPageSize()
      if line < top then
        scroll.SetValue(line)
      elseif page >= 1 and line >= top + page then
        scroll.SetValue(line - page + 1)
      end
      return
    end
    walk.Next()
  end
end

local function FillProfiles(window)
  local list = Game.Find(window, "profiles", gui.CListWidget)
  if not list then return end
  local profiles = Profiles()
  list.ClearLines()
  local current = profiles.GetCurrentProfile()
  for i = 0, profiles.EnumProfiles() - 1 do
    local name = tostring(profiles.GetProfile(i).GetName())
    list.AddLine(name)
    if current and name == tostring(current.GetName()) then list.SelectLine(i, false) end
  end
  if list.GetSelectedLine() >= 0 then ScrollToLine(list, list.GetSelectedLine()) end
end

-- The game's name rule (not blank), and no second player of one name.
function Game.CheckName(text)
  local name = tostring(qe.PrepareProfileName(text))
  if not game.IsValidProfileName(name) then return nil, "Type a name first" end
  if Profiles().GetProfile(name) then return nil, "That name is taken" end
  return name
end

-- What a name may hold, shown under the name field (the field's "allowed_chars" in properties/gui.xml take the
-- marks; letters of Latin-1 and Latin Extended-A are letters too: the font has them). A refusal takes the line, in
-- a warmer colour, until the player types again.
Game.nameRule = "Letters, digits, spaces, - and '"
local RuleColor, RefusalColor = 0xFFB8BCD0, 0xFFFFC070

local function SayUnderName(window, text, color)
  local line = Game.Find(window, "error", gui.CLabelWidget)
  if not line then return end
  line.SetText(text)
  line.SetColor(color)
end

function ProfileWindow.DoUpdate(window)
  if Game.FirstFrame(window) then
    FillProfiles(window)
    SayUnderName(window, Game.nameRule, RuleColor)
    Game.Settle("players")
  end
end

-- The name field's limit (its "max_chars" in properties/gui.xml).
Game.nameLength = 16

local function NameText(window)
  local field = Game.Find(window, "name", gui.CEditWidget)
  return field and tostring(field.GetText()) or "", field
end

-- The characters of a UTF-8 text.
local function Length(text)
  local _, count = text:gsub("[^\128-\191]", "")
  return count
end

local function CreatePlayer(window)
  local text = NameText(window)
  local name, why = Game.CheckName(text)
  if not name then
    SayUnderName(window, why, RefusalColor)
    Game.Log("name \"" .. text .. "\" refused: " .. why)
    return
  end
  Profiles().CreateProfile(name, true)
  Game.SaveProfiles()
  Game.Log("player " .. name .. " created")
  Game.Close(window)
end

-- A character the name field did not take: the line under it says why (the longest name, or a character a name
-- cannot hold). Keys that are no characters (Enter, Backspace, Tab) say nothing.
function ProfileWindow.OnChar(window, character, keys, data, pass)
  local taken = window.SuperOnChar(character, keys, data, pass)
  local text, field = NameText(window)
  if taken or character < 32 or not field or not field.IsFocused() then return taken end
  local why
  if Length(text) >= Game.nameLength then
    why = string.format("A name holds %d characters at most", Game.nameLength)
  else
    local shown = character < 128 and string.char(character) or "that character"
    why = "A name cannot hold " .. (character < 128 and ("\"" .. shown .. "\"") or shown)
  end
  SayUnderName(window, why, RefusalColor)
  Game.Log("character " .. character .. " refused: " .. why)
  return true
end

-- Enter in the name field makes the player, as the button does.
function ProfileWindow.OnKeyDown(window, key, keys, data, pass)
  local _, field = NameText(window)
  if key == kx.gui.KX_RETURN and field and field.IsFocused() then
    CreatePlayer(window)
    return true
  end
  return window.SuperOnKeyDown(key, keys, data, pass)
end

-- Nobody to play as yet: the window stays, and says why.
local function CloseProfiles(window)
  if Profiles().GetCurrentProfile() then
    Game.Close(window)
  else
    SayUnderName(window, "Pick or create a player first", RefusalColor)
    Game.Log("close refused: no player yet")
  end
end

function ProfileWindow.OnChildAction(window, action, child)
  local id = child.GetId().c_str()
  if action == "text_changed" and id == "name" then
    local full = Length(NameText(window)) >= Game.nameLength
    SayUnderName(window, full and string.format("%d characters: the longest a name may be", Game.nameLength) or
      Game.nameRule, RuleColor)
    return
  end
  if action ~= "pressed" then return end
  local profiles = Profiles()
  if id == "create" then
    CreatePlayer(window)
  elseif id == "pick" or id == "delete" then
    local list = Game.Find(window, "profiles", gui.CListWidget)
    local line = list.GetSelectedLine()
    if line < 0 then return end
    local name = tostring(list.GetLine(line))
    if id == "pick" then
      profiles.SetCurrentProfile(name)
    else
      profiles.DeleteProfile(name)
    end
    Game.SaveProfiles()
    Game.FillRecords()
    FillProfiles(window)
    Game.Log("player " .. name .. (id == "pick" and " picked" or " deleted"))
    -- The player chosen, the window has done its work: back to the menu, as after a new player.
    if id == "pick" then Game.Close(window) end
  elseif id == "close" then
    CloseProfiles(window)
  end
end
Game.EscapeCloses(ProfileWindow, "players", CloseProfiles)

---------------------------------------------------------------------------------------------------------------
GameOptionsWindow = {}

function GameOptionsWindow.DoUpdate(window)
  if not Game.FirstFrame(window) then return end
  local options = game.g_GameOptions.Instance()
  Game.Find(window, "music", gui.CSliderWidget).SetValue(options.GetMusicVolume() / 100, false)
  Game.Find(window, "sound", gui.CSliderWidget).SetValue(options.GetSoundVolume() / 100, false)
  Game.Find(window, "full_screen", gui.CCheckboxWidget).Check(options.GetFullScreenMode(), false)
  Game.Find(window, "cursor", gui.CCheckboxWidget).Check(options.IsCustomCursors(), false)
  Game.Settle("options")
end

Game.EscapeCloses(GameOptionsWindow, "options", Game.Close)

function GameOptionsWindow.OnChildAction(window, action, child)
  local id = child.GetId().c_str()
  if action == "pressed" and id == "done" then
    Game.Close(window)
    return
  end
  local options = game.g_GameOptions.Instance()
  local volume = action == "value_changed" and __cast(child, gui.CSliderWidget).GetValue() * 100
  -- The release of a dragged slider tells again the value its last move gave: nothing changed, nothing is written.
  local function changed(now) return math.abs(volume - now) > 0.001 end
  if action == "value_changed" and id == "music" then
    if not changed(options.GetMusicVolume()) then return end
    options.SetMusicVolume(volume)
    options.ApplyMusicChanges()
  elseif action == "value_changed" and id == "sound" then
    if not changed(options.GetSoundVolume()) then return end
    options.SetSoundVolume(volume)
    -- A volume is applied with the volumes: the screen mode stays as it is.
    options.ApplyMusicChanges()
  elseif action == "check_changed" and id == "full_screen" then
    options.SetFullScreenMode(__cast(child, gui.CCheckboxWidget).IsChecked())
    options.ApplyOptionsChanges()
  elseif action == "check_changed" and id == "cursor" then
    options.SetCustomCursors(__cast(child, gui.CCheckboxWidget).IsChecked())
    kx.gui.g_Cursor.Instance().EnableCustomCursors(options.IsCustomCursors())
  else
    return
  end
  -- The options have a file of their own: the players' file holds nothing of them.
  options.UpdateLocalSettings()
  local saved = options.Save()
  Game.Log(string.format("options music %d, sound %d, %s, %s cursor, %s", options.GetMusicVolume(),
    options.GetSoundVolume(), options.GetFullScreenMode() and "full screen" or "window",
    options.IsCustomCursors() and "game" or "system", saved and "saved" or "not saved"))
end

---------------------------------------------------------------------------------------------------------------
RecordsWindow = {}

Game.cellPadding = 6
local function Cell(width, text)
  local cell = kx.core.CSettingsGroup("cell")
  cell.AddValue("width", tostring(width))
  cell.AddValue("height", "24")
  -- The text keeps clear of the cell's borders.
  local label = kx.core.CSettingsGroup("label_widget")
  label.AddValue("label_template", "demo_text")
  label.AddValue("text", text)
  label.AddValue("x", tostring(Game.cellPadding))
  label.AddValue("width", tostring(width - 2 * Game.cellPadding))
  cell.AddChild(label, "label_widget")
  return cell
end

local function Row(place, name, score)
  local row = kx.core.CSettingsGroup("row")
  row.AddChild(Cell(40, place), "cell")
  row.AddChild(Cell(180, name), "cell")
  row.AddChild(Cell(80, score), "cell")
  return row
end

function RecordsWindow.DoUpdate(window)
  Game.CountSettling()
  if not Game.FirstFrame(window) then return end
  local table_ = Game.Find(window, "records", gui.CTableWidget)
  local templates = Settings().GetChild("GUITemplates", false)
  table_.ClearTable()
  table_.LoadRow(Row("#", "Player", "Score"), templates)
  for place, entry in ipairs(Game.RecordLines()) do
    table_.LoadRow(Row(tostring(place), entry.name, tostring(entry.score)), templates)
    Game.Log(string.format("record %d %s %d", place, entry.name, entry.score))
  end
  table_.FitCells()
  Game.Log("records shown, " .. #Game.RecordLines() .. " entries")
  Game.Settle("records")
end

function RecordsWindow.OnChildAction(window, action, child)
  if action == "pressed" and child.GetId().c_str() == "done" then Game.Close(window) end
end
Game.EscapeCloses(RecordsWindow, "records", Game.Close)

---------------------------------------------------------------------------------------------------------------
-- The level's end: the level state left its figures in the profile and opened this window over the main window.
LevelComplete = {}

function LevelComplete.DoUpdate(window)
  Game.dialog = true
  Game.CountSettling()
  if not Game.FirstFrame(window) then return end
  Game.Settle("level complete")
  local profile = Profiles().GetCurrentProfile()
  if not profile then return end
  local seconds, hints = profile.GetVariableValue("garden_time"), profile.GetVariableValue("garden_hints")
  -- A thousand for the level, less two a second and fifty a hint; never below a hundred.
  local score = math.max(100, 1000 - 2 * seconds - 50 * hints)
  if score > profile.GetVariableValue("garden_best") then profile.SetVariableValue("garden_best", score) end
  profile.SetVariableValue("garden_score", score)
  profile.SetVariableValue("garden_state", 2)
  Game.FillRecords()
  local place = game.g_RecordTable.Instance().GetLastRecordPos()
  Game.SaveProfiles()
  local label = Game.Find(window, "score", gui.CLabelWidget)
  label.SetText(string.format("%d s, %d hint%s: %d points", seconds, hints, hints == 1 and "" or "s", score))
  Game.Log(string.format("level complete in %d s with %d hints, score %d, place %d", seconds, hints, score, place))
  -- The brighter music plays over the end of the level.
  local tracks = game.g_TrackManager.Instance()
  tracks.SetActiveGroup("demo_music")
end

local function MenuAfterLevel(window)
  local main = window.GetParentWindow()
  if not main then return end
  main.RemoveChildWindow()
  Game.OpenWindow(main, "main_menu")
end

function LevelComplete.OnChildAction(window, action, child)
  if action == "pressed" and child.GetId().c_str() == "menu" then MenuAfterLevel(window) end
end
Game.EscapeCloses(LevelComplete, "level complete", MenuAfterLevel)
