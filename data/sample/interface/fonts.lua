-- The sample game's fonts, rasterised at build time from Debian's fonts-dejavu-core: the body
-- text's, and the titles' and counters' bold one.
local kCodes = { { 32, 126 }, { 160, 255 }, { 0x2018, 0x201F }, { 0x2026, 0x2026 }, { 0x20AC, 0x20AC } }
return {
    { name = "interface/Plain Regular28", type = "font",
      face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", size = 28,
      codes = kCodes },
    { name = "interface/tessmoor handsc bold24", type = "font",
      face = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", size = 24, codes = kCodes },
}
