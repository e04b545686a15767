-- The demo's script threads: coroutines started by CreateScript and resumed once per frame by the engine, which
-- calls ManageThreads from the game's frame. A thread gives the frame back with WaitFrames.

local threads = {}

function CreateScript(body)
  local thread = coroutine.create(body)
  table.insert(threads, thread)
  return thread
end

function WaitFrames(count)
  for _ = 1, count do
    coroutine.yield()
  end
end

function ManageThreads()
  -- Backwards, so that finished threads can be dropped on the way.
  for i = #threads, 1, -1 do
    local thread = threads[i]
    local ok, message = coroutine.resume(thread)
    if not ok or coroutine.status(thread) == "dead" then
      table.remove(threads, i)
    end
    if not ok then
      error(message)
    end
  end
end
