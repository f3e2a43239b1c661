-- The sample level's script: a greeting on screen as the level starts, and a timer whose function
-- adds a second line a few seconds later.

-- Both lines stay for two minutes of game time, so the last frame of a short headless run
-- still shows them.
local kShownSeconds = 120

function onLevelStart(levelName)
    dprint("levelscript: " .. levelName .. " started")
    LuaCommand_PrintText({ textToPrint = "Welcome to the Brolkhaven sample level", xPos = -0.7,
                           yPos = -0.8, scale = 1, lifetime = kShownSeconds })
    setNextFuncTimer(3, "sampleLevelTimer")
end

-- Called by name when the timer's three seconds are up.
function sampleLevelTimer()
    dprint("levelscript: the timer ran")
    LuaCommand_PrintText({ textToPrint = "Three rooms, a camera and a lamp", xPos = -0.7,
                           yPos = -0.65, scale = 1, lifetime = kShownSeconds })
end
