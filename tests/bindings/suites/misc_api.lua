-- kx.misc beyond the vectors and rectangles: matrices, polygons, locations, the global text functions,
-- the file, bitwise and geometry helpers, and the engine classes (string table, XML writer, watcher).

M, FV, IV, P4 = kx.misc, kx.misc.FloatVector, kx.misc.IntVector, kx.misc.Poly4
function xy(v) return string.format("%g,%g", v.X, v.Y) end
function pts(p) local t = {} for i = 0, 3 do t[#t + 1] = xy(p.Point(i)) end return table.concat(t, " ") end
function elems(m) local t = {} for r = 0, 2 do for c = 0, 2 do t[#t + 1] = m.Elem(r, c) end end return table.concat(t, ",") end
function scratch(name) return __kxtest_scratch .. "/" .. name end
function write_file(path, bytes) local f = assert(io.open(path, "wb")) f:write(bytes) f:close() end
function read_file(path) local f = io.open(path, "rb") if not f then return nil end local s = f:read("*a") f:close() return s end
square = M.Poly4FromPoints(FV(0, 0), FV(2, 0), FV(2, 2), FV(0, 2))

test("FloatMatrix: elements, operators and the matrix functions", function()
  m = M.FloatMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9)
  expect_rows({
    { "m.Elem(1, 2)", 6 }, { "m.Elem(2, 0)", 7 }, { "elems(M.FloatMatrix())", "0,0,0,0,0,0,0,0,0" },
    { "m.Elem(3, 0)", error = "FloatMatrix.Elem: row and column must be 0 to 2" },
    { "elems(m * 2 / 2)", elems(m) }, { "elems(-m)", "-1,-2,-3,-4,-5,-6,-7,-8,-9" },
    { "elems(m + m - m)", elems(m) }, { "elems(m * M.MatrixIdentity())", elems(m) },
    { "elems(M.MatrixTranslation(1, 2) * M.MatrixScale(2, 3))", "2,0,0,0,3,0,2,6,1" },
    { "xy(FV(1, 2) * M.MatrixTranslation(10, 20))", "11,22" },
    { "xy(FV(10, 10) * M.MatrixScale(2, 2, 10, 10))", "10,10" }, { "xy(FV(11, 10) * M.MatrixScale(2, 2, 10, 10))", "12,10" },
    { "xy(FV(3, 4) * M.MatrixRotation(1.2, 3, 4))", "3,4" },
    { "xy(FV(5, 7) * M.MatrixTranslation(2, 3) * M.MatrixInvert(M.MatrixTranslation(2, 3)))", "5,7" },
    { "m * 'x'", error = "Can't match method to call 'kx.misc.FloatMatrix.__mul'" },
  })
end)

test("Poly4: tolerance, point references, containment and operators", function()
  local p = P4(square)
  p.Point(0).X = 5
  local c = FV(0.0005, 0)
  expect_rows({
    { function() return pts(p) end, "5,0 2,0 2,2 0,2" },
    { "square == square + FV(0.0005, 0.0005)", true }, { "square == square + FV(0, 0.002)", false },
    { "pts(square + IV(1, 1))", "1,1 3,1 3,3 1,3" }, { "pts(square * 2)", "0,0 4,0 4,4 0,4" },
    { "pts(square * M.MatrixTranslation(1, 0))", "1,0 3,0 3,2 1,2" },
    { "square.IsContains(1, 1)", true }, { "square.IsContains(2, 1)", false }, { "square.IsContains(3, 1)", false },
    { "square.Point(4)", error = "Poly4.Point: the index must be 0 to 3" },
    { "fieldsr(square.GetBoundingRect())", "0,0,2,2" },
    { "square.IsIntersects(square + FV(1, 1))", true }, { "square.IsIntersects(square + FV(5, 0))", false },
    { "square.IsIntersects(M.Poly4FromRect(kx.misc.FloatRect(0.5, 0.5, 1, 1)))", true },
    { "pts(M.Poly4FromRect(kx.misc.FloatRect(1, 2, 3, 4)))", "1,2 4,2 4,6 1,6" },
    { "xy(M.Poly4ConvertToLocalPos(square, FV(2, 2)))", "1,1" }, { "xy(M.Poly4ConvertToAbsPos(square, FV(0.5, 0.5)))", "1,1" },
  })
end)
function fieldsr(r) return table.concat({ r.X, r.Y, r.Width, r.Height }, ",") end

test("Location: from a Poly4, fields by reference, placed polygon", function()
  local loc = M.Location(square)
  expect_eq(xy(loc.Pos), "1,1")
  expect_eq(pts(loc.Contour), "-1,-1 1,-1 1,1 -1,1")
  loc.Pos.X = 5
  expect_eq(pts(loc.GetPoly()), "4,0 6,0 6,2 4,2")
  expect_true(loc.IsContains(FV(5.5, 1)), "moved location contains its new centre")
  loc.Scale(2, 1)
  expect_eq(pts(loc.Contour), "-2,-1 2,-1 2,1 -2,1")
  expect_eq(xy(M.Location(M.Poly4FromPoints(FV(0, 0), FV(0, 0), FV(0, 0), FV(0, 0))).Pos), "0,0")
  local turned = M.Location(FV(0, 0), square, math.pi).GetPoly().Point(1)
  expect_true(math.abs(turned.X + 2) < 1e-5 and math.abs(turned.Y) < 1e-5, "turned by the angle")
end)

test("FormatString, _T, T_ and StringCompare", function()
  expect_rows({
    { "FormatString('%d-%d', 3, 4).c_str()", "3-4" }, { "FormatString('%s!', std.wstring('Hi')).c_str()", "Hi!" },
    { "FormatString('%s!', 'Hi').c_str()", "Hi!" }, { "FormatString('plain', 1).c_str()", "plain" },
    { "FormatString('%s=%d', 'x', 5).c_str()", "x=5" }, { "FormatString('%d=%s', 5, 'x').c_str()", "5=x" },
    { "FormatString('%s', 7).c_str()", "" }, { "FormatString('%05d|%%', 42).c_str()", "00042|%" },
    { "FormatString('%x%c', 255, 65).c_str()", "ffA" }, { "FormatString('%n%d', 1).c_str()", "n1" },
    { "FormatString(string.rep('x', 40000), 1).length()", 32767 },
    { "__get_type(_T('abc'))", "std.wstring" }, { "_T('abc').c_str()", "abc" },
    { "T_(_T('abc')).c_str()", "abc" }, { "__get_type(T_(_T('abc')))", "std.string" },
    { "_T(std.wstring('w')).c_str()", "w" }, { "T_(std.string('n')).c_str()", "n" },
    { "T_('abc')", error = "Can't match function to call T_, candidates are:" },
    { "M.StringCompare('a', 'a')", true }, { "M.StringCompare('b', 'a')", false }, { "M.StringCompare('a', 'b')", true },
    { "M.StringCompare('ab', 'abc')", true }, { "M.StringCompare('abc', 'ab')", false }, { "M.StringCompare('Z', 'a')", true },
  })
  take_reports()
  T_("abc")
  local report = take_reports()[1]
  expect_true(report:find("Caused by: ambiguity.", 1, true), "T_ with a Lua string is ambiguous")
end)

test("bitwise helpers work on 32-bit signed integers", function()
  expect_rows({
    { "M.BitwiseAnd(12, 10)", 8 }, { "M.BitwiseOr(12, 10)", 14 }, { "M.BitwiseXor(12, 10)", 6 },
    { "M.BitwiseXor(-1, 0)", -1 }, { "M.BitwiseOr(2.9, 0)", 2 }, { "M.BitwiseOr(-2147483648, 1)", -2147483647 },
  })
end)

test("geometry helpers: GetAngle sign, line intersection, Bezier, module", function()
  local out = FV(7, 7)
  expect_false(M.GetLinesIntersect(FV(0, 0), FV(1, 0), FV(0, 1), FV(1, 1), out), "parallel lines")
  expect_eq(xy(out), "7,7")
  expect_true(M.GetLinesIntersect(FV(0, 0), FV(2, 2), FV(2, 0), FV(0, 2), out), "diagonals")
  expect_eq(xy(out), "1,1")
  local a = M.GetAngle(FV(0, 0), FV(1, 0), FV(0, 1))
  local b = M.GetAngle(FV(0, 0), FV(0, 1), FV(1, 0))
  local none = M.GetAngle(FV(0, 0), FV(0, 0), FV(0, 1))
  expect_true(a.first and b.first and not none.first and none.second == 0, "angle flags")
  expect_true(math.abs(a.second + math.pi / 2) < 1e-6 and math.abs(b.second - math.pi / 2) < 1e-6, "angle signs")
  expect_rows({
    { "xy(M.GetBezierPos(FV(1, 2), FV(9, 8), FV(3, 0), FV(5, 5), 0))", "1,2" },
    { "xy(M.GetBezierPos(FV(1, 2), FV(9, 8), FV(3, 0), FV(5, 5), 1))", "9,8" },
    { "M.CalculateFloatVectorModule(FV(3, 4))", 5 }, { "xy(M.GetOrthogonalPos(FV(0, 0), FV(0, 5), FV(3, 2)))", "0,2" },
    { "M.GetLinesIntersect(FV(0, 0), FV(2, 2), FV(2, 0), FV(0, 2), {})", error = "Can't match function to call kx.misc.GetLinesIntersect" },
  })
end)

test("file helpers: checksum, gzip round trip, existence, folders", function()
  write_file(scratch("abc.txt"), "abc")
  write_file(scratch("empty.txt"), "")
  expect_rows({
    { "M.CalcFileCRC(scratch('abc.txt'))", -899311408 }, { "M.CalcFileCRC(scratch('empty.txt'))", -1 },
    { "M.CalcFileCRC(scratch('missing.txt'))", -1 }, { "M.CalcFileCRC(nil)", -1 },
    { "M.CheckExistPath(scratch('abc.txt'))", true }, { "M.CheckExistPath(scratch('missing.txt'))", false },
    { "M.AppendPath('a/b', '../c').c_str()", "a/c" },
  })
  local data = string.rep("round trip \0 bytes ", 5000)
  write_file(scratch("source.bin"), data)
  expect_true(M.Compress(scratch("source.bin"), scratch("packed.gz")), "Compress")
  expect_true(#read_file(scratch("packed.gz")) < #data, "the packed file is smaller")
  expect_true(M.Uncompress(scratch("packed.gz"), scratch("unpacked.bin")), "Uncompress")
  expect_eq(read_file(scratch("unpacked.bin")) == data, true, "round trip")
  expect_false(M.Uncompress(scratch("missing.gz"), scratch("x.bin")), "missing source")
  local here = M.GetCurrentDirectory().c_str()
  M.SetCurrentDirectory(__kxtest_scratch)
  expect_eq(M.GetCurrentDirectory().c_str(), __kxtest_scratch)
  expect_eq(M.CalcFileCRC("abc.txt"), -899311408, "relative to the new current folder")
  M.SetCurrentDirectory(here)
  expect_eq(M.GetCurrentDirectory().c_str(), here)
end)

test("file helpers refuse paths outside the game's folders", function()
  local outside = __kxtest_scratch .. "/../kxtest_outside_" .. tostring(os.time()) .. ".txt"
  expect_false(M.Compress(scratch("abc.txt"), outside), "writing outside")
  expect_eq(io.open(outside, "rb"), nil, "nothing was written outside")
  expect_eq(M.CalcFileCRC("/etc/hostname"), -1, "reading outside")
  expect_false(M.CheckExistPath("/etc"), "probing outside")
  -- A path ends at its first zero, before the check as for the system.
  expect_eq(M.CalcFileCRC(scratch("abc.txt\0/../../../etc/hostname")), -899311408, "a zero inside the path")
  -- A link inside the scratch folder that points outside is followed and refused.
  os.execute("ln -sfn /etc '" .. scratch("link") .. "'")
  expect_eq(M.CalcFileCRC(scratch("link/hostname")), -1, "through a link")
  local here = M.GetCurrentDirectory().c_str()
  M.SetCurrentDirectory("/")
  expect_eq(M.GetCurrentDirectory().c_str(), here, "the current folder stays")
end)

test("XML writer: output bytes, escaping, nesting and a writer that is gone", function()
  local w = M.CXmlWriter()
  local root = M.CXmlElement(w, "root")
  root.Attr("a", "1")
  local child = M.CXmlElement(root, "item")
  child.Attr("name", "x<y & \"z\"")
  child.Flush()
  child.Flush()
  root.Flush()
  w.Write("<!-- end -->abc", 12)
  w.Write("\n", -1)
  w.SaveToFile(scratch("out.xml"))
  expect_eq(read_file(scratch("out.xml")),
    '<?xml version="1.0" encoding="UTF-8"?>\r\n<root a="1" >\r\n<item name="x&lt;y &amp; &quot;z&quot;" />\r\n' ..
    '</root>\r\n<!-- end -->\r\n')
  local bare = M.CXmlWriter(false)
  local e = M.CXmlElement(bare, "e")
  e.Attr("k", "v")
  bare = nil
  collectgarbage()
  collectgarbage()
  e.Attr("after", "gone")
  e.Flush()
  expect_eq(__get_type(M.CXmlWriter(true, false)), "kx.misc.CXmlWriter")
  w.Write("abc", 100)
  w.SaveToFile(scratch("out2.xml"))
  expect_eq(read_file(scratch("out2.xml")):sub(-3), "abc", "a length beyond the text stops at its end")
end)

test("string table, localised strings and the file watcher", function()
  local t = M.CStringTable()
  expect_rows({
    { function() return t.GetString(12) end, 'String "$12" has not found!' },
    { function() return t.FormatByStringsID("$$ and $12 x").c_str() end, '$ and String "$12" has not found! x' },
    { function() return t.FormatByStringsID(std.string("a$$b")).c_str() end, "a$b" },
    { function() return t.FormatByStringsID(std.wstring("$$")).c_str() end, "$" },
    { "__get_type(M.g_StringTable.Instance())", "kx.misc.CStringTable" },
    { "M.CLocalString(std.wstring('plain')).c_str()", "plain" }, { "M.CLocalString().c_str()", "" },
    { "M.CLocalString(M.CLocalString(std.wstring('k'))).c_str()", "k" },
  })
  -- A reference past the int range is no string's: named with the script line, and shown as not found.
  local before = #(read_file(__kxtest_log) or "")
  for _, digits in ipairs({ "99999999999", "4294967297", "2147483648" }) do
    expect_eq(M.g_StringTable.Instance().FormatByStringsID("$" .. digits).c_str(),
      'String "$' .. digits .. '" has not found!')
  end
  local said = (read_file(__kxtest_log) or ""):sub(before + 1)
  for _, digits in ipairs({ "99999999999", "4294967297", "2147483648" }) do
    expect_true(said:find('the reference "$' .. digits .. '" is past the ids a string can have ' ..
      "(-2147483648..2147483647): it is shown as not found (asked from ", 1, true), digits .. " named: " .. said)
  end
  expect_true(said:find("misc_api.lua:%d+%)"), "the script line: " .. said)
  write_file(scratch("watched.txt"), "1")
  local watcher = M.CFileWatcher(false, 0)
  expect_true(watcher.WatchFile(scratch("watched.txt"), false), "a file in the scratch folder")
  expect_false(watcher.WatchFile("/etc/hostname", false), "a file outside the game's folders")
  expect_false(watcher.IsFilesChanged(), "nothing changed yet")
  os.execute("touch -d '2001-01-01 00:00' '" .. scratch("watched.txt") .. "'")
  expect_true(watcher.IsFilesChanged(), "the rewritten file")
  local changed = watcher.GetChangedFiles()
  expect_eq(#changed, 1)
  expect_true(changed[1]:find("watched.txt", 1, true), "the changed path")
  watcher.ResetChanges()
  expect_false(watcher.IsFilesChanged(), "after ResetChanges")
  watcher.ClearWatches(true)
end)
