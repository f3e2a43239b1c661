-- The sample game's start-up script. The engine runs it once its script commands are registered,
-- then calls redefinePrint, then reads elemDefaults.

-- print goes to the log with the engine's own lines.
function redefinePrint()
    print = dprint
end

-- Level script threads start here: the engine runs it on a script thread of its own with the name
-- of the level function to run, which may then yield (a number of frames to sleep, or a task to
-- wait for).
function game_level_scriptManager_runScript(name)
    local run = _G[name]
    if type(run) == "function" then
        run()
    end
end

-- The loading screen holds for at least minLoadTime seconds.
elemDefaults = {
    minLoadTime = 1,
}

dprint("lua/init: the sample game's scripts are in")
