-- "levels/multiplayer/multiplayer01.res": the castle-smash field of map 2 ("The ember field",
-- which the profile's "multiMapFire" unlocks), dark ash under a red sky; built by field.lua.
return include("field.lua")("levels/multiplayer/multiplayer01", 0xFF3A3030, { 0.45, 0.18, 0.12, 1 })
