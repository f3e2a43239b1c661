/*
 * Turns manifest tables, or direct calls to the add methods, into the bytes of a physics packfile
 * wrapped in a resource. The add methods append to flat vectors and return the index or string
 * offset that later records store, so a shape is added before the body that uses it. From a
 * manifest, writePhysicsEntry has readSystem fill the vectors through EntryReader and close each
 * system with addSystemOfAll; the write functions then lay the vectors out. Systems share one
 * packfile and claim consecutive slices of its bodies, constraints and phantoms. A bad entry
 * travels up as false, with its message in the caller's error string.
 */
#include "tools/resbuild/PhysicsPackfileWriter.h"

#include <lua.hpp>

#include <cstring>
#include <map>

namespace resbuild {

using namespace phys;

// Strings lie back to back, each with its terminator, and records refer to them by byte offset:
// adding "yard" and then "floor" returns 0 and 5. Equal strings are not merged.
u32 PhysicsPackfile::addString(const char* text)
{
    const u32 offset = u32(strings.size());
    strings.append(text);
    strings.push_back('\0');
    return offset;
}

u32 PhysicsPackfile::addBox(f32 hx, f32 hy, f32 hz)
{
    shapes.push_back({SHAPE_BOX, 0.0f, {hx, hy, hz}, {0, 0, 0}});
    return u32(shapes.size() - 1);
}

u32 PhysicsPackfile::addSphere(f32 radius)
{
    shapes.push_back({SHAPE_SPHERE, radius, {0, 0, 0}, {0, 0, 0}});
    return u32(shapes.size() - 1);
}

u32 PhysicsPackfile::addCapsule(f32 z, f32 radius)
{
    shapes.push_back({SHAPE_CAPSULE, radius, {0, 0, z}, {0, 0, -z}});
    return u32(shapes.size() - 1);
}

// body starts zeroed, so velocities, centre of mass, linear damping and restitution stay 0 unless
// the caller changes them through the returned index. The shape index is stored unchecked.
u32 PhysicsPackfile::addBody(const char* name, u32 shape, u32 motion, f32 x, f32 y, f32 z, f32 mass)
{
    BodyRecord body{};
    body.name = name ? addString(name) : kNoName;
    body.shape = shape;
    body.motionType = motion;
    body.position[0] = x;
    body.position[1] = y;
    body.position[2] = z;
    // The fourth component is w, which makes this the identity rotation; all zeros would be no
    // rotation at all.
    body.rotation[3] = 1.0f;
    body.mass = mass;
    body.angularDamping = 0.05f;
    body.friction = 0.5f;
    body.maxLinearVelocity = 200.0f;
    body.maxAngularVelocity = 200.0f;
    // Marks where this body's properties will begin. The range is only this start plus a count, so
    // the body's properties have to be added before another body's.
    body.firstProperty = u32(properties.size());
    bodies.push_back(body);
    return u32(bodies.size() - 1);
}

void PhysicsPackfile::addProperty(u32 body, u32 key, u64 value)
{
    // The 64-bit value is stored as two words, low half first: 0x100000005 becomes 5 and then 1.
    properties.push_back({key, 0, u32(value), u32(value >> 32)});
    ++bodies[body].propertyCount;
}

u32 PhysicsPackfile::addConstraint(u32 kind, u32 bodyA, u32 bodyB)
{
    ConstraintRecord record{};
    record.kind = kind;
    record.bodyA = bodyA;
    record.bodyB = bodyB;
    // Both axes default to x, so a constraint given without axes still has unit vectors.
    record.axisA[0] = record.axisB[0] = 1.0f;
    constraints.push_back(record);
    return u32(constraints.size() - 1);
}

void PhysicsPackfile::addSystemOfAll(const char* name)
{
    SystemRecord system{};
    // A new system starts where the last one ended, which keeps the slices free of gaps and
    // overlaps. If the last system has firstBody 0 and bodyCount 2 and there are now 5 bodies,
    // this one gets firstBody 2 and bodyCount 3. The first system starts at 0 in each table.
    if (!systems.empty()) {
        const SystemRecord& last = systems.back();
        system.firstBody = last.firstBody + last.bodyCount;
        system.firstConstraint = last.firstConstraint + last.constraintCount;
        system.firstPhantom = last.firstPhantom + last.phantomCount;
    }
    system.name = addString(name);
    system.bodyCount = u32(bodies.size()) - system.firstBody;
    system.constraintCount = u32(constraints.size()) - system.firstConstraint;
    system.phantomCount = u32(phantoms.size()) - system.firstPhantom;
    system.flags = 1;
    systems.push_back(system);
}

namespace {

// Appends a header of record count and record size, then the records as raw memory, and returns
// the header's offset from the start of out. An empty optional table writes nothing and yields
// kNoTable, while an empty required one still gets its header with count 0.
template <typename T> s32 appendTable(std::vector<u8>& out, const std::vector<T>& records, bool optional)
{
    if (optional && records.empty())
        return kNoTable;
    const s32 offset = s32(out.size());
    const TableHeader header{u32(records.size()), u32(sizeof(T))};
    // The resize may move the buffer, so the position is kept as an offset and out.data() is
    // fetched again for each copy.
    out.resize(out.size() + sizeof header + records.size() * sizeof(T));
    std::memcpy(out.data() + offset, &header, sizeof header);
    if (!records.empty())
        std::memcpy(out.data() + offset + sizeof header, records.data(), records.size() * sizeof(T));
    return offset;
}

} // namespace

std::vector<u8> writePhysicsPackfile(const PhysicsPackfile& packfile)
{
    // Space for the header is reserved first, so the offsets that appendTable returns count from
    // the start of the packfile. The finished header is copied over it at the end, once the
    // offsets and the total size are known.
    std::vector<u8> out(sizeof(PackfileHeader));
    PackfileHeader header{};
    header.magic = kPackfileMagic;
    header.version = kPackfileVersion;
    header.systemsOffset = appendTable(out, packfile.systems, false);
    header.shapesOffset = appendTable(out, packfile.shapes, false);
    header.bodiesOffset = appendTable(out, packfile.bodies, false);
    header.constraintsOffset = appendTable(out, packfile.constraints, true);
    header.phantomsOffset = appendTable(out, packfile.phantoms, true);
    header.propertiesOffset = appendTable(out, packfile.properties, true);
    header.stringsOffset = s32(out.size());
    // Taken before the padding below, so stringsSize counts string bytes only, whereas header.size
    // includes the padding. With 10 bytes at the end of an otherwise aligned packfile, two zeros
    // follow.
    header.stringsSize = u32(packfile.strings.size());
    out.insert(out.end(), packfile.strings.begin(), packfile.strings.end());
    while (out.size() % 4)
        out.push_back(0);
    header.size = u32(out.size());
    std::memcpy(out.data(), &header, sizeof header);
    return out;
}

ResourceData writePhysicsResource(const PhysicsPackfile& packfile)
{
    const std::vector<u8> bytes = writePhysicsPackfile(packfile);
    ResourceData out;
    out.appendU32(u32(bytes.size()));
    // A placeholder at offset 4, because the target is known only after the append. The packfile
    // then starts at 8, and setRelative stores 8 - 4 = 4.
    const u32 field = out.appendU32(0);
    const u32 start = out.append(bytes.data(), u32(bytes.size()));
    out.setRelative(field, start);
    return out;
}

namespace {

// Reads the manifest's tables on the stack; every reader leaves the stack as it found it.
class EntryReader {
public:
    EntryReader(lua_State* L, std::string& error) : L(L), error(error) {}

