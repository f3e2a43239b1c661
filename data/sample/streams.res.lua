-- "streams.res": the music streams of the sample's theme, two phrases of sine notes made at build
-- time (frequency in Hz, 0 a rest; seconds), mono 16-bit at 22050 Hz. The music player keeps the
-- file open and reads each stream as it plays; the level script's theme table names them.
local kC5, kD5, kE5, kG5, kA5, kG4 = 523.25, 587.33, 659.25, 783.99, 880, 392

local function phrase(name, notes)
    return { name = name, type = "musc", rate = 22050, peak = 0.35, notes = notes }
end

return {
    -- Three seconds each: the verse climbs and comes home to C, the refrain steps down from A.
    phrase("music/sample_verse", {
        { kC5, 0.25 }, { kE5, 0.25 }, { kG5, 0.25 }, { kE5, 0.25 }, { kD5, 0.25 }, { kE5, 0.25 },
        { kC5, 0.5 }, { 0, 0.25 }, { kG4, 0.25 }, { kC5, 0.5 },
    }),
    phrase("music/sample_refrain", {
        { kA5, 0.25 }, { kG5, 0.25 }, { kE5, 0.5 }, { kG5, 0.25 }, { kE5, 0.25 }, { kD5, 0.5 },
        { kC5, 0.25 }, { kD5, 0.25 }, { kC5, 0.5 },
    }),
}
