-- Character bodies made from code: a skeleton of bones, a skinned mesh of boxes whose corners at
-- the joints are shared half and half between the two bones they join, and clips that turn the
-- bones. A body faces -y (toward a camera that looks along +y), with +z up and its feet at 0.
local bodies = {}

local function quatX(angle)
    return { math.sin(angle / 2), 0, 0, math.cos(angle / 2) }
end

local function quatY(angle)
    return { 0, math.sin(angle / 2), 0, math.cos(angle / 2) }
end

local kIdentity = { 0, 0, 0, 1 }

-- The keeper's bones: name, parent and position relative to the parent (bind pose).
local kKeeperBones = {
    { name = "hips", position = { 0, 0, 0.9 } },
    { name = "spine", parent = "hips", position = { 0, 0, 0.25 } },
    { name = "head", parent = "spine", position = { 0, 0, 0.45 } },
    { name = "r_arm", parent = "spine", position = { -0.28, 0, 0.38 } },
    { name = "r_hand", parent = "r_arm", position = { 0, 0, -0.32 } },
    { name = "l_arm", parent = "spine", position = { 0.28, 0, 0.38 } },
    { name = "l_hand", parent = "l_arm", position = { 0, 0, -0.32 } },
    { name = "r_leg", parent = "hips", position = { -0.1, 0, 0 } },
    { name = "l_leg", parent = "hips", position = { 0.1, 0, 0 } },
}

-- One box's six faces into part (its vertices and triangles), x0 < x1 and so on; weightsAt(z)
-- answers the palette positions and weights of a corner at height z.
local function addBox(part, lo, hi, weightsAt)
    local faces = {
        { normal = { 1, 0, 0 }, corners = { { 1, 0, 0 }, { 1, 1, 0 }, { 1, 1, 1 }, { 1, 0, 1 } } },
        { normal = { -1, 0, 0 }, corners = { { 0, 1, 0 }, { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 1 } } },
        { normal = { 0, 1, 0 }, corners = { { 1, 1, 0 }, { 0, 1, 0 }, { 0, 1, 1 }, { 1, 1, 1 } } },
        { normal = { 0, -1, 0 }, corners = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 }, { 0, 0, 1 } } },
        { normal = { 0, 0, 1 }, corners = { { 0, 0, 1 }, { 1, 0, 1 }, { 1, 1, 1 }, { 0, 1, 1 } } },
        { normal = { 0, 0, -1 }, corners = { { 0, 1, 0 }, { 1, 1, 0 }, { 1, 0, 0 }, { 0, 0, 0 } } },
    }
    for _, face in ipairs(faces) do
        local first = #part.vertices
        for _, c in ipairs(face.corners) do
            local p = { c[1] == 1 and hi[1] or lo[1], c[2] == 1 and hi[2] or lo[2], c[3] == 1 and hi[3] or lo[3] }
            local bones, weights = weightsAt(p[3])
            part.vertices[#part.vertices + 1] = { position = p, normal = face.normal, bones = bones,
                                                  weights = weights }
        end
        for _, k in ipairs({ 0, 1, 2, 0, 2, 3 }) do
            part.triangles[#part.triangles + 1] = first + k
        end
    end
end

-- A limb from top to bottom: the top corners shared between the upper and the limb's bone, the
-- bottom ones between the limb's and the lower bone (or the limb's alone).
local function limb(top, bottom, upper, own, lower)
    return function(z)
        if z >= top - 1e-6 then
            return { upper, own, 0, 0 }, { 0.5, 0.5, 0, 0 }
        elseif lower and z <= bottom + 1e-6 then
            return { own, lower, 0, 0 }, { 0.5, 0.5, 0, 0 }
        end
        return { own, 0, 0, 0 }, { 1, 0, 0, 0 }
    end
end

-- The keeper's ragdoll: a capsule for each bone, named after it, joined to its parent's at the
-- joint. Positions are the bind pose's; the ragdoll places its bodies on their bones anyway.
local function keeperRagdoll()
    local at, index = {}, {}
    local ragdoll = { bodies = {}, constraints = {} }
    for i, bone in ipairs(kKeeperBones) do
        local p = bone.position
        local base = bone.parent and at[bone.parent] or { 0, 0, 0 }
        at[bone.name] = { base[1] + p[1], base[2] + p[2], base[3] + p[3] }
        index[bone.name] = i
        ragdoll.bodies[i] = { name = bone.name .. "_rag", position = at[bone.name], mass = 5,
                              capsule = { a = { 0, 0, 0.08 }, b = { 0, 0, -0.08 }, radius = 0.08 } }
        if bone.parent then
            table.insert(ragdoll.constraints, { kind = "ragdoll", bodyA = index[bone.parent], bodyB = i,
                                                pivotA = p, axisA = { 0, 0, 1 }, axisB = { 0, 0, 1 },
                                                limits = { 0.6, 0.4, 0.3 } })
        end
    end
    return ragdoll