    // Accepts whatever lua_isnumber does, which includes strings that convert to a number. A
    // missing key or another type gives the fallback.
    f32 number(int table, const char* key, f32 fallback)
    {
        lua_getfield(L, table, key);
        const f32 value = lua_isnumber(L, -1) ? f32(lua_tonumber(L, -1)) : fallback;
        lua_pop(L, 1);
        return value;
    }

    // count numbers of the list at key into out; false when it is missing (out untouched).
    bool numbers(int table, const char* key, f32* out, int count)
    {
        lua_getfield(L, table, key);
        const bool present = lua_istable(L, -1);
        for (int i = 0; present && i < count; ++i) {
            lua_rawgeti(L, -1, i + 1);
            // An entry missing from a short list reads as nil, which converts to 0, so limits =
            // {-1, 1} read with count 4 fills {-1, 1, 0, 0}. Defaults in out survive only when the
            // whole list is absent.
            out[i] = f32(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return present;
    }

    // Checks the exact type, so a number does not pass as text. The characters are copied into the
    // std::string before the pop, since Lua may collect its own string once it is off the stack.
    // The fallback must not be null.
    std::string text(int table, const char* key, const char* fallback)
    {
        lua_getfield(L, table, key);
        const std::string value = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : fallback;
        lua_pop(L, 1);
        return value;
    }

    // The shape named by one of the keys box, sphere or capsule.
    bool shape(int table, PhysicsPackfile& out, u32& index)
    {
        f32 box[3];
        if (numbers(table, "box", box, 3)) {
            index = out.addBox(box[0], box[1], box[2]);
            return true;
        }
        lua_getfield(L, table, "sphere");
        const bool sphere = lua_isnumber(L, -1);
        const f32 radius = f32(lua_tonumber(L, -1));
        lua_pop(L, 1);
        if (sphere) {
            index = out.addSphere(radius);
            return true;
        }
        lua_getfield(L, table, "capsule");
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return fail("needs a `box`, `sphere` or `capsule`");
        }
        // An absolute index stays valid while number and numbers push and pop above the capsule
        // table.
        const int capsule = lua_gettop(L);
        ShapeRecord record{SHAPE_CAPSULE, number(capsule, "radius", 0), {0, 0, 0}, {0, 0, 0}};
        numbers(capsule, "a", record.a, 3);
        numbers(capsule, "b", record.b, 3);
        lua_pop(L, 1);
        // Pushed directly because addCapsule can only make capsules centred on the origin along z,
        // while a manifest gives two free end points.
        out.shapes.push_back(record);
        index = u32(out.shapes.size() - 1);
        return true;
    }

    // Each entry of the list at key, as a table on the stack top.
    template <typename Each> bool forEach(int table, const char* key, Each each)
    {
        lua_getfield(L, table, key);
        bool ok = true;
        for (int i = 1; ok && lua_istable(L, -1); ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            ok = lua_istable(L, -1) ? each(lua_gettop(L), i)
                                    : fail(std::string("`") + key + "` entries must be tables");
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return ok;
    }

    // Returns false so that callers can report and leave in one statement.
    bool fail(const std::string& message)
    {
        error = message;
        return false;
    }

    lua_State* L;
    std::string& error;
};

const std::map<std::string, u32> kMotions = {{"dynamic", MOTION_DYNAMIC},
                                             {"box", MOTION_BOX_INERTIA},
                                             {"thinbox", MOTION_THIN_BOX_INERTIA},
                                             {"keyframed", MOTION_KEYFRAMED},
                                             {"fixed", MOTION_FIXED}};
const std::map<std::string, u32> kJoints = {
    {"ball", CONSTRAINT_BALL_AND_SOCKET}, {"hinge", CONSTRAINT_HINGE}, {"ragdoll", CONSTRAINT_RAGDOLL}};

// Reads one body with its shape and properties. The shape is added first because addBody needs its
// index, and addBody supplies the defaults that the optional keys below then override.
bool readBody(EntryReader& in, int table, PhysicsPackfile& out)
{
    u32 shape;
    if (!in.shape(table, out, shape))
        return false;
    const std::string motion = in.text(table, "motion", "dynamic");
    if (!kMotions.count(motion))
        return in.fail("unknown motion `" + motion + "`");
    const std::string name = in.text(table, "name", "");
    const u32 index = out.addBody(name.empty() ? nullptr : name.c_str(), shape, kMotions.at(motion), 0, 0, 0,
                                  in.number(table, "mass", 1.0f));
    // The reference stays valid through the rest of the function because addProperty grows only
    // the properties vector, not bodies.
    BodyRecord& body = out.bodies[index];
    in.numbers(table, "position", body.position, 3);
    in.numbers(table, "rotation", body.rotation, 4);
    in.numbers(table, "velocity", body.linearVelocity, 3);
    in.numbers(table, "spin", body.angularVelocity, 3);
    in.numbers(table, "centerOfMass", body.centerOfMass, 3);
    body.linearDamping = in.number(table, "linearDamping", body.linearDamping);
    body.angularDamping = in.number(table, "angularDamping", body.angularDamping);
    body.friction = in.number(table, "friction", body.friction);
    body.restitution = in.number(table, "restitution", body.restitution);
    body.maxLinearVelocity = in.number(table, "maxLinearVelocity", body.maxLinearVelocity);
    body.maxAngularVelocity = in.number(table, "maxAngularVelocity", body.maxAngularVelocity);
    body.qualityType = s32(in.number(table, "quality", 0));
    body.collisionFilterInfo = u32(in.number(table, "filter", 0));
    const f32 material = in.number(table, "material", 0);
    // Written right after the body and just ahead of the `properties` entries, so both fall into
    // the body's one contiguous run. A material of 0 adds no property.
    if (material != 0)
        out.addProperty(index, 5, u64(material));
    lua_State* L = in.L;
    lua_getfield(L, table, "properties");
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        // lua_next replaces the key on the stack with the next key and value, so only the value is
        // popped in the loop. lua_tonumber does not alter the key in place, which lua_next relies
        // on.
        while (lua_next(L, -2)) {
            out.addProperty(index, u32(lua_tonumber(L, -2)), u64(lua_tonumber(L, -1)));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return true;
}

bool readConstraint(EntryReader& in, int table, PhysicsPackfile& out)
{
    const std::string kind = in.text(table, "kind", "ball");
    if (!kJoints.count(kind))
        return in.fail("unknown constraint kind `" + kind + "`");
    const f32 a = in.number(table, "bodyA", 0), b = in.number(table, "bodyB", 0);
    // A missing body reads as 0 and is refused here too. Valid numbers drop by one to become
    // indices, so bodyA = 1 is stored as 0.
    if (a < 1 || b < 1)
        return in.fail("a constraint names its bodies from 1");
    // Within the system: the loader checks them against its body count.
    ConstraintRecord& record = out.constraints[out.addConstraint(kJoints.at(kind), u32(a) - 1, u32(b) - 1)];
    in.numbers(table, "pivotA", record.pivotA, 3);
    in.numbers(table, "pivotB", record.pivotB, 3);
    in.numbers(table, "axisA", record.axisA, 3);
    in.numbers(table, "axisB", record.axisB, 3);
    in.numbers(table, "limits", record.limits, 4);
    return true;
}

// Works like readBody, but the record is built locally and pushed at the end, so a phantom with a
// bad shape adds no record.
bool readPhantom(EntryReader& in, int table, PhysicsPackfile& out)
{
    PhantomRecord record{};
    if (!in.shape(table, out, record.shape))
        return false;
    const std::string name = in.text(table, "name", "");
    record.name = name.empty() ? kNoName : out.addString(name.c_str());
    record.rotation[3] = 1.0f;
    in.numbers(table, "position", record.position, 3);
    in.numbers(table, "rotation", record.rotation, 4);
    record.collisionFilterInfo = u32(in.number(table, "filter", 0));
    record.firstProperty = u32(out.properties.size());
    out.phantoms.push_back(record);
    return true;
}

// Reads the three lists and stops at the first bad entry. The closing addSystemOfAll claims
// whatever was appended since the previous system, so nothing else may be added to out in between.
// After a failure the records read so far remain in out without a system.
bool readSystem(EntryReader& in, int system, const char* name, PhysicsPackfile& out)
{
    const bool parts =
        in.forEach(system, "bodies", [&](int body, int) { return readBody(in, body, out); }) &&
        in.forEach(system, "constraints", [&](int joint, int) { return readConstraint(in, joint, out); }) &&
        in.forEach(system, "phantoms", [&](int phantom, int) { return readPhantom(in, phantom, out); });
    if (parts)
        out.addSystemOfAll(name);
    return parts;
}

} // namespace

bool readPhysicsSystem(lua_State* L, int system, const char* name, PhysicsPackfile& out, std::string& error)
{
    EntryReader in(L, error);
    return readSystem(in, system, name, out);
}

// Collects the systems in a local packfile and assigns out only at the end, so a failed entry
// leaves out as it was.
bool writePhysicsEntry(lua_State* L, int entry, const std::string&, ResourceData& out, std::string& error)
{
    EntryReader in(L, error);
    PhysicsPackfile packfile;
    lua_getfield(L, entry, "systems");
    const bool listed = lua_istable(L, -1);
    lua_pop(L, 1);
    // Checked separately because forEach would take a missing list for an empty one and succeed.
    if (!listed)
        return in.fail("needs a `systems` list");
    const bool ok = in.forEach(entry, "systems", [&](int system, int) {
        // The temporary string behind c_str() lives until readSystem returns, and addString has
        // copied the name by then.
        return readSystem(in, system, in.text(system, "name", "").c_str(), packfile);
    });
    if (!ok)
        return false;
    out = writePhysicsResource(packfile);
    return true;
}

} // namespace resbuild
