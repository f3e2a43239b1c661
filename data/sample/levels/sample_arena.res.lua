-- "levels/sample_arena.res": the ice dragon's arena. One room, cell 0, 24 wide (x -12 .. 12) and 28
-- deep (y -16 .. 12), its floor at the height where the dragon's body stands, with a raised ledge
-- right of the middle that the hero can jump up onto, far enough from the walls for the boss
-- camera behind him to stay in the room; cell 1 is the sky, a dark colour over the open room. The level graph holds the fixed bodies of the floor, the ledge and the walls, the
-- level's camera behind the start spot facing the far wall (switched off: the follow camera
-- behind the hero shows the room until the boss camera takes over), the start spot near the near
-- wall and two lamps. The level script (levels/sample_arena/levelscript.lua) places the ice dragon
-- across the floor, facing the hero, and starts the battle.
local geometry = include("sample/geometry.lua")

local kName = "levels/sample_arena"
-- The floor's height: where the dragon's control sets the dragon's body down.
local kFloor = -5.25
local kWallHeight = 6
local kLedgeHeight = 1.0
local kCave, kSky = 0, 1
local kStone, kDarkStone, kFloorColour, kLedgeColour = 0xFF7A7468, 0xFF5E5A52, 0xFF8C8F7A, 0xFF9C8A6A

local level = geometry.newLevel()

-- The floor, the ledge (x 5 .. 9, y -5 .. 3) and four walls, thin blocks standing on the floor.
geometry.floor(level, { kCave }, -12, -16, 12, 12, kFloor, kFloorColour)
geometry.block(level, { kCave }, { 5, -5, kFloor }, { 9, 3, kFloor + kLedgeHeight }, kLedgeColour)
local top = kFloor + kWallHeight
geometry.block(level, { kCave }, { -12.2, -16.2, kFloor }, { -12, 12.2, top }, kStone)
geometry.block(level, { kCave }, { 12, -16.2, kFloor }, { 12.2, 12.2, top }, kStone)
geometry.block(level, { kCave }, { -12, 12, kFloor }, { 12, 12.2, top }, kDarkStone)
geometry.block(level, { kCave }, { -12, -16.2, kFloor }, { 12, -16, top }, kDarkStone)

return {
    { name = kName, type = "levl", graph = kName .. "/graph",
      sky = { cell = kSky },
      cells = {
          { name = "cave", lights = { 0, 1 } },
          { name = "sky", colour = { 0.1, 0.09, 0.12, 1 } },
      },
      models = level.models,
      meshes = level.meshes },

    { name = kName .. "/graph", type = "node", graph = "sample_arena",
      nodes = {
          -- The level's camera, switched off, behind the start spot 3 above the floor, looking
          -- along +y at the far wall (a camera looks along its own -z; a quarter turn about x
          -- points that along +y).
          { name = "camera place", type = "transform",
            values = { translateX = 0, translateY = -14, translateZ = kFloor + 3, rotateX = math.pi / 2 } },
          { name = "camera", type = "camera", parent = "camera place", cells = { kCave },
            values = { enable = 0, followPlayer = 0, fov = math.rad(60) } },
          -- Where the player starts: in the near half of the room, facing the far wall and the
          -- dragon.
          { name = "start place", type = "transform", values = { translateX = 0, translateY = -4,
                                                                 translateZ = kFloor } },
          { name = "startspot", type = "locator", parent = "start place", cells = { kCave } },
          -- Two near-white lamps over the middle of the room, one over each half; their ids are the
          -- cave's light indices.
          { name = "near lamp place", type = "transform",
            values = { translateX = 0, translateY = -5, translateZ = kFloor + 4.5 } },
          { name = "near lamp", type = "light", kind = "point", parent = "near lamp place", cells = { kCave },
            light = 0, values = { colorR = 1, colorG = 0.95, colorB = 0.9, intensity = 45000 } },
          { name = "far lamp place", type = "transform",
            values = { translateX = 0, translateY = 6, translateZ = kFloor + 4.5 } },
          { name = "far lamp", type = "light", kind = "point", parent = "far lamp place", cells = { kCave },
            light = 1, values = { colorR = 1, colorG = 0.95, colorB = 0.9, intensity = 45000 } },
      },
      physics = { bodies = level.bodies } },

    { name = kName .. "/levelscript", type = "lua!", file = "sample_arena/levelscript.lua" },
}
