// Vertex shaders, their constant tables and their programs: each vertex shader is linked once per
// stage program it meets and keeps the programs it made.
#include "platform/gfx/GpuInternal.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace gpu {

// These numbers must agree with attributeLocation. LinkedProgram::link binds the names to them and
// VertexDeclaration places its elements by that function, so a mismatch would feed one element's
// data to another input.
const AttributeName kAttributeNames[] = {
    {"a_position", 0},   {"a_blendWeight", 1}, {"a_blendIndices", 2}, {"a_normal", 3},
    {"a_pointSize", 4},  {"a_color0", 5},      {"a_color1", 6},       {"a_texcoord0", 7},
    {"a_texcoord1", 8},  {"a_texcoord2", 9},   {"a_texcoord3", 10},   {"a_texcoord4", 11},
    {"a_texcoord5", 12}, {"a_texcoord6", 13},  {"a_texcoord7", 14},   {"a_tangent", 15},
};
const int kAttributeNameCount = int(sizeof kAttributeNames / sizeof kAttributeNames[0]);

// A missing diffuse colour reads white, a missing specular colour black, anything else (0, 0, 0, 1).
const float kAttributeDefaults[16][4] = {
    {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 1, 1},
    {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
    {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
};

// Colours take locations 5 and 6 and texture coordinates 7 to 14, so TEXCOORD 3 gives 10 and
// TEXCOORD 8 gives -1. The other usages have a single input, at index 0.
int attributeLocation(int usage, int usageIndex)
{
    switch (usage) {
    case DECLUSAGE_POSITION:
        return usageIndex == 0 ? 0 : -1;
    case DECLUSAGE_BLENDWEIGHT:
        return usageIndex == 0 ? 1 : -1;
    case DECLUSAGE_BLENDINDICES:
        return usageIndex == 0 ? 2 : -1;
    case DECLUSAGE_NORMAL:
        return usageIndex == 0 ? 3 : -1;
    case DECLUSAGE_PSIZE:
        return usageIndex == 0 ? 4 : -1;
    case DECLUSAGE_COLOR:
        return usageIndex < 2 ? 5 + usageIndex : -1;
    case DECLUSAGE_TEXCOORD:
        return usageIndex < 8 ? 7 + usageIndex : -1;
    case DECLUSAGE_TANGENT:
        return usageIndex == 0 ? 15 : -1;
    default:
        return -1;
    }
}

namespace {

// The define renames the body's main so that the wrapper can supply the real one and call it. The
// line directive makes compile errors count from the first line of the body, not of this prelude.
const char* const kVertexPrelude = "#version 330 core\n"
                                   "out vec4 v_color0;\n"
                                   "out vec4 v_color1;\n"
                                   "out vec4 v_tex[8];\n"
                                   "out float v_fog;\n"
                                   "#define main bhShaderMain\n"
                                   "#line 1\n";

// Defaults before the shader's own main; the renderer's clip space (y up, depth 0..1) to GL's
// afterwards, with y negated because every target keeps its top row first. The default point size
// is written only for a body that may write its own (the device lets the program set the size
// then): the output costs every vertex of every draw a slot in the driver.
const char* const kVertexEpilogueHead = "\n#undef main\n"
                                        "void main()\n"
                                        "{\n"
                                        "    v_color0 = vec4(1.0);\n"
                                        "    v_color1 = vec4(0.0);\n"
                                        "    for (int i = 0; i < 8; ++i)\n"
                                        "        v_tex[i] = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                        "    v_fog = 1.0;\n";
const char* const kVertexEpiloguePointSize = "    gl_PointSize = 1.0;\n";
// The body's main runs after the defaults, so whatever it writes replaces them. For depth, with w
// = 1, z = 0 becomes -1, 0.25 becomes -0.5 and 1 stays 1.
const char* const kVertexEpilogueTail = "    bhShaderMain();\n"
                                        "    gl_Position.y = -gl_Position.y;\n"
                                        "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
                                        "}\n";

std::string withoutComments(const std::string& source)
{
    std::string out;
    out.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        // The loop stops on the newline and the for statement then steps over it, which is why one
        // is added here.
        if (source.compare(i, 2, "//") == 0) {
            while (i < source.size() && source[i] != '\n')
                ++i;
            out += '\n';
        } else if (source.compare(i, 2, "/*") == 0) {
            const std::size_t end = source.find("*/", i + 2);
            // end + 1 is the closing slash, which the for statement steps past. An unclosed
            // comment swallows the rest of the text.
            i = end == std::string::npos ? source.size() : end + 1;
            out += ' ';
        } else {
            out += source[i];
        }
    }
    return out;
}

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
bool isNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Returns a whole run of name characters, or one character of punctuation, and moves at past it.
// An empty result means the end of the text; otherwise at advances, which is what lets the
// constructor's scan finish.
std::string nextToken(const std::string& text, std::size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    const std::size_t start = at;
    if (at < text.size() && !isNameCharacter(text[at]))
        return std::string(1, text[at++]);
    while (at < text.size() && isNameCharacter(text[at]))
        ++at;
    return text.substr(start, at - start);
}

// Whether the floats hold the same bits (as memcmp has it, so -0 and 0 differ); a loop the
// compiler keeps inline, cheaper than a memcmp call for the one matrix most draws set.
bool sameBits(const float* a, const float* b, int count)
{
    std::uint32_t differ = 0;
    for (int i = 0; i < count; ++i) {
        std::uint32_t x, y;
        std::memcpy(&x, a + i, 4);
        std::memcpy(&y, b + i, 4);
        differ |= x ^ y;
    }
    return differ == 0;
}

// Returns 0 for other types, samplers and integers among them, and the VertexShader constructor
// then leaves the uniform out of its table.
int componentsOf(const std::string& type)
{
    static const struct {
        const char* name;
        int components;
    } kTypes[] = {{"float", 1}, {"vec2", 2}, {"vec3", 3}, {"vec4", 4}, {"mat4", 16}};
    for (const auto& entry : kTypes)
        if (type == entry.name)
            return entry.components;
    return 0;
}

} // namespace

bool mayWritePointSize(const char* body)
{
    // Any mention outside comments counts, token pasting included: a false yes only costs speed.
    return body && withoutComments(body).find("PointSize") != std::string::npos;
}

// Builds the source in the order prelude, body, epilogue. A version directive must come first in
// GLSL, so the body's own gives way to the prelude's.
std::string wrapVertexShaderSource(const char* body)
{
    std::string text = body ? body : "";
    // The newline itself is kept, so the body's later lines keep their numbers in error messages.
    // A body with no newline after the directive becomes empty.
    if (text.compare(0, 8, "#version") == 0)
        text.erase(0, text.find('\n'));
    return kVertexPrelude + text + kVertexEpilogueHead +
           (mayWritePointSize(body) ? kVertexEpiloguePointSize : "") + kVertexEpilogueTail;
}

VertexShader::VertexShader(Device* device, unsigned int glShader, const std::string& source)
    : Resource(device), glShader(glShader), writesPointSize(mayWritePointSize(source.c_str()))
{
    // Finds the constants by scanning the source, not by asking GL, so their order and handles are
    // the same for each program linked from this shader. Comments go first so that a uniform
    // mentioned in one is not taken for a declaration.
    const std::string text = withoutComments(source);
    std::size_t at = 0;
    while (at < text.size()) {
        if (nextToken(text, at) != "uniform")
            continue;
        const int components = componentsOf(nextToken(text, at));
        const std::string name = nextToken(text, at);
        // Reads ahead with a second position; the scan moves on just when the next token really
        // opens an array size.
        std::size_t after = at;
        int count = 1;
        if (nextToken(text, after) == "[") {
            // The size has to be a plain number: atoi gives 0 for a name, which is then taken as
            // one element.
            count = std::max(1, std::atoi(nextToken(text, after).c_str()));
            at = after;
        }
        if (components == 0 || name.empty() || !isNameCharacter(name[0]))
            continue;
        // Constants lie end to end in values. A vec4 followed by a mat4 array of 3 gets offset 0
        // and the array offset 4, for 4 + 48 = 52 floats in all.
        constants.push_back({name, components, count, int(values.size())});
        values.resize(values.size() + std::size_t(components) * std::size_t(count), 0.0f);
    }
}

// The programs go before the shader: GL keeps a deleted shader alive for as long as a program has
// it attached. The device forgets each program first, while its name is still valid.
VertexShader::~VertexShader()
{
    for (auto& program : programs)
        device->forgetProgram(program->program);
    programs.clear();
    glDeleteShader(glShader);
}

// A handle holds the constant's index plus one in its low 16 bits and the array element above
// them, which leaves 0 free to mean not found. Element 2 of the fourth constant is 4 | 2 << 16, or
// 0x20004. An element outside the array also gives 0.
VertexShader::ConstantHandle VertexShader::findConstant(const char* name) const
{
    if (!name)
        return 0;
    const char* bracket = std::strchr(name, '[');
    const std::size_t length = bracket ? std::size_t(bracket - name) : std::strlen(name);
    const int element = bracket ? std::atoi(bracket + 1) : 0;
    for (std::size_t i = 0; i < constants.size(); ++i) {
        const Constant& constant = constants[i];
        if (constant.name.size() == length && constant.name.compare(0, length, name, length) == 0)
            return element >= 0 && element < constant.count
                       ? ConstantHandle(i + 1) | ConstantHandle(element) << 16
                       : 0;
    }
    return 0;
}

// Changes the copy in memory and its version; GL sees nothing until uploadConstants runs. A bad
// handle, a null source or a count of 0 or less is ignored.
void VertexShader::write(ConstantHandle handle, const float* source, int floats)
{
    // For handle 0 this wraps round to a huge index, so the test below refuses it either way.
    const std::size_t index = (handle & 0xFFFF) - 1;
    if (handle == 0 || index >= constants.size() || !source || floats <= 0)
        return;
    Constant& constant = constants[index];
    const int start = int(handle >> 16) * constant.components;
    // Writing is cut off at the end of the constant so it cannot run into the next one. From
    // element 2 of a mat4 array of 4, start is 32 and room is 64 - 32 = 32, so a source of 48
    // floats has 32 copied.
    const int room = constant.count * constant.components - start;
    const int copied = std::min(floats, room);
    if (copied <= 0)
        return;
    float* destination = values.data() + constant.offset + start;
    // An unchanged value keeps its version, which spares every program of this shader an upload.
    if (sameBits(destination, source, copied))
        return;
    std::memcpy(destination, source, std::size_t(copied) * sizeof(float));
    ++constant.version;
}

void VertexShader::setMatrix(ConstantHandle handle, const float* matrix)
{
    write(handle, matrix, 16);
}

void VertexShader::setMatrixArray(ConstantHandle handle, const float* matrices, int count)
{
    write(handle, matrices, 16 * count);
}

// Here count is in floats, whereas setMatrixArray counts matrices of 16.
void VertexShader::setFloatArray(ConstantHandle handle, const float* source, int count)
{
    write(handle, source, count);
}

unsigned int compileShader(unsigned int kind, const std::string& source, std::string* errors)
{
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    if (errors) {
        // Starts as an empty string so that errors gets a valid text even if GL has no log; a
        // longer log is cut to fit.
        char log[2048] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        *errors = log;
    }
    glDeleteShader(shader);
    return 0;
}

// Also cleans up after a failed link, which leaves program set.
LinkedProgram::~LinkedProgram()
{
    if (program)
        glDeleteProgram(program);
}

// Links the pair and looks up the uniform locations once, so that draws need no lookups by name.
// On success the new program is left as GL's current one.
bool LinkedProgram::link(VertexShader& shader, unsigned int fragmentShader, std::string* errors)
{
    program = glCreateProgram();
    glAttachShader(program, shader.glShader);
    glAttachShader(program, fragmentShader);
    // Attribute and output locations take effect at link time, so they must be set before
    // glLinkProgram. Names the shader does not use do no harm.
    for (int i = 0; i < kAttributeNameCount; ++i)
        glBindAttribLocation(program, GLuint(kAttributeNames[i].location), kAttributeNames[i].name);
    glBindFragDataLocation(program, 0, "fragColor");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        if (errors) {
            char log[2048] = "";
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            *errors = log;
        }
        return false;
    }
    // Kept in the order of shader.constants, since uploadConstants pairs the two by index. A
    // uniform the linked program does not use gets -1.
    for (const VertexShader::Constant& constant : shader.constants)
        constantLocations.push_back(glGetUniformLocation(program, constant.name.c_str()));
    constantVersions.assign(shader.constants.size(), 0);
    textureFactor = glGetUniformLocation(program, "u_textureFactor");
    alphaRef = glGetUniformLocation(program, "u_alphaRef");
    fogColor = glGetUniformLocation(program, "u_fogColor");
    fogParams = glGetUniformLocation(program, "u_fogParams");
    fogUsesW = glGetUniformLocation(program, "u_fogUsesW");
    // glUniform1i writes to the current program, so the program must be made current before its
    // samplers are set.
    glUseProgram(program);
    for (int i = 0; i < kMaxTextureStages; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "u_texture[%d]", i);
        const GLint location = glGetUniformLocation(program, name);
        // Sampler i reads texture unit i for good; a stage's texture is then changed by binding to
        // that unit, with no uniform to update.
        if (location >= 0)
            glUniform1i(location, i);
    }
    return true;
}

