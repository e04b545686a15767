#!/usr/bin/env bash
# What a script does with what the engine gives it never takes the game down. The rows, chosen by KX_RANDOM_ROWS:
#   target  a shader pass whose surface is the render target, let go and collected by its script before it gives the
#           target back (three ways of setting it): the game draws its frames on and ends with status 0;
#   all     those rows, then the random caller (tests/bindings/random_caller.lua) over every class and function the
#           game's main state publishes, inside the running game: batches of calls with hostile arguments, objects
#           dropped and collected between them, frames drawn and input delivered between batches, until the seeds are
#           done; the game then closes with status 0, no sanitizer report, and no report of a binding fault;
#   calls   the random caller alone.
# KX_FUZZ_SEEDS (default 2), KX_FUZZ_CALLS (calls per seed, default 4000) and KX_FUZZ_FIRST_SEED (default 1) run the
# calls longer, as in the harness's suite; KX_TEST_HOST is the kxtest that writes the declarations the calls follow.
#   kxgame_random_calls_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
export ALSOFT_DRIVERS=null
rows=${KX_RANDOM_ROWS:-all}
seeds=${KX_FUZZ_SEEDS:-2}
calls=${KX_FUZZ_CALLS:-4000}
first=${KX_FUZZ_FIRST_SEED:-1}
export KX_FUZZ_SEEDS=$seeds KX_FUZZ_CALLS=$calls KX_FUZZ_FIRST_SEED=$first

# The shader pass rows, played by the frame's draw entry point from the main menu on: each starts a pass on the
# renderer it is given, lets it go and collects it, then waits 60 frames (no rows with the random caller alone, which
# then starts 60 frames after the main menu).
export KX_RANDOM_ROWS=$rows
# The folder where the caller's debug steps take a LuaFileSystem lock, inside the test's own.
export KX_RANDOM_SCRATCH=$work/scratch
mkdir -p "$KX_RANDOM_SCRATCH"
cat >> "$work/game/scripts/main.lua" << 'LUA'
local targetRows = os.getenv("KX_RANDOM_ROWS") == "calls" and {} or {
  function(pass, r) pass.StartSurface(r) end,
  function(pass, r) pass.StartSurface(r) pass.SetTargetShaderSurface(r, true) end,
  function(pass, r) pass.StartSurface(r) pass.SetTargetShaderSurface(r, false) end,
}
local targets = { row = 0, frames = 0 }
-- From the main menu on.
local log = Game.Log
function Game.Log(text)
  log(text)
  if text == "main menu on screen" then targets.armed = true end
end
local drawFrame = OnDraw
function OnDraw(renderer)
  drawFrame(renderer)
  if not targets.armed or targets.row > #targetRows then return end
  targets.frames = targets.frames + 1
  if targets.row > 0 and targets.frames == 60 then
    Game.Log("target row " .. targets.row .. ": 60 frames drawn after")
  end
  if targets.frames < 60 then return end
  targets.row, targets.frames = targets.row + 1, 0
  local start = targetRows[targets.row]
  if not start then
    Game.Log("target rows done")
    return
  end
  local pass = qe.CShaderDraw()
  pass.Init()
  start(pass, renderer)
  Game.Log("target row " .. targets.row .. ": the pass let go, shaders " ..
    (pass.IsShadersEnabled() and "enabled" or "disabled"))
  pass = nil
  collectgarbage()
  collectgarbage()
end
LUA

