-- Builders of the sample level's geometry for its 'levl' entry. Each piece becomes one model and
-- one mesh that places it in its cells, and the solid pieces (floors, walls, blocks) fixed boxes
-- of the same extent for the level graph's physics, so that what stands in the level stops what
-- walks into it. A model's surface shader is lit and drawn from both sides
-- (a wall shows from either room); the basic type shows its ambient colour doubled, so half the
-- piece's colour stands there, over black vertices, and the piece's colour is also its diffuse
-- colour, which the lights it faces add to. The world is z up.
local geometry = {}

local kLighting, kCullNone = 0x01, 0x02

-- Red, green and blue of 0xAARRGGBB from 0 to 1, each scaled by factor.
local function channels(colour, factor)
    local result = {}
    for i, shift in ipairs({ 2, 1, 0 }) do
        result[i] = (math.floor(colour / 256 ^ shift) % 256) / 255 * factor
    end
    return result
end

-- An empty level description to add pieces to; bodies holds the physics boxes, floors the
-- rectangles walked on (x0, y0, x1, y1 and the height z of each).
function geometry.newLevel()
    return { models = {}, meshes = {}, bodies = {}, floors = {} }
end

-- Walls are solid this thick about their plane, floors this deep below their surface.
local kWallThickness = 0.2
local kFloorDepth = 0.5

