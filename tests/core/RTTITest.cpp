/*
 * Checks the runtime type records: registration, lookup by name and id, creation, and the link
 * pass that joins records into a tree. A record enters a registry when it is constructed, either
 * the process-wide one or a local one passed in. Base classes are known only by name until a link
 * pass resolves them, after which ancestor questions can be answered. Tests that depend on the
 * unlinked state use a local registry, so they do not depend on the order in which tests run.
 */
#include "core/RTTI.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts the calls of the create function, so a test can tell that a failed creation did not reach
// it.
int madeWidgets = 0;

void* makeWidget()
{
    ++madeWidgets;
    // The object is static, so every call returns the same address and nothing has to be freed.
    static int widget;
    return &widget;
}

// Process-wide records of this test program, a small tree: Shape <- Polygon <- Square, Polygon <-
// Triangle, and a root without children.
const fw::RTTI shape("geo::Shape", nullptr);
// A base may be named with or without its namespace, as here and in the next line, since the first
// namespace is cut from both names.
const fw::RTTI polygon("geo::Polygon", "geo::Shape");
const fw::RTTI square("Square", "Polygon", makeWidget);
const fw::RTTI triangle("Triangle", "geo::Polygon");
const fw::RTTI loner("outer::inner::Loner", nullptr);

TEST(RTTI, RegistrationCutsTheFirstNamespaceAndCountsIds)
{
    EXPECT_STREQ(shape.name, "Shape");
    EXPECT_EQ(shape.baseName, nullptr);
    EXPECT_STREQ(polygon.baseName, "Shape");
    EXPECT_STREQ(square.name, "Square");
    EXPECT_STREQ(loner.name, "inner::Loner"); // only the first "::" is cut
    // Objects at namespace scope in one source file are constructed in the order of their
    // definition, which is why these ids follow one another.
    EXPECT_EQ(polygon.id, shape.id + 1);
    EXPECT_EQ(square.id, polygon.id + 1);
    EXPECT_EQ(loner.id, triangle.id + 1);
    EXPECT_GE(shape.id, 1);
    EXPECT_EQ(fw::RTTI::findById(shape.id), &shape); // the first registration holds the first id
}

TEST(RTTI, FindsByNameIdAndNameWithoutCase)
{
    EXPECT_EQ(fw::RTTI::findByName("Polygon"), &polygon);
    EXPECT_EQ(fw::RTTI::findByName("polygon"), nullptr);
    // Registration cuts the namespace but a lookup does not, so only the short name is found.
    EXPECT_EQ(fw::RTTI::findByName("geo::Polygon"), nullptr);
    EXPECT_EQ(fw::RTTI::findByName(nullptr), nullptr);
    EXPECT_EQ(fw::RTTI::findByNameNoCase("pOLYGON"), &polygon);
    // The comparison without case still covers the whole name: neither a beginning nor a longer
    // name matches.
    EXPECT_EQ(fw::RTTI::findByNameNoCase("Polygo"), nullptr);
    EXPECT_EQ(fw::RTTI::findByNameNoCase("PolygonX"), nullptr);
    EXPECT_EQ(fw::RTTI::findById(triangle.id), &triangle);
    // Ids start at 1, so 0 can stand for no type.
    EXPECT_EQ(fw::RTTI::findById(0), nullptr);
    EXPECT_EQ(fw::RTTI::findById(-1), nullptr);
}

TEST(RTTI, NameMapOrdersBytesUnsignedAndPrefixesFirst)
{
    fw::RTTI::Registry local;
    // The literal is split because "b" and "c" would otherwise be read as further hex digits of
    // the escape. As a signed char the first byte is negative and would sort before "a"; compared
    // unsigned it comes last.
    const fw::RTTI high(local,
                        "\xc3"
                        "bc",
                        nullptr);
    const fw::RTTI longer(local, "abc", nullptr);
    const fw::RTTI prefix(local, "ab", nullptr);
    std::vector<const fw::RTTI*> order;
    for (const auto& [name, record] : local.byName)
        order.push_back(record);
    EXPECT_EQ(order, (std::vector<const fw::RTTI*>{&prefix, &longer, &high}));
}

TEST(RTTI, SameNameReplacesInTheNameMapAndKeepsBothIds)
{
    fw::RTTI::Registry local;
    const fw::RTTI first(local, "a::Twin", nullptr);
    const fw::RTTI second(local, "b::Twin", nullptr);
    EXPECT_EQ(local.byName.size(), 1u);
    // The later record takes over the shared name, while the earlier one can be reached only by
    // its id.
    EXPECT_EQ(local.byName.at("Twin"), &second);
    EXPECT_EQ(local.byId.at(first.id), &first);
    EXPECT_EQ(local.byId.at(second.id), &second);
}

TEST(RTTI, CreatesThroughTheCreateFunctionOnly)
{
    // The counter is shared by the whole program and has to start at zero for the count below.
    madeWidgets = 0;
    EXPECT_NE(fw::RTTI::create(&square), nullptr);
    EXPECT_NE(fw::RTTI::createByName("Square"), nullptr);
    EXPECT_NE(fw::RTTI::createById(square.id), nullptr);
    EXPECT_EQ(madeWidgets, 3);
    // Polygon was registered without a create function, so the result is null, as it is for a null
    // record or an unknown name or id.
    EXPECT_EQ(fw::RTTI::create(&polygon), nullptr);
    EXPECT_EQ(fw::RTTI::create(nullptr), nullptr);
    EXPECT_EQ(fw::RTTI::createByName("Nothing"), nullptr);
    EXPECT_EQ(fw::RTTI::createById(0), nullptr);
    EXPECT_EQ(madeWidgets, 3);
}

