-- "interface.res", resident for the whole run: the fonts, the loading screen's background, the
-- welcome dialog's panel, and the text boxes' frame: three small 'node' resources (background,
-- corner and border), each one platform whose one part's material holds the part's picture, and
-- the help box's icon; the HUD's, the pause menu's and the pointer's pictures (interface/hud.lua).
local images = include("images.lua")

local entries = include("interface/fonts.lua")
for _, entry in ipairs(include("interface/hud.lua")) do
    entries[#entries + 1] = entry
end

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

-- A text box frame part: a 'node' resource of one platform whose one part's material draws the
-- picture `texture`; the text boxes draw with the material's first texture.
local function framePart(name, texture)
    return { name = name, type = "node", graph = name:gsub("^interface/", ""),
             nodes = {
                 { name = "frame", type = "platform", categories = "thing",
                   parts = { { cells = { 0 }, box = { 0, 0, 0, 1, 1, 0 },
                               materials = { { shader = { shaderType = 0, colour = { 1, 1, 1 },
                                                          layers = { { texture = texture } } } } } } } },
             } }
end

-- The frame's pictures: a dark slate inside, a light stone edge and a stone corner.
entries[#entries + 1] = images.screenSurface("interface/textbox_background.tif", 8, 8, function(x, y)
    return 0xFF283038
end)
entries[#entries + 1] = images.screenSurface("interface/textbox_border.tif", 8, 8, function(x, y)
    return 0xFF8C8478
end)
entries[#entries + 1] = images.screenSurface("interface/textbox_corner.tif", 8, 8, function(x, y)
    return 0xFFB0A890
end)
entries[#entries + 1] = framePart("interface/textbox_background", "interface/textbox_background.tif")
entries[#entries + 1] = framePart("interface/textbox_border", "interface/textbox_border.tif")
entries[#entries + 1] = framePart("interface/textbox_corner", "interface/textbox_corner.tif")

-- The help box's icon: a gold ring.
entries[#entries + 1] = images.screenSurface("interface/icon_hint.tif", 16, 16, function(x, y)
    local dx, dy = x - 7.5, y - 7.5
    local r = math.sqrt(dx * dx + dy * dy)
    if r > 4 and r < 7.5 then
        return 0xFFE8B838
    end
    return 0x00000000
end)

return entries
