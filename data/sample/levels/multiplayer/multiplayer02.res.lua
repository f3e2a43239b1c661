-- "levels/multiplayer/multiplayer02.res": the castle-smash field of map 0 in the set-up menu ("The
-- meadow"), green grass under a dusk sky; built by field.lua.
return include("field.lua")("levels/multiplayer/multiplayer02", 0xFF4E7A3A, { 0.32, 0.36, 0.5, 1 })
