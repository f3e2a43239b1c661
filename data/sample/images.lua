-- Small images for 'surf' entries, made from code: a picture is a width, a height and a function
-- of the texel (x, y from the top-left, both from 0) that answers a colour 0xAARRGGBB.
local images = {}

-- The 'surf' entry of one picture (32-bit texels, one frame, one level).
function images.surface(name, width, height, colourAt)
    local texels = {}
    for y = 0, height - 1 do
        for x = 0, width - 1 do
            texels[#texels + 1] = colourAt(x, y)
        end
    end
    return { name = name, type = "surf", kind = 0x13, width = width, height = height,
             frames = { { texels } } }
end

-- The 'surf' entry of a picture drawn flat on the screen. Screen sprites put the texture's first
-- row at the bottom, so these rows are stored bottom first and the picture stands upright.
function images.screenSurface(name, width, height, colourAt)
    return images.surface(name, width, height, function(x, y)
        return colourAt(x, height - 1 - y)
    end)
end

-- A blend of two colours, t from 0 (the first) to 1 (the second); alpha comes from the first.
function images.mix(a, b, t)
    local result = math.floor(a / 0x1000000) * 0x1000000
    for shift = 0, 2 do
        local scale = 256 ^ shift
        local ca = math.floor(a / scale) % 256
        local cb = math.floor(b / scale) % 256
        result = result + math.floor(ca + (cb - ca) * t + 0.5) * scale
    end
    return result
end

-- Letters of five by seven texels, for short captions; "#" is a set texel.
local glyphs = {
    A = { " ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #" },
    B = { "#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### " },
    D = { "#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### " },
    E = { "#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####" },
    G = { " ####", "#    ", "#    ", "# ###", "#   #", "#   #", " ### " },
    H = { "#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #" },
    I = { "#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####" },
    K = { "#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #" },
    L = { "#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####" },
    M = { "#   #", "## ##", "# # #", "#   #", "#   #", "#   #", "#   #" },
    N = { "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #" },
    O = { " ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### " },
    P = { "#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    " },
    R = { "#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #" },
    S = { " ####", "#    ", "#    ", " ### ", "    #", "    #", "#### " },
    T = { "#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  " },
    U = { "#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### " },
    V = { "#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  " },
    W = { "#   #", "#   #", "#   #", "#   #", "# # #", "## ##", "#   #" },
    Y = { "#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  " },
}

-- Whether texel (x, y) lies on a letter of text written at scale texels per glyph texel, centred
-- on column centreX with its top at row top. Letters are six glyph texels apart.
function images.caption(text, centreX, top, scale)
    local width = (#text * 6 - 1) * scale
    local left = centreX - math.floor(width / 2)
    return function(x, y)
        local gx = math.floor((x - left) / scale)
        local gy = math.floor((y - top) / scale)
        if x < left or gy < 0 or gy > 6 then
            return false
        end
        local index = math.floor(gx / 6) + 1
        local column = gx % 6 + 1
        local glyph = glyphs[text:sub(index, index)]
        return glyph ~= nil and column <= 5 and glyph[gy + 1]:sub(column, column) == "#"
    end
end

return images
