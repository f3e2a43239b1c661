-- The sample game's start-up script. The engine runs it once its script commands are registered,
-- then calls redefinePrint, then reads elemDefaults.

-- print goes to the log with the engine's own lines.
function redefinePrint()
    print = dprint
end

-- The loading screen holds for at least minLoadTime seconds.
elemDefaults = {
    minLoadTime = 1,
}

dprint("lua/init: the sample game's scripts are in")