-- A fixed box from min to max ({ x, y, z } each) for the level graph's physics.
function geometry.solidBox(level, min, max)
    local bodies = level.bodies
    bodies[#bodies + 1] = {
        name = "solid " .. (#bodies + 1), motion = "fixed",
        box = { (max[1] - min[1]) / 2, (max[2] - min[2]) / 2, (max[3] - min[3]) / 2 },
        position = { (max[1] + min[1]) / 2, (max[2] + min[2]) / 2, (max[3] + min[3]) / 2 },
    }
end

-- A fixed sphere, for a rounded rise of the ground.
function geometry.solidSphere(level, centre, radius)
    local bodies = level.bodies
    bodies[#bodies + 1] = { name = "solid " .. (#bodies + 1), motion = "fixed", sphere = radius,
                            position = centre }
end

-- Solid ground under the rectangle from (x0, y0) to (x1, y1), its top at height z: a floor that
-- the navigation grid covers.
function geometry.solidGround(level, x0, y0, x1, y1, z)
    geometry.solidBox(level, { x0, y0, z - kFloorDepth }, { x1, y1, z })
    level.floors[#level.floors + 1] = { x0 = x0, y0 = y0, x1 = x1, y1 = y1, z = z }
end

-- The solid part of a wall along x at y, from x0 to x1 and z0 to z1.
local function solidAlongX(level, y, x0, x1, z0, z1)
    local half = kWallThickness / 2
    geometry.solidBox(level, { x0, y - half, z0 }, { x1, y + half, z1 })
end

local function solidAlongY(level, x, y0, y1, z0, z1)
    local half = kWallThickness / 2
    geometry.solidBox(level, { x - half, y0, z0 }, { x + half, y1, z1 })
end

-- Scales the red, green and blue of 0xAARRGGBB by factor, for the darker sides of a block.
function geometry.shade(colour, factor)
    local alpha = math.floor(colour / 0x1000000)
    local result = alpha * 0x1000000
    for shift = 0, 2 do
        local scale = 256 ^ shift
        result = result + math.floor((math.floor(colour / scale) % 256) * factor + 0.5) * scale
    end
    return result
end

-- The unit normal of a quad's plane, turned to face the point towards(centre) gives for the
-- quad's centre: lights shade each side of a room by the normals its surfaces show into it.
local function faceNormal(quad, towards)
    local a, b, d = quad[1], quad[2], quad[4]
    local u = { b[1] - a[1], b[2] - a[2], b[3] - a[3] }
    local v = { d[1] - a[1], d[2] - a[2], d[3] - a[3] }
    local n = { u[2] * v[3] - u[3] * v[2], u[3] * v[1] - u[1] * v[3], u[1] * v[2] - u[2] * v[1] }
    local length = math.sqrt(n[1] * n[1] + n[2] * n[2] + n[3] * n[3])
    local centre = { 0, 0, 0 }
    for _, corner in ipairs(quad) do
        for k = 1, 3 do
            centre[k] = centre[k] + corner[k] / #quad
        end
    end
    local target = towards(centre)
    local side = 0
    for k = 1, 3 do
        n[k] = n[k] / length
        side = side + n[k] * (target[k] - centre[k])
    end
    if side < 0 then
        n = { -n[1], -n[2], -n[3] }
    end
    return n
end

-- Normals that face a room's inside: towards the given point.
function geometry.into(point)
    return function()
        return point
    end
end

-- Normals that face out of a block with the given centre.
local function outOf(middle)
    return function(centre)
        return { 2 * centre[1] - middle[1], 2 * centre[2] - middle[2], 2 * centre[3] - middle[3] }
    end
end

-- A model of quads (four corners each, in order around the quad) in one colour, its normals
-- facing as towards says.
function geometry.model(quads, colour, towards)
    local vertices, normals, indices = {}, {}, {}
    for _, quad in ipairs(quads) do
        local base = #vertices
        local normal = faceNormal(quad, towards)
        for _, corner in ipairs(quad) do
            vertices[#vertices + 1] = corner
            normals[#normals + 1] = normal
        end
        for _, index in ipairs({ 0, 1, 2, 0, 2, 3 }) do
            indices[#indices + 1] = base + index
        end
    end
    return {
        shader = { shaderType = 0, colour = channels(colour, 1), thirdColour = channels(colour, 0.5),
                   flags = kLighting + kCullNone },
        vertices = vertices, normals = normals, colour = 0xFF000000, indices = indices,
    }
end

-- One piece: a model of the quads, placed in its cells by a mesh.
function geometry.piece(level, cells, quads, colour, towards)
    level.models[#level.models + 1] = geometry.model(quads, colour, towards)
    level.meshes[#level.meshes + 1] = {
        cells = cells, lods = { { model = #level.models, distance = 1000 } },
    }
end

-- A floor rectangle at height z from (x0, y0) to (x1, y1).
function geometry.floor(level, cells, x0, y0, x1, y1, z, colour)
    geometry.solidGround(level, x0, y0, x1, y1, z)
    geometry.piece(level, cells, { { { x0, y0, z }, { x1, y0, z }, { x1, y1, z }, { x0, y1, z } } }, colour,
        geometry.into({ x0, y0, z + 1 }))
end

-- A floor rectangle like floor, with a texture stretched over it once (texture coordinates run
-- from 0 to 1 across it). Its shader is lit like the others with a grey ambient colour, so the
-- texture shows at its own brightness.
function geometry.texturedFloor(level, cells, x0, y0, x1, y1, z, texture)
    geometry.solidGround(level, x0, y0, x1, y1, z)
    level.models[#level.models + 1] = {
        shader = { shaderType = 0, colour = { 1, 1, 1 }, thirdColour = { 0.5, 0.5, 0.5 },
                   flags = kLighting + kCullNone, layers = { { texture = texture } } },
        vertices = { { x0, y0, z }, { x1, y0, z }, { x1, y1, z }, { x0, y1, z } },
        uvs = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } },
        normals = { { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 } },
        colour = 0xFF000000, indices = { 0, 1, 2, 0, 2, 3 },
    }
    level.meshes[#level.meshes + 1] = {
        cells = cells, lods = { { model = #level.models, distance = 1000 } },
    }
end

-- A wall along x at y, from x0 to x1 and z0 to z1.
local function wallAlongX(y, x0, x1, z0, z1)
    return { { x0, y, z0 }, { x1, y, z0 }, { x1, y, z1 }, { x0, y, z1 } }
end

-- A wall along y at x, from y0 to y1 and z0 to z1.
local function wallAlongY(x, y0, y1, z0, z1)
    return { { x, y0, z0 }, { x, y1, z0 }, { x, y1, z1 }, { x, y0, z1 } }
end

-- A wall across the level at y from x0 to x1, height h, its normals facing as towards says; with
-- a door, the doorway's half width and height leave an opening about x = 0.
function geometry.crossWall(level, cells, y, x0, x1, h, colour, towards, door)
    if not door then
        solidAlongX(level, y, x0, x1, 0, h)
        geometry.piece(level, cells, { wallAlongX(y, x0, x1, 0, h) }, colour, towards)
        return
    end
    solidAlongX(level, y, x0, -door.halfWidth, 0, h)
    solidAlongX(level, y, door.halfWidth, x1, 0, h)
    solidAlongX(level, y, -door.halfWidth, door.halfWidth, door.height, h)
    geometry.piece(level, cells, {
        wallAlongX(y, x0, -door.halfWidth, 0, h),
        wallAlongX(y, door.halfWidth, x1, 0, h),
        wallAlongX(y, -door.halfWidth, door.halfWidth, door.height, h),
    }, colour, towards)
end

-- The same wall without a door, made of square tiles of side tile, so that lights close to it
-- (which light the corners of what they reach) light a patch of it rather than the whole.
function geometry.tiledCrossWall(level, cells, y, x0, x1, h, colour, towards, tile)
    solidAlongX(level, y, x0, x1, 0, h)
    local quads = {}
    for x = x0, x1 - tile / 2, tile do
        for z = 0, h - tile / 2, tile do
            quads[#quads + 1] = wallAlongX(y, x, math.min(x + tile, x1), z, math.min(z + tile, h))
        end
    end
    geometry.piece(level, cells, quads, colour, towards)
end

-- The two side walls of a room from y0 to y1 at x0 and x1, height h, facing into the room.
function geometry.sideWalls(level, cells, x0, x1, y0, y1, h, colour)
    solidAlongY(level, x0, y0, y1, 0, h)
    solidAlongY(level, x1, y0, y1, 0, h)
    geometry.piece(level, cells, { wallAlongY(x0, y0, y1, 0, h), wallAlongY(x1, y0, y1, 0, h) }, colour,
        geometry.into({ (x0 + x1) / 2, (y0 + y1) / 2, h / 2 }))
end

-- A block from min to max ({ x, y, z } each): its top in colour, its sides a little darker.
function geometry.block(level, cells, min, max, colour)
    geometry.solidBox(level, min, max)
    local x0, y0, z0, x1, y1, z1 = min[1], min[2], min[3], max[1], max[2], max[3]
    local out = outOf({ (x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2 })
    geometry.piece(level, cells, { { { x0, y0, z1 }, { x1, y0, z1 }, { x1, y1, z1 }, { x0, y1, z1 } } }, colour,
        out)
    geometry.piece(level, cells, { wallAlongX(y0, x0, x1, z0, z1), wallAlongX(y1, x0, x1, z0, z1) },
        geometry.shade(colour, 0.8), out)
    geometry.piece(level, cells, { wallAlongY(x0, y0, y1, z0, z1), wallAlongY(x1, y0, y1, z0, z1) },
        geometry.shade(colour, 0.62), out)
end

-- A part of a platform node in its cells: a box from min to max about the node's origin, all six
-- faces in one colour, the box also its bounds.
function geometry.boxPart(cells, min, max, colour)
    local x0, y0, z0, x1, y1, z1 = min[1], min[2], min[3], max[1], max[2], max[3]
    local quads = {
        { { x0, y0, z1 }, { x1, y0, z1 }, { x1, y1, z1 }, { x0, y1, z1 } },
        { { x0, y0, z0 }, { x1, y0, z0 }, { x1, y1, z0 }, { x0, y1, z0 } },
        wallAlongX(y0, x0, x1, z0, z1), wallAlongX(y1, x0, x1, z0, z1),
        wallAlongY(x0, y0, y1, z0, z1), wallAlongY(x1, y0, y1, z0, z1),
    }
    return { cells = cells, box = { x0, y0, z0, x1, y1, z1 },
             model = geometry.model(quads, colour, outOf({ (x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2 })) }
end

-- A flat part: the square of half size `half` about the node's origin, just above the floor; its
-- bounds reach `height` above it, so that what stands on it lies inside them.
function geometry.flatPart(cells, half, height, colour)
    local z = 0.02
    local quad = { { -half, -half, z }, { half, -half, z }, { half, half, z }, { -half, half, z } }
    return { cells = cells, box = { -half, -half, 0, half, half, height },
             model = geometry.model({ quad }, colour, geometry.into({ 0, 0, 1 })) }
end

-- A doorway's portal in the wall at y between the first cell (on the -y side, which the portal
-- faces) and the second.
function geometry.doorPortal(y, firstCell, secondCell, door)
    local w, h = door.halfWidth, door.height
    return { cells = { firstCell, secondCell },
             vertices = { { -w, y, 0 }, { w, y, 0 }, { w, y, h }, { -w, y, h } } }
end

-- The navigation grid's squares are this wide; a solid box stands in a walker's way when it rises
-- above a floor and its bottom is lower than this above it (a doorway's lintel does not).
local kNavSquare = 0.5
local kNavHeadroom = 2
local kAboveFloor = 0.05

-- The level's boxes that stand in a walker's way on a floor at height z, each { min, max }: walls,
-- blocks, pillars and the lift's deck, but not the floors themselves.
local function boxesStandingOn(level, z)
    local boxes = {}
    for _, body in ipairs(level.bodies) do
        if body.box then
            local min, max = {}, {}
            for k = 1, 3 do
                min[k] = body.position[k] - body.box[k]
                max[k] = body.position[k] + body.box[k]
            end
            if max[3] > z + kAboveFloor and min[3] < z + kNavHeadroom then
                boxes[#boxes + 1] = { min = min, max = max }
            end
        end
    end
    return boxes
end

-- Whether the square from (x, y) to (x + side, y + side) touches a box in x and y; sharing an edge
-- or a corner counts, so that a walker on the grid keeps a square's width from every solid.
local function touchesAny(boxes, x, y, side)
    for _, box in ipairs(boxes) do
        if x <= box.max[1] and box.min[1] <= x + side and y <= box.max[2] and box.min[2] <= y + side then
            return true
        end
    end
    return false
end

-- The level's navigation mesh, for the 'levl' entry's navMesh: half-unit squares over every floor,
-- two triangles each of area type 0, at the floor's height plus rise(x, y) when given (the yard's
-- mound). A square touching a solid that stands on the floor is left out: walls (so that the rooms
-- meet only in their doorways, whose jambs keep a square away), blocks, pillars and the lift. Rooms
-- side by side share the corners of their squares, so the mesh runs on through the doorways.
function geometry.navigationGrid(level, rise)
    local triangles = {}
    for _, floor in ipairs(level.floors) do
        local boxes = boxesStandingOn(level, floor.z)
        local function corner(x, y)
            return { x, y, floor.z + (rise and rise(x, y) or 0) }
        end
        local columns = math.floor((floor.x1 - floor.x0) / kNavSquare + 0.5)
        local rows = math.floor((floor.y1 - floor.y0) / kNavSquare + 0.5)
        for i = 0, columns - 1 do
            for j = 0, rows - 1 do
                local x, y = floor.x0 + i * kNavSquare, floor.y0 + j * kNavSquare
                if not touchesAny(boxes, x, y, kNavSquare) then
                    local a, b = corner(x, y), corner(x + kNavSquare, y)
                    local c, d = corner(x + kNavSquare, y + kNavSquare), corner(x, y + kNavSquare)
                    triangles[#triangles + 1] = { a, b, c, area = 0 }
                    triangles[#triangles + 1] = { a, c, d, area = 0 }
                end
            end
        end
    end
    return triangles
end

return geometry
