-- The free functions of the "game" table and of "game.misc" as scripts call them. Those of the level states
-- come to the main state through __QEBindGame, as a game's main script gives them.

__QEBindGame(kx.lua.CLua.GetLua("main"))

FV = kx.misc.FloatVector

test("the difficulty level goes to the game options and back; volumes are whole numbers", function()
  local before = game.GetDificultyLevel()
  game.SetDificultyLevel(1)
  expect_eq(game.GetDificultyLevel(), 1)
  game.SetDificultyLevel(before)
  expect_eq(game.GetDificultyLevel(), before)
  for _, f in ipairs({ game.GetSoundVolume, game.GetMusicVolume }) do
    local v = f()
    expect_eq(math.floor(v), v)
  end
end)

test("MyStringFormatW formats its one argument", function()
  expect_rows({
    { "tostring(game.MyStringFormatW('no directive', 'x'))", "no directive" },
    { "tostring(game.MyStringFormatW('level %s of 3', '2'))", "level 2 of 3" },
    { "tostring(game.MyStringFormatW('100%%', 'x'))", "100%" },
  })
end)

test("profile names need a character other than the space", function()
  expect_rows({
    { "game.IsValidProfileName('Ann')", true }, { "game.IsValidProfileName('   ')", false },
    { "game.IsValidProfileName('')", false },
  })
end)

test("the effect functions and the bordered clip take nil for a widget or renderer, and no wrong kinds", function()
  expect_rows({
    { "game.AddEffectToWidget(nil, 100, FV(-501, -501), FV(1, 1), FV(2, 2))", nil },
    { "game.AddRemoveEffectToWidget(nil, 100)", nil },
    { "game.misc.RenderBorderedClip(nil, nil, 0, 0, 0)", nil },
    { "game.AddRemoveEffectToWidget('w', 100)", error = "Can't match" },
  })
end)

test("the clip functions are declared where scripts look for them", function()
  expect_rows({
    { "type(game.GetNextClipPhraseTime)", "function" }, { "type(game.misc.ReplaceTextInClipW)", "function" },
    { "game.GetNextClipPhraseTime(kx.misc.anim.CClip(), false)", -1 },
  })
end)
