-- "fx.res": the effects the game loads at start-up. "fx/fx_lantern" is a lantern's glow: a point
-- light that flickers, blue or green as the effect's one input value says (0 blue, 1 green), and
-- its effectControl node, through which the player of the effect feeds that value in (pair
-- "colour", handing back "glow"). An effect under "fx/" also plays the sound of the same path
-- under "sounds/": "sounds/fx_lantern" is a short chime.
--
-- The fight's effects: "fx/fx_hit_flash" (a white flash at a blow's impact),
-- "fx/fx_hit_trollpower" (the same in gold, for critical and powered blows) and "fx/fx_block"
-- (orange sparks of a blocked blow). Each is a point light that a timer dims to nothing within a
-- quarter of a second; the effect then asks to be unloaded, so the pool takes it back. The hit
-- sounds of the three contact types and the fallback are one short thud, a tone of 2730 Hz that
-- nothing else in the sample sounds.
--
-- Two effects with bodies, which the level's objects play: "fx/fx_chain", three gold links that
-- hang from a fixed anchor, each a rigid body held to the one above it by a ball joint at its
-- top, and "fx/fx_blade", a teal blade on a post, its body keyframed so that it goes where the
-- effect is turned. In both the bodies carry the physics and the platform nodes the look: a body
-- named after a transform moves the platform hanging from it.
--
-- The hall's door and lever: "fx/fx_door", a slab of dark wood that fills a doorway 4 wide and 3
-- high, on a body that stands fixed until the door is moved and then goes keyframed where its
-- transform does (its record, like the blade's, gives it a moving motion: a body recorded fixed
-- or keyframed is not bound to its transform), and "fx/fx_lever", a post
-- with a red knob that nothing collides with.
local geometry = include("levels/sample/geometry.lua")

local flash = include("flash.lua")

local kThud = { seconds = 0.25, frequency = 2730, peak = 0.4 }
local kHitSounds = { "hitflesh01", "hitflesh02", "hitflesh03", "hitmetal01", "hitmetal02", "hitwood01",
                     "hitwood02", "hit01" }