end

-- The keeper: a violet robe (torso, legs, upper arms) and teal head and hands, colours the sample's
-- other surfaces do not have.
function bodies.keeper(name)
    -- Palette positions are bone indices here: one palette of all nine bones per part.
    local palette = {}
    for i, bone in ipairs(kKeeperBones) do
        palette[i] = bone.name
    end
    local HIPS, SPINE, HEAD, RARM, RHAND, LARM, LHAND, RLEG, LLEG = 0, 1, 2, 3, 4, 5, 6, 7, 8
    -- Lit and drawn from both sides like the level's pieces (flags 3): the basic type shows its
    -- ambient colour doubled, so half the colour stands there without lights.
    local function shader(r, g, b)
        return { shaderType = 0, flags = 3, colour = { r, g, b }, thirdColour = { r / 2, g / 2, b / 2 } }
    end
    local robe = { palette = palette, vertices = {}, triangles = {}, shader = shader(0.49, 0.24, 0.6) }
    local skin = { palette = palette, vertices = {}, triangles = {}, shader = shader(0.12, 0.55, 0.55) }
    -- Torso from the hips to the shoulders, bent between hips and spine at its bottom.
    addBox(robe, { -0.22, -0.12, 0.85 }, { 0.22, 0.12, 1.55 }, function(z)
        if z <= 0.85 + 1e-6 then
            return { HIPS, SPINE, 0, 0 }, { 0.5, 0.5, 0, 0 }
        end
        return { SPINE, 0, 0, 0 }, { 1, 0, 0, 0 }
    end)
    addBox(robe, { -0.2, -0.1, 0.0 }, { -0.02, 0.1, 0.9 }, limb(0.9, 0.0, HIPS, RLEG))
    addBox(robe, { 0.02, -0.1, 0.0 }, { 0.2, 0.1, 0.9 }, limb(0.9, 0.0, HIPS, LLEG))
    addBox(robe, { -0.36, -0.07, 1.21 }, { -0.22, 0.07, 1.53 }, limb(1.53, 1.21, SPINE, RARM, RHAND))
    addBox(robe, { 0.22, -0.07, 1.21 }, { 0.36, 0.07, 1.53 }, limb(1.53, 1.21, SPINE, LARM, LHAND))
    addBox(skin, { -0.35, -0.06, 0.93 }, { -0.23, 0.06, 1.21 }, limb(1.21, 0.93, RARM, RHAND))
    addBox(skin, { 0.23, -0.06, 0.93 }, { 0.35, 0.06, 1.21 }, limb(1.21, 0.93, LARM, LHAND))
    addBox(skin, { -0.13, -0.13, 1.58 }, { 0.13, 0.13, 1.86 }, function()
        return { HEAD, 0, 0, 0 }, { 1, 0, 0, 0 }
    end)
    return { name = name, type = "body", bones = kKeeperBones,
             markers = { { name = "m_head", position = { 0, 0, 1.72 } } },
             models = { { format = 1, parts = { robe, skin } } }, ragdoll = keeperRagdoll() }
end

-- A track turning one bone through rotations at key times (1/60 s).
local function turn(bone, times, rotations)
    return { target = bone, component = 0, times = times, keys = rotations }
end

-- The keeper's clips under prefix ("characters/keeper/"): "idle" stands, "walk" swings legs and
-- arms in place for a second and loops, "wave" raises the right arm over a second and ends there.
function bodies.keeperClips(prefix)
    local swing = 0.45
    local times = { 1, 16, 31, 46, 60 }
    local forward = { kIdentity, quatX(swing), kIdentity, quatX(-swing), kIdentity }
    local back = { kIdentity, quatX(-swing), kIdentity, quatX(swing), kIdentity }
    return {
        { name = prefix .. "idle", type = "banm", length = 2,
          bones = { turn("spine", { 60, 120 }, { kIdentity, quatX(0.03) }) } },
        { name = prefix .. "walk", type = "banm", length = 1,
          bones = { turn("r_leg", times, forward), turn("l_leg", times, back), turn("r_arm", times, back),
                    turn("l_arm", times, forward) } },
        -- The right arm hangs along -z; a turn of 150 degrees about y raises it up and out.
        { name = prefix .. "wave", type = "banm", length = 1,
          bones = { turn("r_arm", { 12, 60 }, { kIdentity, quatY(math.rad(150)) }) } },
    }
end

return bodies
