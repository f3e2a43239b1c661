-- The castle-smash match's effects, for the field's manifest (multiplayer02.res.lua): what the
-- definitions of the level script show. Every body here is dynamic and bound to the transform of
-- its name, which stands at the body's middle; the looks hang from the transforms and collide with
-- nothing (gameSolid 0), the bodies carry the physics.
--
-- - The bricks: a standard brick 3.346 by 1.376 by 1.6466 (half extents 1.673, 0.688, 0.823, what
--   the castle builder lays its walls by) in the three castles' colours: "fx/fx_multi_brick_0"
--   (plain, grey stone), "fx/fx_multi_brick_prison_0" (prison, slate) and "fx/fx_multi_brick_fire_0"
--   (fire, burnt red); the long footing under a wall of four, "fx/fx_multi_brick_long_0"; the
--   gatehouse's pillars (6.2 high) and lintel of the prison and fire castles,
--   "fx/fx_multi_brick_long_prison_0" and "_1", "fx/fx_multi_brick_long_fire_0" and "_1"; and the
--   gatehouse's doors "fx/fx_multi_doors", a slab of dark wood that fills the gate between the
--   pillars.
-- - The towers: five stacked blocks of 2.6 by 2.6 by 2 on the ground at the effect's origin (10
--   high), bodies "piece 1" to "piece 5" from the bottom: "fx/fx_multi_tower_0" (plain),
--   "fx/fx_multi_tower_prison_0" and "fx/fx_multi_tower_fire_0", and for each its target form
--   "<name>_target", the same with a red top block that the tower shows once it must be defended.
-- - The weapons, looks only (the ammunition they hold collides with nothing of them):
--   "fx/fx_multi_catapult", a wooden frame with its arm, and "fx/fx_multi_crossbow", a stock with
--   its bow; each with the node "pEmitter1" where its ammunition sits.
-- - The ammunition: rocks "fx/fx_multi_rock_0" to "_3" (plain, gold, cow, fire: a block 0.9 on a
--   side) and bolts "fx/fx_multi_bolt_0" to "_3" (a shaft 1.4 long).
-- - The balloons, one per reward: "fx/fx_multi_balloon_oil", "_tower", "_ammo_gold", "_ammo_cow",
--   "_ammo_fire", "_500" and "_1000", an envelope 2.4 wide over a small basket, each its colour.
-- - Flashes that unload themselves: the rock's trail "fx/fx_multi_ammotrail" (the fire rock's
--   "fx/fx_multi_ammotrail_fire"), a landing's "fx/fx_multi_groundhit", a hit on a castle's
--   "fx/fx_multi_wallhit" and a balloon's pop "fx/fx_multi_balloon_pop".
local geometry = include("../sample/geometry.lua")
local flash = include("../../flash.lua")

local smash = {}

local kBrickHalf = { 1.673, 0.688, 0.823 }
local kFootingHalf = { 6.692, 0.688, 0.823 }
local kPillarHalf = { 0.688, 0.688, 3.1 }
local kLintelHalf = { 4.9, 0.688, 0.823 }
local kDoorsHalf = { 3.4, 0.25, 2.6 }
local kTowerBlockHalf = { 1.3, 1.3, 1.0 }
local kTowerBlocks = 5

local kPlainStone, kSlate, kBurnt = 0xFF9A9488, 0xFF5A6478, 0xFFA04828
local kDarkWood, kWood, kRope = 0xFF4A2E1A, 0xFF8A6238, 0xFFC8B080
local kTargetRed = 0xFFD02020

-- One look, a box of the half extents about the transform it hangs from.
local function look(name, parent, half, colour, offset)
    local o = offset or { 0, 0, 0 }
    return { name = name, type = "platform", parent = parent, values = { gameSolid = 0 },
             parts = { geometry.boxPart({}, { o[1] - half[1], o[2] - half[2], o[3] - half[3] },
                                        { o[1] + half[1], o[2] + half[2], o[3] + half[3] }, colour) } }
end

-- An effect of one body: a box of the half extents at the effect's origin.
local function block(name, half, colour, mass)
    return { name = name, type = "node", graph = name:gsub("^fx/", ""),
             nodes = {
                 { name = "control", type = "effectControl" },
                 { name = "block", type = "transform" },
                 look("block look", "block", half, colour),
             },
             connections = { { from = "control.requestUnload", to = "control.autoUnload" } },
             physics = { bodies = { { name = "block", box = half, position = { 0, 0, 0 }, mass = mass } } } }
end

