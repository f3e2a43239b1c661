/*
 * Collects records in plain vectors, then lays them out as one block of bytes with a header in
 * front. The add helpers hand back table indices or string offsets, and later records use these to
 * refer to earlier ones, so shapes are added before the bodies that use them. writePackfile
 * appends table after table and notes where each begins; writePackfileResource puts the eight-byte
 * resource record before the result.
 */
#include "tests/support/PhysicsPackfileWriter.h"

#include <cstring>

using namespace phys;

std::uint32_t PackfileSpec::addString(const char* text)
{
    // Taken before the text is appended: after "box" as the first string, the next one starts at
    // 4, past the terminator. Equal texts are stored again, not shared.
    const std::uint32_t offset = std::uint32_t(strings.size());
    strings.append(text);
    strings.push_back('\0');
    return offset;
}

std::uint32_t PackfileSpec::addBox(float hx, float hy, float hz)
{
    shapes.push_back({SHAPE_BOX, 0.0f, {hx, hy, hz}, {0, 0, 0}});
    return std::uint32_t(shapes.size() - 1);
}

std::uint32_t PackfileSpec::addSphere(float radius)
{
    shapes.push_back({SHAPE_SPHERE, radius, {0, 0, 0}, {0, 0, 0}});
    return std::uint32_t(shapes.size() - 1);
}

std::uint32_t PackfileSpec::addCapsule(float z, float radius)
{
    shapes.push_back({SHAPE_CAPSULE, radius, {0, 0, z}, {0, 0, -z}});
    return std::uint32_t(shapes.size() - 1);
}

std::uint32_t PackfileSpec::addBody(const char* name, std::uint32_t shape, std::uint32_t motion, float x,
                                    float y, float z, float mass)
{
    BodyRecord body{};
    body.name = name ? addString(name) : kNoName;
    body.shape = shape;
    body.motionType = motion;
    body.position[0] = x;
    body.position[1] = y;
    body.position[2] = z;
    // The identity rotation: the zeroed record alone would hold a quaternion of length 0.
    body.rotation[3] = 1.0f;
    body.mass = mass;
    body.angularDamping = 0.05f;
    body.friction = 0.5f;
    body.restitution = 0.0f;
    body.maxLinearVelocity = 200.0f;
    body.maxAngularVelocity = 200.0f;
    // A body's properties are one run in the shared table, starting at its present end. The run
    // holds only this body's properties if they are all added before the next body.
    body.firstProperty = std::uint32_t(properties.size());
    bodies.push_back(body);
    return std::uint32_t(bodies.size() - 1);
}

void PackfileSpec::addProperty(std::uint32_t body, std::uint32_t key, std::uint64_t value)
{
    // The value is split into its low and then its high word: 0x100000002 is stored as 2 and 1.
    properties.push_back({key, 0, std::uint32_t(value), std::uint32_t(value >> 32)});
    ++bodies[body].propertyCount;
}

std::uint32_t PackfileSpec::addConstraint(std::uint32_t kind, std::uint32_t bodyA, std::uint32_t bodyB)
{
    ConstraintRecord record{};
    record.kind = kind;
    record.bodyA = bodyA;
    record.bodyB = bodyB;
    record.axisA[0] = record.axisB[0] = 1.0f;
    constraints.push_back(record);
    return std::uint32_t(constraints.size() - 1);
}

void PackfileSpec::addSystemOfAll(const char* name)
{
    SystemRecord system{};
    system.name = addString(name);
    // The counts are taken now, so a body or constraint added after this call is outside the
    // system.
    system.bodyCount = std::uint32_t(bodies.size());
    system.constraintCount = std::uint32_t(constraints.size());
    system.phantomCount = std::uint32_t(phantoms.size());
    system.flags = 1;
    systems.push_back(system);
}

namespace {

template <typename T>
std::int32_t appendTable(std::vector<unsigned char>& out, const std::vector<T>& records, bool optional)
{
    // Only an optional table vanishes when empty; the others still get a header with a count of 0.
    if (optional && records.empty())
        return kNoTable;
    const std::int32_t offset = std::int32_t(out.size());
    const TableHeader header{std::uint32_t(records.size()), std::uint32_t(sizeof(T))};
    out.resize(out.size() + sizeof header + records.size() * sizeof(T));
    std::memcpy(out.data() + offset, &header, sizeof header);
    // An empty vector may give a null pointer, which memcpy must not get even for 0 bytes.
    if (!records.empty())
        std::memcpy(out.data() + offset + sizeof header, records.data(), records.size() * sizeof(T));
    return offset;
}

} // namespace

std::vector<unsigned char> writePackfile(const PackfileSpec& spec)
{
    // Room for the header comes first, so that every offset counts from the start of the block.
    // The header itself is copied in last, once the offsets and the size are known.
    std::vector<unsigned char> out(sizeof(PackfileHeader));
    PackfileHeader header{};
    header.magic = kPackfileMagic;
    header.version = kPackfileVersion;
    header.systemsOffset = appendTable(out, spec.systems, false);
    header.shapesOffset = appendTable(out, spec.shapes, false);
    header.bodiesOffset = appendTable(out, spec.bodies, false);
    header.constraintsOffset = appendTable(out, spec.constraints, true);
    header.phantomsOffset = appendTable(out, spec.phantoms, true);
    header.propertiesOffset = appendTable(out, spec.properties, true);
    header.stringsOffset = std::int32_t(out.size());
    header.stringsSize = std::uint32_t(spec.strings.size());
    out.insert(out.end(), spec.strings.begin(), spec.strings.end());
    // Pads to a multiple of four, so 101 bytes become 104. The padding counts in the header's size
    // but not in stringsSize.
    while (out.size() % 4)
        out.push_back(0);
    header.size = std::uint32_t(out.size());
    std::memcpy(out.data(), &header, sizeof header);
    return out;
}

std::vector<unsigned char> writePackfileResource(const PackfileSpec& spec)
{
    const std::vector<unsigned char> packfile = writePackfile(spec);
    std::vector<unsigned char> out(8);
    const std::uint32_t size = std::uint32_t(packfile.size());
    const std::int32_t offset = 4; // from the offset field to the byte after the record
    std::memcpy(out.data(), &size, 4);
    std::memcpy(out.data() + 4, &offset, 4);
    out.insert(out.end(), packfile.begin(), packfile.end());
    return out;
}
