#include "script/ScriptObjectList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string order;

// Writes its letter when destroyed; the first one made also lists a new object from its destructor.
class Lettered : public ScriptObject {
public:
    Lettered(char c, bool addsOne = false) : letter(c), adds(addsOne) {}
    ~Lettered() override
    {
        order += letter;
        if (adds)
            scriptObjectList::add(new Lettered('z'));
    }
    char letter;
    bool adds;
};

TEST(ScriptObjectList, TeardownDestroysEveryObjectLeftNewestFirstAndThoseMadeMeanwhile)
{
    order.clear();
    auto* a = new Lettered('a', true);
    auto* b = new Lettered('b');
    auto* c = new Lettered('c');
    scriptObjectList::add(a);
    scriptObjectList::add(b);
    scriptObjectList::add(c);
    scriptObjectList::add(a); // once only
    scriptObjectList::add(nullptr);
    EXPECT_EQ(scriptObjectList::objects().size(), 3u);
    EXPECT_TRUE(scriptObjectList::remove(b)); // the command that ends it takes it out first
    EXPECT_FALSE(scriptObjectList::remove(b));
    delete b;
    scriptObjectList::destroyAll();
    EXPECT_EQ(order, "bcaz");
    EXPECT_TRUE(scriptObjectList::objects().empty());
}

} // namespace
