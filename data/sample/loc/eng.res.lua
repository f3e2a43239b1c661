-- "loc/eng.res": the English texts and pictures the game loads at start-up and keeps: the
-- subtitles of the sample's puppet show "movies/puppetshows/sample", which the movie player runs
-- by the name "loc/eng/dialog/sec_movie_" plus the movie's own name, and the HUD's banner for a
-- finished quest, "WELL DONE" in gold on a dark plate; and the style meter's badges
-- "loc/eng/textures/console_only_combo_1.tif" to "_10.tif", one a rank from 0: rank 0's, the badge
-- of lost style, a grey plate, and each higher rank's a violet plate with a gold rim and as many
-- gold pips as the rank.
local images = include("../images.lua")

local onCaption = images.caption("WELL DONE", 64, 9, 2)

local kBadgeWidth, kBadgeHeight = 64, 32

local function styleBadge(slot)
    local rank = slot - 1
    return images.screenSurface(string.format("loc/eng/textures/console_only_combo_%d.tif", slot),
        kBadgeWidth, kBadgeHeight, function(x, y)
            if rank == 0 then
                return 0xFF606070
            end
            if x < 2 or y < 2 or x >= kBadgeWidth - 2 or y >= kBadgeHeight - 2 then
                return 0xFFF0C020
            end
            -- the pips: 4 texels square, 6 apart, centred on the plate's middle row
            local left = math.floor((kBadgeWidth - (rank * 6 - 2)) / 2)
            local pip = math.floor((x - left) / 6)
            if y >= 14 and y < 18 and x >= left and pip < rank and (x - left) % 6 < 4 then
                return 0xFFF0C020
            end
            return 0xFF7A28E0
        end)
end

local entries = {
    { name = "loc/eng/dialog/sec_movie_sample", type = "lua!", file = "eng/dialog/sec_movie_sample.lua" },
    images.screenSurface("loc/eng/textures/quest_complete.tif", 128, 32, function(x, y)
        if onCaption(x, y) then
            return 0xFFF0C020
        end
        return 0xE0202020
    end),
}
for slot = 1, 10 do
    entries[#entries + 1] = styleBadge(slot)
end
return entries
