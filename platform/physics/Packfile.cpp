/*
 * Turns packfile bytes into one PhysicsSystem in two stages: loadPackfile settles the header, the
 * string area, the table bounds and each system's ranges, then buildSystem makes the first
 * system's bodies, constraints and phantoms from single records. The builders lean on the first
 * stage and must not run before it, since record() and the range loops test no bounds themselves.
 * One Reader carries the bytes and the result throughout; the step that fails writes its message
 * through fail() and returns false or null, which callers pass up without a message of their own.
 * Creation references are dropped as soon as the new owner holds its own.
 */
#include "platform/physics/Packfile.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace phys {

namespace {

// Reads the packfile's records by copy, each checked against the bytes first, so nothing here
// depends on the packfile's alignment or trusts an offset or a count.
class Reader {
public:
    // Keeps a reference to result, so the PackfileLoad must outlive the reader. A null data is
    // allowed at this point because loadPackfile tests it before the first copy.
    Reader(const void* data, std::size_t size, PackfileLoad& result)
        : bytes(static_cast<const unsigned char*>(data)), size(size), result(result)
    {}

    // Returns false every time, so a check can end in one return statement. A message longer than
    // the buffer is cut to 127 characters and a terminator. The attribute counts the implicit this
    // as argument 1, which makes format number 2 and its values start at 3.
    bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        std::va_list args;
        va_start(args, format);
        std::vsnprintf(result.problem, sizeof(result.problem), format, args);
        va_end(args);
        result.status = PACKFILE_MALFORMED;
        return false;
    }

    // Makes no bounds check: the caller must already have shown that offset + sizeof(T) lies
    // within size. T must be trivially copyable, as its bytes are overwritten directly.
    template <typename T> void copy(std::size_t offset, T& out) const
    {
        std::memcpy(&out, bytes + offset, sizeof(T));
    }

    // A table at offset whose records are of type T: checks the header and that every record fits.
    template <typename T>
    bool table(const char* what, std::int32_t offset, std::uint32_t& count, std::size_t& first)
    {
        // Zeroed first, so a table that is absent or fails its checks leaves a count of 0 and no
        // index into it can pass later.
        count = 0;
        first = 0;
        if (offset == kNoTable)
            return true;
        // The signed comparison comes first, so a negative offset other than kNoTable is refused
        // before the cast to size_t would turn it into a huge one. The table header must fit
        // before it is read.
        if (offset < std::int32_t(sizeof(PackfileHeader)) || offset % 4 != 0 ||
            std::size_t(offset) + sizeof(TableHeader) > size)
            return fail("%s table offset %d outside the packfile", what, offset);
        TableHeader header;
        copy(std::size_t(offset), header);
        if (header.recordSize != sizeof(T))
            return fail("%s records of %u bytes, expected %zu", what, header.recordSize, sizeof(T));
        first = std::size_t(offset) + sizeof(TableHeader);
        // Divides the room left instead of multiplying the count, which could overflow a 32-bit
        // size_t. With 100 bytes after the table header and 32-byte records, 100 / 32 is 3: a
        // count of 3 passes and 4 fails.
        if (header.count > (size - first) / sizeof(T))
            return fail("%s table of %u records overruns the packfile", what, header.count);
        count = header.count;
        return true;
    }

    // index must be below the count that table() accepted; it is not tested again here.
    template <typename T> T record(std::size_t first, std::uint32_t index) const
    {
        T out;
        copy(first + std::size_t(index) * sizeof(T), out);
        return out;
    }

    // The name at offset in the string area, or "" for none; null when it runs off the area.
    const char* name(std::uint32_t offset) const
    {
        if (offset == kNoName)
            return "";
        // An offset equal to stringsSize is refused as well, since not even a terminator would fit
        // there.
        if (offset >= stringsSize)
            return nullptr;
        // The terminator must lie in the rest of the area: in an area of 10 bytes, a name at 7 has
        // to end within bytes 7 to 9. The result points into the packfile itself, so it is good
        // only while the caller's bytes are.
        const void* end = std::memchr(bytes + stringsStart + offset, 0, stringsSize - offset);
        return end ? reinterpret_cast<const char*>(bytes + stringsStart + offset) : nullptr;
    }

    const unsigned char* bytes;
    // Starts as the bytes available and is narrowed to the header's size once that is checked, so
    // tables are held to the packfile and not to the buffer around it.
    std::size_t size;
    PackfileLoad& result;
    // Both stay 0 until loadPackfile has checked the string area; before that, name() gives null
    // for every offset but kNoName.
    std::size_t stringsStart = 0;
    std::size_t stringsSize = 0;
};

