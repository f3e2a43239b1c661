-- The castle-smash fields' shared build, for the three field manifests (multiplayer01.res.lua to
-- multiplayer03.res.lua): field(name, grass colour, sky colour) answers the entries of one field.
-- One open field, cell 0, 140 by 140 (x and y -70 .. 70) under its sky (cell 1), with the fixed
-- body of its floor, the level's camera (switched off: the match's two split-screen cameras take
-- the views), a start spot at the west edge, far from both castles, and four lamps. Side 0 plays
-- from the south (its base at y -15 in front of its castle, facing +y), side 1 from the north
-- (its base at y 15, facing -y); the level script (field/levelscript.lua) places the two sides' marker sets "player_0" and
-- "player_1" and makes the definitions the match builds its weapons, castles, ammunition,
-- balloons and side actors from.
--
-- Each field's file also holds what the match shows and finds by name while the level runs: the
-- effects of those definitions ("fx/fx_multi_*", field/smash.lua: bricks and towers of physics
-- bodies, the doors, the two weapons with their emitter node "pEmitter1", the rocks and bolts, the
-- balloons, the trails and hit flashes) and the castle-smash HUD's pictures under
-- "menus/ingame_multiplayer/" (field/hud.lua; the loading screen waits for
-- "menus/ingame_multiplayer/wind_oldman.tif" before play).
local geometry = include("../sample/geometry.lua")
local images = include("../../images.lua")
local smash = include("field/smash.lua")
local hudArt = include("field/hud.lua")

local kFloor = 0
local kField, kSky = 0, 1

return function(name, grass, skyColour)
    local level = geometry.newLevel()
    geometry.floor(level, { kField }, -70, -70, 70, 70, kFloor, grass)

    local function lamp(index, x, y)
        return {
            { name = "lamp place " .. index, type = "transform",
              values = { translateX = x, translateY = y, translateZ = 25 } },
            { name = "lamp " .. index, type = "light", kind = "point", parent = "lamp place " .. index,
              cells = { kField }, light = index,
              values = { colorR = 1, colorG = 0.95, colorB = 0.85, intensity = 1500000 } },
        }
    end

    local nodes = {
        -- The level's camera, switched off, high over the south side looking north.
        { name = "camera place", type = "transform",
          values = { translateX = 0, translateY = -60, translateZ = 20, rotateX = math.pi / 2 } },
        { name = "camera", type = "camera", parent = "camera place", cells = { kField },
          values = { enable = 0, followPlayer = 0, fov = math.rad(60) } },
        -- The start spot, at the field's west edge between the two sides.
        { name = "start place", type = "transform", values = { translateX = -65, translateY = 0, translateZ = kFloor } },
        { name = "startspot", type = "locator", parent = "start place", cells = { kField } },
    }
    for index, at in ipairs({ { -30, -30 }, { 30, -30 }, { -30, 30 }, { 30, 30 } }) do
        for _, node in ipairs(lamp(index - 1, at[1], at[2])) do
            nodes[#nodes + 1] = node
        end
    end

    local entries = {
        { name = name, type = "levl", graph = name .. "/graph",
          sky = { cell = kSky },
          cells = {
              { name = "field", lights = { 0, 1, 2, 3 } },
              { name = "sky", colour = skyColour },
          },
          models = level.models,
          meshes = level.meshes },

        { name = name .. "/graph", type = "node", graph = name:match("[^/]*$"),
          nodes = nodes,
          physics = { bodies = level.bodies } },

        { name = name .. "/levelscript", type = "lua!", file = "field/levelscript.lua" },
    }
    for _, entry in ipairs(smash.effects()) do
        entries[#entries + 1] = entry
    end
    for _, entry in ipairs(hudArt.pictures(images)) do
        entries[#entries + 1] = entry
    end
    return entries
end
