-- "characters/sample_hero.res": the hero's body and his clips, which his species loads by its
-- resource name ("characters/sample_hero" and "characters/sample_hero/<clip>").
local bodies = include("../bodies.lua")

local entries = { bodies.hero("characters/sample_hero") }
for _, clip in ipairs(bodies.heroClips("characters/sample_hero/")) do
    entries[#entries + 1] = clip
end
return entries
