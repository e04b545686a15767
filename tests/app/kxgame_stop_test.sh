#!/usr/bin/env bash
# A script that never ends and the requests to end the game. A click on the main menu runs a handler that makes a
# player (kept in memory until the game saves) and then, by the mode in KX_STOP_TEST:
# - loop (the default): loops without end. Past the game's time limit the loop is stopped with a box that names its
#   line; a click on the box's OK closes it (the box takes the mouse although the game had it captured for the
#   press) and the game goes on; a second click shows a box and then loops: SIGTERM while the box is up ends box,
#   loop and game, and the saves hold both players. The close after the request asks for one more box, which is
#   logged and said on standard error, not shown. With the limit off, SIGTERM, and then SIGHUP, during the loop end
#   the game, its saves written, at once, and so do two SIGTERMs sent together;
# - pattern and finaliser: saves the player, then works inside one C call that neither the time limit nor the stop
#   request reaches (a pattern that backtracks, a collection finaliser that loops, which Lua runs without hooks):
#   SIGTERM ends the game anyway, with the forced status and its reason on standard error and in the log, the saves
#   as the handler saved them;
# - close: returns; at the close "quest.OnClose" loops: SIGTERM ends the game in its orderly way after the close's
#   own short limit, the saves written, although the game's limit is off;
# - window: saves the player and returns; at the close "quest.OnClose" works inside one C call: closing the window
#   ends the game anyway, as SIGTERM does;
# - execute: waits in os.execute for a command of 30 s: SIGINT ends the game in its orderly way, and the command's
#   processes with it; and so does the window's close, well before the command would have ended (and for popen too);
# - ignoring, popen, stopped: waits in os.execute for a command of 32 s that ignores SIGTERM, reads from io.popen a
#   command of 30 s, or waits in os.execute for a command that stops itself (continued, then 30 s): SIGTERM ends the
#   game in its orderly way, quest.OnClose, options and saves run, and the command's processes end with it;
# - setsid: reads from io.popen a command whose process left its group and session and holds the pipe: SIGTERM ends
#   the read with an error and the game in its orderly way;
# - popen-close: returns; at the close "quest.OnClose" reads from io.popen a command of 30 s: SIGTERM ends the game
#   in its orderly way too;
# - kept: keeps an io.popen file of a command of 300 s open and stops the game: it ends in its orderly way at once,
#   and the command with it; without the stop, SIGSEGV ends the game and the command with it;
# - close-stops: returns; at the close "quest.OnClose" stops the game itself: SIGTERM ends the game in its orderly way,
#   the close run once;
# - level-stops, closes-stop, level-exit: the first click opens the garden, whose level state's "quest.OnClose" stops
#   the game itself (level-stops; closes-stop, where the main state's close stops it too and both then fail) or calls
#   os.exit(4) (level-exit); a click on the menu after it quits as the sample's Quit does: whether the window's close,
#   that click or SIGTERM ends the game, each state's close runs once, and os.exit's status is the process's;
# - exit: calls pcall(os.exit, 3): the game ends in its orderly way (the close once, options and saves written) with
#   status 3;
# - broken: writes into an io.popen pipe whose command has ended and prints into a standard output whose reader has
#   gone, then stops the game: the write gives Lua's error values, and the game ends in its orderly way;
# - pipe: writes to a standard error that is a pipe nobody reads: SIGTERM ends the game anyway, with the forced status;
# - disk: returns; SIGTERM with a disk so slow that the close's save waits for it longer than the grace: the game ends
#   in its orderly way, its save whole and nothing of it left behind.
# Each request ends the game, orderly (status 0, the shut-down complete) or forced (its status and reason); where the
# fault was a game that waited out a 30 s command, the command did not run to its end.
#   kxgame_stop_test.sh <path to kxgame> <folder of this script>
# KX_STOP_ROWS runs one group of rows (in_rows below), each group a ctest test of its own with its own time limit.
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
# The boxes are part of what is checked.
unset KX_SUPPRESS_MESSAGE_BOXES
# The status of a game that a request had to end without its orderly close (core/StopRequest.h).
forced_status=3

