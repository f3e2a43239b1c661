-- "animlist.res": the animation list the developer menu's "Character preview..." page shows and
-- the preview body loads from, the 'minf' resource "animlist" with one 'body' entry per character
-- body of the sample: the body's resource name, the file that holds it and the names of its clips
-- ('banm' records), taken from the same helpers the characters' own manifests are made with.
local bodies = include("bodies.lua")

local characters = {
    { name = "characters/icedragon", clips = bodies.iceDragonClips },
    { name = "characters/practice_goblin", clips = bodies.goblinClips },
    { name = "characters/sample_hero", clips = bodies.heroClips },
    { name = "characters/sample_walker", clips = bodies.walkerClips },
}

local entries = {}
for _, character in ipairs(characters) do
    local animations = {}
    for _, clip in ipairs(character.clips(character.name .. "/")) do
        animations[#animations + 1] = clip.name
    end
    entries[#entries + 1] = { name = character.name, type = "body", file = character.name .. ".res",
                              animations = animations }
end

return {
    { name = "animlist", type = "minf", entries = entries },
}
