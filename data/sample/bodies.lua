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

local function bonePalette(bones)
    local palette = {}
    for i, bone in ipairs(bones) do
        palette[i] = bone.name
    end
    return palette
end

-- Lit and drawn from both sides like the level's pieces (flags 3): the basic type shows its
-- ambient colour doubled, so half the colour stands there without lights.
local function litShader(r, g, b)
    return { shaderType = 0, flags = 3, colour = { r, g, b }, thirdColour = { r / 2, g / 2, b / 2 } }
end

local function rigid(bone)
    return function()
        return { bone, 0, 0, 0 }, { 1, 0, 0, 0 }
    end
end

-- The keeper: a violet robe (torso, legs, upper arms) and teal head and hands, colours the sample's
-- other surfaces do not have.
function bodies.keeper(name)
    -- Palette positions are bone indices here: one palette of all nine bones per part.
    local palette = bonePalette(kKeeperBones)
    local HIPS, SPINE, HEAD, RARM, RHAND, LARM, LHAND, RLEG, LLEG = 0, 1, 2, 3, 4, 5, 6, 7, 8
    local robe = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.49, 0.24, 0.6) }
    local skin = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.12, 0.55, 0.55) }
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
    addBox(skin, { -0.13, -0.13, 1.58 }, { 0.13, 0.13, 1.86 }, rigid(HEAD))
    return { name = name, type = "body", bones = kKeeperBones,
             markers = { { name = "m_head", position = { 0, 0, 1.72 } } },
             models = { { format = 1, parts = { robe, skin } } }, ragdoll = keeperRagdoll() }
end

-- The walker's bones: the keeper's and a jaw, "head_jaw", hinged under the middle of the head,
-- which a spoken line opens and closes.
local kWalkerBones = {}
for i, bone in ipairs(kKeeperBones) do
    kWalkerBones[i] = bone
end
kWalkerBones[#kWalkerBones + 1] = { name = "head_jaw", parent = "head", position = { 0, 0, 0.07 } }

-- The walker: the keeper's bones and a jaw in a pale pink smock (torso, sleeves and a skirt to the
-- knees), no colour the sample's other surfaces have, with skin-coloured head and hands and grey
-- legs. The keeper's shape is the same from the front and the back, so the walker faces +y, the
-- way a character's control moves it; its jaw, a darker block at the bottom of its face, stands
-- out of the head's front (+y), so it shows when the walker faces the camera.
function bodies.walker(name)
    local palette = bonePalette(kWalkerBones)
    local HIPS, SPINE, HEAD, RARM, RHAND, LARM, LHAND, RLEG, LLEG, JAW = 0, 1, 2, 3, 4, 5, 6, 7, 8, 9
    local smock = { palette = palette, vertices = {}, triangles = {}, shader = litShader(1.0, 0.62, 0.8) }
    local skin = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.9, 0.7, 0.55) }
    local legs = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.3, 0.3, 0.32) }
    addBox(smock, { -0.22, -0.12, 0.85 }, { 0.22, 0.12, 1.55 }, function(z)
        if z <= 0.85 + 1e-6 then
            return { HIPS, SPINE, 0, 0 }, { 0.5, 0.5, 0, 0 }
        end
        return { SPINE, 0, 0, 0 }, { 1, 0, 0, 0 }
    end)
    addBox(smock, { -0.24, -0.14, 0.5 }, { 0.24, 0.14, 0.86 }, rigid(HIPS))
    addBox(smock, { -0.36, -0.07, 1.21 }, { -0.22, 0.07, 1.53 }, limb(1.53, 1.21, SPINE, RARM, RHAND))
    addBox(smock, { 0.22, -0.07, 1.21 }, { 0.36, 0.07, 1.53 }, limb(1.53, 1.21, SPINE, LARM, LHAND))
    addBox(legs, { -0.2, -0.1, 0.0 }, { -0.02, 0.1, 0.9 }, limb(0.9, 0.0, HIPS, RLEG))
    addBox(legs, { 0.02, -0.1, 0.0 }, { 0.2, 0.1, 0.9 }, limb(0.9, 0.0, HIPS, LLEG))
    addBox(skin, { -0.35, -0.06, 0.93 }, { -0.23, 0.06, 1.21 }, limb(1.21, 0.93, RARM, RHAND))
    addBox(skin, { 0.23, -0.06, 0.93 }, { 0.35, 0.06, 1.21 }, limb(1.21, 0.93, LARM, LHAND))
    addBox(skin, { -0.13, -0.13, 1.58 }, { 0.13, 0.13, 1.86 }, rigid(HEAD))
    local jaw = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.6, 0.35, 0.3) }
    addBox(jaw, { -0.1, 0.05, 1.54 }, { 0.1, 0.18, 1.66 }, rigid(JAW))
    return { name = name, type = "body", bones = kWalkerBones,
             markers = { { name = "m_head", position = { 0, 0, 1.72 } } },
             models = { { format = 1, parts = { smock, skin, legs, jaw } } } }
