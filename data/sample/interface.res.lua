-- "interface.res", resident for the whole run: the fonts and the loading screen's background.
local images = include("images.lua")

local entries = include("interface/fonts.lua")

-- A quiet two-colour gradient behind the loading screen's texts.
entries[#entries + 1] = images.screenSurface("interface/loading.tif", 64, 64, function(x, y)
    return images.mix(0xFF202634, 0xFF3C3046, (x + y) / 126)
end)

return entries
