-- The castle-smash HUD's pictures, for the field's manifest (multiplayer02.res.lua): small flat
-- colours under "menus/ingame_multiplayer/", one a name the HUD looks up (its pad buttons are
-- interface.res's). Each is 16 by 16 unless its row says otherwise; a shape other than "fill"
-- leaves the rest of the picture clear.
--
-- - the split screen's divider, "ui_frame_splitscreen_top.tif" and "_bottom.tif": a gold band
--   with a dark edge;
-- - the five portraits "ui_portrait_brolk.tif", "_barb", "_lirra", "_cyclops" and "_gnome": a
--   face-coloured disc on blue, green, magenta, orange and teal;
-- - the round markers "ui_round_marker_empty.tif" (a grey ring) and "_full.tif" (a yellow disc);
-- - the sounds (below), short tones;
-- - the wind dial "wind_oldman.tif" (a pale blue disc), the tower icon "tower_icon.tif" (a grey
--   block), the meters' frames and fills, the timer's frame and digit tiles, the triple points'
--   badge, the pirate flag, the oil blotch, the gold frame, the attack arrow and the minimap's
--   symbols.
local hud = {}

local kPrefix = "menus/ingame_multiplayer/"
local kClear = 0x00000000

local function inDisc(x, y, size, radius)
    local c = (size - 1) / 2
    return (x - c) ^ 2 + (y - c) ^ 2 <= radius * radius
end

local kShapes = {
    fill = function(colour)
        return function()
            return colour
        end
    end,
    disc = function(colour, size)
        return function(x, y)
            return inDisc(x, y, size, size / 2) and colour or kClear
        end
    end,
    ring = function(colour, size)
        return function(x, y)
            return (inDisc(x, y, size, size / 2) and not inDisc(x, y, size, size / 2 - 3)) and colour or kClear
        end
    end,
    -- A gold band, its outer columns dark.
    divider = function(colour, size)
        return function(x)
            return (x < 2 or x >= size - 2) and 0xFF3A2A10 or colour
        end
    end,
    -- A face-coloured disc on the portrait's colour.
    portrait = function(colour, size)
        return function(x, y)
            return inDisc(x, y, size, size / 3) and 0xFFF0C8A0 or colour
        end
    end,
}

local kPictures = {
    { "wind_oldman.tif", "disc", 0xFFA0C8F0 },
    { "pirate_cloak_flag.tif", "fill", 0xFF202020 },
    { "oil_blotch.tif", "disc", 0xE0101010 },
    { "tower_rebuild_meter.tif", "ring", 0xFFB0A070 },
    { "tower_rebuild_fill.tif", "fill", 0xFF40C040 },
    { "minimap_tower.tif", "fill", 0xFF9A9488 },
    { "minimap_tower_target.tif", "fill", 0xFFD02020 },
    { "minimap_wall.tif", "fill", 0xFF707070 },
    { "minimap_blast_0.tif", "disc", 0xFFFF8020 },
    { "minimap_blast_1.tif", "disc", 0xFFFFC040 },
    { "minimap_ammo.tif", "disc", 0xFF6A6A6A },
    { "ui_round_marker_empty.tif", "ring", 0xFF808080 },
    { "ui_round_marker_full.tif", "disc", 0xFFFFE040 },
    { "ui_frame_gold.tif", "ring", 0xFFD8A830 },
    { "tower_icon.tif", "fill", 0xFF9A9488 },
    { "points_x3.tif", "disc", 0xFFFF40A0 },
    { "ui_portrait_brolk.tif", "portrait", 0xFF3060D0 },
    { "ui_portrait_barb.tif", "portrait", 0xFF30A040 },
    { "ui_portrait_lirra.tif", "portrait", 0xFFC030C0 },
    { "ui_portrait_cyclops.tif", "portrait", 0xFFE08020 },
    { "ui_portrait_gnome.tif", "portrait", 0xFF20A0A0 },
    { "shot_meter.tif", "ring", 0xFFB0A070 },
    { "shot_meter_fill.tif", "fill", 0xFFE04020 },
    { "timer_frame.tif", "fill", 0xFF3A2A10 },
    { "timer_digit.tif", "fill", 0xFFE8E0C8 },
    { "timer_digit_01.tif", "fill", 0xFFC8C0A8 },
    { "ui_frame_splitscreen_top.tif", "divider", 0xFFC89640 },
    { "ui_frame_splitscreen_bottom.tif", "divider", 0xFFC89640 },
    { "minimap_attackarrow.tif", "fill", 0xC0FF3020 },
}

-- The match's sounds under "menus/ingame_multiplayer/sounds/": the weapons' draw-backs and the
-- cow's launch, and the rewards' laugh, splat and moo; short tones.
local kSounds = {
    { "catapult_draw_back", 180 }, { "crossbow_draw_back", 520 }, { "cow_launch", 150 },
    { "pirate_laugh", 410 }, { "oil_splat", 120 }, { "cow_pickup", 160 },
}

-- The 'surf' entries, through the sample's picture helpers (images.lua), and the sounds.
function hud.pictures(images)
    local entries = {}
    for _, sound in ipairs(kSounds) do
        entries[#entries + 1] = { name = kPrefix .. "sounds/" .. sound[1], type = "wave",
                                  tone = { seconds = 0.3, frequency = sound[2], peak = 0.3 } }
    end
    for _, row in ipairs(kPictures) do
        local size = 16
        entries[#entries + 1] = images.screenSurface(kPrefix .. row[1], size, size, kShapes[row[2]](row[3], size))
    end
    return entries
end

return hud
