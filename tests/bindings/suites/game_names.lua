-- Names and ids a script gives that hold a zero byte (or another control byte) keep every byte: "a\0b", "a\0c" and
-- "a" are three variables, three steps and three levels, in memory and in the saves. The suite "game_names_restart"
-- starts again on the saves folder this one leaves and finds them all again (tests/bindings/kept_names.lua).

local pm = game.g_ProfileManager.Instance()
local here = debug.getinfo(1, "S").source:gsub("^@", ""):gsub("[^/]*$", "")
local kept = dofile(here .. "../kept_names.lua")

test("names that differ after a zero byte stay apart, each said once where it is given, and saved readable", function()
  local ann = pm.CreateProfile("Ann", true)
  local before = #(read_file(__kxtest_log) or "")
  kept.give(ann)
  kept.give(ann)
  kept.expect(ann)
  expect_true(pm.Save())

  local said = (read_file(__kxtest_log) or ""):sub(before + 1)
  for _, call in ipairs({ "SetVariableValue", "SetComicsStepAvailable", "AddEasyLevel" }) do
    local _, count = said:gsub(call .. ': "a\239\191\189b" holds a zero byte: it is kept and saved byte for byte', "")
    expect_eq(count, 1, call .. ": " .. said)
  end
  expect_true(said:find("kept_names.lua:", 1, true), said)
  local xml = read_file(tostring(pm.GetSavesFolder()) .. "/saves.xml")
  expect_true(xml:find('<var name="a\239\191\189b" name_bytes="610062" value="1"', 1, true), xml)
  expect_true(xml:find('<var name="a" value="3"', 1, true), xml)
  expect_true(xml:find('<step id="\239\191\189\239\191\189" id_bytes="0000" type="comics"', 1, true), xml)
  -- Nothing in the file that an XML reader refuses: no zero or control byte, and no reference to one.
  expect_false(xml:find("[%z\1-\8\11\12\14-\31]"), "a control byte in saves.xml")
  expect_false(xml:find("&#x0[0-8BCEF];"), "a control character's reference in saves.xml")
end)

test("profiles whose names differ after a zero byte stay three, with their steps, guids and names whole", function()
  local made = kept.giveProfiles(pm)
  kept.expectProfiles(pm)
  -- Bytes that are not UTF-8 cannot come back from a wide name: refused, with the script line, and nothing made.
  take_reports()
  pm.CreateProfile("Z\255", false)
  made[3].SetStep("garden\255")
  local said = take_reports()
  expect_eq(#said, 2)
  for _, text in ipairs(said) do expect_true(text:find("is not UTF-8", 1, true), text) end
  expect_eq(pm.EnumProfiles(), 4)
  expect_eq(tostring(pm.GetProfile("Z").GetStep()), "garden\0x")
  expect_true(pm.Save())
  local xml = read_file(tostring(pm.GetSavesFolder()) .. "/saves.xml")
  expect_true(xml:find('name="Z\239\191\189a" name_bytes="5a0061"', 1, true), xml)
  expect_false(xml:find("[%z\1-\8\11\12\14-\31]"), "a control byte in saves.xml")
end)
