-- The options window's handler table: the window "demo_options" of properties/gui.xml sends its events here.
-- Each form control reports its own action; the script reads the new state back and prints it, and "Done"
-- closes the window, which gives the input back to the menu below it.

DemoOptions = {}

local gui = kx.gui

local function Describe(action, child)
  local id = child.GetId().c_str()
  if action == "text_changed" then
    return id .. " = " .. tostring(__cast(child, gui.CEditWidget).GetText())
  elseif action == "check_changed" then
    return id .. " checked: " .. tostring(__cast(child, gui.CCheckboxWidget).IsChecked())
  elseif action == "change_checked" then
    return id .. " choice " .. __cast(child, gui.CRadioButtonGroupWidget).GetChecked()
  elseif action == "value_changed" and id == "volume" then
    -- Only the slider: the list's scroll bar reports "value_changed" as well, and it is no slider.
    return id .. " at " .. string.format("%.2f", __cast(child, gui.CSliderWidget).GetValue())
  elseif action == "line_selected" then
    local lines = id == "screen" and __cast(child, gui.CComboBoxWidget) or __cast(child, gui.CListWidget)
    local index = lines.GetSelectedLine()
    return id .. " line " .. index .. (index >= 0 and (" " .. tostring(lines.GetLine(index))) or "")
  elseif action == "panel_selected" then
    return id .. " page " .. __cast(child, gui.CTabWidget).GetSelectedPanel()
  end
end

-- Only the controls' own actions are told; their parts (the combo box's list, the tab buttons) report too.
local reported = {
  text_changed = true, check_changed = true, change_checked = true, value_changed = true, line_selected = true,
  panel_selected = true, list_showed = true, got_focus = true, lost_focus = true,
}

function DemoOptions.Close(window)
  print("demo options: done")
  local parent = window.GetParentWindow()
  if parent then parent.RemoveChildWindow() end
  -- In the game's log too; the showcase's menu takes the input again once the panel's closing has played out.
  if Game then
    Game.Log("showcase options done")
    Game.Settle("showcase")
  end
end

function DemoOptions.OnChildAction(window, action, child)
  DemoOptions.StorePlayerOption(action, child)
  local id = child.GetId().c_str()
  if action == "pressed" and id == "done" then
    DemoOptions.Close(window)
    return
  end
  if id == "" or not reported[action] then return end
  print("demo options: " .. action .. ", " .. (Describe(action, child) or id))
end

-- The radio group starts with no choice; the first frame picks "Normal" (which reports it like a click).
function DemoOptions.DoUpdate(window)
  if DemoOptions.started then return end
  DemoOptions.started = true
  DemoOptions.ShowPlayerOptions(window)
  local difficulty = window.GetWidget("difficulty", true).get()
  if difficulty then __cast(difficulty, gui.CRadioButtonGroupWidget).Check(1) end
end

-- The music volume and the screen mode are the player's game options: the window shows them when it opens, and the
-- "volume" slider and the "screen" choice change, apply and save them, so a restart brings them back. Options
-- belong to a profile: the first change makes one for a player who has none yet.
local function PlayerOptions()
  local profiles = game.g_ProfileManager.Instance()
  if not profiles.GetCurrentProfile() then profiles.CreateProfile("Player", true) end
  return game.g_GameOptions.Instance(), profiles
end

function DemoOptions.ShowPlayerOptions(window)
  local options = game.g_GameOptions.Instance()
  local volume = window.GetWidget("volume", true).get()
  if volume then __cast(volume, gui.CSliderWidget).SetValue(options.GetMusicVolume() / 100, false) end
  local screen = window.GetWidget("screen", true).get()
  if screen then __cast(screen, gui.CComboBoxWidget).SelectLine(options.GetFullScreenMode() and 1 or 0, false) end
end

function DemoOptions.StorePlayerOption(action, child)
  local id = child.GetId().c_str()
  local options, profiles
  if id == "volume" and action == "value_changed" then
    options, profiles = PlayerOptions()
    options.SetMusicVolume(__cast(child, gui.CSliderWidget).GetValue() * 100)
    options.ApplyMusicChanges()
  elseif id == "screen" and action == "line_selected" then
    options, profiles = PlayerOptions()
    options.SetFullScreenMode(__cast(child, gui.CComboBoxWidget).GetSelectedLine() == 1)
    options.ApplyOptionsChanges()
  else
    return
  end
  options.UpdateLocalSettings()
  local saved = options.Save() and profiles.Save()
  print(string.format("demo options: music volume %d, %s, %s", options.GetMusicVolume(),
    options.GetFullScreenMode() and "full screen" or "window", saved and "saved" or "not saved"))
end
