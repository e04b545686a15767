-- Hiding places: where each thing may hide, the draw of one place per thing for a new game, its number in the
-- profile, and each thing put in its place when the scene shows. The helpers the other parts use are in the table
-- this file returns.

local common = require("scripts.game_engine.garden.common")
local Log, Now = common.Log, common.Now

-- Where each thing may hide: three places each, drawn anew for every new game and kept in the profile, so two games
-- differ and Continue shows the same garden. A place is the centre in scene pixels, the turn in radians and the
-- colour its surroundings cast on it (0xRRGGBB, multiplied in). Most places are partly behind a "front_" piece of
-- the scene (a bush, the reeds, a tuft of grass), which is drawn over the things and answers no click.
Garden.places = {
  coin = { { 194, 292, 0, 0xD8E8C8 }, { 306, 176, 0, 0xF0E0C0 }, { 288, 268, 0, 0xD0D8C0 } },
  cup = { { 136, 318, 0, 0xC8D8C0 }, { 552, 200, 0.1, 0xD8D0C0 }, { 372, 174, 0, 0xE0D8C8 } },
  feather = { { 284, 234, -0.3, 0xD8E0D0 }, { 404, 262, 1.2, 0xF0E8D8 }, { 180, 128, -1.0, 0xC8D8C0 } },
  apple = { { 118, 96, 0, 0xD0C8C0 }, { 28, 318, 0, 0xC8D8C0 }, { 440, 172, 0, 0xE8D8D0 } },
  bell = { { 62, 130, 0.2, 0xC8C8B8 }, { 532, 140, 0, 0xD8D0C0 }, { 610, 352, -0.3, 0xE0D0E0 } },
  book = { { 545, 168, 0.15, 0xC8C0B0 }, { 178, 372, 0.5, 0xC8D8C8 }, { 330, 374, -0.2, 0xD8E8C8 } },
  shell = { { 60, 285, 0.3, 0xD8D0C8 }, { 232, 266, 0, 0xD0D8C8 }, { 300, 345, -0.4, 0xE8E0D0 } },
  leaf = { { 250, 178, 0.8, 0xD0B8A0 }, { 512, 300, -0.5, 0xB8C8A0 }, { 548, 360, 1.9, 0xD0C8B0 } },
  key = { { 440, 226, 0.4, 0xD8D8C0 }, { 26, 268, -0.6, 0xC8D8B0 }, { 600, 240, 2.2, 0xD0D8C0 } },
  -- On the shelves of the shed's close-up.
  candle = { { 260, 200, 0, 0xFFFFFF }, { 420, 120, 0, 0xFFFFFF }, { 180, 280, 0, 0xFFFFFF } },
}
-- The order of the choices in the saved number, one base-3 digit each: never reorder, only append.
Garden.placed = { "coin", "cup", "feather", "apple", "bell", "book", "shell", "leaf", "key", "candle" }
-- Sizes in pixels at the front edge of the lawn; further back a thing is smaller, down to three quarters at the
-- hedge. The close-up is a near view: its candle keeps its size.
Garden.sizes = { coin = 18, cup = 30, feather = 40, apple = 26, bell = 28, book = 36, shell = 24, leaf = 28, key = 32,
  candle = 40 }
-- One choice (1 to 3) per thing of Garden.placed from a seed: the game's own generator (Park and Miller's), so a
-- fixed seed gives the same garden on every machine. KX_GARDEN_SEED fixes it (the recorded play-through).
local function DrawPlaces(seed)
  local state = seed % 2147483646 + 1
  local choice = {}
  for _, id in ipairs(Garden.placed) do
    state = state * 16807 % 2147483647
    choice[id] = state % #Garden.places[id] + 1
  end
  return choice
end

local function EncodePlaces(choice)
  local code = 0
  for i = #Garden.placed, 1, -1 do code = code * 3 + (choice[Garden.placed[i]] - 1) end
  return code
end

-- nil for a number no choice gives (a damaged save).
local function DecodePlaces(code)
  if code < 0 or code >= 3 ^ #Garden.placed or code ~= math.floor(code) then return nil end
  local choice = {}
  for _, id in ipairs(Garden.placed) do
    choice[id] = code % 3 + 1
    code = math.floor(code / 3)
  end
  return choice
end

