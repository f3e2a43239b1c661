-- "levels/multiplayer/multiplayer03.res": the castle-smash field of map 1 ("The heath"), brown
-- heather under a grey sky; built by field.lua.
return include("field.lua")("levels/multiplayer/multiplayer03", 0xFF7A5E44, { 0.42, 0.42, 0.46, 1 })
