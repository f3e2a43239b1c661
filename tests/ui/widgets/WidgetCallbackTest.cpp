// Callback properties take a function or nil, and refuse anything else where the script stores it:
// a bad callback fails the storing script with the property and the widget's class named, and is
// never stored, so it never reaches the fatal end of a callback that cannot be called.
#include "tests/support/CaseNames.h"
#include "tests/ui/widgets/WidgetFixture.h"

#include <string>

namespace {

struct CallbackProperty {
    const char* name;
    const char* make;      // an expression making the widget from the definition table D
    const char* property;  // the callback property
    const char* className; // the widget's script class
};

const CallbackProperty kCallbackProperties[] = {
    {"root create", "createWidget('root', D)", "create", "RootWidget"},
    {"root dismiss", "createWidget('root', D)", "dismiss", "RootWidget"},
    {"popup click", "createWidget('popup', D)", "click", "CompositeWidget"},
    {"container selection", "createWidget('container', D)", "selectedIndexChanged", "CompositeWidget"},
    {"list selection", "createWidget('verticalcontainer', D)", "selectedIndexChanged", "CompositeWidget"},
    {"list scroll", "createWidget('verticalcontainer', D)", "scrolled", "CompositeWidget"},
    {"events navigation", "createWidget('eventscontainer', D)", "navigation", "CompositeWidget"},
    {"events button", "createWidget('eventscontainer', D)", "buttonPressedChanged", "CompositeWidget"},
    {"events selection", "createWidget('eventscontainer', D)", "selectedChanged", "CompositeWidget"},
    {"button click", "createWidget('container'):createWidget('button', D)", "click", "Widget"},
    {"check box click", "createWidget('container'):createWidget('checkbox', D)", "click", "Widget"},
};

class WidgetCallbacks : public WidgetTest, public testing::WithParamInterface<CallbackProperty> {};

TEST_P(WidgetCallbacks, RefuseEveryValueButAFunctionOrNil)
{
    const CallbackProperty& row = GetParam();
    run((std::string("D = {} w = ") + row.make).c_str());
    struct Refused {
        const char* value;
        const char* type;
    };
    for (const Refused& refused : {Refused{"{}", "table"}, Refused{"'name'", "string"},
                                   Refused{"5", "number"}, Refused{"true", "boolean"}}) {
        const std::string expected = std::string(row.className) + " property '" + row.property +
                                     "' takes a function or nil, not a " + refused.type;
        const std::string set = std::string("w:setProperty('") + row.property + "', " + refused.value + ")";
        EXPECT_NE(runScript(L, set.c_str()).find(expected), std::string::npos) << set;
        // A definition table stores through the same setter.
        const std::string define =
            std::string("D = { ") + row.property + " = " + refused.value + " } " + row.make;
        EXPECT_NE(runScript(L, define.c_str()).find(expected), std::string::npos) << define;
    }
    for (const char* accepted : {"function() end", "nil"}) {
        const std::string set = std::string("w:setProperty('") + row.property + "', " + accepted + ")";
        EXPECT_EQ(runScript(L, set.c_str()), "") << set;
    }
}

INSTANTIATE_TEST_SUITE_P(Properties, WidgetCallbacks, testing::ValuesIn(kCallbackProperties),
                         caseNameOf<CallbackProperty>);

// A callback set to nil is cleared: the root's create and dismiss fire nothing.
TEST_F(WidgetTest, ACallbackSetToNilFiresNothing)
{
    run("fired = 0 r = createWidget('root', { create = function() fired = fired + 1 end, "
        "dismiss = function() fired = fired + 10 end })");
    EXPECT_EQ(value("fired"), "1");
    run("r:setProperty('dismiss', nil) r:dismiss()");
    EXPECT_EQ(value("fired"), "1");
}

} // namespace
