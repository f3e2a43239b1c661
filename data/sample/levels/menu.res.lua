-- "levels/menu.res": the level the front end runs behind its menus. The menus' backdrops cover the
-- whole screen, so it is the least a level can be: one small dark room (cell 0) with a floor, its
-- camera (switched off), the start spot and a level script that only says it started.
local geometry = include("sample/geometry.lua")

local kName = "levels/menu"
local kRoom = 0

local level = geometry.newLevel()
geometry.floor(level, { kRoom }, -4, -4, 4, 4, 0, 0xFF303030)

return {
    { name = kName, type = "levl", graph = kName .. "/graph",
      cells = { { name = "room", colour = { 0.05, 0.05, 0.08, 1 } } },
      models = level.models,
      meshes = level.meshes },

    { name = kName .. "/graph", type = "node", graph = "menu",
      nodes = {
          { name = "camera place", type = "transform",
            values = { translateY = -3, translateZ = 2, rotateX = math.pi / 2 } },
          { name = "camera", type = "camera", parent = "camera place", cells = { kRoom },
            values = { enable = 0, followPlayer = 0, fov = math.rad(60) } },
          { name = "start place", type = "transform", values = { translateZ = 0 } },
          { name = "startspot", type = "locator", parent = "start place", cells = { kRoom } },
      },
      physics = { bodies = level.bodies } },

    { name = kName .. "/levelscript", type = "lua!", file = "menu/levelscript.lua" },
}