local entries = {
    { name = "fx/fx_lantern", type = "node", graph = "fx_lantern",
      nodes = {
          { name = "control", type = "effectControl", pairs = { { "colour", "glow" } } },
          -- The effect's placement moves this transform, and the light with it.
          { name = "place", type = "transform" },
          { name = "light", type = "light", kind = "point", parent = "place", light = 1,
            values = { colorR = 0, colorG = 0, colorB = 1, intensity = 8000 } },
          -- A new brightness every tenth of a second, between 0.7 and 1 of the full.
          { name = "flicker", type = "randomNumber",
            values = { enable = 1, minNumber = 0.7, maxNumber = 1, updateTime = 0.1 } },
      },
      connections = {
          { from = "control.colour", to = "light.colorG" },
          -- 1 - colour: blue when the input is 0.
          { from = "control.colour", to = "light.colorB", curve = { { 0, 1, -1, -1 }, { 1, 0, -1, -1 } } },
          { from = "flicker.output", to = "light.intensity", outputScale = 8000 },
          { from = "flicker.output", to = "control.glow" },
      } },
    { name = "sounds/fx_lantern", type = "wave", tone = { seconds = 0.4, frequency = 1320, peak = 0.3 } },
}
-- The chain: the anchor a flat bracket at the effect's origin, and below it links 0.4 long with a
-- gap of 0.05 between them, so that the lowest one ends 1.35 below the origin.
local kGold, kBracket = 0xFFD4A020, 0xFF3A3530
local kLinkHalf = { 0.05, 0.05, 0.2 }
local kLinkCentres = { -0.25, -0.7, -1.15 }
local function chain()
    local nodes = {
        { name = "control", type = "effectControl" },
        { name = "anchor", type = "transform" },
        { name = "anchor look", type = "platform", parent = "anchor", values = { gameSolid = 0 },
          parts = { geometry.boxPart({}, { -0.12, -0.12, -0.05 }, { 0.12, 0.12, 0.05 }, kBracket) } },
    }
    local bodies = { { name = "anchor", box = { 0.12, 0.12, 0.05 }, motion = "fixed", position = { 0, 0, 0 } } }
    local constraints = {}
    local x, y, z = kLinkHalf[1], kLinkHalf[2], kLinkHalf[3]
    for i, centre in ipairs(kLinkCentres) do
        local link = "link " .. i
        nodes[#nodes + 1] = { name = link, type = "transform", values = { translateZ = centre } }
        nodes[#nodes + 1] = { name = link .. " look", type = "platform", parent = link, values = { gameSolid = 0 },
                              parts = { geometry.boxPart({}, { -x, -y, -z }, { x, y, z }, kGold) } }
        bodies[#bodies + 1] = { name = link, box = kLinkHalf, position = { 0, 0, centre }, mass = 2,
                                linearDamping = 0.2, angularDamping = 0.2 }
        -- Each link hangs by its top from the bottom of the body above it (the anchor, body 1).
        local above = i == 1 and 0.05 or z
        constraints[#constraints + 1] = { kind = "ball", bodyA = i + 1, bodyB = i, pivotA = { 0, 0, z },
                                          pivotB = { 0, 0, -above } }
    end
    return { name = "fx/fx_chain", type = "node", graph = "fx_chain", nodes = nodes,
             physics = { bodies = bodies, constraints = constraints } }
end

-- The blade: a post 0.9 high at the effect's origin and a blade along its +x, from 0.1 to 1.0 out and
-- from 0.1 to 0.7 above the floor, at the height of a character's middle. Its body follows the
-- transform "blade", which the effect's placement turns. A body bound to a transform takes the
-- transform's pose as its own, so the transform stands at the blade's middle, where the body is,
-- and the looks hang from it measured from there. An effect's bodies stand fixed where it
-- starts, and only those its record gives a dynamic motion are bound to their transforms, so the
-- record says dynamic: once the blade is swung its body is keyframed and goes where the transform
-- does.
local kTeal, kPost = 0xFF20A8A0, 0xFF4A3A2A
local kBladeMiddle = { 0.55, 0, 0.4 }
local kBladeHalf = { 0.45, 0.03, 0.3 }
local function blade()
    local mx, my, mz = kBladeMiddle[1], kBladeMiddle[2], kBladeMiddle[3]
    local hx, hy, hz = kBladeHalf[1], kBladeHalf[2], kBladeHalf[3]
    -- The post, from the floor to 0.9 up at the effect's origin, measured from the blade's middle.
    local postLow, postHigh = { -0.06 - mx, -0.06 - my, -mz }, { 0.06 - mx, 0.06 - my, 0.9 - mz }
    return { name = "fx/fx_blade", type = "node", graph = "fx_blade",
             nodes = {
                 { name = "control", type = "effectControl" },
                 { name = "blade", type = "transform",
                   values = { translateX = mx, translateY = my, translateZ = mz } },
                 { name = "post look", type = "platform", parent = "blade", values = { gameSolid = 0 },
                   parts = { geometry.boxPart({}, postLow, postHigh, kPost) } },
                 { name = "blade look", type = "platform", parent = "blade", values = { gameSolid = 0 },
                   parts = { geometry.boxPart({}, { -hx, -hy, -hz }, { hx, hy, hz }, kTeal) } },
             },
             physics = { bodies = {
                 { name = "blade", box = kBladeHalf, position = kBladeMiddle },
             } } }
end

-- The door: the slab's middle 1.5 above the effect's origin, which stands on the doorway's floor at
-- its middle; the transform "door" stands there, where its body is.
local kDoorWood = 0xFF5A3A22
local kDoorHalf = { 2, 0.1, 1.5 }
local function door()
    local hx, hy, hz = kDoorHalf[1], kDoorHalf[2], kDoorHalf[3]
    return { name = "fx/fx_door", type = "node", graph = "fx_door",
             nodes = {
                 { name = "control", type = "effectControl" },
                 { name = "door", type = "transform", values = { translateZ = hz } },
                 { name = "door look", type = "platform", parent = "door", categories = "thing",
                   parts = { geometry.boxPart({}, { -hx, -hy, -hz }, { hx, hy, hz }, kDoorWood) } },
             },
             physics = { bodies = {
                 { name = "door", box = kDoorHalf, position = { 0, 0, hz } },
             } } }
end

-- The lever: a post 1.2 high with a knob on top, both only a look.
local function lever()
    return { name = "fx/fx_lever", type = "node", graph = "fx_lever",
             nodes = {
                 { name = "control", type = "effectControl" },
                 { name = "lever", type = "transform" },
                 { name = "lever post", type = "platform", parent = "lever", values = { gameSolid = 0 },
                   parts = { geometry.boxPart({}, { -0.05, -0.05, 0 }, { 0.05, 0.05, 1.1 }, kPost) } },
                 { name = "lever knob", type = "platform", parent = "lever", values = { gameSolid = 0 },
                   parts = { geometry.boxPart({}, { -0.1, -0.1, 1.1 }, { 0.1, 0.1, 1.3 }, 0xFFB02020) } },
             } }
end

-- The crate at the yard's left: a box of light wood 0.8 on a side standing on the floor, its body
-- fixed where the crate stands until the crate breaks. Its breaking, "fx/fx_crate_break", is a
-- brown flash that unloads itself after a third of a second.
local kCrateWood = 0xFFB08040
local kCrateHalf = { 0.4, 0.4, 0.4 }
local function crate()
    local hx, hy, hz = kCrateHalf[1], kCrateHalf[2], kCrateHalf[3]
    return { name = "fx/fx_crate", type = "node", graph = "fx_crate",
             nodes = {
                 { name = "control", type = "effectControl" },
                 { name = "crate", type = "transform", values = { translateZ = hz } },
                 { name = "crate look", type = "platform", parent = "crate", values = { gameSolid = 0 },
                   parts = { geometry.boxPart({}, { -hx, -hy, -hz }, { hx, hy, hz }, kCrateWood) } },
             },
             -- Asked to end as the crate breaks, the effect unloads at once.
             connections = { { from = "control.requestUnload", to = "control.autoUnload" } },
             physics = { bodies = {
                 { name = "crate", box = kCrateHalf, position = { 0, 0, hz }, motion = "fixed" },
             } } }
end

-- A coin: a small gold disc standing on its edge, a look only; and a fairy-dust mote: a tiny
-- pale-green spark with a glow of its own. "fx/fx_fairydust_burst" is the mote's flash as the
-- player takes it; "sounds/fairydust_in" is its pick-up sound, a high tone that nothing else in
-- the sample sounds, and "sounds/fairydust_out" the spill's.
local function coin()
    return { name = "fx/fx_pickup_coin", type = "node", graph = "fx_pickup_coin",
             nodes = {
                 { name = "control", type = "effectControl" },
                 { name = "coin", type = "transform", values = { translateZ = 0.25 } },
                 { name = "coin look", type = "platform", parent = "coin", values = { gameSolid = 0 },
                   parts = { geometry.boxPart({}, { -0.15, -0.03, -0.15 }, { 0.15, 0.03, 0.15 }, 0xFFF0C020) } },
             } }
end
local function mote()
    return { name = "fx/fx_fairydust", type = "node", graph = "fx_fairydust",
             nodes = {
                 { name = "control", type = "effectControl" },
                 { name = "mote", type = "transform" },
                 { name = "mote look", type = "platform", parent = "mote", values = { gameSolid = 0 },
                   parts = { geometry.boxPart({}, { -0.05, -0.05, -0.05 }, { 0.05, 0.05, 0.05 }, 0xFFB0FFC0) } },
                 { name = "glow", type = "light", kind = "point", parent = "mote", light = 1,
                   values = { colorR = 0.6, colorG = 1, colorB = 0.7, intensity = 600 } },
             } }
end

entries[#entries + 1] = chain()
entries[#entries + 1] = blade()
entries[#entries + 1] = door()
entries[#entries + 1] = lever()
entries[#entries + 1] = crate()
entries[#entries + 1] = coin()
entries[#entries + 1] = mote()
entries[#entries + 1] = flash("fx/fx_crate_break", 0.8, 0.5, 0.2, 20000)
entries[#entries + 1] = flash("fx/fx_fairydust_burst", 0.6, 1, 0.7, 8000)
entries[#entries + 1] = { name = "sounds/fairydust_in", type = "wave", tone = { seconds = 0.3, frequency = 1975, peak = 0.4 } }
entries[#entries + 1] = { name = "sounds/fairydust_out", type = "wave", tone = { seconds = 0.2, frequency = 740, peak = 0.2 } }
entries[#entries + 1] = flash("fx/fx_hit_flash", 1, 1, 1, 20000)
entries[#entries + 1] = flash("fx/fx_hit_trollpower", 1, 0.8, 0.2, 30000)
entries[#entries + 1] = flash("fx/fx_block", 1, 0.5, 0.1, 15000)
for _, name in ipairs(kHitSounds) do
    entries[#entries + 1] = { name = "sounds/" .. name, type = "wave", tone = kThud }
end
return entries
