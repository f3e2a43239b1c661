-- The effect of a short flash, for 'node' entries: a point light of the colour and power that a
-- timer dims to nothing within a quarter of a second; the effect then asks to be unloaded, so the
-- pool takes it back. flash(name, r, g, b, power) answers the entry; its graph is the name
-- without "fx/".
return function(name, r, g, b, power)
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
