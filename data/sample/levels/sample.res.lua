-- "levels/sample.res": the sample level. Three rooms in a row along +y, each a cell, joined by
-- doorways that are portals: the gate (cell 0, where the hero starts), the hall (cell 1, lit
-- by the lamp) and the yard (cell 2, its floor a height field lit by a second lamp); cell 3 is
-- the sky, whose colour fills the background.
-- The level graph holds the fixed bodies of the floors, walls and blocks, a switched-off camera, the
-- player's start spot, the lamps, a fountain of sparks in the hall, two lanterns by the yard's far
-- wall (the effect "fx/fx_lantern" of fx.res, green at the left, blue at the right), the keeper,
-- who stands in the gate left of the doors, a banner swaying on the gate's doorway wall, a
-- pressure plate on the hero's way to the hall and a lift in the hall (the level script adds the
-- hall's far door, its lever and the yard's teleport region as templates); the level script greets
-- the player and sets the keeper walking, then waving. The level's navigation mesh covers its
-- floors, round what stands on them, and its graph's "navmesh" node says that it has one.
local geometry = include("sample/geometry.lua")
local images = include("../images.lua")
local bodies = include("../bodies.lua")

local kName = "levels/sample"
local kHeight = 5
local kDoor = { halfWidth = 2, height = 3 }
local kGate, kHall, kYard, kSky = 0, 1, 2, 3
local kStone, kDarkStone = 0xFF8A8578, 0xFF6E6A60

local level = geometry.newLevel()
-- The heights between which the lift's deck moves.
local kLiftLow, kLiftHigh = 0.1, 1.3

-- The gate: x -5 .. 5, y -14 .. 0.
geometry.floor(level, { kGate }, -5, -14, 5, 0, 0, 0xFF5E7A4A)
geometry.sideWalls(level, { kGate }, -5, 5, -14, 0, kHeight, kStone)
local gateInside = geometry.into({ 0, -7, kHeight / 2 })
geometry.crossWall(level, { kGate }, -14, -5, 5, kHeight, kDarkStone, gateInside)
geometry.block(level, { kGate }, { -4, -6, 0 }, { -2.5, -4.5, 1.5 }, 0xFFC0392B)
geometry.block(level, { kGate }, { 2.5, -3, 0 }, { 4, -1.5, 1 }, 0xFFE0B030)

-- The hall: y 0 .. 12, its walls shared with the rooms beside it.
-- A wall between two rooms takes the lights of the room that lists it first, the one further
-- from the camera: the hall's lamp would light it on both sides. It faces away from the hall.
geometry.crossWall(level, { kGate, kHall }, 0, -5, 5, kHeight, kStone, gateInside, kDoor)
geometry.texturedFloor(level, { kHall }, -5, 0, 5, 12, 0, kName .. "/textures/flagstones")
geometry.sideWalls(level, { kHall }, -5, 5, 0, 12, kHeight, kDarkStone)
-- Two pillars beside the line of sight through the doors.
geometry.block(level, { kHall }, { -2.8, 5, 0 }, { -2, 5.8, 3.5 }, 0xFF3A6FC0)
geometry.block(level, { kHall }, { 2, 5, 0 }, { 2.8, 5.8, 3.5 }, 0xFF3A6FC0)
-- The lift's deck: a keyframed box that its transform "lift" moves.
level.bodies[#level.bodies + 1] = { name = "lift", motion = "keyframed", box = { 0.4, 0.4, 0.1 },
                                    position = { -1.8, 1.2, kLiftLow } }

-- The yard: y 12 .. 24.
local yardInside = geometry.into({ 0, 18, kHeight / 2 })
geometry.crossWall(level, { kHall, kYard }, 12, -5, 5, kHeight, kStone, yardInside, kDoor)
-- The yard's floor is a height field of 7 x 7 samples 2 apart (wider than the yard, under its
-- walls) rising to a low mound about the middle sample, which the second lamp lights; the green
-- block stands on its far slope.
local yardFloor = { cells = { kYard }, origin = { -6, 12 }, spacing = 2, samples = { 7, 7 }, heightShift = 8,
                    height = function(x, y)
                        local r = (x * x + (y - 18) * (y - 18)) / 9
                        return math.max(0, 1.0 - r)
                    end }
