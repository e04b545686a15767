-- Rows of kx.graphics whose results are the engine's own values given read-only, and what a resolution's fields
-- answer to a value they cannot take.

local G = kx.graphics

test("values the engine gives as read-only references come as read-only copies", function()
  local texture = G.CTexture()
  local rows = {
    { "CTexture.GetSurfaceRect", function() return texture.GetSurfaceRect() end, "u1" },
    { "CTexture.GetFrameSurfaceRect", function() return texture.GetFrameSurfaceRect(0) end, "u1" },
  }
  for _, row in ipairs(rows) do
    local value = row[2]()
    expect_true(__get_typeex(value):find(" const", 1, true), row[1] .. " gives " .. __get_typeex(value))
    local before = value[row[3]]
    expect_report("MetaOperatorNewIndex: can't assign a value to a member '" .. row[3] .. "' of a const object.\n",
      function() value[row[3]] = 7 end)
    expect_eq(value[row[3]], before, row[1])
    expect_eq(row[2]()[row[3]], before, row[1] .. " again")
  end
end)

test("a resolution's field refuses a value it cannot take with the member report", function()
  local list = G.CRenderer.ResolutionsT(1)
  local r = list.front()
  for _, row in ipairs({ { "Width", "wide" }, { "Height", {} }, { "Bpp32", G.CTexture() } }) do
    expect_report("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n",
      function() r[row[1]] = row[2] end)
  end
  r.Width, r.Height, r.Bpp32 = 800, 600, true
  expect_eq(list.front().Width .. "x" .. list.front().Height .. tostring(list.front().Bpp32), "800x600true")
end)
