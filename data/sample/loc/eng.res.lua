-- "loc/eng.res": the English texts and pictures the game loads at start-up and keeps: the
-- subtitles of the sample's puppet show "movies/puppetshows/sample", which the movie player runs
-- by the name "loc/eng/dialog/sec_movie_" plus the movie's own name, and the HUD's banner for a
-- finished quest, "WELL DONE" in gold on a dark plate.
local images = include("../images.lua")

local onCaption = images.caption("WELL DONE", 64, 9, 2)

return {
    { name = "loc/eng/dialog/sec_movie_sample", type = "lua!", file = "eng/dialog/sec_movie_sample.lua" },
    images.screenSurface("loc/eng/textures/quest_complete.tif", 128, 32, function(x, y)
        if onCaption(x, y) then
            return 0xFFF0C020
        end
        return 0xE0202020
    end),
}