local function NewSeed()
  -- A whole number below 2^31; anything else ("inf", "nan", words) leaves the draw to the clock.
  local fixed = tonumber(os.getenv("KX_GARDEN_SEED") or "")
  if fixed and math.abs(fixed) < 2 ^ 31 then return math.floor(math.abs(fixed)), "fixed" end
  return (os.time() * 1000 + Now()) % 2147483646, "drawn"
end

-- The profile's places when the level resumes with them, else a new draw.
local function ChoosePlaces(resume, saved)
  local choice = resume and saved > 0 and DecodePlaces(saved - 1)
  if choice then
    Garden.placesNote = "places kept"
  else
    local seed, how = NewSeed()
    choice = DrawPlaces(seed)
    Garden.placesNote = string.format("places drawn (seed %s %d)", how, seed)
  end
  Garden.choice = choice
end

-- Where a point of the level window (a click, the cursor) lies in the scene's own coordinates, in whole pixels as
-- the scene's hit test takes it.
function Garden.ScenePoint(pos)
  local scene = Garden.window and Garden.window.GetWidget("scene", true).get()
  if not scene then return math.floor(pos.X), math.floor(pos.Y) end
  local at = scene.GetAbsPos(true)
  return math.floor(pos.X - at.X), math.floor(pos.Y - at.Y)
end

-- The piece drawn over object at the point (x, y) of the scene that hides it there (a front piece; the close-up's
-- picture over the garden), or nil: the engine's rule, by which a click there finds nothing, and the hover shows no
-- name. A piece covers only what lies under it where it is drawn: the reeds under the open close-up cover nothing.
function Garden.CoverAt(x, y, object)
  return Garden.scene and Garden.scene.CoverAt(object, kx.misc.FloatVector(x, y))
end

-- A point of the thing the player sees (nearest its centre) and one where a front piece hides it, if any; in whole
-- scene pixels, as a click gives them (a click on a pixel finds what is drawn at its centre). The log names both:
-- tests click there, and the second shows it is covered.
local function Spots(object)
  local pos, size = object.GetPos(), object.GetSize()
  local r = math.floor(math.max(size.X, size.Y) / 2)
  local open, behind
  for dy = -r, r, 2 do
    for dx = -r, r, 2 do
      local x, y = math.floor(pos.X + dx), math.floor(pos.Y + dy)
      if object.IsContains(kx.misc.FloatVector(x + 0.5, y + 0.5)) then
        local d, cover = dx * dx + dy * dy, Garden.CoverAt(x + 0.5, y + 0.5, object)
        if cover and (not behind or d < behind.d) then
          behind = { x = x, y = y, d = d, by = cover.GetId().c_str() }
        elseif not cover and (not open or d < open.d) then
          open = { x = x, y = y, d = d }
        end
      end
    end
  end
  return open, behind
end

-- Place n of a thing: its centre, turn, tint and size (smaller for how far back it lies).
function Garden.Place(id, n)
  local place = Garden.places[id][n]
  local depth = id == "candle" and 1 or 0.75 + 0.25 * math.max(0, math.min(1, (place[2] - 150) / 250))
  return place[1], place[2], place[3], place[4], math.floor(Garden.sizes[id] * depth + 0.5)
end

-- Each thing to its place: position, turn, its size for how far back it lies, and the tint of its surroundings.
local function PlaceObjects()
  local partly = 0
  for _, id in ipairs(Garden.placed) do
    local object, n = Garden.Object(id), Garden.choice[id]
    local x, y, angle, tint, size = Garden.Place(id, n)
    -- The key in the inventory shows its own colours.
    if id == "key" and Garden.key ~= 0 then tint = 0xFFFFFF end
    object.SetPos(kx.misc.FloatVector(x, y))
    object.SetSize(kx.misc.FloatVector(size, size))
    object.SetAngle(angle)
    object.SetColor(kx.graphics.Color(0xFF000000 + tint))
    local open, behind = Spots(object)
    if behind then partly = partly + 1 end
    Log(string.format("hidden %s in place %d: click at %s%s", id, n, open and (open.x .. "," .. open.y) or "none",
      behind and string.format(", behind %s at %d,%d", behind.by, behind.x, behind.y) or ""))
  end
  Log(string.format("%s, %d of %d partly behind the front pieces", Garden.placesNote, partly, #Garden.placed))
end

return { EncodePlaces = EncodePlaces, ChoosePlaces = ChoosePlaces, NewSeed = NewSeed, PlaceObjects = PlaceObjects }