cat >> "$work/game/scripts/main.lua" << 'LUA'
-- The stop test's handlers: each click on the main menu makes a player, then does what the mode says.
StopTest = { clicks = 0, mode = os.getenv("KX_STOP_TEST") or "loop" }
local note = "echo $$ > \"$KX_STOP_TEST_PID\"; "
-- The sleep runs under the shell, in its group: a request that reached the shell alone would leave it running. One that
-- runs to its end leaves a file, as a game that waited it out would have it.
local sleep = "sleep 30; echo > \"$KX_STOP_TEST_PID.finished\""
StopTest.commands = {
  execute = function() return os.execute(note .. sleep) end,
  ignoring = function() return os.execute(note .. "trap '' INT TERM; sleep 32") end,
  popen = function() return io.popen(note .. sleep):read("*a") end,
  stopped = function() return os.execute(note .. "kill -STOP $$; " .. sleep) end,
  -- The sleep leaves the command's group and session and holds the pipe.
  setsid = function()
    local f = io.popen(note .. "setsid sh -c 'echo $$ > \"$KX_STOP_TEST_PID.escaped\"; exec sleep 60'; :")
    local read = {f:read("*a")}
    return tostring(read[1]) .. " " .. tostring(read[2]) .. " " .. tostring(f:close())
  end,
  -- The command ends without reading, and the game's standard output is a pipe whose reader has gone.
  broken = function()
    local f = io.popen("exit 0", "w")
    local written = {f:write(("x"):rep(102400))}
    f:close()
    print(("y"):rep(102400))
    io.stdout:flush()
    kx.core.g_Application.Stop()
    return tostring(written[1]) .. " " .. tostring(written[2]) .. " " .. tostring(written[3])
  end,
  -- A file of a long command left open, and the game stopped as the sample's Quit stops it.
  kept = function()
    StopTest.kept = io.popen(note .. "sleep 300; :")
    -- Once the command runs: a close that came first would end it before it noted its process id.
    os.execute("until [ -s \"$KX_STOP_TEST_PID\" ]; do sleep 0.05; done")
    if os.getenv("KX_STOP_TEST_NO_STOP") then return "kept" end
    kx.core.g_Application.Stop()
    return "stopped"
  end,
}
function MainMenu.OnMouseDown(window, pos, button, keys, broadcast)
  if broadcast then return false end
  StopTest.clicks = StopTest.clicks + 1
  local profiles = game.g_ProfileManager.Instance()
  profiles.CreateProfile("Looper" .. StopTest.clicks, false)
  if StopTest.commands[StopTest.mode] then
    -- The shell notes its process id (its group's, which the sleep joins or takes over).
    Game.Log("stop test: executing")
    Game.Log("stop test: " .. StopTest.mode .. " gave " .. tostring(StopTest.commands[StopTest.mode]()))
    return true
  elseif StopTest.mode == "pipe" then
    Game.Log("stop test: writing")
    while true do io.stderr:write(("x"):rep(65536)) end
  end
  if StopTest.mode == "pattern" or StopTest.mode == "finaliser" or StopTest.mode == "window" then
    Game.Log("stop test: saved " .. tostring(profiles.Save()))
    profiles.CreateProfile("Unsaved", false)
    if StopTest.mode == "window" then
      return true
    elseif StopTest.mode == "pattern" then
      Game.Log("stop test: matching")
      string.find(string.rep("a", 300), string.rep("a*", 12) .. "b")
    else
      local proxy = newproxy(true)
      getmetatable(proxy).__gc = function()
        Game.Log("stop test: in the finaliser")
        while true do end
      end
      proxy = nil
      collectgarbage()
    end
    return true
  end
  if StopTest.mode == "exit" then
    Game.Log("stop test: exiting")
    pcall(os.exit, 3)
    Game.Log("stop test: after os.exit")
    return true
  end
  Game.Log("stop test click " .. StopTest.clicks)
  -- The level modes: the first click opens the garden, a click on the menu after it quits as the menu's Quit does.
  if StopTest.mode:find("^level") or StopTest.mode == "closes-stop" then
    if StopTest.clicks == 1 then
      Game.inLevel = true
      qe.PlayLevel(Game.level)
    else
      Game.Quit()
    end
    return true
  end
  if StopTest.mode == "close" or StopTest.mode == "popen-close" or StopTest.mode == "disk" or
    StopTest.mode == "close-stops" then return true end
  -- Nothing is asked of the script after the box: a request ends a running script at its next count of
  -- instructions, which may come at any statement after the box's return.
  if StopTest.clicks > 1 then kx.diag.message.ShowA("Stop test", "a box in a handler") end
  while true do end
end
local update = MainMenu.DoUpdate
function MainMenu.DoUpdate(window)
  if StopTest.clicks == 1 and not StopTest.after then
    StopTest.after = true
    Game.Log("stop test: a frame after the loop")
  end
  return update(window)
end
local onClose = quest.OnClose
function quest.OnClose()
  if StopTest.mode == "close" then
    while true do end
  elseif StopTest.mode == "popen-close" then
    Game.Log("stop test: the close read \"" .. io.popen(note .. "exec sleep 30"):read("*a") .. "\"")
  elseif StopTest.mode == "close-stops" or StopTest.mode == "closes-stop" then
    kx.core.g_Application.Stop()
  elseif StopTest.mode == "window" then
    Game.Log("stop test: matching at the close")
    string.find(string.rep("a", 300), string.rep("a*", 12) .. "b")
  elseif StopTest.mode == "loop" and StopTest.clicks > 1 then
    kx.diag.message.ShowA("Stop test", "at the close")
  end
  Game.Log("stop test: quest.OnClose ran")
  if StopTest.mode == "closes-stop" then
    onClose()
    error("the main state's close fails after its Stop")
  end
  return onClose()
end
LUA
# The level's close (in the level's own state): it stops the game itself, and then fails (closes-stop), or ends the
# game with os.exit (level-exit).
cat >> "$work/game/scripts/game_engine/quest.lua" << 'LUA'
local levelClose = quest.OnClose
function quest.OnClose()
  local mode = os.getenv("KX_STOP_TEST")
  kx.diag.LogA("game", kx.diag.LogInfo, "stop test: the level's close ran")
  if mode == "level-stops" or mode == "closes-stop" then
    kx.core.g_Application.Stop()
  elseif mode == "level-exit" then
    os.exit(4)
  end
  local kept = levelClose()
  if mode == "closes-stop" then error("the level's close fails after its Stop") end
  return kept
end
LUA
loop_line=$(grep -n "^  while true do end$" "$work/game/scripts/main.lua" | tail -n 1 | cut -d: -f1)
close_line=$(grep -n "^    while true do end$" "$work/game/scripts/main.lua" | tail -n 1 | cut -d: -f1)
exit_line=$(grep -n "^    pcall(os.exit, 3)$" "$work/game/scripts/main.lua" | tail -n 1 | cut -d: -f1)
box_up() { x_try xwininfo -root -tree | grep -q "\"$1\""; }
box_gone() { ! box_up "$1"; }
cp "$work/game/game.xml" "$work/game.xml.orig"
# The game's time limit, in seconds (0: none).
limit() {
  cp "$work/game.xml.orig" "$work/game/game.xml"
  sed -i "s/<settings /<settings lua_time_limit=\"$1\" /" "$work/game/game.xml"
}
# Starts the copy with Ann's saves, in mode $1, and waits until its main menu is on show.
start_menu() {
  export KX_STOP_TEST=$1
  start_at_menu_as_ann
}
# Sends signal $1 (or closes the window for "window") and expects the game to end with status $2. How long it took is
# said, and judged only against a bound $3 given where the fault is a wait of known length (a game that ignored the
# request would never end: the wait fails; one that waited out the forced end's grace shows in its status and log).
end_by() {
  local request=$1 expected=$2 bound=${3:-} start took
  if [ "$request" = window ]; then
    # Timed from its delivery: the helper's own start is slow on a loaded machine.
    python3 "$here/close_window.py" "$window_id"
    start=$EPOCHREALTIME
  else
    start=$EPOCHREALTIME
    kill -"$request" "$game_pid"
  fi
  wait_game_end "the game did not end on $request"
  took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
  [ "$status" = "$expected" ] || fail "the game ended with $status on $request, not $expected"
  [ -z "$bound" ] || awk -v t="$took" -v b="$bound" 'BEGIN { exit !(t <= b) }' ||
    fail "the game took $took s to end on $request, over the $bound s that stand well short of the fault"
  echo "$request in the $run run: status $status after $took s"
  last_took=$took
}
# The saves hold the players named before "--" and none of those after it, and their checksum matches.
saves_hold() {
  local saves name
  saves=$(saves_of)/saves.xml
  saves_checksum_matches "$saves" || fail "the saves' checksum does not match: $(cat "$saves.crc" 2>&1)"
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    grep -q "<profile name=\"$1\"" "$saves" || fail "the saves lack $1: $(cat "$saves" 2>&1)"
    shift
  done
  [ $# = 0 ] || shift
  for name in "$@"; do
    ! grep -q "<profile name=\"$name\"" "$saves" || fail "the saves hold $name, which was never saved"
  done
}
# The rows of one ctest test (tests/app/CMakeLists.txt), by what they end: loops, forced, commands, commands_held, ends
# and closes; KX_STOP_ROWS unset runs every row.
in_rows() { [ -z "${KX_STOP_ROWS:-}" ] || [ "$KX_STOP_ROWS" = "$1" ]; }
# An orderly end: the shut-down ran to its end.
ended_orderly() { grep -q "shutdown complete" "$log" || fail "no orderly shut-down"; }
# A forced end by request $1 (SIGTERM, or "the window closed"): its reason on standard error (which a game at debug
# level 2 sends to "t73_stderr.txt") and last in the log.
ended_forced() {
  local reason="the game did not end within 3 s of the request to end it ($1): it ends now without finishing"
  local stderr=$work/game/t73_stderr.txt
  grep -qF "$reason" "$stderr" || fail "standard error does not say why the game was ended: $(cat "$stderr")"
  tail -n 1 "$log" | grep -qF "$reason" || fail "the log's last line does not say why the game was ended"
}

if in_rows loops; then
  run=limit
  # Three seconds: the limit is wall-clock time, and at one second a sanitized game's own drawing script on a loaded
  # machine ran past it too (a second box that held the clicks).
  limit 3
  start_menu loop
  at 400 130
  wait_log "stop test click 1"
  wait_log "caption: Lua Error" 60
  grep -qF "scripts/main.lua\"]:$loop_line" "$log" || fail "the box does not name line $loop_line: $(grep -A2 'caption: Lua Error' "$log")"
  wait_until "the box's window" box_up "Lua Error"
  read -r bx by bw bh <<< "$(x_try xwininfo -name "Lua Error" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')"
  python3 "$here/fake_input.py" click $((bx + bw / 2)) $((by + bh - 40))
  wait_until "the box to take the click on its OK" box_gone "Lua Error"
  wait_log "stop test: a frame after the loop" 60
  at 400 130
  wait_until "the handler's box" box_up "Stop test"
  end_by TERM 0
  ended_orderly
  saves_hold Ann Looper1 Looper2
  wait_until "the box to end with the game" box_gone "Stop test"
  [ "$(grep -c 'caption: Stop test' "$log")" = 2 ] && grep -qx "message: at the close" "$log" ||
    fail "the handler's box and the close's were not both logged: $(grep -A1 -e 'caption: Stop test' -e 'asked to end' -e 'stop test' "$log")"
  grep -qF "Stop test: at the close" "$work/game/t73_stderr.txt" ||
    fail "the close's box was not said on standard error instead: $(cat "$work/game/t73_stderr.txt")"

  # The click's line is logged just before the loop and reaches the file later still: once it is seen the loop runs.
  for signal in TERM HUP; do
    run=$signal
    limit 0
    start_menu loop
    at 400 130
    wait_log "stop test click 1"
    end_by "$signal" 0
    ended_orderly
    saves_hold Ann Looper1
    ! grep -q "caption: " "$log" || fail "a box was shown: $(grep -A1 'caption: ' "$log")"
  done

  # Two SIGTERMs sent together, as timeout and service managers send them (to the game, then to its process group): one
  # request, and an orderly close. Before, the second was now and then taken for a player who insists: status 3.
  run=together
  limit 0
  start_menu loop
  at 400 130
  wait_log "stop test click 1"
  kill -TERM "$game_pid"
  kill -TERM "$game_pid"
  wait_game_end "the game did not end on two SIGTERMs"
  [ "$status" = 0 ] || fail "the game ended with $status on two SIGTERMs sent together, not 0"
  ended_orderly
  grep -qF "stop test: quest.OnClose ran" "$log" || fail "quest.OnClose did not run"
  saves_hold Ann Looper1
fi

if in_rows forced; then
  # The handler saves, then works inside one C call, which the line before it (inside it, for the finaliser, where no
  # hook runs) says.
  for mode in pattern finaliser; do
    run=$mode
    limit 0
    start_menu "$mode"
    at 400 130
    wait_log "stop test: saved true"
    if [ "$mode" = pattern ]; then wait_log "stop test: matching"; else wait_log "stop test: in the finaliser"; fi
    end_by TERM "$forced_status"
    ended_forced SIGTERM
    saves_hold Ann Looper1 -- Unsaved
  done

  run=window
  limit 0
  start_menu window
  at 400 130
  wait_log "stop test: saved true"
  end_by window "$forced_status"
  grep -qF "stop test: matching at the close" "$log" || fail "the close did not run"
  ended_forced "the window closed"
  saves_hold Ann Looper1 -- Unsaved
fi

# A request while a script waits for a command: the command's process group ends with the game, which closes in order
# (quest.OnClose, the options and the saves). Before, the request was not heard until a command of 30 s had ended,
# which then left its file. A command that ignored SIGTERM or that had stopped was killed only by the forced end, a
# command read through io.popen was not asked to end at all, and a read of a pipe held by a process that left the
# command's group (setsid) went on after the group had ended: status 3, the close lost, which the status shows. The
# close's own command (popen-close) starts after the request.
export KX_STOP_TEST_PID=$work/command.pid
# Whether process group $1 holds nothing but zombies.
group_gone() {
  local member
  for member in $(pgrep -g "$1"); do
    [ "$(cut -d' ' -f3 "/proc/$member/stat" 2> /dev/null)" = Z ] || [ ! -e "/proc/$member" ] || return 1
  done
}
# Waits until process group $1 holds nothing but zombies. A killed process leaves once the kernel runs it again, and its
# zombie once its new parent reaps it: on a loaded machine that takes a moment. 10 s is far from the 25 s and more that
# the commands here would still run.
group_ends() {
  local deadline=$((SECONDS + 10))
  until group_gone "$1"; do
    [ $SECONDS -lt $deadline ] ||
      fail "processes of the command's group outlived the game by 10 s: $(pgrep -g "$1" | paste -sd ' ')"
    sleep 0.1
  done
}
# The window's close while a script waits for a command (execute window, popen window) ends it as SIGINT does. Before,
# the close was heard only when the command of 30 s had ended: the game must end no later than halfway between the
# time SIGINT took (the first row, the same wait) and those 30 s, and the command must not have run to its end. (Within
# 2 s of SIGINT's time failed on a loaded machine, where the window's way, through the X server, is slower than a
# signal's.)
for row in "execute INT" "ignoring TERM" "popen TERM" "stopped TERM" "setsid TERM" "popen-close TERM" \
  "execute window" "popen window"; do
  read -r run signal <<< "$row"
  # The window's rows take their bound from SIGINT's (the first row): they run in one test.
  case $row in
    "execute INT" | "execute window" | "popen window" | "popen-close TERM") in_rows commands || continue ;;
    *) in_rows commands_held || continue ;;
  esac
  bound=""
  [ "$signal" != window ] || bound=$(awk -v t="$signal_took" 'BEGIN { printf "%.1f", (t + 30) / 2 }')
  limit 0
  rm -f "$KX_STOP_TEST_PID" "$KX_STOP_TEST_PID.finished" "$KX_STOP_TEST_PID.escaped"
  start_menu "$run"
  at 400 130
  if [ "$run" = popen-close ]; then
    # Its command starts after the request, which ends it at once.
    wait_log "stop test click 1"
    end_by TERM 0
    grep -qF 'stop test: the close read ""' "$log" || fail "the close's read did not end with its command"
  else
    wait_log "stop test: executing"
    wait_until "the command's process id" test -s "$KX_STOP_TEST_PID"
    command_pid=$(cat "$KX_STOP_TEST_PID")
    busy+=("$command_pid")
    [ "$run" != stopped ] || wait_log "a command the game waits for was stopped \(SIGSTOP\): it is continued" 60
    if [ "$run" = setsid ]; then
      wait_until "the escaped process's id" test -s "$KX_STOP_TEST_PID.escaped"
      busy+=("$(cat "$KX_STOP_TEST_PID.escaped")")
    fi
    end_by "$signal" 0 "$bound"
    [ "$signal" != INT ] || signal_took=$last_took
    [ ! -e "$KX_STOP_TEST_PID.finished" ] || fail "the game waited for the command to end"
    ! kill -0 "$command_pid" 2> /dev/null || fail "the command (process $command_pid) outlived the game"
    group_ends "$command_pid"
  fi
  ended_orderly
  grep -qF "stop test: quest.OnClose ran" "$log" || fail "quest.OnClose did not run"
  saves_hold Ann Looper1
  # The read ended, or the close could not have run; what the script did after it the request may have cut short.
  [ "$run" != setsid ] || kill "$(cat "$KX_STOP_TEST_PID.escaped")"
