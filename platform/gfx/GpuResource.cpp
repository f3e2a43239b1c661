// Reference counts, textures and their surfaces, buffers and vertex declarations.
#include "platform/gfx/GpuInternal.h"

#include <algorithm>
#include <cstring>

namespace gpu {

namespace {

// Uploads and read-backs use a unit of their own, so the stage bindings stay as the device left them.
constexpr GLenum kScratchUnit = GL_TEXTURE0 + 15;

} // namespace

// A8R8G8B8 and X8R8G8B8 share one GL format; the Texture constructor gives the second its opaque
// alpha with a swizzle. On false, out is left untouched, which is why the callers in this file
// start from a zeroed TextureFormat.
bool textureFormatOf(Format format, TextureFormat* out)
{
    switch (format) {
    case FMT_A8R8G8B8:
    case FMT_X8R8G8B8:
        *out = {GL_RGBA8, false, 4};
        return true;
    case FMT_DXT1:
        *out = {0x83F1, true, 8}; // COMPRESSED_RGBA_S3TC_DXT1
        return true;
    case FMT_DXT3:
        *out = {0x83F2, true, 16};
        return true;
    case FMT_DXT5:
        *out = {0x83F3, true, 16};
        return true;
    default:
        return false;
    }
}

// Gives 0 for a format textureFormatOf rejects. A partly covered block counts as a whole one: a
// DXT1 level 10 texels wide has (10 + 3) / 4 = 3 blocks, so 24 bytes, while A8R8G8B8 at that width
// takes 40.
std::uint32_t levelPitch(Format format, std::uint32_t width)
{
    TextureFormat gl = {};
    if (!textureFormatOf(format, &gl))
        return 0;
    return gl.compressed ? (width + 3) / 4 * std::uint32_t(gl.blockBytes)
                         : width * std::uint32_t(gl.blockBytes);
}

// Height is rounded up to blocks just as levelPitch rounds the width. A DXT1 level of 10 x 6 takes
// 24 * 2 = 48 bytes, and a 1 x 1 level still takes one full block of 8.
std::uint32_t levelBytes(Format format, std::uint32_t width, std::uint32_t height)
{
    TextureFormat gl = {};
    if (!textureFormatOf(format, &gl))
        return 0;
    const std::uint32_t rows = gl.compressed ? (height + 3) / 4 : height;
    return levelPitch(format, width) * rows;
}

// Reference counts.

Resource::Resource(Device* owner, bool isCounted) : device(owner), counted(isCounted)
{
    // The destructor tests the same two conditions, so a resource that was not counted here is not
    // reported as gone there.
    if (device && counted)
        ++device->liveResources;
}

Resource::~Resource()
{
    // This runs after the derived destructor's body, so ~Texture and ~Buffer can still use device
    // for their own bookkeeping.
    if (device && counted)
        device->resourceGone();
}

// The object must have come from new, and nothing may touch it after this call.
void Resource::destroy()
{
    delete this;
}

// A surface passes its references on instead of counting them itself, so a caller holding one
// level's surface holds the whole texture.
std::uint32_t Surface::addRef()
{
    return ownerAddRef();
}
std::uint32_t Surface::release()
{
    return ownerRelease();
}

// A texture level counts on its texture; a surface without one counts on deviceOwner, and with
// neither set the result is 0.
std::uint32_t Surface::ownerAddRef()
{
    if (owner)
        return owner->addRef();
    return deviceOwner ? deviceOwner->addRef() : 0;
}

// Must pick the same target as ownerAddRef, or the counts of the two objects drift apart. The
// surface lives inside its owner, so after the last release it must not be used again.
std::uint32_t Surface::ownerRelease()
{
    if (owner)
        return owner->release();
    return deviceOwner ? deviceOwner->release() : 0;
}

Result Surface::getDesc(SurfaceDesc* out) const
{
    if (!out)
        return GPUERR_INVALIDCALL;
    *out = desc;
    return GPU_OK;
}

// Texture levels go through the texture's own lock. Of the other surfaces, just the device's back
// buffer can be locked, and then only if the device was set up with
// PRESENTFLAG_LOCKABLE_BACKBUFFER.
Result Surface::lockRect(LockedRect* locked, const Rect* rect, std::uint32_t flags)
{
    if (texture)
        return texture->lockRect(std::uint32_t(level), locked, rect, flags);
    Device* owner = deviceOwner;
    if (!owner || this != &owner->backBuffer || !(owner->params.flags & PRESENTFLAG_LOCKABLE_BACKBUFFER) ||
        !locked)
        return GPUERR_INVALIDCALL;
    // The back buffer is read whole; writes through the lock go back at the unlock.
    owner->lockedBackBuffer.resize(std::size_t(desc.width) * desc.height * 4);
    const Rect whole = {0, 0, int(desc.width), int(desc.height)};
    owner->readRenderTarget(this, whole, owner->lockedBackBuffer.data(), int(desc.width * 4));
    // The rect moves the returned pointer but not the pitch, which stays that of a full row. At
    // width 800 the pitch is 3200, so a rect at left 10, top 2 starts at byte 2 * 3200 + 40 =
    // 6440. The pointer leads into lockedBackBuffer and is good until the unlock.
    const Rect area = rect ? *rect : whole;
    locked->pitch = int(desc.width * 4);
    locked->bits =
        owner->lockedBackBuffer.data() + std::size_t(area.top) * locked->pitch + std::size_t(area.left) * 4;
    owner->backBufferLockFlags = flags;
    return GPU_OK;
}

// For the back buffer, a non-empty lockedBackBuffer is the sign that a lock is open; no separate
// flag exists.
Result Surface::unlockRect()
{
    if (texture)
        return texture->unlockRect(std::uint32_t(level));
    Device* owner = deviceOwner;
    if (!owner || this != &owner->backBuffer || owner->lockedBackBuffer.empty())
        return GPUERR_INVALIDCALL;
    // The upload covers the full surface even if a rect was locked, which works because lockRect
    // read all of it first. A read-only lock skips it.
    if (!(owner->backBufferLockFlags & LOCK_READONLY)) {
        glActiveTexture(kScratchUnit);
        glBindTexture(GL_TEXTURE_2D, glTexture);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(desc.width), GLsizei(desc.height), GL_BGRA,
                        GL_UNSIGNED_INT_8_8_8_8_REV, owner->lockedBackBuffer.data());
    }
    // Emptying the vector ends the lock, so this must also run on the read-only path.
    owner->lockedBackBuffer.clear();
    return GPU_OK;
}

