-- The front end's level: nothing happens in it; the menus run over it from "lua/menus".
function onLevelStart(levelName)
    dprint("levelscript: " .. levelName .. " started")
end