done
row=""

if in_rows ends; then
  # A script stops the game (as the sample's Quit does) with an io.popen file of a command of 300 s open: the game ends
  # in its orderly way, and the command's group with it, and lets its data folder go. Before, the game's close waited
  # for the command when its state closed, and held the data folder's lock meanwhile.
  run=kept
  limit 0
  rm -f "$KX_STOP_TEST_PID"
  start_menu kept
  at 400 130
  wait_until "the command's process id" test -s "$KX_STOP_TEST_PID"
  command_pid=$(cat "$KX_STOP_TEST_PID")
  busy+=("$command_pid")
  wait_game_end "the game did not end with the command of its open io.popen file still running"
  [ "$status" = 0 ] || fail "the game ended with $status after Stop, not 0"
  group_ends "$command_pid"
  ended_orderly
  grep -qF "stop test: quest.OnClose ran" "$log" || fail "quest.OnClose did not run"
  saves_hold Ann Looper1

  # A crash (SIGSEGV) with an io.popen file of a command of 300 s open: the command's group ends with the game. Before,
  # it lived on under init.
  run=crash
  limit 0
  rm -f "$KX_STOP_TEST_PID"
  KX_STOP_TEST_NO_STOP=1 start_menu kept
  at 400 130
  wait_until "the command's process id" test -s "$KX_STOP_TEST_PID"
  command_pid=$(cat "$KX_STOP_TEST_PID")
  busy+=("$command_pid")
  wait_log "stop test: kept gave kept"
  kill -SEGV "$game_pid"
  wait_game_end "the game did not end on SIGSEGV"
  [ "$status" != 0 ] || fail "the game ended with status 0 on SIGSEGV"
  group_ends "$command_pid"