// count floats laid out one after another from start, which may run across several fields of a
// record; read by copy.
bool finite(const void* start, int count)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(start);
    for (int i = 0; i < count; ++i) {
        float value;
        std::memcpy(&value, bytes + i * sizeof(float), sizeof(float));
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// Subtracts because first + count could wrap: 4294967295 and 2 add up to 1 in 32 bits, yet fail
// here against a table of 10. An empty range passes with first up to and including tableCount. A
// range that passes cannot wrap, which the loops running to first + count rely on.
bool inRange(std::uint32_t first, std::uint32_t count, std::uint32_t tableCount)
{
    return first <= tableCount && count <= tableCount - first;
}

Vec3 vec3(const float* v)
{
    return {v[0], v[1], v[2]};
}

// Scales to unit length, so a stored rotation need not be exact: (0, 0, 0, 2) becomes (0, 0, 0,
// 1). The norm must not be zero, which makeBody and makePhantom rule out beforehand.
Quat quat(const float* v)
{
    const float norm = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    return {v[0] / norm, v[1] / norm, v[2] / norm, v[3] / norm};
}

// For each table, the number of records and, in the At field, the byte offset of the first record
// behind the table header. Both are 0 for an absent table.
struct Tables {
    std::uint32_t systems, shapes, bodies, constraints, phantoms, properties;
    std::size_t systemsAt, shapesAt, bodiesAt, constraintsAt, phantomsAt, propertiesAt;
};

// Stops at the first bad table, so that table's message is the one reported. The fields of the
// tables after it are then still unset, and t must not be used.
bool readTables(Reader& reader, const PackfileHeader& header, Tables& t)
{
    return reader.table<SystemRecord>("system", header.systemsOffset, t.systems, t.systemsAt) &&
           reader.table<ShapeRecord>("shape", header.shapesOffset, t.shapes, t.shapesAt) &&
           reader.table<BodyRecord>("body", header.bodiesOffset, t.bodies, t.bodiesAt) &&
           reader.table<ConstraintRecord>("constraint", header.constraintsOffset, t.constraints,
                                          t.constraintsAt) &&
           reader.table<PhantomRecord>("phantom", header.phantomsOffset, t.phantoms, t.phantomsAt) &&
           reader.table<PropertyRecord>("property", header.propertiesOffset, t.properties, t.propertiesAt);
}

// The caller owns the reference on the returned shape. Nothing is cached here, so two bodies
// naming the same index ask for a shape each.
Shape* makeShape(Reader& reader, const Tables& t, std::uint32_t index)
{
    if (index >= t.shapes) {
        reader.fail("shape index %u of %u", index, t.shapes);
        return nullptr;
    }
    const ShapeRecord record = reader.record<ShapeRecord>(t.shapesAt, index);
    // All seven floats are tested whatever the kind, so a sphere with a NaN in a or b, which it
    // does not use, is refused too.
    if (!finite(&record.radius, 1) || !finite(record.a, 3) || !finite(record.b, 3)) {
        reader.fail("shape %u has a non-finite size", index);
        return nullptr;
    }
    Shape* shape = nullptr;
    switch (record.kind) {
    case SHAPE_BOX:
        shape = Shape::createBox(vec3(record.a), record.radius);
        break;
    case SHAPE_CAPSULE:
        shape = Shape::createCapsule(vec3(record.a), vec3(record.b), record.radius);
        break;
    case SHAPE_SPHERE:
        shape = Shape::createSphere(record.radius);
        break;
    default:
        reader.fail("shape %u of unknown kind %u", index, record.kind);
        return nullptr;
    }
    if (!shape)
        reader.fail("shape %u has a size at or below zero", index);
    return shape;
}

// Checks the range here and not along with the system ranges, so a bad one comes to light only
// when its owner is being built, and the builder has to release that owner.
template <typename Target>
bool addProperties(Reader& reader, const Tables& t, std::uint32_t first, std::uint32_t count, Target& target)
{
    if (!inRange(first, count, t.properties))
        return reader.fail("properties %u..+%u outside the property table", first, count);
    for (std::uint32_t i = first; i < first + count; ++i) {
        const PropertyRecord record = reader.record<PropertyRecord>(t.propertiesAt, i);
        // The cast to 64 bits must come before the shift, because shifting a 32-bit value by 32 is
        // undefined. A high word of 1 and a low word of 2 give 4294967298.
        target.addProperty(record.key, std::uint64_t(record.valueHigh) << 32 | record.valueLow);
    }
    return true;
}

// index must come from a range that inRange accepted. The name, motion type and numbers are
// checked before any object exists, so those failures have nothing to release.
RigidBody* makeBody(Reader& reader, const Tables& t, std::uint32_t index)
{
    const BodyRecord record = reader.record<BodyRecord>(t.bodiesAt, index);
    const char* name = reader.name(record.name);
    if (!name) {
        reader.fail("body %u name outside the string area", index);
        return nullptr;
    }
    if (!isValidMotionType(std::int32_t(record.motionType))) {
        reader.fail("body %u of unknown motion type %u", index, record.motionType);
        return nullptr;
    }
    // One call spans 23 adjacent floats: 16 in the four vectors and the rotation, then 7 single
    // values. A change to these BodyRecord fields must change the count too.
    if (!finite(record.position, 23)) { // position .. maxAngularVelocity
        reader.fail("body %u has a non-finite value", index);
        return nullptr;
    }
    const float* r = record.rotation;
    // The bound applies to the squared length, so it refuses rotations shorter than 1e-6, which
    // quat() could not scale sensibly.
    if (r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3] < 1e-12f) {
        reader.fail("body %u has a zero rotation", index);
        return nullptr;
    }
    Shape* shape = makeShape(reader, t, record.shape);
    if (!shape)
        return nullptr;
    RigidBodyInfo info;
    info.shape = shape;
    info.position = vec3(record.position);
    info.rotation = quat(record.rotation);
    info.linearVelocity = vec3(record.linearVelocity);
    info.angularVelocity = vec3(record.angularVelocity);
    info.centerOfMass = vec3(record.centerOfMass);
    info.mass = record.mass;
    info.linearDamping = record.linearDamping;
    info.angularDamping = record.angularDamping;
    info.friction = record.friction;
    info.restitution = record.restitution;
    info.maxLinearVelocity = record.maxLinearVelocity;
    info.maxAngularVelocity = record.maxAngularVelocity;
    info.motionType = std::int32_t(record.motionType);
    info.qualityType = record.qualityType;
    info.collisionFilterInfo = record.collisionFilterInfo;
    RigidBody* body = RigidBody::create(info);
    shape->removeReference();
    body->setName(name);
    if (!addProperties(reader, t, record.firstProperty, record.propertyCount, *body)) {
        // The caller sees only null, so the body must be released here.
        body->removeReference();
        return nullptr;
    }
    return body;
}

