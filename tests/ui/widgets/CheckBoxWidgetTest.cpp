/*
 * Builds a checkbox through the script interface and checks it from both sides: the widget's
 * fields in C++ and its properties in Lua. The fixture leaves the script globals root and box,
 * plus a checkBox pointer to the same widget, and the tests change one side and read the other.
 * They cover the order of the parts, the checked and selected states, refused property values, the
 * click callback and the destruction of an unattached widget.
 */
#include "ui/widgets/CheckBoxWidget.h"

#include "tests/ui/widgets/ListWidgetsFixture.h"
#include "ui/widgets/ImageWidget.h"
#include "ui/widgets/ZUvoTextBlock.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

class CheckBoxWidgetTest : public ListWidgetsFixture {
protected:
    void SetUp() override
    {
        ListWidgetsFixture::SetUp();
        ASSERT_EQ(
            run("root = createWidget('container') box = root:createWidget('checkbox', {text = 'Music'})"),
            "");
        checkBox = static_cast<CheckBoxWidget*>(widget("box"));
        ASSERT_NE(checkBox, nullptr);
    }
    CheckBoxWidget* checkBox = nullptr;
};

TEST_F(CheckBoxWidgetTest, TheBoxStandsLeftOfTheLabel)
{
    ASSERT_EQ(checkBox->children.size(), 2u);
    EXPECT_EQ(checkBox->children[0], checkBox->box);
    EXPECT_EQ(checkBox->children[1], checkBox->label);
    EXPECT_EQ(checkBox->label->text, "Music");
    EXPECT_EQ(checkBox->label->hAlign, 1);
}

struct CheckedCase {
    // The value is Lua source pasted into a setProperty call, so a string case carries its own
    // quotes, as in 'no'.
    const char* what;
    const char* value;
    bool checked;
};

// Only nil and false uncheck.
const CheckedCase kCheckedValues[] = {
    {"true", "true", true},    {"zero", "0", true},   {"a string", "'no'", true},
    {"false", "false", false}, {"nil", "nil", false},
};

class CheckedValue : public CheckBoxWidgetTest, public testing::WithParamInterface<CheckedCase> {};

TEST_P(CheckedValue, ShowsItsHalfOfTheBoxAndSelectsTheLabel)
{
    const CheckedCase& c = GetParam();
    // Checking the box first makes the false and nil cases a real change; a box that ignored them
    // would still read true.
    ASSERT_EQ(run("box:setProperty('checked', true)"), "");
    const std::string code = std::string("box:setProperty('checked', ") + c.value + ")";
    ASSERT_EQ(run(code.c_str()), "");
    EXPECT_EQ(scriptValue(L, "box:getProperty('checked')"), c.checked ? "true" : "false");
    // The texture holds both pictures along u: 0 to 0.5 is the unchecked half, 0.5 to 1 the
    // checked one.
    const Vec2 u = checkBox->box->getURange();
    EXPECT_FLOAT_EQ(u.x, c.checked ? 0.5f : 0.0f);
    EXPECT_FLOAT_EQ(u.y, c.checked ? 1.0f : 0.5f);
    EXPECT_EQ(checkBox->label->selected != 0, c.checked);
}

INSTANTIATE_TEST_SUITE_P(Values, CheckedValue, testing::ValuesIn(kCheckedValues), caseName<CheckedCase>);

TEST_F(CheckBoxWidgetTest, SelectionMovesTheBoxAndTheLabelButNotItsOwnFlag)
{
    const Vec2 none = {0.0f, 0.0f};
    checkBox->setSelected(true, &none);
    EXPECT_TRUE(checkBox->box->selected);
    EXPECT_TRUE(checkBox->label->selected);
    // The parts carry the selection, so code that asks the checkbox itself for selected gets false
    // even while it is highlighted.
    EXPECT_FALSE(checkBox->selected);
    checkBox->setSelected(false, &none);
    EXPECT_FALSE(checkBox->box->selected);
    EXPECT_FALSE(checkBox->label->selected);
}

TEST_F(CheckBoxWidgetTest, TextAndTextPropertiesOfTheWrongKindAreIgnored)
{
    // The table and the string 'big' are refused without a script error, and the later table still
    // applies its scale. A number is accepted as text, so 42 becomes "42" below.
    ASSERT_EQ(run("box:setProperty('text', {}) box:setProperty('textProperties', 'big') "
                  "box:setProperty('textProperties', {scale = 2})"),
              "");
    EXPECT_EQ(checkBox->label->text, "Music");
    EXPECT_FLOAT_EQ(checkBox->label->scale, 2.0f);
    ASSERT_EQ(run("box:setProperty('text', 42)"), "");
    EXPECT_EQ(checkBox->label->text, "42");
}

TEST_F(CheckBoxWidgetTest, AcceptCallsTheClickWithItsParamsAndLeavesTheBoxToTheScript)
{
    EXPECT_FALSE(press("box", uiButtonId(UIB_ACCEPT))); // no click yet: the parent may answer
    ASSERT_EQ(run("got = nil box:setProperty('params', 'music') "
                  "box:setProperty('click', function(p, self) got = p "
                  "  self:setProperty('checked', not self:getProperty('checked')) end)"),
              "");
    // The press only runs the callback; checked turns true because the script toggles it through
    // self.
    EXPECT_TRUE(press("box", uiButtonId(UIB_ACCEPT)));
    EXPECT_EQ(global("got"), "music");
    EXPECT_TRUE(checkBox->checked);
    EXPECT_FALSE(press("box", uiButtonId(UIB_CIRCLE)));
    EXPECT_TRUE(checkBox->checked);
}

TEST_F(CheckBoxWidgetTest, ACheckBoxNeverAttachedDeletesItsParts)
{
    auto* loose = new CheckBoxWidget(manager.get());
    destroyWidget(loose); // the sanitizer reports the box and the label if they leak
    SUCCEED();
}

} // namespace
