-- "loc/eng/levels/multiplayer.res": the English resources of every castle-smash field, which the
-- game loads beside a multiplayer level: the scrolls of a match's end, "victory_scroll.tif" (a
-- parchment with a gold band) and "defeat_scroll.tif" (a grey parchment with a dark band), under
-- "loc/eng/multiplayer03/"; and the match's spoken lines, short tones under the same folder: each
-- character's lines "multiplayer_1" to "multiplayer_7" by its prefix ("brl", "brb", "lir", "cyl",
-- "dwr"; one pitch per character) and the narrator's "nar_multiplayer_8" to "nar_multiplayer_18"
-- and "nar_multiplayer03_49".
local images = include("../../../images.lua")

local function scroll(name, paper, band)
    return images.screenSurface(name, 64, 32, function(x, y)
        if y >= 12 and y < 20 then
            return band
        end
        return paper
    end)
end

local entries = {
    scroll("loc/eng/multiplayer03/victory_scroll.tif", 0xFFE8D8A8, 0xFFD8A830),
    scroll("loc/eng/multiplayer03/defeat_scroll.tif", 0xFFA8A8A0, 0xFF404040),
}

local kFolder = "loc/eng/multiplayer03/"
for index, prefix in ipairs({ "brl", "brb", "lir", "cyl", "dwr" }) do
    for line = 1, 7 do
        entries[#entries + 1] = { name = kFolder .. prefix .. "_multiplayer_" .. line, type = "wave",
                                  tone = { seconds = 0.4, frequency = 300 + 60 * index + 10 * line, peak = 0.3 } }
    end
end
for line = 8, 18 do
    entries[#entries + 1] = { name = kFolder .. "nar_multiplayer_" .. line, type = "wave",
                              tone = { seconds = 0.5, frequency = 220 + 5 * line, peak = 0.3 } }
end
entries[#entries + 1] = { name = kFolder .. "nar_multiplayer03_49", type = "wave",
                          tone = { seconds = 0.5, frequency = 330, peak = 0.3 } }
return entries