Phantom* makePhantom(Reader& reader, const Tables& t, std::uint32_t index)
{
    const PhantomRecord record = reader.record<PhantomRecord>(t.phantomsAt, index);
    const char* name = reader.name(record.name);
    if (!name) {
        reader.fail("phantom %u name outside the string area", index);
        return nullptr;
    }
    const float* r = record.rotation;
    // The finite test has to come along with the length test: a NaN makes the < comparison false
    // and would slip past the length test alone.
    if (!finite(record.position, 7) || // position and rotation
        r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3] < 1e-12f) {
        reader.fail("phantom %u has a bad placement", index);
        return nullptr;
    }
    Shape* shape = makeShape(reader, t, record.shape);
    if (!shape)
        return nullptr;
    Phantom* phantom =
        Phantom::create(shape, {quat(record.rotation), vec3(record.position)}, record.collisionFilterInfo);
    shape->removeReference();
    phantom->setName(name);
    if (!addProperties(reader, t, record.firstProperty, record.propertyCount, *phantom)) {
        phantom->removeReference();
        return nullptr;
    }
    return phantom;
}

// Needs all the system's bodies in out already, because a record's body indices count from the
// system's first body. With firstBody 5, a bodyA of 2 means record 7 of the body table, which is
// rigidBodies()[2].
bool addConstraints(Reader& reader, const Tables& t, const SystemRecord& system, PhysicsSystem& out)
{
    for (std::uint32_t i = system.firstConstraint; i < system.firstConstraint + system.constraintCount; ++i) {
        const ConstraintRecord record = reader.record<ConstraintRecord>(t.constraintsAt, i);
        if (record.bodyA >= system.bodyCount || record.bodyB >= system.bodyCount ||
            record.bodyA == record.bodyB)
            return reader.fail("constraint %u joins bodies %u and %u of %u", i, record.bodyA, record.bodyB,
                               system.bodyCount);
        if (!finite(record.pivotA, 16)) // pivots, axes and limits
            return reader.fail("constraint %u has a non-finite value", i);
        ConstraintInfo info;
        info.kind = std::int32_t(record.kind);
        info.bodyA = out.rigidBodies()[record.bodyA];
        info.bodyB = out.rigidBodies()[record.bodyB];
        info.pivotA = vec3(record.pivotA);
        info.pivotB = vec3(record.pivotB);
        info.axisA = vec3(record.axisA);
        info.axisB = vec3(record.axisB);
        for (int k = 0; k < 4; ++k)
            info.limits[k] = record.limits[k];
        Constraint* constraint = Constraint::create(info);
        // The two bodies are known to exist and differ by now, which leaves only the kind or an
        // axis for create() to refuse.
        if (!constraint)
            return reader.fail("constraint %u of unknown kind %u or without axes", i, record.kind);
        out.addConstraint(constraint);
        constraint->removeReference();
    }
    return true;
}

