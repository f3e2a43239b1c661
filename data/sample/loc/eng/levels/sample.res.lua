-- "loc/eng/levels/sample.res": the sample level's English resources, which the game loads beside
-- the level. The walker's greeting "loc/eng/sounds/walker_hello" is three sung notes with rests
-- between them, mono 16-bit at 22050 Hz, with the lip data that opens and closes the walker's jaw
-- with the loudness of each note (`lipSync`). Its notes are none of the music's, so the mix shows
-- the line apart from the theme playing under it.
local kCs4, kF4, kAs4 = 277.18, 349.23, 466.16

return {
    { name = "loc/eng/sounds/walker_hello", type = "wave", peak = 0.5, rate = 22050, lipSync = true,
      notes = { { kCs4, 0.3 }, { 0, 0.15 }, { kF4, 0.3 }, { 0, 0.15 }, { kAs4, 0.45 } } },
}
