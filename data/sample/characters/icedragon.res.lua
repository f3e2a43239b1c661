-- "characters/icedragon.res": the ice dragon's body, its ragdoll of collision parts and its clips,
-- which its species loads by its resource name ("characters/icedragon" and
-- "characters/icedragon/<clip>").
local bodies = include("../bodies.lua")

local entries = { bodies.iceDragon("characters/icedragon") }
for _, clip in ipairs(bodies.iceDragonClips("characters/icedragon/")) do
    entries[#entries + 1] = clip
end
return entries
