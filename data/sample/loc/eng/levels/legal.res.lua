-- The legal screen: one picture, shown over black for the first seconds of a run. It is made here
-- from code: a dusk gradient with a border and two captions.
local images = include("../../../images.lua")

local kWidth, kHeight = 200, 150
local title = images.caption("BROLKHAVEN", kWidth / 2, 40, 3)
local subtitle = images.caption("SAMPLE DATA", kWidth / 2, 90, 2)
local top, bottom = 0xFF1B2440, 0xFF5A3A58

local function legalTexel(x, y)
    if title(x, y) then
        return 0xFFF2D37A
    elseif subtitle(x, y) then
        return 0xFFE8E8F0
    elseif x < 4 or y < 4 or x >= kWidth - 4 or y >= kHeight - 4 then
        return 0xFFB08A3C
    end
    return images.mix(top, bottom, y / (kHeight - 1))
end

return {
    images.screenSurface("loc/eng/textures/legal_0.tif", kWidth, kHeight, legalTexel),
}
