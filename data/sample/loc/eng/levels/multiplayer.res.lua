-- "loc/eng/levels/multiplayer.res": the English resources of every castle-smash field, which the
-- game loads beside a multiplayer level: the scrolls of a match's end, "victory_scroll.tif" (a
-- parchment with a gold band) and "defeat_scroll.tif" (a grey parchment with a dark band), under
-- "loc/eng/multiplayer03/".
local images = include("../../../images.lua")

local function scroll(name, paper, band)
    return images.screenSurface(name, 64, 32, function(x, y)
        if y >= 12 and y < 20 then
            return band
        end
        return paper
    end)
end

return {
    scroll("loc/eng/multiplayer03/victory_scroll.tif", 0xFFE8D8A8, 0xFFD8A830),
    scroll("loc/eng/multiplayer03/defeat_scroll.tif", 0xFFA8A8A0, 0xFF404040),
}