end

-- The hero's bones: a root at his feet, the trunk in three, the head, and arms and legs of two
-- bones each. Unlike the keeper he faces +y, the way a character's control moves it, so his right
-- is +x.
local kHeroBones = {
    { name = "root", position = { 0, 0, 0 } },
    { name = "hips", parent = "root", position = { 0, 0, 0.95 } },
    { name = "spine", parent = "hips", position = { 0, 0, 0.2 } },
    { name = "chest", parent = "spine", position = { 0, 0, 0.25 } },
    { name = "head", parent = "chest", position = { 0, 0, 0.22 } },
    { name = "r_arm", parent = "chest", position = { 0.26, 0, 0.15 } },
    { name = "r_forearm", parent = "r_arm", position = { 0, 0, -0.28 } },
    { name = "l_arm", parent = "chest", position = { -0.26, 0, 0.15 } },
    { name = "l_forearm", parent = "l_arm", position = { 0, 0, -0.28 } },
    { name = "r_thigh", parent = "hips", position = { 0.1, 0, -0.03 } },
    { name = "r_shin", parent = "r_thigh", position = { 0, 0, -0.44 } },
    { name = "l_thigh", parent = "hips", position = { -0.1, 0, -0.03 } },
    { name = "l_shin", parent = "l_thigh", position = { 0, 0, -0.44 } },
}

-- How far a blow of the hero's fist reaches around the attack marker, on each axis.
local kSwingReach = { 0.35, 0.35, 0.35 }

-- The hero: a magenta tunic (torso and upper arms), no colour the sample's other surfaces have,
-- with skin-coloured head and hands and dark brown legs. He stands about 1.9 tall.
function bodies.hero(name)
    local palette = bonePalette(kHeroBones)
    local HIPS, SPINE, CHEST, HEAD = 1, 2, 3, 4
    local RARM, RFORE, LARM, LFORE = 5, 6, 7, 8
    local RTHIGH, RSHIN, LTHIGH, LSHIN = 9, 10, 11, 12
    local tunic = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.85, 0.08, 0.7) }
    local skin = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.93, 0.72, 0.55) }
    local legs = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.32, 0.22, 0.14) }
    -- The torso bends at the hips below and follows the chest above.
    addBox(tunic, { -0.2, -0.12, 0.8 }, { 0.2, 0.12, 1.6 }, function(z)
        if z <= 0.8 + 1e-6 then
            return { HIPS, SPINE, 0, 0 }, { 0.5, 0.5, 0, 0 }
        end
        return { CHEST, 0, 0, 0 }, { 1, 0, 0, 0 }
    end)
    addBox(tunic, { 0.2, -0.07, 1.27 }, { 0.33, 0.07, 1.58 }, limb(1.58, 1.27, CHEST, RARM, RFORE))
    addBox(tunic, { -0.33, -0.07, 1.27 }, { -0.2, 0.07, 1.58 }, limb(1.58, 1.27, CHEST, LARM, LFORE))
    addBox(skin, { 0.21, -0.06, 0.98 }, { 0.32, 0.06, 1.27 }, limb(1.27, 0.98, RARM, RFORE))
    addBox(skin, { -0.32, -0.06, 0.98 }, { -0.21, 0.06, 1.27 }, limb(1.27, 0.98, LARM, LFORE))
    addBox(skin, { -0.12, -0.12, 1.62 }, { 0.12, 0.12, 1.9 }, rigid(HEAD))
    addBox(legs, { 0.02, -0.09, 0.48 }, { 0.19, 0.09, 0.92 }, limb(0.92, 0.48, HIPS, RTHIGH, RSHIN))
    addBox(legs, { -0.19, -0.09, 0.48 }, { -0.02, 0.09, 0.92 }, limb(0.92, 0.48, HIPS, LTHIGH, LSHIN))
    -- The feet point forward, along +y.
    addBox(legs, { 0.03, -0.08, 0.0 }, { 0.18, 0.11, 0.48 }, limb(0.48, 0.0, RTHIGH, RSHIN))
    addBox(legs, { -0.18, -0.08, 0.0 }, { -0.03, 0.11, 0.48 }, limb(0.48, 0.0, LTHIGH, LSHIN))
    -- "m_attack" follows his right fist through a swing; its scale is the reach of the blow.
    return { name = name, type = "body", bones = kHeroBones,
             markers = { { name = "m_head", position = { 0, 0, 1.8 } },
                         { name = "m_attack", position = { 0.3, 0.05, 1.0 }, scale = kSwingReach } },
             models = { { format = 1, parts = { tunic, skin, legs } } } }
