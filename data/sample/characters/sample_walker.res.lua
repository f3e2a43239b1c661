-- "characters/sample_walker.res": the walker's body and its clips, which its species loads by its
-- resource name ("characters/sample_walker" and "characters/sample_walker/<clip>").
local bodies = include("../bodies.lua")

local entries = { bodies.walker("characters/sample_walker") }
for _, clip in ipairs(bodies.walkerClips("characters/sample_walker/")) do
    entries[#entries + 1] = clip
end
return entries
