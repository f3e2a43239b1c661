-- "fx.res": the effects the game loads at start-up. "fx/fx_lantern" is a lantern's glow: a point
-- light that flickers, blue or green as the effect's one input value says (0 blue, 1 green), and
-- its effectControl node, through which the player of the effect feeds that value in (pair
-- "colour", handing back "glow"). An effect under "fx/" also plays the sound of the same path
-- under "sounds/": "sounds/fx_lantern" is a short chime.
return {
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