fi

if in_rows closes; then
  # quest.OnClose stops the game itself (as the sample's Quit does): the close runs once. Before, each Stop ran it
  # again, 32 times, until the host stack was full.
  run=close-stops
  limit 0
  start_menu close-stops
  at 400 130
  wait_log "stop test click 1"
  end_by TERM 0
  ended_orderly
  [ "$(grep -c "stop test: quest.OnClose ran" "$log")" = 1 ] ||
    fail "quest.OnClose ran $(grep -c "stop test: quest.OnClose ran" "$log") times, not once"
  ! grep -q "nested hosts" "$log" || fail "the close ran nested: $(grep "nested hosts" "$log" | head -n 1)"

  # A level's quest.OnClose that stops the game (as a maker's Quit may), the game ended by the window's close or by a
  # click on the menu (the level left for it first) that quits as the sample's Quit does: each state's close runs once.
  # So too when the main state's close stops the game as well and both closes then fail (SIGTERM), and when the level's
  # close ends the game with os.exit(4): the process ends with 4. Before, the level's Stop ran the main state's close
  # again.
  times_logged() { grep -cF "$1" "$log" || true; }
  for row in "level-stops window 0" "level-stops click 0" "closes-stop TERM 0" "level-exit TERM 4"; do
    read -r run ending expected <<< "$row"
    limit 0
    start_menu "$run"
    at 400 130
    wait_log "scene garden on screen"
    if [ "$ending" = click ]; then
      python3 "$here/fake_input.py" key Escape
      wait_log "main menu on screen" 240 2
      at 400 130
      wait_game_end "the game did not end on the click that quits"
      [ "$status" = "$expected" ] || fail "the game ended with $status after the click that quits, not $expected"
    else
      end_by "$ending" "$expected"
    fi
    ended_orderly
    closes="$(times_logged "stop test: quest.OnClose ran") $(times_logged "stop test: the level's close ran")"
    [ "$closes" = "1 1" ] || fail "the main state's close and the level's ran $closes times, not once each"
    if [ "$run" = closes-stop ]; then
      for state in "the level's" "the main state's"; do
        grep -qF "$state close fails after its Stop" "$log" || fail "$state close did not go on after its Stop"
      done
    fi
    saves_hold Ann Looper1
  done
  row=""

  # os.exit(3) from a click (as plain Lua teaches) ends the game in its orderly way: the script stops there, even with
  # the call in a pcall, quest.OnClose runs once, the options and the saves are written, and the process ends with 3.
  # Before, the process ended at once with 3: no close, no options, the new player lost; later, the pcall caught the
  # stop and the script went on.
  run=exit
  limit 0
  start_menu exit
  at 400 130
  wait_game_end "the game did not end on os.exit(3)"
  [ "$status" = 3 ] || fail "the game ended with $status on os.exit(3), not 3"
  ended_orderly
  grep -qF "os.exit(3) at scripts/main.lua:$exit_line: the game closes in its orderly way" "$log" ||
    fail "the log does not name os.exit and its line: $(grep -F 'os.exit' "$log")"
  [ "$(times_logged "stop test: quest.OnClose ran")" = 1 ] ||
    fail "quest.OnClose ran $(times_logged "stop test: quest.OnClose ran") times, not once"
  ! grep -qF "stop test: after os.exit" "$log" || fail "the script went on after os.exit"
  saves_hold Ann Looper1
  [ -s "$(saves_of)/options.xml" ] || fail "the options were not written: $(ls "$(saves_of)")"
