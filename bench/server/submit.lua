-- wrk script: record submissions for random seeded devices (ids as rankd_seed makes them), random
-- scores, with the game's two headers.
local counter = 0
function init(args)
  math.randomseed(os.time() + counter)
  counter = counter + 1
end

local function deviceId(i)
  return string.format("%08x-0000-4000-8000-%012x", (i * 2654435761) % 4294967296, i)
end

local headers = { ["Content-Type"] = " application/json", ["Accept"] = "application/json" }

function request()
  local i = math.random(0, 999998)
  local body = string.format('{"record":%d,"user":"p%d","mode":%d,"deviceID":"%s"}',
                             math.random(10, 999999), i, i % 2, deviceId(i))
  return wrk.format("POST", "/quobs/record/json/new/", headers, body)
end