// On failure out keeps what was added so far; loadPackfile releases it together with the system.
bool buildSystem(Reader& reader, const Tables& t, const SystemRecord& record, PhysicsSystem& out)
{
    for (std::uint32_t i = record.firstBody; i < record.firstBody + record.bodyCount; ++i) {
        RigidBody* body = makeBody(reader, t, i);
        if (!body)
            return false;
        out.addRigidBody(body);
        body->removeReference();
    }
    if (!addConstraints(reader, t, record, out))
        return false;
    for (std::uint32_t i = record.firstPhantom; i < record.firstPhantom + record.phantomCount; ++i) {
        Phantom* phantom = makePhantom(reader, t, i);
        if (!phantom)
            return false;
        out.addPhantom(phantom);
        phantom->removeReference();
    }
    return true;
}

} // namespace

// The result's system is set only on the last path, so it stays null with every status but
// PACKFILE_LOADED.
PackfileLoad loadPackfile(const void* data, std::size_t size)
{
    PackfileLoad result;
    Reader reader(data, size, result);
    if (!data || size < sizeof(PackfileHeader)) {
        reader.fail("%zu bytes, too small for a packfile", size);
        return result;
    }
    PackfileHeader header;
    reader.copy(0, header);
    if (header.magic != kPackfileMagic || header.version != kPackfileVersion) {
        reader.fail("not a version %u physics packfile", kPackfileVersion);
        return result;
    }
    if (header.size < sizeof(PackfileHeader) || header.size > size) {
        reader.fail("packfile size %u, %zu bytes available", header.size, size);
        return result;
    }
    reader.size = header.size;
    // Decided before any table is looked at, so a packfile without contents gets this status even
    // if its other offsets are bad.
    if (header.systemsOffset == kNoTable || header.shapesOffset == kNoTable ||
        header.bodiesOffset == kNoTable || header.stringsOffset == kNoTable) {
        result.status = PACKFILE_NO_CONTENTS;
        return result;
    }
    // The start is compared with the size before it is subtracted from it, so the difference
    // cannot wrap. An empty area at the very end passes.
    if (header.stringsOffset < std::int32_t(sizeof(PackfileHeader)) ||
        std::size_t(header.stringsOffset) > reader.size ||
        header.stringsSize > reader.size - std::size_t(header.stringsOffset)) {
        reader.fail("string area at %d of %u bytes outside the packfile", header.stringsOffset,
                    header.stringsSize);
        return result;
    }
    reader.stringsStart = std::size_t(header.stringsOffset);
    reader.stringsSize = header.stringsSize;
    Tables tables;
    if (!readTables(reader, header, tables))
        return result;
    // Every system is checked; only the first is built.
    for (std::uint32_t i = 0; i < tables.systems; ++i) {
        const SystemRecord system = reader.record<SystemRecord>(tables.systemsAt, i);
        // After this loop the first system's name is known to be non-null and its three ranges can
        // be walked without further tests.
        if (!reader.name(system.name) || !inRange(system.firstBody, system.bodyCount, tables.bodies) ||
            !inRange(system.firstConstraint, system.constraintCount, tables.constraints) ||
            !inRange(system.firstPhantom, system.phantomCount, tables.phantoms)) {
            reader.fail("system %u names or ranges lie outside their tables", i);
            return result;
        }
    }
    if (tables.systems == 0) {
        result.status = PACKFILE_NO_SYSTEM;
        return result;
    }
    const SystemRecord first = reader.record<SystemRecord>(tables.systemsAt, 0);
    PhysicsSystem* system = PhysicsSystem::create();
    system->setName(reader.name(first.name));
    system->setActive((first.flags & 1) != 0);
    if (!buildSystem(reader, tables, first, *system)) {
        // Drops the only reference, and with it the objects added so far. The failing step has
        // already set the status and the message.
        system->removeReference();
        return result;
    }
    result.status = PACKFILE_LOADED;
    result.system = system;
    return result;
}

} // namespace phys