fi

if in_rows ends; then
  # A write into an io.popen pipe whose command has ended, and a print into a standard output whose reader has gone: the
  # script has Lua's error values and goes on to stop the game, which ends in its orderly way. Before, SIGPIPE ended the
  # game at the first write, status 141, without its close and its saves.
  run=broken
  limit 0
  sed -i 's/debug="2"/debug="0"/' "$work/game/game.xml"
  mkfifo "$work/stdout"
  cat "$work/stdout" > /dev/null &
  reader=$!
  busy+=("$reader")
  game_out=$work/stdout start_menu broken
  kill "$reader"
  wait "$reader" 2> /dev/null || true
  at 400 130
  wait_game_end "the game did not end after the writes into gone pipes"
  [ "$status" = 0 ] || fail "the game ended with $status after writing into gone pipes, not 0"
  ended_orderly
  grep -qF "stop test: broken gave nil Broken pipe 32" "$log" ||
    fail "the write into the gone pipe did not give Lua's error values: $(grep -F 'stop test:' "$log")"
  grep -qF "stop test: quest.OnClose ran" "$log" || fail "quest.OnClose did not run"
  saves_hold Ann Looper1
  out=$work/out.txt
fi

if in_rows forced; then
  # SIGTERM while the handler writes to a standard error that is a pipe nobody reads (the main thread waits in write):
  # the watchdog's own line must not wait there too. Before, the game never ended (still running minutes later), and the
  # log never had the watchdog's line, which follows the line it tries on standard error: within 60 s is far from that
  # and leaves a loaded machine the time to take down a sanitized game's memory after the forced end.
  run=pipe
  limit 0
  sed -i 's/debug="2"/debug="0"/' "$work/game/game.xml"
  mkfifo "$work/unread"
  # Held open for reading (so that the game's output can be opened) and never read.
  exec 7<> "$work/unread"
  game_out=$work/unread start_menu pipe
  at 400 130
  wait_log "stop test: writing"
  end_by TERM "$forced_status" 60
  grep -qF "the game did not end within 3 s of the request to end it (SIGTERM)" "$log" ||
    fail "the log does not say why the game was ended"
  exec 7>&-