// The game never links its records, so isA knows only the record itself until a pass runs.
TEST(RTTI, IsAAnswersForAncestorsOnlyAfterTheLinkPass)
{
    fw::RTTI::Registry local;
    const fw::RTTI root(local, "z::Root", nullptr);
    const fw::RTTI middle(local, "Middle", "z::Root");
    const fw::RTTI leaf(local, "Leaf", "Middle");
    // A record matches itself without any links, by pointer and by name.
    EXPECT_TRUE(fw::RTTI::isA(&leaf, &leaf));
    EXPECT_TRUE(fw::RTTI::isA(&leaf, "Leaf"));
    // Nothing has resolved the base name yet, so the true ancestor is denied. Callers have to run
    // the link pass before they rely on isA.
    EXPECT_FALSE(fw::RTTI::isA(&leaf, &root));
    EXPECT_FALSE(fw::RTTI::isA(&leaf, "Middle"));

    fw::LinkupRTTIObjects(local);
    EXPECT_TRUE(local.linked);
    EXPECT_TRUE(fw::RTTI::isA(&leaf, &middle));
    EXPECT_TRUE(fw::RTTI::isA(&leaf, &root));
    EXPECT_TRUE(fw::RTTI::isA(&leaf, "Root"));
    EXPECT_FALSE(fw::RTTI::isA(&leaf, "root")); // case matters
    EXPECT_FALSE(fw::RTTI::isA(&root, &leaf));
    EXPECT_FALSE(fw::RTTI::isA(nullptr, &root));
    EXPECT_FALSE(fw::RTTI::isA(&leaf, static_cast<const char*>(nullptr)));
}

// The game-object subtree as the game registers it: one child names a parent without a record.
TEST(RTTI, LinkPassListsChildrenInReverseNameOrderAndSkipsMissingParents)
{
    fw::RTTI::Registry local;
    const fw::RTTI root(local, "ZUvoGameObject", nullptr);
    // The base is given with a namespace and the root without one; the link below works because
    // the prefix was cut at registration.
    const fw::RTTI gameObject(local, "GameObject", "zuvo::ZUvoGameObject");
    const fw::RTTI basic(local, "GOBEffectBasic", "GameObject");
    const fw::RTTI complex(local, "ComplexObject", "GameObject");
    const fw::RTTI generator(local, "GOBCombatGenerator", "GameObject");
    const fw::RTTI button(local, "GOBTriggerButton", "GOBEffect");

    fw::LinkupRTTIObjects(local);
    std::vector<const fw::RTTI*> children;
    for (const fw::RTTI* child = gameObject.firstDerived; child; child = child->nextSibling)
        children.push_back(child);
    // This is the list that results from visiting the names in ascending order and putting each
    // child at the front. Code that walks the children meets them in that reverse order.
    EXPECT_EQ(children, (std::vector<const fw::RTTI*>{&basic, &generator, &complex}));
    EXPECT_EQ(gameObject.base, &root);
    EXPECT_EQ(root.firstDerived, &gameObject);
    EXPECT_EQ(gameObject.nextSibling, nullptr);
    // No record is called "GOBEffect", so the button gets no base and joins no sibling list.
    EXPECT_EQ(button.base, nullptr);
    EXPECT_EQ(button.nextSibling, nullptr);

    fw::LinkupRTTIObjects(local); // a second pass changes nothing
    children.clear();
    for (const fw::RTTI* child = gameObject.firstDerived; child; child = child->nextSibling)
        children.push_back(child);
    // Still three children: linking again must not add them a second time.
    EXPECT_EQ(children.size(), 3u);
}

TEST(RTTI, IsKindOfLinksOnDemandAndResolvesNames)
{
    // Each side is given as a record or, where that is null, by name. ignoreCase applies to the
    // lookup of the names.
    struct Case {
        const fw::RTTI* a;
        const char* aName;
        const fw::RTTI* b;
        const char* bName;
        bool ignoreCase;
        bool kind;
    };
    // Square reaches Shape through Polygon, two steps up. Kinship runs upwards only, so Shape is
    // no kind of Square, and siblings are not related. A side that resolves to no record gives
    // false.
    const Case cases[] = {
        {&square, nullptr, &square, nullptr, false, true},
        {&square, nullptr, &shape, nullptr, false, true},
        {nullptr, "Square", nullptr, "Polygon", false, true},
        {&square, nullptr, &triangle, nullptr, false, false}, // siblings, either way round
        {&triangle, nullptr, &square, nullptr, false, false},
        {&shape, nullptr, &square, nullptr, false, false},
        {&square, nullptr, nullptr, "polygon", true, true},
        {&square, nullptr, nullptr, "polygon", false, false},
        {&square, nullptr, nullptr, "Nothing", true, false},
        {nullptr, nullptr, &shape, nullptr, false, false},
        {&loner, nullptr, &shape, nullptr, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::RTTI::isKindOf(c.a, c.aName, c.b, c.bName, c.ignoreCase), c.kind)
            << (c.a ? c.a->name : c.aName) << " of " << (c.b ? c.b->name : c.bName);
    // The first question that needed ancestors linked the process-wide registry, and it stays
    // linked, so the plain isA now answers for ancestors too.
    EXPECT_TRUE(fw::RTTI::registry().linked);
    EXPECT_TRUE(fw::RTTI::isA(&square, &shape));
}

} // namespace