// Textures.

Texture::Texture(Device* owner, std::uint32_t width, std::uint32_t height, std::uint32_t levelCount,
                 std::uint32_t usage, Format format, Pool pool)
    : Resource(owner)
{
    TextureFormat gl = {};
    textureFormatOf(format, &gl);
    glGenTextures(1, &glTexture);
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Level 0 is the largest, so one zeroed block of its size can fill each smaller level too.
    std::vector<std::uint8_t> zeros(levelBytes(format, width, height));
    for (std::uint32_t l = 0; l < levelCount; ++l) {
        // The shorter side stops at 1 while the longer one goes on halving: 16 x 4 gives 8 x 2, 4
        // x 1 and then 2 x 1.
        const std::uint32_t w = std::max(1u, width >> l), h = std::max(1u, height >> l);
        if (gl.compressed)
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(l), gl.internalFormat, GLsizei(w), GLsizei(h), 0,
                                   GLsizei(levelBytes(format, w, h)), zeros.data());
        else
            glTexImage2D(GL_TEXTURE_2D, GLint(l), GLint(gl.internalFormat), GLsizei(w), GLsizei(h), 0,
                         GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, zeros.data());
        // Levels are held by pointer, so the surface addresses given out by getSurfaceLevel do not
        // move when the vector grows.
        auto level = std::make_unique<Level>();
        level->surface.owner = this;
        level->surface.texture = this;
        level->surface.level = int(l);
        level->surface.desc = {format, usage, pool, w, h};
        level->surface.glTexture = glTexture;
        levels.push_back(std::move(level));
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is far above what was filled here; without this limit a
    // mipmapping filter would find the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levelCount) - 1);
    // The fourth byte of this format carries no alpha, so shaders are made to read 1 whatever the
    // texels hold.
    if (format == FMT_X8R8G8B8)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    ++owner->counters.liveTextures;
    if (pool == POOL_DEFAULT)
        ++owner->counters.defaultPoolResources;
}

// The device is told to forget each GL name before it is deleted, because GL may hand the same
// number out again and a remembered binding would then seem to match the new object.
Texture::~Texture()
{
    for (auto& level : levels)
        if (level->surface.framebuffer) {
            device->forgetFramebuffer(level->surface.framebuffer);
            glDeleteFramebuffers(1, &level->surface.framebuffer);
        }
    device->forgetTexture(glTexture);
    glDeleteTextures(1, &glTexture);
    --device->counters.liveTextures;
    // Level 0 can speak for the texture, since the constructor gives all levels the same pool.
    if (!levels.empty() && levels[0]->surface.desc.pool == POOL_DEFAULT)
        --device->counters.defaultPoolResources;
}