fi

if in_rows ends; then
  # SIGTERM while the disk is slow: the close's save waits for it (tests/app/SlowDisk.cpp) for three graces on the
  # clock, which the grace leaves out as the disk's time. Before, the forced end came 3 s after the request, in the
  # middle of the save: status 3, the new player lost, and its temporary and pending checksum files left behind.
  run=disk
  limit 0
  [ -n "${KX_SLOW_DISK_LIBRARY:-}" ] || fail "KX_SLOW_DISK_LIBRARY does not name the test's slow disk"
  export KX_SLOW_DISK=$work/disk
  mkdir -p "$KX_SLOW_DISK" && touch "$KX_SLOW_DISK/go"
  game_preload="$KX_SLOW_DISK_LIBRARY${game_preload:+ $game_preload}" start_menu disk
  at 400 130
  wait_log "stop test click 1"
  rm "$KX_SLOW_DISK/go"
  start=$EPOCHREALTIME
  kill -TERM "$game_pid"
  wait_until "the close's save to wait for the disk" test -e "$KX_SLOW_DISK/waiting"
  while awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { exit !(b - a < 9) }' && kill -0 "$game_pid" 2> /dev/null; do
    sleep 0.1
  done
  touch "$KX_SLOW_DISK/go"
  wait_game_end "the game did not end after its save on a slow disk"
  [ "$status" = 0 ] || fail "the game ended with $status during its save on a slow disk, not 0"
  ended_orderly
  saves_hold Ann Looper1
  leftovers=$(ls -A "$(saves_of)" | grep -e '\.tmp\.' -e '\.next\.crc' || true)
  [ -z "$leftovers" ] || fail "the save left $leftovers behind"

  run=close
  limit 0
  start_menu close
  at 400 130
  wait_log "stop test click 1"
  end_by TERM 0
  ended_orderly
  grep -qF "script ran longer than 1 s: stopped at [string \"scripts/main.lua\"]:$close_line" "$log" ||
    fail "the close's loop was not stopped at line $close_line: $(grep -F 'script ' "$log")"
  saves_hold Ann Looper1
  # A closing game shows no box: what it would say goes to standard error.
  grep -qF "Lua Error: script ran longer than 1 s" "$work/game/t73_stderr.txt" ||
    fail "the close's time-out was not said on standard error instead of a box: $(cat "$work/game/t73_stderr.txt")"