-- Its solid ground: flat at 0, with a sphere whose cap is the mound (1 high, 3 across).
geometry.solidGround(level, -5, 12, 5, 24, 0)
geometry.solidSphere(level, { 0, 18, -4 }, 5)
geometry.sideWalls(level, { kYard }, -5, 5, 12, 24, kHeight, kStone)
-- The far wall in half-unit tiles, so that the lanterns before it light a patch each.
geometry.tiledCrossWall(level, { kYard }, 24, -5, 5, kHeight, kDarkStone, yardInside, 0.5)
geometry.block(level, { kYard }, { -1, 19, 0 }, { 1, 21, 2 }, 0xFF2E9E6E)
geometry.block(level, { kYard }, { 2, 15, 0 }, { 3, 16, 1 }, 0xFFD9782B)

-- A spark: a soft white dot that the sparks' renderer tints orange.
local function spark(x, y)
    local dx, dy = x - 7.5, y - 7.5
    local a = math.max(0, 1 - math.sqrt(dx * dx + dy * dy) / 8)
    return math.floor(math.min(1, a * 1.6) * 255) * 0x1000000 + 0xFFFFFF
end

-- Flagstones: a texture and a surface shader that draws with it, for the textured surfaces.
local function flagstone(x, y)
    if x % 16 == 0 or y % 16 == 0 then
        return 0xFF4A4640
    end
    return images.mix(0xFF9C9484, 0xFFB4AC98, ((x * 7 + y * 13) % 11) / 10)
end