Result Texture::getLevelDesc(std::uint32_t level, SurfaceDesc* desc) const
{
    if (level >= levels.size() || !desc)
        return GPUERR_INVALIDCALL;
    *desc = levels[level]->surface.desc;
    return GPU_OK;
}

// The surface returned carries a new reference on this texture, which the caller gives back
// through the surface's release.
Result Texture::getSurfaceLevel(std::uint32_t level, Surface** surface)
{
    if (level >= levels.size() || !surface)
        return GPUERR_INVALIDCALL;
    *surface = &levels[level]->surface;
    addRef();
    return GPU_OK;
}

// Hands out a pointer into the level's shadow, a copy in memory that unlockRect uploads. Render
// targets and POOL_DEFAULT textures cannot be locked, nor can a level that is already locked.
Result Texture::lockRect(std::uint32_t levelIndex, LockedRect* locked, const Rect* rect, std::uint32_t flags)
{
    if (levelIndex >= levels.size() || !locked)
        return GPUERR_INVALIDCALL;
    Level& level = *levels[levelIndex];
    const SurfaceDesc& desc = level.surface.desc;
    if (level.locked || (desc.usage & USAGE_RENDERTARGET) || desc.pool == POOL_DEFAULT)
        return GPUERR_INVALIDCALL;
    TextureFormat gl = {};
    textureFormatOf(desc.format, &gl);
    // The shadow is kept after the unlock, so GL is read back at most once per level and later
    // locks start from the copy. With LOCK_DISCARD on the first lock the read is skipped and the
    // copy starts as zeros.
    if (level.shadow.empty()) {
        level.shadow.resize(levelBytes(desc.format, desc.width, desc.height));
        if (!(flags & LOCK_DISCARD)) {
            glActiveTexture(kScratchUnit);
            glBindTexture(GL_TEXTURE_2D, glTexture);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            if (gl.compressed)
                glGetCompressedTexImage(GL_TEXTURE_2D, GLint(levelIndex), level.shadow.data());
            else
                glGetTexImage(GL_TEXTURE_2D, GLint(levelIndex), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                              level.shadow.data());
        }
    }
    const std::uint32_t pitch = levelPitch(desc.format, desc.width);
    std::size_t at = 0;
    // Compressed levels are addressed by block. In a DXT1 level 64 texels wide the pitch is 128,
    // so a rect at left 8, top 4 is row 1, column 2, and starts at 128 + 2 * 8 = 144.
    if (rect) {
        const std::uint32_t row = gl.compressed ? std::uint32_t(rect->top) / 4 : std::uint32_t(rect->top);
        const std::uint32_t column =
            gl.compressed ? std::uint32_t(rect->left) / 4 : std::uint32_t(rect->left);
        at = std::size_t(row) * pitch + std::size_t(column) * std::uint32_t(gl.blockBytes);
        if (at >= level.shadow.size())
            return GPUERR_INVALIDCALL;
    }
    // Set after the last check, so a refused rect leaves the level unlocked.
    level.locked = true;
    locked->pitch = int(pitch);
    locked->bits = level.shadow.data() + at;
    levelLockFlags = flags;
    return GPU_OK;
}

// The shadow is sent as a whole level, whatever rect was locked; texels outside the rect go back
// with the values the shadow already had.
Result Texture::unlockRect(std::uint32_t levelIndex)
{
    if (levelIndex >= levels.size() || !levels[levelIndex]->locked)
        return GPUERR_INVALIDCALL;
    Level& level = *levels[levelIndex];
    level.locked = false;
    if (levelLockFlags & LOCK_READONLY)
        return GPU_OK;
    const SurfaceDesc& desc = level.surface.desc;
    TextureFormat gl = {};
    textureFormatOf(desc.format, &gl);
    glActiveTexture(kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gl.compressed)
        glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(levelIndex), 0, 0, GLsizei(desc.width),
                                  GLsizei(desc.height), gl.internalFormat, GLsizei(level.shadow.size()),
                                  level.shadow.data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, GLint(levelIndex), 0, 0, GLsizei(desc.width), GLsizei(desc.height),
                        GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, level.shadow.data());
    return GPU_OK;
}

// Buffers.

Buffer::Buffer(Device* owner, std::uint32_t size, Pool pool, bool index)
    : Resource(owner), memory(size), index(index), pool(pool)
{
    glGenBuffers(1, &glBuffer);
    // The copy-write target is used because binding an element buffer would change the vertex
    // array bound at the time, and the array-buffer binding is one the device keeps track of.
    glBindBuffer(GL_COPY_WRITE_BUFFER, glBuffer);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(size), memory.data(), GL_STATIC_DRAW);
    ++(index ? owner->counters.liveIndexBuffers : owner->counters.liveVertexBuffers);
    if (pool == POOL_DEFAULT)
        ++owner->counters.defaultPoolResources;
}

