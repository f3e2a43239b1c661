// Inside the graphics layer only: the GL declarations and the records its source files share.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "platform/gfx/Gpu.h"
#include "platform/gfx/StageShader.h"

#include <cstring>
#include <unordered_map>

namespace gpu {

// Vertex inputs by name and location; a declaration's element goes to the location of its usage.
struct AttributeName {
    const char* name;
    int location;
};
extern const AttributeName kAttributeNames[];
extern const int kAttributeNameCount;
int attributeLocation(int usage, int usageIndex); // -1 when the layer has no input for it
extern const float kAttributeDefaults[16][4];     // what a shader reads for an input not supplied

// A vertex shader linked with one stage program, with the uniform locations and what was last
// uploaded to them.
struct LinkedProgram {
    FragmentKey key;
    unsigned int program = 0;
    std::vector<int> constantLocations;
    std::vector<std::uint32_t> constantVersions; // 0: never uploaded
    int textureFactor = -1;
    int alphaRef = -1;
    int fogColor = -1;
    int fogParams = -1;
    int fogUsesW = -1;
    std::uint32_t fragmentVersion = 0; // of the device's fragment uniforms last uploaded

    ~LinkedProgram();
    bool link(VertexShader& shader, unsigned int fragmentShader, std::string* errors);
    void uploadConstants(VertexShader& shader);
};

// Compiled stage programs by key.
class StageProgramCache {
public:
    ~StageProgramCache();
    unsigned int find(const FragmentKey& key) const; // 0 when absent
    void insert(const FragmentKey& key, unsigned int shader);
    std::uint32_t size() const { return std::uint32_t(shaders.size()); }

private:
    struct KeyHash {
        std::size_t operator()(const FragmentKey& key) const { return hashFragmentKey(key); }
    };
    std::unordered_map<FragmentKey, unsigned int, KeyHash> shaders;
};

// The streams a vertex array reads: its declaration with each stream's buffer, offset and stride.
struct VertexInputKey {
    const VertexDeclaration* declaration;
    unsigned int buffers[kMaxStreams];
    std::uint32_t offsets[kMaxStreams];
    std::uint32_t strides[kMaxStreams];

    // Word by word and inline: every buffered draw compares a key, and a memcmp call costs more
    // than the comparison. The key has no padding.
    bool operator==(const VertexInputKey& other) const
    {
        static_assert(sizeof(VertexInputKey) % 8 == 0);
        std::uint64_t mine[sizeof(VertexInputKey) / 8], theirs[sizeof(VertexInputKey) / 8];
        std::memcpy(mine, this, sizeof mine);
        std::memcpy(theirs, &other, sizeof theirs);
        std::uint64_t differ = 0;
        for (std::size_t i = 0; i < sizeof mine / 8; ++i)
            differ |= mine[i] ^ theirs[i];
        return differ == 0;
    }
};

struct VertexInputKeyHash {
    std::size_t operator()(const VertexInputKey& key) const;
};

// A GL vertex array and what it was given.
struct VertexArrayState {
    unsigned int vao = 0;
    unsigned int elementBuffer = 0;
    std::uint32_t enabledAttributes = 0;
    VertexInputKey key = {};
    bool valid = false;
};

// What GL holds. Fields that may be unknown after a foreign change hold ~0u.
struct Device::Applied {
    unsigned int framebuffer = ~0u;
    Viewport viewport = {~0u, ~0u, ~0u, ~0u, -1.0f, -1.0f};
    std::uint32_t states[kRenderStateCount];
    bool statesValid = false;
    unsigned int program = ~0u;
    int programPointSize = -1; // GL_PROGRAM_POINT_SIZE: 0 off, 1 on, -1 unknown
    unsigned int textures[kMaxTextureStages];
    unsigned int samplers[kMaxTextureStages];
    unsigned int arrayBuffer = ~0u;
    // Draws from memory use the device's own array, described again whenever their stride changes;
    // buffered draws use one array per set of streams, described once.
    VertexArrayState userArray;
    std::unordered_map<VertexInputKey, VertexArrayState, VertexInputKeyHash> arrays;
    VertexArrayState* bound = nullptr;
    // Raised whenever arrays are deleted: a vertex buffer's remembered array of another epoch may
    // be gone.
    std::uint32_t arraysEpoch = 1;
    // The fragment key of the current stage states, valid until a stage or key state changes.
    FragmentKey key = {};
    bool keyValid = false;
    // The shader whose last program was found for this key: until the key or the shader changes,
    // a draw takes that program without comparing keys. Null after any change or deletion.
    const VertexShader* keyShader = nullptr;
    std::uint32_t fragmentVersion = 1; // raised by every change of a fragment uniform's state
    struct Sampler {
        std::uint32_t key;
        unsigned int sampler;
    };
    std::vector<Sampler> samplerCache;

    Applied()
    {
        for (int i = 0; i < kMaxTextureStages; ++i)
            textures[i] = samplers[i] = ~0u;
    }
};

// A vertex shader body as the program GL compiles: standard outputs declared and defaulted, the
// body's main run, then the renderer's clip space turned into GL's.
std::string wrapVertexShaderSource(const char* body);
// Whether a vertex shader body may write gl_PointSize; the program sets the point size only then.
bool mayWritePointSize(const char* body);
// A compiled shader of the kind (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER); 0 with the log in errors.
unsigned int compileShader(unsigned int kind, const std::string& source, std::string* errors);

// GL texture formats of a layer format; false for a format the layer cannot hold.
struct TextureFormat {
    unsigned int internalFormat;
    bool compressed;
    int blockBytes; // bytes per texel, or per 4 x 4 block when compressed
};
bool textureFormatOf(Format format, TextureFormat* out);
// Bytes of one level and of one row of it (of texels, or of 4 x 4 blocks when compressed).
std::uint32_t levelBytes(Format format, std::uint32_t width, std::uint32_t height);
std::uint32_t levelPitch(Format format, std::uint32_t width);

} // namespace gpu
