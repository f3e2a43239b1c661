-- "lua.res": the game's start-up scripts, run once the script state is made.
return {
    { name = "lua/init", type = "lua!", file = "lua/init.lua" },
    { name = "lua/combat", type = "lua!", file = "lua/combat.lua" },
    { name = "lua/menus", type = "lua!", file = "lua/menus.lua" },
}