// Must be called with this program current and with the shader it was linked from. Versions are
// kept per program because several share one shader's values: after a constant goes from version 2
// to 3, each program sends it once, the next time it gets here.
void LinkedProgram::uploadConstants(VertexShader& shader)
{
    for (std::size_t i = 0; i < shader.constants.size(); ++i) {
        const VertexShader::Constant& constant = shader.constants[i];
        const GLint location = constantLocations[i];
        if (location < 0 || constantVersions[i] == constant.version)
            continue;
        constantVersions[i] = constant.version;
        const float* data = shader.values.data() + constant.offset;
        switch (constant.components) {
        case 1:
            glUniform1fv(location, constant.count, data);
            break;
        case 2:
            glUniform2fv(location, constant.count, data);
            break;
        case 3:
            glUniform3fv(location, constant.count, data);
            break;
        case 4:
            glUniform4fv(location, constant.count, data);
            break;
        default:
            // The remaining size is 16, a mat4. With GL_FALSE the floats are taken column by
            // column, as the caller stored them.
            glUniformMatrix4fv(location, constant.count, GL_FALSE, data);
            break;
        }
    }
}

StageProgramCache::~StageProgramCache()
{
    for (auto& entry : shaders)
        glDeleteShader(entry.second);
}

// 0 can stand for absent because GL does not use it as a shader name.
unsigned int StageProgramCache::find(const FragmentKey& key) const
{
    const auto found = shaders.find(key);
    return found == shaders.end() ? 0 : found->second;
}

// From here on the cache owns the shader; its destructor deletes those the map holds.
void StageProgramCache::insert(const FragmentKey& key, unsigned int shader)
{
    shaders[key] = shader;
}

} // namespace gpu
