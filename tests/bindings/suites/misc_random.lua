-- Random calls with random arguments over kx.misc (functions, polygons, matrices, engine classes, clips),
-- kx.diag, kx.replay and kx.lua: every failure is a report or a Lua error, never a crash (run under the
-- sanitizers too). Files the calls name land in the suite's scratch folder or are refused.

local rng = random_picker

local M, A = kx.misc, kx.misc.anim
local functions = {
  M.StringCompare, M.BitwiseOr, M.BitwiseAnd, M.BitwiseXor, M.AppendPath, M.CheckExistPath, M.CalcFileCRC,
  M.Compress, M.Uncompress, M.GetCurrentDirectory, M.Poly4ConvertToLocalPos, M.Poly4ConvertToAbsPos,
  M.CalculateFloatVectorModule, M.Poly4FromRect, M.Poly4FromPoints, M.MatrixIdentity, M.MatrixRotation,
  M.MatrixTranslation, M.MatrixScale, M.MatrixInvert, M.MessageBox, M.MessageBoxW, M.GetOrthogonalPos,
  M.GetLinesIntersect, M.GetBezierPos, M.GetAngle, M.g_StringTable.Instance, FormatString, _T, T_,
  kx.diag.LogA, kx.diag.LogW, kx.diag.message.ShowA, kx.diag.message.ShowW, kx.lua.CLua.GetLua,
  A.CImageObject.GetClassType, A.CClipViewObject.GetClassType, A.CClip.ReloadClips,
}
local members = {
  ["kx.misc.Poly4"] = { "IsContains", "Point", "GetBoundingRect", "IsIntersects", "Scale" },
  ["kx.misc.Location"] = { "IsContains", "Scale", "GetPolyPos", "GetAbsPos", "GetPoly", "Pos", "Contour", "Angle" },
  ["kx.misc.FloatMatrix"] = { "Elem" },
  ["kx.misc.CXmlWriter"] = { "SaveToFile", "Write" },
  ["kx.misc.CXmlElement"] = { "Flush", "Attr" },
  ["kx.misc.CStringTable"] = { "GetString", "FormatByStringsID" },
  ["kx.misc.CLocalString"] = { "c_str" },
  ["kx.misc.CFileWatcher"] = { "WatchFile", "IsFilesChanged", "GetChangedFiles", "ResetChanges", "ClearWatches" },
  ["kx.misc.anim.CClip"] = { "Update", "Draw", "GetViewSize", "SetPos", "GetPos", "SetSize", "GetSize", "SetAngle",
    "GetAngle", "DisableSounds", "Play", "Stop", "Pause", "Clear", "SetTime", "MoveTime", "FindObject", "Load" },
  ["kx.misc.anim.CImageObject"] = { "Play", "Pause", "Stop", "SetAnimationType", "GetAnimationState",
    "SetAnimationDirection", "GetAnimationDirection", "SetTime", "GetTime", "GetPeriodTime", "GetSound", "Reload",
    "Draw", "Update", "GetId", "SetPos", "GetPos", "GetPoly", "SetPoly", "ResetPoly", "SetAngle", "GetAngle",
    "SetAdditiveBlend", "IsAdditiveBlend", "GetFlipFlags", "AddFlipFlags", "RemFlipFlags", "SetFlipFlags",
    "GetCustomFlags", "AddCustomFlags", "RemCustomFlags", "SetCustomFlags", "GetLocation", "IsContains", "SnapToPath",
    "IsSnapToPath", "SetPath", "GetPath", "SetUserFlags", "GetUserFlags", "SetVisible", "IsVisible", "GetType",
    "GetResourceId", "DisableSounds", "StopAllSounds", "SetImage", "GetImageId" },
  ["kx.lua.CLua"] = { "Run", "CheckFileChanges", "GetId", "LoadScript", "LoadLuaScripts" },
  ["kx.replay.CRecord"] = { "IsRecording", "SaveEvents" },
  ["kx.replay.CPlayback"] = { "IsPlaying", "LoadEvents" },
}
members["kx.misc.anim.CClipViewObject"] = members["kx.misc.anim.CImageObject"]
local operators = { "__add", "__sub", "__mul", "__div", "__eq", "__unm", "__tostring" }

test("random calls never crash and leave every object usable", function()
  local here = M.GetCurrentDirectory().c_str()
  M.SetCurrentDirectory(__kxtest_scratch)
  local pick = rng(20261214)
  local objects
  local function refill()
    local writer = M.CXmlWriter()
    objects = {
      M.Poly4FromPoints(M.FloatVector(0, 0), M.FloatVector(2, 0), M.FloatVector(2, 2), M.FloatVector(0, 2)),
      M.Location(), M.FloatMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9), writer, M.CXmlElement(writer, "e"), M.CStringTable(),
      M.CLocalString(std.wstring("$$")), M.CFileWatcher(false, 0), A.CClip(), A.CImageObject("img"),
      A.CClipViewObject(), kx.lua.CLua("random", false), kx.replay.g_Record.Instance(),
      kx.replay.g_Playback.Instance(), M.FloatVector(1, 2), std.wstring("w"), kx.StringA88("id"),
    }
  end
  refill()
  local values = { 0, 1, 2, -1, 2.5, 4294967295, 1e12, -0.5, 0 / 0, math.huge, true, false, nil, "", "a", "x.gz",
                   "a\0b", "%s%d%n%x", "../../x", string.rep("z", 600), {}, print }
  local function arg()
    if pick(3) == 1 then return objects[pick(#objects)] end
    return values[pick(#values + 1)]
  end
  local function call(f, argc, a, b, c, d)
    if argc == 0 then return f() elseif argc == 1 then return f(a) elseif argc == 2 then return f(a, b)
    elseif argc == 3 then return f(a, b, c) else return f(a, b, c, d) end
  end
  for round = 1, 50000 do
    if round % 400 == 0 then refill() collectgarbage("collect") end
    local argc = pick(5) - 1
    local a, b, c, d = arg(), arg(), arg(), arg()
    pcall(function()
      local choice = pick(5)
      if choice == 1 then
        call(functions[pick(#functions)], argc, a, b, c, d)
      else
        local o = objects[pick(#objects)]
        if choice == 2 then
          local mt = getmetatable(o)
          local f = mt and mt[operators[pick(#operators)]]
          if f then f(o, a) end
        else
          local names = members[__get_type(o)] or {}
          if #names > 0 then
            local name = names[pick(#names)]
            local m = o[name]
            if type(m) == "function" then call(m, argc, a, b, c, d) elseif pick(2) == 1 then o[name] = a end
          end
        end
      end
    end)
    take_reports()
  end
  kx.replay.g_Record.Instance().Stop()
  kx.replay.g_Playback.Instance().Stop()
  M.SetCurrentDirectory(here)
  expect_eq(M.GetCurrentDirectory().c_str(), here)
  expect_eq(M.Poly4FromRect(M.FloatRect(1, 2, 3, 4)).Point(2).X, 4, "still coherent")
end)
