-- "characters/practice_goblin.res": the practice goblin's body and his clips, which his species
-- loads by its resource name ("characters/practice_goblin" and "characters/practice_goblin/<clip>").
local bodies = include("../bodies.lua")

local entries = { bodies.goblin("characters/practice_goblin") }
for _, clip in ipairs(bodies.goblinClips("characters/practice_goblin/")) do
    entries[#entries + 1] = clip
end
return entries
