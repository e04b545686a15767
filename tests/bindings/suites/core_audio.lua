-- kx.core.CAudioManager driven from a script, heard through OpenAL Soft's wave-file writer (KXTEST_WAVE).
-- The game folder of this suite declares one sound, "blip".

local audio = kx.core.g_Application.GetAudioManager()

-- Whether the mixed output written since the last look holds anything but silence. The file grows for as long as
-- the suite runs: each look reads only what came since the one before, a piece at a time, so that a slow run does
-- not fill the interpreter's memory with copies of the whole file.
local looked = 0
local function heard()
  local file = io.open(os.getenv("KXTEST_WAVE"), "rb")
  if not file then return false end
  local header = file:read(256) or ""
  local data = header:find("data", 13, true)
  if not data or #header < 35 then
    file:close()
    return false
  end
  -- Bits per sample at byte 35: 8-bit silence is 128.
  local sound = header:byte(35) == 8 and "[^\128]" or "[^%z]"
  file:seek("set", math.max(looked, data + 7))
  local found = false
  while not found do
    local piece = file:read(65536)
    if not piece then break end
    found = piece:find(sound) ~= nil
  end
  looked = file:seek()
  file:close()
  return found
end

-- The mixer writes the file in real time, on its own thread: on a loaded machine that can take a while, so the
-- output is looked at until it shows the sound, for half a minute of wall-clock time at most.
local function heard_within(seconds)
  local stop = os.time() + seconds
  repeat
    if heard() then return true end
    os.execute("sleep 0.05")
  until os.time() > stop
  return heard()
end

test("the audio manager is there and answers by name and by id", function()
  expect_true(audio.IsAudioAvailable(), "the wave output")
  expect_true(audio.IsSound("blip"), "a declared sound")
  expect_false(audio.IsSound("nothing"), "an undeclared sound")
  expect_false(audio.IsSound(0), "id 0 names no sound")
  expect_eq(audio.Play("nothing", 0, 100, 1, 1, 1), 0)
  expect_eq(audio.GetVolume(424242), 0)
  expect_eq(audio.GetVolume("nothing"), 0)
  expect_eq(audio.GetGroupVolume("never set"), 100)
  expect_false(audio.Stop("nothing", 0))
  expect_true(audio.Stop("blip", 0), "declared, even with nothing playing")
  expect_false(audio.SetVolume(424242, 50, 0, 0))
end)

test("a script plays a sound and the output carries it", function()
  expect_false(heard(), "silence before anything plays")
  audio.SetGlobalVolume(100)
  audio.SetGroupVolume("effects", 100)
  local id = audio.Play("blip", 0, 100, 1, 3, 1)
  expect_true(id > 0, "an id")
  expect_true(audio.IsSound(id), "playing")
  expect_eq(audio.GetPriority(id), 1)
  expect_eq(audio.GetRepeatCount(id), 3)
  expect_eq(audio.GetSpeed(id), 1)
  -- The id row and the name row of one method are told apart by the first argument.
  expect_true(audio.SetVolume(id, 90, 0, 0))
  expect_true(audio.SetVolume("blip", 90, 0, 0))
  expect_true(heard_within(30), "the sound in the output")
  expect_true(audio.Stop(id, 0))
  audio.StopAll(0)
end)