fi
echo "stop${KX_STOP_ROWS:+, the rows \"$KX_STOP_ROWS\" of}: a loop stopped past the limit with a box naming its line, the box clicked, the game on; SIGTERM with a box up and SIGTERM and SIGHUP during a loop end the game with its saves; SIGTERM during a pattern that backtracks and a looping finaliser ends the game with status $forced_status and the saves as saved; a looping quest.OnClose is stopped after 1 s and the saves are written; the window closed while quest.OnClose backtracks ends the game too; SIGINT or SIGTERM while a script waits for a command (os.execute, one that ignores SIGTERM, one that stopped, io.popen in a frame or in quest.OnClose) ends the command and the game in its orderly way; a close whose save waits for a slow disk past the grace ends in its orderly way, its save whole; the window closed while a script waits for a command (os.execute, io.popen) ends it and the game in its orderly way, well before the command would have ended; a crash ends the commands of open io.popen files; a quest.OnClose that stops the game runs once, and so does each state's close when a level's close stops the game or calls os.exit, however the game is ended; os.exit(3) from a click closes the game in its orderly way with status 3; two SIGTERMs sent together, a read of a pipe that a process outside the command's group holds, a Stop with an io.popen file of a long command open, and writes into pipes whose readers have gone end the game in its orderly way"