-- A tower: its blocks stacked from the ground up, the top one red in the target form.
local function tower(name, colour, top)
    local nodes = { { name = "control", type = "effectControl" } }
    local bodies = {}
    local hz = kTowerBlockHalf[3]
    for i = 1, kTowerBlocks do
        local piece = "piece " .. i
        local z = hz + (i - 1) * 2 * hz
        nodes[#nodes + 1] = { name = piece, type = "transform", values = { translateZ = z } }
        nodes[#nodes + 1] = look(piece .. " look", piece, kTowerBlockHalf, i == kTowerBlocks and top or colour)
        bodies[#bodies + 1] = { name = piece, box = kTowerBlockHalf, position = { 0, 0, z }, mass = 40 }
    end
    return { name = name, type = "node", graph = name:gsub("^fx/", ""), nodes = nodes,
             connections = { { from = "control.requestUnload", to = "control.autoUnload" } },
             physics = { bodies = bodies } }
end

-- A weapon: its looks and the emitter node where its ammunition sits.
local function weapon(name, parts, emitter)
    local nodes = {
        { name = "control", type = "effectControl" },
        { name = "frame", type = "transform" },
        { name = "pEmitter1", type = "transform", parent = "frame",
          values = { translateX = emitter[1], translateY = emitter[2], translateZ = emitter[3] } },
    }
    for i, part in ipairs(parts) do
        nodes[#nodes + 1] = look("part " .. i, "frame", part[1], part[3], part[2])
    end
    return { name = name, type = "node", graph = name:gsub("^fx/", ""), nodes = nodes }
end

-- A balloon: the envelope over a basket, one body round them both.
local function balloon(name, colour)
    return { name = name, type = "node", graph = name:gsub("^fx/", ""),
             nodes = {
                 { name = "control", type = "effectControl" },
                 { name = "balloon", type = "transform", values = { translateZ = 1.5 } },
                 look("envelope", "balloon", { 1.2, 1.2, 1.1 }, colour, { 0, 0, 0.4 }),
                 look("basket", "balloon", { 0.35, 0.35, 0.3 }, kRope, { 0, 0, -1.2 }),
             },
             connections = { { from = "control.requestUnload", to = "control.autoUnload" } },
             physics = { bodies = { { name = "balloon", box = { 1.2, 1.2, 1.5 }, position = { 0, 0, 1.5 }, mass = 1 } } } }
end


-- The castles' look by castle: brick colour and the name part of its effects.
local kCastles = {
    { suffix = "", colour = kPlainStone },
    { suffix = "_prison", colour = kSlate },
    { suffix = "_fire", colour = kBurnt },
}

-- The rocks' and bolts' colours by ammunition kind: plain, gold, cow, fire.
local kAmmoColours = { 0xFF6A6A6A, 0xFFF0C020, 0xFFF4F4F4, 0xFFFF6010 }

function smash.effects()
    local entries = {}
    for _, castle in ipairs(kCastles) do
        entries[#entries + 1] = block("fx/fx_multi_brick" .. castle.suffix .. "_0", kBrickHalf, castle.colour, 20)
        entries[#entries + 1] = tower("fx/fx_multi_tower" .. castle.suffix .. "_0", castle.colour, castle.colour)
        entries[#entries + 1] = tower("fx/fx_multi_tower" .. castle.suffix .. "_0_target", castle.colour, kTargetRed)
        if castle.suffix ~= "" then
            entries[#entries + 1] = block("fx/fx_multi_brick_long" .. castle.suffix .. "_0", kPillarHalf,
                                          castle.colour, 60)
            entries[#entries + 1] = block("fx/fx_multi_brick_long" .. castle.suffix .. "_1", kLintelHalf,
                                          castle.colour, 60)
        end
    end
    entries[#entries + 1] = block("fx/fx_multi_brick_long_0", kFootingHalf, kPlainStone, 80)
    entries[#entries + 1] = block("fx/fx_multi_doors", kDoorsHalf, kDarkWood, 40)

    -- The catapult: a frame 2 wide and 3 long on the ground, its arm rising at the back with the
    -- bucket at its top; the crossbow: a stock 1.6 long on a post with its bow across the front.
    entries[#entries + 1] = weapon("fx/fx_multi_catapult", {
        { { 1.0, 1.5, 0.25 }, { 0, 0, 0.25 }, kWood },
        { { 0.15, 0.15, 0.9 }, { 0, -0.6, 1.2 }, kDarkWood },
        { { 0.35, 0.35, 0.15 }, { 0, -0.6, 2.1 }, kDarkWood },
    }, { 0, -0.6, 2.2 })
    entries[#entries + 1] = weapon("fx/fx_multi_crossbow", {
        { { 0.12, 0.12, 0.6 }, { 0, 0, 0.6 }, kDarkWood },
        { { 0.12, 0.8, 0.1 }, { 0, 0, 1.25 }, kWood },
        { { 0.9, 0.08, 0.08 }, { 0, 0.7, 1.25 }, kDarkWood },
    }, { 0, 0, 1.3 })

    for kind, colour in ipairs(kAmmoColours) do
        entries[#entries + 1] = block("fx/fx_multi_rock_" .. (kind - 1), { 0.45, 0.45, 0.45 }, colour, 10)
        entries[#entries + 1] = block("fx/fx_multi_bolt_" .. (kind - 1), { 0.08, 0.7, 0.08 }, colour, 2)
    end

    for _, row in ipairs({ { "oil", 0xFF202020 }, { "tower", 0xFF9A9488 }, { "ammo_gold", 0xFFF0C020 },
                           { "ammo_cow", 0xFFF4F4F4 }, { "ammo_fire", 0xFFFF6010 }, { "500", 0xFF40A0F0 },
                           { "1000", 0xFFA040F0 } }) do
        entries[#entries + 1] = balloon("fx/fx_multi_balloon_" .. row[1], row[2])
    end

    entries[#entries + 1] = flash("fx/fx_multi_ammotrail", 0.9, 0.9, 0.8, 4000)
    entries[#entries + 1] = flash("fx/fx_multi_ammotrail_fire", 1, 0.5, 0.1, 8000)
    entries[#entries + 1] = flash("fx/fx_multi_groundhit", 0.6, 0.5, 0.3, 20000)
    entries[#entries + 1] = flash("fx/fx_multi_wallhit", 1, 0.9, 0.7, 20000)
    entries[#entries + 1] = flash("fx/fx_multi_balloon_pop", 1, 1, 1, 15000)
    return entries
end

return smash