local entries = {
    { name = kName, type = "levl", graph = kName .. "/graph",
      sky = { cell = kSky },
      cells = {
          { name = "gate" },
          { name = "hall", lights = { 0 } },
          { name = "yard", lights = { 1 } },
          { name = "sky", colour = { 0.45, 0.62, 0.86, 1 } },
      },
      portals = {
          geometry.doorPortal(0, kGate, kHall, kDoor),
          geometry.doorPortal(12, kHall, kYard, kDoor),
      },
      models = level.models,
      meshes = level.meshes,
      terrains = { yardFloor },
      -- Where walkers find their way: half-unit squares over the floors, rising over the mound.
      navMesh = geometry.navigationGrid(level, yardFloor.height) },

    { name = kName .. "/graph", type = "node", graph = "sample",
      nodes = {
          -- A level whose graph has a node of this name has a navigation mesh.
          { name = "navmesh", type = "transform" },
          -- The level's fixed camera, switched off: the level's view is the follow camera behind
          -- the hero, which the level script tunes to start near here. It stands in the gate, 2
          -- above the floor, looking along +y through the doors: a camera looks along its own -z,
          -- and a quarter turn about x points that along +y. Node values hold angles in radians,
          -- the rotation and the field of view alike.
          { name = "camera place", type = "transform",
            values = { translateX = 0, translateY = -10, translateZ = 2, rotateX = math.pi / 2 } },
          { name = "camera", type = "camera", parent = "camera place", cells = { kGate },
            values = { enable = 0, followPlayer = 0, fov = math.rad(60) } },
          -- Where the player starts: in the gate, right of the middle of the doors, with room behind
          -- him for the follow camera.
          { name = "start place", type = "transform", values = { translateX = 1.5, translateY = -5 } },
          { name = "startspot", type = "locator", parent = "start place", cells = { kGate } },
          -- A warm point light in the hall, between its door and the pillars, whose fronts it lights;
          -- its id is the hall's light index.
          { name = "lamp place", type = "transform",
            values = { translateX = 0, translateY = 2.5, translateZ = 3.2 } },
          { name = "lamp", type = "light", kind = "point", parent = "lamp place", cells = { kHall },
            light = 0,
            values = { colorR = 1, colorG = 0.85, colorB = 0.6, intensity = 60000 } },
          -- A green lamp over the left of the yard's mound; its id is the yard's light
          -- index.
          { name = "yard lamp place", type = "transform",
            values = { translateX = -2.5, translateY = 18.5, translateZ = 3 } },
          { name = "yard lamp", type = "light", kind = "point", parent = "yard lamp place", cells = { kYard },
            light = 1,
            values = { colorR = 0.45, colorG = 1, colorB = 0.3, intensity = 100000 } },
          -- Orange sparks leap from the hall's floor between the pillars, left of the line of sight
          -- through the far door and too low to reach what it shows of the yard; they fall back
          -- towards a point far below the floor, bounce off it and die after 1.2 seconds.
          { name = "spark place", type = "transform", values = { translateX = -1.6, translateY = 5.4 } },
          { name = "spark look", type = "pRendererB", texture = kName .. "/textures/spark",
            values = { enable = 1, blendMode = 3, size1 = 0.06, size2 = 0.035, sizeAge1 = 0, sizeAge2 = 1.2,
                       color1R = 1, color1G = 0.55, color1B = 0.1, color2R = 1, color2G = 0.4, color2B = 0,
                       colorAge1 = 0, colorAge2 = 1.2, alpha1 = 1, alpha2 = 1 } },
          { name = "spark jet", type = "pEmitter", parent = "spark place",
            values = { emitRate = 120, localPositionZ = 0.05, velocityBaseZ = 3, velocityVarianceX = 0.35,
                       velocityVarianceY = 0.35, velocityVarianceZ = 0.5 } },
          { name = "spark pull", type = "pGravity", parent = "spark place",
            values = { localPositionZ = -20, magnitude = 230 } },
          { name = "spark floor", type = "pPlaneDeflector", parent = "spark place",
            values = { normalFactor = 0.4, tangentalFactor = 0.7 } },
          { name = "spark fade", type = "pSink", parent = "spark place", values = { maxAge = 1.2 } },
          { name = "sparks", type = "pSystem", parent = "spark place", cells = { kHall }, maxParticles = 400,
            renderer = "spark look", components = { "spark jet", "spark pull", "spark floor", "spark fade" },
            values = { enable = 1, emitRate = 30, updateRate = 30 } },
          -- Two lanterns by the yard's far wall, both the effect "fx/fx_lantern" (fx.res): the left
          -- one an effect node feeding it 1 (green), the right one a placed game object that plays
          -- it with its default 0 (blue).
          { name = "left lantern place", type = "transform",
            values = { translateX = -2, translateY = 23.3, translateZ = 2.6 } },
          { name = "left lantern", type = "effect", parent = "left lantern place", cells = { kYard },
            effect = "fx/fx_lantern", pairs = { { "colour", "glow" } }, values = { loadEffect = 1, colour = 1 } },
          { name = "right lantern place", type = "transform",
            values = { translateX = 2, translateY = 23.3, translateZ = 2.6 } },
          { name = "right lantern", type = "gameObject", parent = "right lantern place", cells = { kYard },
            objectType = "effect_base_zuvo", values = { spawn = 1 },
            properties = { { "effectName", "fx/fx_lantern" } } },
          -- A chain hangs in the hall beyond the sparks, seen through the first doorway left of the
          -- hero: a placed chain object playing "fx/fx_chain" (fx.res) from a point 3.4 up, its
          -- three links swinging free below that, out of everybody's way.
          { name = "chain place", type = "transform",
            values = { translateX = -1.4, translateY = 9.5, translateZ = 3.4 } },
          { name = "chain", type = "gameObject", parent = "chain place", cells = { kHall },
            objectType = "effect_physics_chain", values = { spawn = 1 },
            properties = { { "effectName", "fx/fx_chain" } } },
          -- A line of five coins in the hall on the hero's way from its door to the far one, beyond
          -- the pillars, its middle one a dinar: a coin pattern, each of whose coins is a walk-in
          -- pickup playing "fx/fx_pickup_coin" (fx.res) that tells the level script its name when
          -- the hero takes it.
          { name = "coin line place", type = "transform", values = { translateX = 1.5, translateY = 8 } },
          { name = "hall coins", type = "gameObject", parent = "coin line place", cells = { kHall },
            objectType = "pickup_coin_pattern", values = { spawn = 1 },
            properties = { { "pattern", "line" }, { "length", 5 }, { "dinarCenter", true },
                           { "triggerThingShape", "Box" }, { "fxNormal", "fx/fx_pickup_coin" },
                           { "onTriggered_LuaFn", "sampleCoinTaken" } } },
          -- The keeper stands in the gate, left of the line of sight through the doors, facing
          -- the camera; its transform places it and owns it.
          { name = "keeper place", type = "transform", values = { translateX = -3, translateY = -2 } },
          { name = "keeper", type = "body", parent = "keeper place", owner = "keeper place",
            cells = { kGate }, body = "characters/keeper/body", clips = { "idle", "walk", "wave" } },
          -- A pressure plate on the hero's way from the start spot to the hall: a contact trigger
          -- that characters walk over (it is not solid) and that triggers at most once a second.
          -- Its touch runs a script that says so and plays a click.
          { name = "plate place", type = "transform", values = { translateX = 1.5, translateY = -2.5 } },
          { name = "plate", type = "platform", parent = "plate place", objectKind = 3,
            configuration = "recur 1", categories = "thing", touchCategories = "player",
            parts = { geometry.flatPart({ kGate }, 0.4, 0.8, 0xFFB08D57) }, values = { gameSolid = 0 } },
          { name = "plate script", type = "luaScript",
            source = 'return function() print("sample: the plate was pressed") end' },
          { name = "plate click", type = "sndfx", cells = { kGate }, soundFlags = 2,
            embed = { tone = { seconds = 0.08, frequency = 1200 } } },
          -- A lift in the hall just inside its door, left of the line of sight and the sparks: a
          -- wooden deck on a keyframed body, which a timeline of two segments raises and lowers
          -- again and again; the body follows the deck's transform.
          { name = "lift timeline", type = "sequencer", successors = { { 2 }, { 1 } },
            values = { enable = 1, rate = 0.5, currentSeg = 1, currentTime = kLiftLow,
                       Start1 = kLiftLow, End1 = kLiftHigh, Enable1 = 1,
                       Start2 = kLiftHigh, End2 = kLiftLow, Enable2 = 1 } },
          { name = "lift", type = "transform", values = { translateX = -1.8, translateY = 1.2, translateZ = kLiftLow } },
          { name = "lift deck", type = "platform", parent = "lift", categories = "thing",
            parts = { geometry.boxPart({ kHall }, { -0.4, -0.4, -0.1 }, { 0.4, 0.4, 0.1 }, 0xFF9A6A3A) } },
          -- The level script activates it as the level starts: the help box of the script table
          -- "sampleHelp".
          { name = "sampleHelp", type = "helpnode", text = "sampleHelp" },
          -- A banner on the gate's doorway wall, right of the door, swaying from its rod; its body's
          -- origin is the cloth's middle.
          { name = "banner place", type = "transform",
            values = { translateX = 3.5, translateY = -0.15, translateZ = 3.1 } },
          { name = "banner", type = "body", parent = "banner place", owner = "banner place",
            cells = { kGate }, body = "props/banner/body", clips = { "sway" },
            values = { activeAnim = 1, loopAnim = 1, playAnim = 1 } },
      },
      connections = {
          { from = "plate.touch", to = "plate script.run" },
          { from = "plate.touch", to = "plate click.enable" },
          { from = "lift timeline.currentTime", to = "lift.translateZ" },
      },
      -- The level's solid pieces: the floors, walls and blocks drawn above, as fixed bodies, and
      -- the lift's deck.
      physics = { bodies = level.bodies } },

    { name = kName .. "/levelscript", type = "lua!", file = "sample/levelscript.lua" },

    bodies.keeper("characters/keeper/body"),
    bodies.banner("props/banner/body"),
    images.surface(kName .. "/textures/flagstones", 32, 32, flagstone),
    images.surface(kName .. "/textures/spark", 16, 16, spark),
    { name = kName .. "/shaders/flagstones", type = "gshd", shaderType = 0, colour = { 1, 1, 1 },
      layers = { { texture = kName .. "/textures/flagstones", scale = 4 } } },
}
for _, clip in ipairs(bodies.keeperClips("characters/keeper/")) do
    entries[#entries + 1] = clip
end
for _, clip in ipairs(bodies.bannerClips("props/banner/")) do
    entries[#entries + 1] = clip
end
return entries
