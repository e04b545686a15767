-- Binding reports point at the script: the class of the object, the bound name an unknown one most likely meant,
-- and the file and line of the call.

local function report_of(fn)
  take_reports()
  pcall(fn)
  local got = take_reports()
  expect_eq(#got, 1, "one report")
  return got[1]
end

local function line_here() return debug.getinfo(2, "l").currentline end

test("an unknown name read or written names the class, the nearest bound name and the script line", function()
  local d = probe.Derived()
  local cases = {
    { function() return d.DerivedOnyl end, "DerivedOnyl", "DerivedOnly", line_here() },
    { function() d.baseValeu = 3 end, "baseValeu", "baseValue", line_here() },
    { function() return d.Answr end, "Answr", "Answer", line_here() },
    { function() return d.Completely end, "Completely", nil, line_here() },
  }
  for i, case in ipairs(cases) do
    local fn, name, closest, line = unpack(case)
    local report = report_of(fn)
    expect_eq(report_core(report), "MetaOperatorIndex: error - unknown symbol " .. name .. ".\n", "case " .. i)
    local class = (report:match("Class: ([^;\n]+)") or ""):gsub("%.$", "")
    expect_eq(class, "probe.Derived", "case " .. i .. ": " .. report)
    expect_eq(report:match("closest bound name: ([%w_]+)"), closest, "case " .. i .. ": " .. report)
    expect_eq(tonumber(report:match("Called from [^\n]*script_reports%.lua:(%d+)%.\n$")), line,
      "case " .. i .. ": " .. report)
  end
end)

test("a call no overload takes says where it was made", function()
  local d = probe.Derived()
  local line = line_here() + 1
  local report = report_of(function() return d.Name(1, 2, 3) end)
  expect_true(report:find("Can't match method to call", 1, true), report)
  expect_eq(tonumber(report:match("Called from [^\n]*script_reports%.lua:(%d+)%.\n$")), line, report)
end)

test("names made up without end cost the scripts no memory and are reported once for their line", function()
  local d = probe.Derived()
  local _ = d.Answer -- a name the class knows, kept for later reads
  take_reports()
  collectgarbage()
  collectgarbage()
  local before = collectgarbage("count")
  local line = line_here() + 1
  for i = 1, 100000 do local _ = d["made_up_" .. i] end
  collectgarbage()
  collectgarbage()
  local grown = collectgarbage("count") - before
  expect_true(grown < 64, "100,000 unknown names took " .. grown .. " KB")
  local got = take_reports()
  expect_eq(#got, 1, "reports")
  expect_eq(report_core(got[1]), "MetaOperatorIndex: error - unknown symbol made_up_1.\n")
  expect_eq(tonumber(got[1]:match("Called from [^\n]*script_reports%.lua:(%d+)%.\n$")), line, got[1])
end)
