-- Every bound entry that takes an object of a class, given an object of each class at that place. The
-- classes, their methods and free functions and what each takes come from the binding's declarations (the same
-- gathering as the typed random calls); one object of each class is made by its constructors, read from the results
-- of the calls that take nothing, or loaded (the editor widgets, which no script constructs). An object of an
-- unrelated class is refused by the binding; one of a related class (a base's object where a derived one is taken,
-- a widget as any action's sender) reaches the engine, which must test its real class before it uses it as a derived
-- one: the suite runs under ASan and UBSan, and no report may say that the binding itself failed.
--
-- Where an entry also takes a text, the objects that reach the engine are made with each id the engine's widgets
-- dispatch on and sent with each of their actions, as a script could send them.

local here = debug.getinfo(1, "S").source:gsub("^@", ""):gsub("[^/]*$", "")
local caller = dofile(here .. "../random_caller.lua").new({
  signatures = __kxtest_signatures,
  reports = take_reports,
  unbound = { "kx::misc::anim::CPathObject", "kx::misc::anim::ClipObjectBase", "game::ScreenModeInfo" },
})
local classes, classNames, methods, functions = caller.classes, caller.classNames, caller.methods, caller.functions

-- Calls that block, end the run or leave the suite's folder, as the typed random calls leave them out.
local deny = { DoModal = 1, Run = 1, ["kx.misc.SetCurrentDirectory"] = 1, ["kx.lua.BindKX"] = 1 }
-- The ids and actions the engine's widgets dispatch on (a sender's id, the action's text): a widget of each id is sent
-- with each action, as a script could send them.
local ids = { "w", "animation_bar", "keypoint", "animation", "drawer" }
local actions = { "w", "key_point_selected", "animation_selected", "selected", "value_changed", "pressed" }

local objects, count = {}, 0
local function keep(v)
  if type(v) ~= "userdata" then return end
  local ok, name = pcall(__get_type, v)
  if ok and classes[name] and not objects[name] then
    objects[name] = v
    count = count + 1
  end
end

-- A value of each declared kind that the entry takes as it should.
local function plain(p, word)
  if p.kind == "number" or p.kind == "enum" then return 1 end
  if p.kind == "bool" then return false end
  if p.kind == "text" or p.kind == "wide" then return word end
  if p.kind == "class" then return objects[p.class] end
  return nil
end
local function arguments(overload, word)
  local list = {}
  for i, p in ipairs(overload) do list[i] = plain(p, word) end
  return list
end
local function takesText(overload)
  for _, p in ipairs(overload) do if p.kind == "text" or p.kind == "wide" then return true end end
  return false
end

-- KX_FUZZ_TRACE=1 writes each call's entry to standard error before it runs: the last line names a crash.
local trace = os.getenv("KX_FUZZ_TRACE")
local calls = 0
local function call(where, f, list, n)
  calls = calls + 1
  if trace then io.stderr:write(where, "\n") end
  local results = { pcall(f, unpack(list, 1, n)) }
  caller.drain(where)
  for i = 2, #results do keep(results[i]) end
  -- As the typed random calls do: the objects the calls make and drop go between them, not all at the end.
  if calls % 500 == 0 then collectgarbage("collect") end
end

-- A constructor's arguments from its declaration's text: an object where a class with one is named, a number, false,
-- else a text (which every string class takes).
local numberWords = { int = 1, unsigned = 1, ["unsigned int"] = 1, short = 1, char = 1, long = 1, float = 1, double = 1,
                      ["unsigned long"] = 1, ["unsigned char"] = 1, ["unsigned short"] = 1 }
local function constructorArguments(text, word)
  local inside = (text:match("%((.*)%)") or ""):gsub("%b<>", function(t) return (t:gsub(",", ";")) end)
  local list, n = {}, 0
  for p in inside:gmatch("[^,]+") do
    n = n + 1
    local bare = p:gsub("^%s*const%s+", ""):gsub("[%s%*&]+$", ""):gsub("%s+const$", ""):gsub("^%s+", "")
    if objects[bare] then list[n] = objects[bare]
    elseif numberWords[bare] or bare:find("^enum ") then list[n] = 1
    elseif bare == "bool" then list[n] = false
    else list[n] = word end
  end
  return list, n
end

-- One object of each class: by its constructors (a class's arguments may need another's object: a few rounds), then
-- from what the objects' calls without arguments return, and the editor widgets loaded from the suite's own text.
-- The editor widgets no script constructs, loaded into a window.
local editorXml = [[<?xml version="1.0" encoding="utf-8"?>
<GUI>
  <window id="editor">
    <time_line_widget id="line" width="300" height="100" length="5" frames_per_second="10">
      <button_widget id="button_close" abs_pos="true" width="10" height="10"/>
      <image_widget id="panel_labels" abs_pos="true"/>
      <image_widget id="panel_main" abs_pos="true" x="50">
        <image_widget id="panel_scale" abs_pos="true" height="20"/>
        <image_widget id="panel_animations" abs_pos="true"/>
      </image_widget>
      <image_widget id="panel_animation_bar" abs_pos="true" height="12"/>
    </time_line_widget>
    <toolbar_widget id="toolbar"/>
  </window>
  <GUITemplates/>
</GUI>
]]

local function gatherObjects()
  for _, v in pairs(kx.core) do keep(v) end
  local file = assert(io.open("editor.xml", "w"))
  file:write(editorXml)
  file:close()
  local settings = kx.core.CSettings()
  assert(settings.LoadXml("editor.xml"))
  local gui = settings.GetChild("GUI", false)
  local window = kx.gui.CWindow()
  window.Load(gui.GetChild("window", false), gui.GetChild("GUITemplates", false))
  keep(window)
  local line = __cast(window.GetWidget("line", false).get(), kx.gui.CTimeLineWidget)
  keep(line)
  -- A bar is a widget among the time line's children: the plain widget's methods are called on it.
  line.AddAnimationBar("bar", 1).InsertKeyPoint(1, false, 0)
  keep(line.GetWidget("animation_bar", true).get())
  keep(__cast(window.GetWidget("toolbar", false).get(), kx.gui.CToolbarWidget))
  keep(line.GetAnimationBarByUserData(1))
  for _ = 1, 3 do
    for _, name in ipairs(classNames) do
      for _, text in ipairs(classes[name].constructors) do
        if not objects[name] then
          local list, n = constructorArguments(text, "w")
          call(name .. " constructor", classes[name].table, list, n)
        end
      end
    end
    for _, name in ipairs(classNames) do
      local o = objects[name]
      for method, overloads in pairs(o and methods[name] or {}) do
        for _, overload in ipairs(overloads) do
          if #overload == 0 and not deny[method] then call(name .. "." .. method, o[method], {}, 0) end
        end
      end
    end
  end
end

-- An object of class name whose constructor took word for its texts (a widget of that id), made once; else the one
-- object of the class.
local withWord = {}
local function objectFor(name, word)
  local key = name .. "\0" .. word
  if withWord[key] == nil then
    withWord[key] = false
    for _, text in ipairs(classes[name].constructors) do
      if text:find("String") or text:find("char") then
        local list, n = constructorArguments(text, word)
        local ok, made = pcall(classes[name].table, unpack(list, 1, n))
        caller.drain(name .. " constructor")
        if ok and made then withWord[key] = made break end
      end
    end
  end
  return withWord[key] or objects[name]
end

-- Whether an object of class name goes where target is taken: then the engine gets it, and a use of it as a
-- derived class must test its real class.
local function fits(name, target)
  local ok, cast = pcall(__cast, objects[name], classes[target].table)
  caller.drain("__cast")
  return ok and cast ~= nil
end

-- Each place of the overload that takes an object, given the object of every class, the others plain. An object that
-- reaches the engine there is also given made with each id, and with each action where the entry takes a text.
local function everyClassAt(where, fn, overload)
  local texts = takesText(overload) and actions or { "w" }
  for place, param in ipairs(overload) do
    if param.kind == "class" then
      for _, name in ipairs(classNames) do
        if objects[name] then
          local related = fits(name, param.class)
          local tried = {}
          for _, id in ipairs(related and ids or { "w" }) do
            -- A class whose constructor takes no text has one object, whatever the id.
            local object = related and objectFor(name, id) or objects[name]
            if not tried[object] then
              tried[object] = true
              for _, text in ipairs(related and texts or { "w" }) do
                local list = arguments(overload, text)
                list[place] = object
                call(where, fn, list, #overload)
              end
            end
          end
        end
      end
    end
  end
end

-- The calls write their files (an id taken for a file name) in the run's own folder.
local start = kx.misc.GetCurrentDirectory().c_str()
kx.misc.SetCurrentDirectory(__kxtest_scratch)

test("one object of each class is at hand, the editor's widgets among them", function()
  gatherObjects()
  expect_true(count > #classNames / 2, count .. " of " .. #classNames .. " classes have an object")
  for _, name in ipairs({ "kx.gui.CWidget", "kx.gui.CTimeLineWidget", "kx.gui.CTimeLineWidget.CAnimationBarWidget",
                          "kx.core.CApplication" }) do
    expect_true(objects[name] ~= nil, name)
  end
end)

test("every entry that takes an object of a class takes one of each class safely", function()
  local entries = 0
  for _, name in ipairs(classNames) do
    for method, overloads in pairs(objects[name] and methods[name] or {}) do
      if not deny[method] then
        local fn = function(...) return objects[name][method](...) end
        for _, overload in ipairs(overloads) do
          entries = entries + 1
          everyClassAt(name .. "." .. method, fn, overload)
        end
      end
    end
  end
  for _, f in ipairs(functions) do
    if not deny[f.name] then
      for _, overload in ipairs(f.overloads) do
        entries = entries + 1
        everyClassAt(f.name, f.fn, overload)
      end
    end
  end
  collectgarbage("collect")
  caller.drain("the last collection")
  kx.misc.SetCurrentDirectory(start)
  io.stderr:write(string.format("class_arguments: %d classes with an object of %d, %d entries, %d calls\n", count,
    #classNames, entries, calls))
  expect_true(calls > 1000, calls .. " calls")
  expect_eq(caller.faults.count or 0, 0,
    "reports of binding faults (the first: " .. table.concat(caller.faults, " | ") .. ")")
end)
