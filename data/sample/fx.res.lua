-- "fx.res": the effects the game loads at start-up. "fx/fx_lantern" is a lantern's glow: a point
-- light that flickers, blue or green as the effect's one input value says (0 blue, 1 green), and
-- its effectControl node, through which the player of the effect feeds that value in (pair
-- "colour", handing back "glow"). An effect under "fx/" also plays the sound of the same path
-- under "sounds/": "sounds/fx_lantern" is a short chime.
--
-- The fight's effects: "fx/fx_hit_flash" (a white flash at a blow's impact),
-- "fx/fx_hit_trollpower" (the same in gold, for critical and powered blows) and "fx/fx_block"
-- (orange sparks of a blocked blow). Each is a point light that a timer dims to nothing within a
-- quarter of a second; the effect then asks to be unloaded, so the pool takes it back. The hit
-- sounds of the three contact types and the fallback are one short thud, a tone of 2730 Hz that
-- nothing else in the sample sounds.
local function flash(name, r, g, b, power)
    return { name = name, type = "node", graph = name:gsub("^fx/", ""),
             nodes = {
                 { name = "control", type = "effectControl" },
                 { name = "place", type = "transform" },
                 { name = "light", type = "light", kind = "point", parent = "place", light = 1,
                   values = { colorR = r, colorG = g, colorB = b, intensity = power } },
                 { name = "clock", type = "timer", values = { enable = 1, rate = 1, stopTime = 1 } },
             },
             connections = {
                 { from = "clock.currentTime", to = "light.intensity",
                   curve = { { 0, power, -1, -1 }, { 0.25, 0, -1, -1 } } },
                 { from = "clock.currentTime", to = "control.autoUnload",
                   curve = { { 0, 0, -1, -1 }, { 0.3, 0, -1, -1 }, { 0.31, 1, -1, -1 } } },
             } }
end

local kThud = { seconds = 0.25, frequency = 2730, peak = 0.4 }
local kHitSounds = { "hitflesh01", "hitflesh02", "hitflesh03", "hitmetal01", "hitmetal02", "hitwood01",
                     "hitwood02", "hit01" }

local entries = {
    { name = "fx/fx_lantern", type = "node", graph = "fx_lantern",
      nodes = {
          { name = "control", type = "effectControl", pairs = { { "colour", "glow" } } },
          -- The effect's placement moves this transform, and the light with it.
          { name = "place", type = "transform" },
          { name = "light", type = "light", kind = "point", parent = "place", light = 1,
            values = { colorR = 0, colorG = 0, colorB = 1, intensity = 8000 } },
          -- A new brightness every tenth of a second, between 0.7 and 1 of the full.
          { name = "flicker", type = "randomNumber",
            values = { enable = 1, minNumber = 0.7, maxNumber = 1, updateTime = 0.1 } },
      },
      connections = {
          { from = "control.colour", to = "light.colorG" },
          -- 1 - colour: blue when the input is 0.
          { from = "control.colour", to = "light.colorB", curve = { { 0, 1, -1, -1 }, { 1, 0, -1, -1 } } },
          { from = "flicker.output", to = "light.intensity", outputScale = 8000 },
          { from = "flicker.output", to = "control.glow" },
      } },
    { name = "sounds/fx_lantern", type = "wave", tone = { seconds = 0.4, frequency = 1320, peak = 0.3 } },
}
entries[#entries + 1] = flash("fx/fx_hit_flash", 1, 1, 1, 20000)
entries[#entries + 1] = flash("fx/fx_hit_trollpower", 1, 0.8, 0.2, 30000)
entries[#entries + 1] = flash("fx/fx_block", 1, 0.5, 0.1, 15000)
for _, name in ipairs(kHitSounds) do
    entries[#entries + 1] = { name = "sounds/" .. name, type = "wave", tone = kThud }
end
return entries