// As with textures, the device drops its record of the name before GL can reuse it.
Buffer::~Buffer()
{
    device->forgetBuffer(glBuffer);
    glDeleteBuffers(1, &glBuffer);
    --(index ? device->counters.liveIndexBuffers : device->counters.liveVertexBuffers);
    if (pool == POOL_DEFAULT)
        --device->counters.defaultPoolResources;
}

// The caller writes straight into memory, the buffer's full copy, so a lock neither reads from GL
// nor waits for it. The range and flags are kept for unlock.
Result Buffer::lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags)
{
    if (locked || !data || offset > memory.size())
        return GPUERR_INVALIDCALL;
    // Size 0 means the rest of the buffer: offset 600 of 1000 bytes locks 400.
    if (size == 0)
        size = std::uint32_t(memory.size()) - offset;
    // Written as a subtraction because offset + size could wrap; the check above already ensures
    // offset is no larger than the buffer.
    if (size > memory.size() - offset)
        return GPUERR_INVALIDCALL;
    locked = true;
    discard = (flags & LOCK_DISCARD) != 0;
    readOnly = (flags & LOCK_READONLY) != 0;
    lockOffset = offset;
    lockSize = size;
    *data = memory.data() + offset;
    return GPU_OK;
}

Result Buffer::unlock()
{
    if (!locked)
        return GPUERR_INVALIDCALL;
    locked = false;
    // Tested before discard, so a lock with both flags uploads nothing.
    if (readOnly)
        return GPU_OK;
    glBindBuffer(GL_COPY_WRITE_BUFFER, glBuffer);
    if (discard) // a fresh store, so nothing waits for draws still reading the old one
        glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(memory.size()), memory.data(), GL_DYNAMIC_DRAW);
    else
        glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(lockOffset), GLsizeiptr(lockSize),
                        memory.data() + lockOffset);
    return GPU_OK;
}

// Vertex declarations.

VertexDeclaration::VertexDeclaration(Device* owner, const VertexElement* elements) : Resource(owner)
{
    // The list has no count: it must end with an element whose stream is 0xFF.
    for (const VertexElement* e = elements; e->stream != 0xFF; ++e) {
        const int location = attributeLocation(e->usage, e->usageIndex);
        // Elements with no shader input or an out-of-range stream are dropped, and the rest of the
        // declaration stays usable.
        if (location < 0 || e->stream >= kMaxStreams)
            continue;
        Attribute a = {location, 4, GL_FLOAT, false, false, e->offset, e->stream};
        switch (e->type) {
        case DECLTYPE_FLOAT1:
        case DECLTYPE_FLOAT2:
        case DECLTYPE_FLOAT3:
        case DECLTYPE_FLOAT4:
            // Relies on the four float types having consecutive values: FLOAT3 gives 2 + 1 = 3
            // components.
            a.components = e->type - DECLTYPE_FLOAT1 + 1;
            break;
        case DECLTYPE_COLOR:
            a.components = GL_BGRA; // bytes B, G, R, A read as (r, g, b, a)
            a.glType = GL_UNSIGNED_BYTE;
            a.normalised = true;
            break;
        case DECLTYPE_UBYTE4:
            // Not normalised, so a byte of 255 reaches the shader as 255.0; UBYTE4N below makes it
            // 1.0.
            a.glType = GL_UNSIGNED_BYTE;
            break;
        case DECLTYPE_UBYTE4N:
            a.glType = GL_UNSIGNED_BYTE;
            a.normalised = true;
            break;
        default:
            // Continues the element loop, not the switch, so an element of another type adds no
            // attribute, even for blend indices.
            continue;
        }
        // Blend indices are integers in memory order, whatever their declared type.
        if (e->usage == DECLUSAGE_BLENDINDICES) {
            a.components = 4;
            a.glType = GL_UNSIGNED_BYTE;
            a.normalised = false;
            a.integer = true;
        }
        attributes.push_back(a);
        // One bit per supplied location: texture coordinate 1 is location 8 and sets bit 8, value
        // 256.
        locationMask |= 1u << location;
    }
}

// Vertex arrays are keyed by the declaration's address, and a later declaration could be allocated
// at the same one.
VertexDeclaration::~VertexDeclaration()
{
    device->forgetDeclaration(this);
}

} // namespace gpu