end

-- The practice goblin's bones: short and broad, facing +y like the hero, his feet at 0.
local kGoblinBones = {
    { name = "root", position = { 0, 0, 0 } },
    { name = "hips", parent = "root", position = { 0, 0, 0.45 } },
    { name = "chest", parent = "hips", position = { 0, 0, 0.3 } },
    { name = "head", parent = "chest", position = { 0, 0, 0.15 } },
    { name = "r_arm", parent = "chest", position = { 0.3, 0, 0.1 } },
    { name = "l_arm", parent = "chest", position = { -0.3, 0, 0.1 } },
    { name = "r_leg", parent = "hips", position = { 0.12, 0, 0 } },
    { name = "l_leg", parent = "hips", position = { -0.12, 0, 0 } },
}

-- The practice goblin: a squat body all in orange, a colour no other surface of the sample has,
-- with a darker orange head; about 1.1 tall. "m_attack" follows his right fist through his swipe.
function bodies.goblin(name)
    local palette = bonePalette(kGoblinBones)
    local HIPS, CHEST, HEAD, RARM, LARM, RLEG, LLEG = 1, 2, 3, 4, 5, 6, 7
    local hide = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.95, 0.45, 0.05) }
    local face = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.8, 0.32, 0.02) }
    addBox(hide, { -0.3, -0.2, 0.4 }, { 0.3, 0.2, 0.85 }, rigid(CHEST))
    addBox(hide, { 0.3, -0.09, 0.45 }, { 0.44, 0.09, 0.85 }, rigid(RARM))
    addBox(hide, { -0.44, -0.09, 0.45 }, { -0.3, 0.09, 0.85 }, rigid(LARM))
    addBox(hide, { 0.03, -0.11, 0.0 }, { 0.24, 0.11, 0.45 }, rigid(RLEG))
    addBox(hide, { -0.24, -0.11, 0.0 }, { -0.03, 0.11, 0.45 }, rigid(LLEG))
    addBox(face, { -0.17, -0.17, 0.85 }, { 0.17, 0.17, 1.12 }, rigid(HEAD))
    return { name = name, type = "body", bones = kGoblinBones,
             markers = { { name = "m_head", position = { 0, 0, 1.0 } },
                         { name = "m_attack", position = { 0.37, 0, 0.45 }, scale = kSwingReach } },
             models = { { format = 1, parts = { hide, face } } } }
end

-- The banner's bones: the rod it hangs from, the cloth turning about the rod, a fold halfway
-- down and the hem. The body's origin is the cloth's middle, so that the bounds about it hold
-- the whole banner.
local kBannerBones = {
    { name = "rod", position = { 0, 0, 1 } },
    { name = "cloth", parent = "rod", position = { 0, 0, 0 } },
    { name = "fold", parent = "cloth", position = { 0, 0, -1 } },
    { name = "hem", parent = "fold", position = { 0, 0, -1 } },
}

-- A crimson banner, two tall, on a golden rod.
function bodies.banner(name)
    local palette = bonePalette(kBannerBones)
    local ROD, FOLD, HEM = 0, 2, 3
    local rod = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.85, 0.66, 0.2) }
    local cloth = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.62, 0.06, 0.1) }
    local function byHeight(z)
        if z >= 1.0 - 1e-6 then
            return { ROD, 0, 0, 0 }, { 1, 0, 0, 0 }
        elseif z >= -1e-6 then
            return { FOLD, 0, 0, 0 }, { 1, 0, 0, 0 }
        end
        return { HEM, 0, 0, 0 }, { 1, 0, 0, 0 }
    end
    addBox(rod, { -0.55, -0.05, 1.0 }, { 0.55, 0.05, 1.1 }, rigid(ROD))
    addBox(cloth, { -0.45, -0.02, 0.0 }, { 0.45, 0.02, 1.0 }, byHeight)
    addBox(cloth, { -0.45, -0.02, -1.0 }, { 0.45, 0.02, 0.0 }, byHeight)
    return { name = name, type = "body", bones = kBannerBones,
             models = { { format = 1, parts = { rod, cloth } } } }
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

