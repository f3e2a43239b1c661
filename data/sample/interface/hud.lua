-- The story HUD's, the pause menu's and the front-end pointer's pictures: flat colours and plain
-- shapes, each its own colour so that a frame shows which one is drawn where.
local images = include("images.lua")

local kClear = 0x00000000

-- A picture of `size` texels square whose texels inside `shape(dx, dy, r)` (offsets from the
-- middle, in texels, and their distance) take `colour`, the rest clear.
local function shaped(name, size, colour, shape)
    local middle = (size - 1) / 2
    return images.screenSurface(name, size, size, function(x, y)
        local dx, dy = x - middle, y - middle
        if shape(dx, dy, math.sqrt(dx * dx + dy * dy), size) then
            return colour
        end
        return kClear
    end)
end

local function disc(dx, dy, r, size)
    return r <= size / 2 - 1
end

local function ring(dx, dy, r, size)
    return r <= size / 2 - 1 and r >= size / 2 - 5
end

local function square(dx, dy, r, size)
    return math.abs(dx) <= size / 2 - 3 and math.abs(dy) <= size / 2 - 3
end

local function diamond(dx, dy, r, size)
    return math.abs(dx) + math.abs(dy) <= size / 2 - 1
end

-- A diagonal cross three texels thick.
local function cross(dx, dy, r, size)
    return (math.abs(dx - dy) <= 3 or math.abs(dx + dy) <= 3) and math.abs(dx) <= size / 2 - 3
        and math.abs(dy) <= size / 2 - 3
end

local function triangle(dx, dy, r, size)
    local half = size / 2 - 2
    return dy >= -half and dy <= half and math.abs(dx) <= (dy + half) / 2
end

local function flat(name, width, height, colour)
    return images.screenSurface(name, width, height, function()
        return colour
    end)
end

local entries = {
    -- The pad's buttons, drawn in prompts and help lines: the cross a clear blue.
    shaped("interface/button_x.tif", 32, 0xFF2878F0, cross),
    shaped("interface/button_square.tif", 32, 0xFFE060C0, square),
    shaped("interface/button_triangle.tif", 32, 0xFF40C060, triangle),
    shaped("interface/button_circle.tif", 32, 0xFFE03030, ring),
    shaped("interface/button_l.tif", 32, 0xFF909090, square),
    shaped("interface/button_r.tif", 32, 0xFFB0B0B0, square),
    -- The gauge: a dark base ring, a green fill, its labels and glows.
    shaped("interface/meter_base.tif", 64, 0xFF303040, disc),
    shaped("interface/meter_fill.tif", 64, 0xFF30C050, disc),
    shaped("interface/meter_b_base.tif", 64, 0xFF403030, disc),
    shaped("interface/meter_b_fill.tif", 64, 0xFFC05030, disc),
    shaped("interface/meter_l.tif", 64, 0xFFF0F0F0, ring),
    shaped("interface/meter_l+r.tif", 64, 0xFFFFFFA0, ring),
    shaped("interface/meter_glow.tif", 64, 0x80FFFFFF, disc),
    shaped("interface/meter_b_glow.tif", 64, 0x80FFE0E0, disc),
    shaped("interface/meter_fairy_dust.tif", 16, 0xFFF0F0FF, disc),
    shaped("interface/meter_bgdust_01.tif", 64, 0x60A0A0FF, ring),
    shaped("interface/meter_bgdust_02.tif", 64, 0x60A0FFA0, ring),
    shaped("interface/camera_icon_1x.tif", 32, 0xFFC0C0C0, square),
    shaped("interface/camera_icon_2x.tif", 32, 0xFFC0C0C0, diamond),
    shaped("interface/camera_icon_3x.tif", 32, 0xFFC0C0C0, disc),
    shaped("interface/mash_burst.tif", 32, 0xFFF09020, diamond),
    -- The coin counter's coin, a gold disc, and the puzzle counter's key, a cyan diamond.
    shaped("interface/icon_coin_0.tif", 32, 0xFFF0C020, disc),
    shaped("interface/icon_key.tif", 32, 0xFF20E0E0, diamond),
    -- The hurt overlays and the hit symbol.
    shaped("interface/health_screen.tif", 32, 0x40C00000, ring),
    shaped("interface/health_screen_2.tif", 32, 0x80C00000, ring),
    shaped("interface/hit_symbol_00.tif", 32, 0xFFFFF040, diamond),
    -- The pause menu: the quest scroll's parchment, the title's flourish and the quest's check.
    flat("interface/menu_scroll_side.tif", 16, 64, 0xFFE8D8A8),
    flat("interface/menu_scroll_middle.tif", 16, 64, 0xFFE8D8A8),
    -- The flourish stands beside the title, its inner part clear: a gold diamond, then a line
    -- out to its outer end (the one left of the title is drawn mirrored).
    images.screenSurface("interface/title_flourish_01.tif", 32, 16, function(x, y)
        if math.abs(x - 17) + math.abs(y - 7.5) <= 3.5 or (x >= 20 and y >= 7 and y <= 8) then
            return 0xFFD8A830
        end
        return kClear
    end),
    shaped("interface/pause_menu_quest_check.tif", 16, 0xFF20A020, square),
    -- The front end's pointer: a white arrow pointing up and to the left.
    images.screenSurface("interface/mouse_icon.tif", 32, 32, function(x, y)
        if x <= y and x + y <= 40 then
            return 0xFFFFFFFF
        end
        return kClear
    end),
}

return entries
