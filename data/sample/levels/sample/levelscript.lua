-- The sample level's script: a greeting on screen as the level starts, a timer whose function
-- adds a second line a few seconds later, and a script thread started by the timer that adds a
-- third line once it has slept for half a second.

-- The lines stay for two minutes of game time, so the last frame of a short headless run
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
    cnd_RunScript_NoWait({ scriptToCall = "sampleLevelThread" })
end

-- Runs on a script thread: it sleeps for 30 frames before it adds its line.
function sampleLevelThread()
    coroutine.yield(30)
    dprint("levelscript: the thread woke")
    LuaCommand_PrintText({ textToPrint = "A script thread woke after a pause", xPos = -0.7,
                           yPos = -0.5, scale = 1, lifetime = kShownSeconds })
end