-- The walker's clips under prefix ("characters/sample_walker/"): the keeper's "idle" and "walk",
-- and the same two again under the names a fighting control plays them by, "bp_idle" standing and
-- "bp_run" for its every gait (a fighting character never walks, it runs slower).
function bodies.walkerClips(prefix)
    local clips = {}
    for _, clip in ipairs(bodies.keeperClips(prefix)) do
        local short = clip.name:sub(#prefix + 1)
        local fighting = ({ idle = "bp_idle", walk = "bp_run" })[short]
        if fighting then
            clips[#clips + 1] = clip
            clips[#clips + 1] = { name = prefix .. fighting, type = clip.type, length = clip.length,
                                  bones = clip.bones }
        end
    end
    return clips
end

local function quatZ(angle)
    return { 0, 0, math.sin(angle / 2), math.cos(angle / 2) }
end

-- A limb swinging through a stride over the key times: forward, back, forward again.
local function stride(angle)
    return { kIdentity, quatX(angle), kIdentity, quatX(-angle), kIdentity }
end

-- The clips a fighter's control plays, for a body whose bones rig names: trunk (bends at the
-- waist), head, arms and legs (each hanging along -z), knees (optional: nil for a body without
-- shins) and root (at the feet, turning the whole body). Each clip is a few key poses; the
-- looping ones (idle, gaits, guard) end where they start.
local function fighterClips(prefix, rig)
    local walkTimes = { 1, 16, 31, 46, 60 }
    local runTimes = { 1, 10, 19, 28, 36 }
    local function clip(name, length, bones)
        return { name = prefix .. name, type = "banm", length = length, bones = bones }
    end
    -- One bone from rest to a pose at time t and held there, or back to rest at the end.
    local function pose(bone, t, rotation)
        return turn(bone, { 1, t }, { kIdentity, rotation })
    end
    local function dip(bone, t, last, rotation)
        return turn(bone, { 1, t, last }, { kIdentity, rotation, kIdentity })
    end
    local function gait(times, swing, armSwing)
        local bones = { turn(rig.rLeg, times, stride(-swing)), turn(rig.lLeg, times, stride(swing)),
                        turn(rig.rArm, times, stride(armSwing)), turn(rig.lArm, times, stride(-armSwing)) }
        if rig.rKnee then
            local last = times[#times]
            bones[#bones + 1] = turn(rig.rKnee, { 1, last / 2, last }, { kIdentity, quatX(-swing), kIdentity })
            bones[#bones + 1] = turn(rig.lKnee, { 1, last / 2, last }, { quatX(-swing), kIdentity, quatX(-swing) })
        end
        return bones
    end
    return {
        clip("bp_idle", 2, { turn(rig.trunk, { 60, 120 }, { kIdentity, quatX(0.03) }) }),
        -- A look to each side.
        clip("fidget_01", 1.5, { turn(rig.head, { 1, 30, 60, 90 }, { kIdentity, quatZ(0.6), quatZ(-0.6), kIdentity }) }),
        clip("bp_walk", 1, gait(walkTimes, 0.45, 0.4)),
        clip("bp_run", 0.6, gait(runTimes, 0.9, 0.7)),
        -- Off the ground the legs tuck, falling they reach down with the arms up, and landing
        -- bends the trunk forward and back up.
        clip("bp_jump_up", 0.4, { pose(rig.rLeg, 12, quatX(0.8)), pose(rig.lLeg, 12, quatX(0.5)) }),
        clip("bp_jump_down", 0.4, { pose(rig.rArm, 12, quatX(2.2)), pose(rig.lArm, 12, quatX(2.2)) }),
        clip("bp_jump_land", 0.3, { dip(rig.trunk, 6, 18, quatX(-0.4)) }),
        clip("fall_up", 0.5, { pose(rig.trunk, 15, quatX(0.5)), pose(rig.rArm, 15, quatX(-0.8)),
                               pose(rig.lArm, 15, quatX(-0.8)) }),
        clip("fall_down", 0.5, { pose(rig.trunk, 15, quatX(-0.3)), pose(rig.rLeg, 15, quatX(-0.4)) }),
        -- A skid leans back against the slide; the side skids lean into the turn.
        clip("bp_skid", 0.4, { dip(rig.trunk, 8, 24, quatX(0.35)) }),
        clip("bp_skid_left", 0.4, { dip(rig.trunk, 8, 24, quatY(-0.35)) }),
        clip("bp_skid_right", 0.4, { dip(rig.trunk, 8, 24, quatY(0.35)) }),
        clip("backdash", 0.4, { dip(rig.trunk, 8, 24, quatX(-0.3)), dip(rig.rLeg, 8, 24, quatX(-0.5)) }),
        clip("bp_block", 0.5, { pose(rig.rArm, 6, quatX(1.6)), pose(rig.lArm, 6, quatX(1.6)) }),
        -- Recoils: light, heavy and dizzy.
        clip("bp_recoil_01", 0.4, { dip(rig.trunk, 5, 24, quatX(0.3)) }),
        clip("bp_recoil_02", 0.6, { dip(rig.trunk, 6, 36, quatX(0.6)), dip(rig.head, 6, 36, quatX(0.3)) }),
        clip("bp_recoil_01_stun", 0.8, { turn(rig.trunk, { 1, 12, 30, 48 }, { kIdentity, quatY(0.3), quatY(-0.3), kIdentity }) }),
        -- Down on the back, up again, and down for good.
        clip("knockdown_1", 1, { pose(rig.root, 20, quatX(1.45)) }),
        clip("voluntary_getup_anim_1", 1, { turn(rig.root, { 1, 60 }, { quatX(1.45), kIdentity }) }),
        clip("death", 1.2, { pose(rig.root, 30, quatX(1.5)), pose(rig.head, 40, quatZ(0.5)) }),
    }
end

local kHeroRig = { trunk = "chest", head = "head", rArm = "r_arm", lArm = "l_arm", rLeg = "r_thigh",
                   lLeg = "l_thigh", rKnee = "r_shin", lKnee = "l_shin", root = "root" }
local kGoblinRig = { trunk = "chest", head = "head", rArm = "r_arm", lArm = "l_arm", rLeg = "r_leg",
                     lLeg = "l_leg", root = "root" }

local function append(list, more)
    for _, item in ipairs(more) do
        list[#list + 1] = item
    end
    return list
end

-- The hero's clips under prefix ("characters/sample_hero/"): "idle" breathes over two seconds,
-- "walk" swings legs and arms through a one-second stride, "run" a longer stride in 0.6 seconds,
-- leaning forward with the forearms bent and the knees lifting, all looping; his three punches;
-- then the clips his fighting control plays. He faces +y: a turn about +x swings a hanging limb
-- forward and leans the trunk back.
function bodies.heroClips(prefix)
    local walkTimes = { 1, 16, 31, 46, 60 }
    local runTimes = { 1, 10, 19, 28, 36 }
    local function knee(angle)
        return { quatX(angle / 2), kIdentity, quatX(angle / 2), quatX(angle), quatX(angle / 2) }
    end
    local bent = quatX(1.1)
    local function swingKey(value)
        return { kSwingReach[1], kSwingReach[2], kSwingReach[3], value }
    end
    -- A punch of the right arm over keys (start, strike, end) in 1/60 s: the arm and forearm
    -- turn to the strike and back, and the attack marker follows the fist along path (three
    -- places), its value 1 from just before to just after the strike and 0 otherwise (the blow).
    local function punch(name, length, keys, arm, forearm, path)
        local from, strike, to = keys[1], keys[2], keys[3]
        local on, off = math.floor((from + strike) / 2), math.floor((strike + to) / 2)
        return { name = prefix .. name, type = "banm", length = length,
                 bones = { turn("r_arm", keys, { kIdentity, arm, kIdentity }),
                           turn("r_forearm", keys, { kIdentity, forearm, kIdentity }) },
                 markers = { { target = "m_attack", component = 4, times = { from, on, on + 1, off, off + 2, to },
                               keys = { swingKey(0), swingKey(0), swingKey(1), swingKey(1), swingKey(0), swingKey(0) } },
                             { target = "m_attack", component = 8, times = keys, keys = path } } }
    end
    local clips = {
        { name = prefix .. "idle", type = "banm", length = 2,
          bones = { turn("chest", { 60, 120 }, { kIdentity, quatX(0.03) }) } },
        { name = prefix .. "walk", type = "banm", length = 1,
          bones = { turn("r_thigh", walkTimes, stride(-0.45)), turn("l_thigh", walkTimes, stride(0.45)),
                    turn("r_arm", walkTimes, stride(0.4)), turn("l_arm", walkTimes, stride(-0.4)) } },
        -- Half a second: the right arm swings forward and down and back, and the attack marker
        -- follows the fist, its value above 0.5 for the middle of the swing (the blow). Each
        -- punch lands in front of his middle, at a short foe's chest: the fighting control turns
        -- him to face his target as he swings.
        { name = prefix .. "attack_1", type = "banm", length = 0.5,
          bones = { turn("r_arm", { 1, 12, 30 }, { kIdentity, quatX(1.3), kIdentity }),
                    turn("r_forearm", { 1, 12, 30 }, { kIdentity, quatX(0.4), kIdentity }) },
          markers = { { target = "m_attack", component = 4, times = { 1, 8, 9, 18, 20, 30 },
                        keys = { swingKey(0), swingKey(0), swingKey(1), swingKey(1), swingKey(0), swingKey(0) } },
                      { target = "m_attack", component = 8, times = { 1, 12, 30 },
                        keys = { { 0.3, 0.05, 1.0 }, { 0.1, 0.8, 0.55 }, { 0.3, 0.35, 0.9 } } } } },
        -- A hook across the body, then an overhead blow that comes down in front, low.
        punch("attack_2", 0.5, { 1, 14, 30 }, quatX(1.5), quatZ(0.9),
              { { 0.3, 0.05, 1.0 }, { 0.0, 0.85, 0.6 }, { 0.3, 0.3, 1.0 } }),
        punch("attack_3", 0.6, { 1, 18, 36 }, quatX(2.6), quatX(0.6),
              { { 0.3, 0.05, 1.0 }, { 0.1, 0.85, 0.5 }, { 0.3, 0.4, 0.8 } }),
        { name = prefix .. "run", type = "banm", length = 0.6,
          bones = { turn("spine", { 1 }, { quatX(-0.18) }),
                    turn("r_thigh", runTimes, stride(-0.9)), turn("l_thigh", runTimes, stride(0.9)),
                    turn("r_shin", runTimes, knee(-0.9)), turn("l_shin", runTimes, knee(-0.9)),
                    turn("r_arm", runTimes, stride(0.7)), turn("l_arm", runTimes, stride(-0.7)),
                    turn("r_forearm", { 1 }, { bent }), turn("l_forearm", { 1 }, { bent }) } },
    }
    return append(clips, fighterClips(prefix, kHeroRig))
end

-- The goblin's clips under prefix: "idle" sways his chest over two seconds, looping; his swipe,
-- "attack_1", swings his right arm up and forward in half a second, the attack marker following
-- the fist to a hero's middle in front of him, its value 1 for the middle of the swing (the blow);
-- then the clips his fighting control plays.
function bodies.goblinClips(prefix)
    local reach = kSwingReach
    local function swingKey(value)
        return { reach[1], reach[2], reach[3], value }
    end
    local clips = {
        { name = prefix .. "idle", type = "banm", length = 2,
          bones = { turn("chest", { 60, 120 }, { kIdentity, quatY(0.05) }) } },
        { name = prefix .. "attack_1", type = "banm", length = 0.5,
          bones = { turn("r_arm", { 1, 14, 30 }, { kIdentity, quatX(1.4), kIdentity }) },
          markers = { { target = "m_attack", component = 4, times = { 1, 9, 10, 19, 21, 30 },
                        keys = { swingKey(0), swingKey(0), swingKey(1), swingKey(1), swingKey(0), swingKey(0) } },
                      { target = "m_attack", component = 8, times = { 1, 14, 30 },
                        keys = { { 0.37, 0, 0.45 }, { 0.2, 0.8, 0.7 }, { 0.37, 0.1, 0.5 } } } } },
    }
    return append(clips, fighterClips(prefix, kGoblinRig))
end

-- The ice dragon's bones, each placed at the middle of the block it carries, since its
-- ragdoll's bodies sit on their bones: a bone for each of the ten collision parts the dragon's
-- control keeps on it ("root" the trunk, the knees the legs, the wrists the fore claws, the wings,
-- the tail, the neck and the head), the jaw "head_jaw" where its breath comes from, and two
-- shoulders ("l_shoulder", "r_shoulder") that swing the claws. It faces +y like the hero, its feet
-- at 0.
local kDragonBones = {
    { name = "root", position = { 0, 0, 1.5 } },
    { name = "tail", parent = "root", position = { 0, -1.75, -0.2 } },
    { name = "L_knee", parent = "root", position = { -0.62, 0, -1.05 } },
    { name = "R_knee", parent = "root", position = { 0.62, 0, -1.05 } },
    { name = "neck", parent = "root", position = { 0, 1.1, 0.85 } },
    { name = "head", parent = "neck", position = { 0, 0.6, 0.6 } },
    { name = "head_jaw", parent = "head", position = { 0, 0.15, -0.35 } },
    { name = "l_shoulder", parent = "root", position = { -0.75, 0.55, 0.3 } },
    { name = "L_wrist", parent = "l_shoulder", position = { -0.1, 0.5, -0.9 } },
    { name = "r_shoulder", parent = "root", position = { 0.75, 0.55, 0.3 } },
    { name = "R_wrist", parent = "r_shoulder", position = { 0.1, 0.5, -0.9 } },
    { name = "L_wing", parent = "root", position = { -1.6, -0.2, 0.9 } },
    { name = "R_wing", parent = "root", position = { 1.6, -0.2, 0.9 } },
}

-- The absolute bind-pose place of each of the dragon's bones, by name.
local function bonePlaces(bones)
    local at = {}
    for _, bone in ipairs(bones) do
        local base = bone.parent and at[bone.parent] or { 0, 0, 0 }
        local p = bone.position
        at[bone.name] = { base[1] + p[1], base[2] + p[2], base[3] + p[3] }
    end
    return at
end

-- The half extents of the block each of the dragon's collision parts carries: the ragdoll body
-- and the drawn block are one size. The trunk hangs down to just over half a unit above the
-- ground, lower than a fighter stands, so nobody walks in under it between the legs.
local kDragonParts = {
    { name = "root", half = { 0.7, 1.0, 0.95 } },
    { name = "L_knee", half = { 0.28, 0.3, 0.45 } },
    { name = "R_knee", half = { 0.28, 0.3, 0.45 } },
    { name = "neck", half = { 0.3, 0.4, 0.4 } },
    { name = "head", half = { 0.4, 0.5, 0.3 } },
    { name = "L_wrist", half = { 0.18, 0.4, 0.18 } },
    { name = "R_wrist", half = { 0.18, 0.4, 0.18 } },
    { name = "L_wing", half = { 0.9, 0.6, 0.08 } },
    { name = "R_wing", half = { 0.9, 0.6, 0.08 } },
    { name = "tail", half = { 0.25, 0.85, 0.22 } },
}

-- How far the dragon's claw strikes around its attack marker, on each axis.
local kClawReach = { 0.8, 0.8, 0.8 }

-- The ice dragon: pale blue blocks, a colour no other surface of the sample has, with a darker
-- blue jaw; about 3.5 tall. Its ragdoll is one keyframed box per collision part, named after it,
-- which the dragon's control keeps on the bones as the parts that the hero's blows strike.
-- "m_attack" rests at the right claw and follows it through a swipe; its scale is the claw's
-- reach.
function bodies.iceDragon(name)
    local palette = bonePalette(kDragonBones)
    local index = {}
    for i, bone in ipairs(kDragonBones) do
        index[bone.name] = i - 1
    end
    local at = bonePlaces(kDragonBones)
    local hide = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.42, 0.62, 0.95) }
    local jaw = { palette = palette, vertices = {}, triangles = {}, shader = litShader(0.18, 0.3, 0.62) }
    local ragdoll = { bodies = {}, constraints = {} }
    for _, part in ipairs(kDragonParts) do
        local c, h = at[part.name], part.half
        addBox(hide, { c[1] - h[1], c[2] - h[2], c[3] - h[3] }, { c[1] + h[1], c[2] + h[2], c[3] + h[3] },
            rigid(index[part.name]))
        ragdoll.bodies[#ragdoll.bodies + 1] = { name = part.name, position = c, mass = 50, box = h }
    end
    local j = at.head_jaw
    addBox(jaw, { j[1] - 0.3, j[2] - 0.35, j[3] - 0.1 }, { j[1] + 0.3, j[2] + 0.35, j[3] + 0.1 },
        rigid(index.head_jaw))
    return { name = name, type = "body", bones = kDragonBones,
             markers = { { name = "m_head", position = at.head },
                         { name = "m_attack", position = at.R_wrist, scale = kClawReach } },
             models = { { format = 1, parts = { hide, jaw } } }, ragdoll = ragdoll }
end

-- The dragon's clips under prefix ("characters/icedragon/"), in 1/60 s: "bp_idle" breathes,
-- looping; the turns swing the tail and step the legs; "attack_swipe" sweeps the right claw
-- across in front of it over a second and "attack_doubleswipe" the right and then the left, the
-- attack marker following each claw with its value 1 through the middle of each sweep (the hit
-- window) and 0 otherwise; "roar" and "defeat_roar" rear the head; the recoils bend the trunk;
-- "attack_wingblast" beats the wings, the marker's value 1 while they blow.
function bodies.iceDragonClips(prefix)
    local at = bonePlaces(kDragonBones)
    local function key(value)
        return { kClawReach[1], kClawReach[2], kClawReach[3], value }
    end
    -- The marker's value over keys: 1 from `on` to `off` (both in 1/60 s), 0 before and after.
    local function window(on, off, last)
        return { target = "m_attack", component = 4, times = { 1, on - 1, on, off, off + 1, last },
                 keys = { key(0), key(0), key(1), key(1), key(0), key(0) } }
    end
    -- A claw's sweep from its shoulder: out to the side, across in front, back to rest.
    local function sweep(shoulder, side, times)
        return turn(shoulder, times, { kIdentity, quatZ(-0.6 * side), quatZ(0.9 * side), kIdentity })
    end
    local r, l = at.R_wrist, at.L_wrist
    local function clawPath(claw, side)
        return { claw, { claw[1] + 0.6 * side, claw[2] + 0.2, claw[3] }, { claw[1] - 1.4 * side, claw[2] + 0.6, claw[3] },
                 claw }
    end
    local function clip(name, length, bones, markers)
        return { name = prefix .. name, type = "banm", length = length, bones = bones, markers = markers }
    end
    local rest = { { target = "m_attack", component = 4, times = { 1 }, keys = { key(0) } } }
    local swipeTimes = { 1, 20, 40, 60 }
    local double = { 1, 20, 40, 60, 80, 100, 120 }
    return {
        clip("bp_idle", 2, { turn("root", { 60, 120 }, { kIdentity, quatX(0.03) }) }, rest),
        clip("turn_left", 1, { turn("tail", { 1, 30, 60 }, { kIdentity, quatZ(-0.4), kIdentity }),
                               turn("L_knee", { 1, 30, 60 }, { kIdentity, quatX(0.3), kIdentity }) }, rest),
        clip("turn_right", 1, { turn("tail", { 1, 30, 60 }, { kIdentity, quatZ(0.4), kIdentity }),
                                turn("R_knee", { 1, 30, 60 }, { kIdentity, quatX(0.3), kIdentity }) }, rest),
        clip("attack_swipe", 1, { sweep("r_shoulder", 1, swipeTimes) },
             { window(22, 40, 60),
               { target = "m_attack", component = 8, times = swipeTimes, keys = clawPath(r, 1) } }),
        clip("attack_doubleswipe", 2,
             { turn("r_shoulder", double, { kIdentity, quatZ(-0.6), quatZ(0.9), kIdentity, kIdentity, kIdentity,
                                            kIdentity }),
               turn("l_shoulder", double, { kIdentity, kIdentity, kIdentity, kIdentity, quatZ(0.6), quatZ(-0.9),
                                            kIdentity }) },
             { { target = "m_attack", component = 4, times = { 1, 21, 22, 40, 41, 81, 82, 100, 101, 120 },
                 keys = { key(0), key(0), key(1), key(1), key(0), key(0), key(1), key(1), key(0), key(0) } },
               { target = "m_attack", component = 8, times = double,
                 keys = { r, { r[1] + 0.6, r[2] + 0.2, r[3] }, { r[1] - 1.4, r[2] + 0.6, r[3] }, r,
                          { l[1] - 0.6, l[2] + 0.2, l[3] }, { l[1] + 1.4, l[2] + 0.6, l[3] }, l } } }),
        clip("roar", 1.5, { turn("neck", { 1, 30, 70, 90 }, { kIdentity, quatX(0.5), quatX(0.5), kIdentity }),
                            turn("head_jaw", { 1, 30, 70, 90 }, { kIdentity, quatX(-0.5), quatX(-0.5), kIdentity }) },
             rest),
        clip("bp_recoil_01", 0.5, { turn("root", { 1, 8, 30 }, { kIdentity, quatX(-0.15), kIdentity }) }, rest),
        clip("bp_recoil_02", 1, { turn("root", { 1, 12, 60 }, { kIdentity, quatX(-0.3), kIdentity }),
                                  turn("neck", { 1, 12, 60 }, { kIdentity, quatX(-0.4), kIdentity }) }, rest),
        clip("attack_wingblast", 2,
             { turn("L_wing", { 1, 20, 40, 60, 80, 100, 120 },
                    { kIdentity, quatY(0.6), quatY(-0.3), quatY(0.6), quatY(-0.3), quatY(0.6), kIdentity }),
               turn("R_wing", { 1, 20, 40, 60, 80, 100, 120 },
                    { kIdentity, quatY(-0.6), quatY(0.3), quatY(-0.6), quatY(0.3), quatY(-0.6), kIdentity }) },
             { window(20, 100, 120) }),
        clip("defeat_roar", 2, { turn("neck", { 1, 40, 100, 120 }, { kIdentity, quatX(0.7), quatX(0.7), kIdentity }),
                                 turn("head_jaw", { 1, 40, 100, 120 }, { kIdentity, quatX(-0.6), quatX(-0.6), kIdentity }),
                                 turn("root", { 1, 40, 100, 120 }, { kIdentity, quatX(-0.2), quatX(-0.2), kIdentity }) },
             rest),
    }
end

-- The banner's clip under prefix: "sway" swings the cloth from its rod and the lower half further,
-- over three seconds, looping.
function bodies.bannerClips(prefix)
    local times = { 1, 46, 91, 136, 180 }
    local function swing(angle)
        return { kIdentity, quatY(angle), kIdentity, quatY(-angle), kIdentity }
    end
    return {
        { name = prefix .. "sway", type = "banm", length = 3,
          bones = { turn("cloth", times, swing(0.12)), turn("fold", times, swing(0.2)) } },
    }
end

return bodies
