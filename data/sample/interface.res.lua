-- "interface.res", resident for the whole run: the fonts, the loading screen's background and the
-- welcome dialog's panel.
local images = include("images.lua")

local entries = include("interface/fonts.lua")

-- A quiet two-colour gradient behind the loading screen's texts.
entries[#entries + 1] = images.screenSurface("interface/loading.tif", 64, 64, function(x, y)
    return images.mix(0xFF202634, 0xFF3C3046, (x + y) / 126)
end)

-- The welcome dialog's panel: deep teal with a gold frame two texels wide.
entries[#entries + 1] = images.screenSurface("interface/panel.tif", 32, 32, function(x, y)
    if x < 2 or y < 2 or x > 29 or y > 29 then
        return 0xFFD8A830
    end
    return 0xFF10505A
end)

return entries
