-- "menu_front.res": the front end's file, which the menu state loads into its resource group as it
-- opens: the backdrops it slides between. The main menu's is a deep indigo with a gold band across
-- its lower quarter and the game's name over it, the credits' a dark wine red.
local images = include("images.lua")

local kIndigo, kGold, kWine = 0xFF281C5C, 0xFFD8A830, 0xFF4C1424
local kWidth, kHeight = 160, 120
local onName = images.caption("BROLKHAVEN", kWidth / 2, 94, 1)

return {
    images.screenSurface("menus/frontend/backdrop_menu_main.tif", kWidth, kHeight, function(x, y)
        if y >= 90 and y < 104 then
            return onName(x, y) and kIndigo or kGold
        end
        return kIndigo
    end),
    images.screenSurface("menus/frontend/backdrop_menu_credits.tif", kWidth, kHeight, function(x, y)
        return kWine
    end),
}