if [ "$rows" != target ]; then
  [ -n "${KX_TEST_HOST:-}" ] && [ -x "$KX_TEST_HOST" ] || fail "no kxtest to write the declarations (KX_TEST_HOST)"
  (cd "$work" && KX_DECLARATIONS_OUT=$work/game/scripts/random_declarations.lua LD_PRELOAD=$game_preload \
    "$KX_TEST_HOST" "$here/dump_declarations.lua" > "$work/declarations.out" 2>&1) ||
    fail "kxtest did not write the declarations: $(tail -5 "$work/declarations.out")"
  cp "$here/../bindings/random_caller.lua" "$work/game/scripts/random_caller.lua"
  # The game's own ids and file names among the texts, so that calls reach its loaders (videos, sounds, textures,
  # windows, levels) with things that are there.
  (cd "$work/game" && {
    echo "return {"
    find video gfx sounds fonts scripts properties -type f | sed 's/.*/"&",/'
    grep -ohE ' id="[A-Za-z0-9_.-]+"' properties/*.xml | sed 's/ id=//; s/$/,/' | sort -u
    echo "}"
  }) > "$work/game/scripts/random_texts.lua"
  # The calls run in a coroutine that the frame's draw entry point resumes, a batch each frame, once the shader rows
  # are done (the script threads' manager is itself among what the calls may clear); the renderer of the frame is
  # among the objects they call.
  cat >> "$work/game/scripts/main.lua" << 'LUA'
local declarations = require("scripts.random_declarations")
local frameRenderer
-- Calls that legitimately end or block the game, or leave its folder.
local deny = {
  ["kx.gui.CBaseWindow.DoModal"] = "a modal run waits for EndModal",
  ["kx.core.CApplication.Run"] = "the application's main loop",
  ["kx.core.CApplication.Stop"] = "ends the game",
  ["kx.core.CApplication.Shutdown"] = "ends the game",
  -- A low limit would draw a frame a second, and the calls wait for the frames.
  ["kx.core.CApplication.LimitFPS"] = "slows the frames the calls are batched on, not unsafe",
  ["kx.misc.SetCurrentDirectory"] = "would move file writes out of the game's folder",
  ["kx.lua.BindKX"] = "slow, not unsafe",
}
local calls = coroutine.create(function()
  local made = 0
  local caller = require("scripts.random_caller").new({
    signatures = function(name) return declarations[name] end,
    deny = deny,
    texts = require("scripts.random_texts"),
    unbound = { "kx::misc::anim::CPathObject", "kx::misc::anim::ClipObjectBase", "game::ScreenModeInfo" },
    pause = function() made = made + 1 if made % 40 == 0 then coroutine.yield() end end,
    debug = true,
    scratch = os.getenv("KX_RANDOM_SCRATCH"),
    gather = true,
  })
  Game.randomCaller = caller
  Game.Log(string.format("random calls: %d classes, %d functions", #caller.classNames, #caller.functions))
  local first = tonumber(os.getenv("KX_FUZZ_FIRST_SEED")) or 1
  local seeds = tonumber(os.getenv("KX_FUZZ_SEEDS")) or 2
  local count = tonumber(os.getenv("KX_FUZZ_CALLS")) or 4000
  for seed = first, first + seeds - 1 do
    Game.Log("random calls: seed " .. seed)
    caller.run(seed, count, { frameRenderer })
  end
  local t = caller.tally
  Game.Log(string.format("random calls: done, %d returned, %d raised, %d debug steps, %d functions gathered, %d of them C functions called %d times",
    t.returned, t.raised, t.debug, t.gathered, #caller.gathered, t.gatheredCalls))
end)
-- What lies on the stack below the engine's calls of a window's handlers is gathered there too.
for _, handler in ipairs({ "DoUpdate", "OnChildAction", "Show" }) do
  local own = MainMenu[handler]
  if own then
    MainMenu[handler] = function(...)
      if Game.randomCaller then Game.randomCaller.gather("the main menu's " .. handler) end
      return own(...)
    end
  end
end
local drawBeforeCalls = OnDraw
function OnDraw(renderer)
  drawBeforeCalls(renderer)
  -- What lies on the stack below the engine's call of a frame's draw is gathered there.
  if Game.randomCaller then Game.randomCaller.gather("the frame's draw") end
  if not Game.randomCallsGo or coroutine.status(calls) == "dead" then return end
  frameRenderer = renderer
  local ok, message = coroutine.resume(calls)
  if not ok then Game.Log("random calls: the caller stopped: " .. tostring(message)) end
end
LUA
fi
# The calls start once the shader rows are done.
sed -i 's/Game.Log("target rows done")/Game.Log("target rows done") Game.randomCallsGo = true/' \
  "$work/game/scripts/main.lua"

start_at_menu_as_ann
wait_log "target rows done" 240
if [ "$rows" != calls ]; then
  for row in 1 2 3; do
    grep -qE "target row $row: 60 frames drawn after" "$log" || fail "no frames after target row $row"
  done
  shaders=$(grep -oE "target row 1: the pass let go, shaders [a-z]+" "$log" | awk '{print $NF}')
  # Without pixel shaders no pass takes the render target: the rows test nothing of it.
  if [ "$shaders" = disabled ] && [ "$rows" = target ]; then
    close_game
    skip "no pixel shaders on this display, so no shader pass took the render target"
  fi
  grep -q "the render target went while it was set" "$log" || [ "$shaders" = disabled ] ||
    fail "the renderer did not say that it gave the target back"
fi

if [ "$rows" != target ]; then
  # Input between the batches: the pointer over the window, now and then a click left of the menus (whose Quit would
  # end the game).
  (
    while kill -0 "$game_pid" 2> /dev/null; do
      python3 "$here/fake_input.py" move $((wx + RANDOM % 1024)) $((wy + RANDOM % 576)) > /dev/null 2>&1 || true
      [ $((RANDOM % 4)) != 0 ] || python3 "$here/fake_input.py" click $((wx + RANDOM % 200)) $((wy + RANDOM % 576)) \
        > /dev/null 2>&1 || true
      sleep 0.3
    done
  ) &
  busy+=($!)
  limit=$((seeds * calls / 10 + 120))
  wait_log "random calls: (done|the caller stopped)" "$limit"
  ! grep -q "random calls: the caller stopped" "$log" || fail "$(grep -m1 "the caller stopped" "$log")"
  # The calls may have made the window again (a screen mode change): the close goes to the one there is now.
  wait_window
fi
close_game
# A binding that failed says "panic"; the kinds no area declares are refused with one, by design.
faults=$(grep "panic" "$log" | grep -v "can't find generic class for 'kxbind::i::ClassRecord<\(kx::misc::anim::CPathObject\|kx::misc::anim::ClipObjectBase\|game::ScreenModeInfo\)>'" || true)
[ -z "$faults" ] || fail "reports of binding faults: $(printf '%s\n' "$faults" | head -3)"
# The game sends its standard error to t73_stderr.txt (the demo's debug level), where a report that let it end is.
! grep -qE "ERROR: (Address|Leak|Memory)Sanitizer|runtime error:" "$out" "$work/game/t73_stderr.txt" 2> /dev/null ||
  fail "a sanitizer report"
if [ "$rows" != target ]; then
  echo "kxgame random calls: $(grep -oE "random calls: [0-9]+ classes, [0-9]+ functions" "$log"), $(grep -oE "random calls: done.*" "$log")"
else
  echo "kxgame random calls: the shader pass let go while its surface is the target, three ways: frames drawn on"
fi
