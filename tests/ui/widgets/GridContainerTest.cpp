/*
 * Checks how a grid places its children in rows and how a direction moves the selection through
 * them. A script builds the grid from equal boxes in a Lua table, and a refresh lays them out
 * before offsets are read. Moves are sent to the root, and the result is read from the grid's
 * selectedIndex. The last test adds scrolling, where visibility and offsets change along with the
 * selection.
 */
#include "ui/widgets/GridContainer.h"

#include "tests/ui/widgets/ListWidgetsFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

class GridContainerTest : public ListWidgetsFixture {
protected:
    // A grid of `boxes` boxes 0.1 square, padding 0.02, in a root.
    void makeGrid(int columns, int boxes, const char* extra = "")
    {
        // The extra script runs after columns is set but before any box exists, so properties such
        // as wrap and visibleWidgets are in place when the children arrive. The final refresh
        // updates the layout that the tests read.
        const std::string code = "root = createWidget('container') grid = root:createWidget('grid') "
                                 "grid:setProperty('padding', 0.02) grid:setProperty('columns', " +
                                 std::to_string(columns) + ") " + extra + " boxes = {} for i = 1, " +
                                 std::to_string(boxes) +
                                 " do boxes[i] = grid:createWidget('container', {size = vec(0.1, 0.1)}) end "
                                 "grid:refresh()";
        ASSERT_EQ(run(code.c_str()), "");
    }
    // Takes a zero-based index and adds one for the Lua table. A missing box gives -99, which
    // matches no expected offset, so the test fails instead of reading through a null pointer.
    Vec2 offsetOfBox(int i)
    {
        Widget* w = widget(("boxes[" + std::to_string(i + 1) + "]").c_str());
        return w ? w->offset : Vec2{-99.0f, -99.0f};
    }
};

TEST_F(GridContainerTest, ChildrenFillRowsFromTheTopLeft)
{
    makeGrid(3, 5);
    // Each cell is a box and its padding, 0.1 + 0.02 = 0.12. Box 4 is in row 1, column 1, so it
    // sits at (0.12, -0.12); y falls as rows go down.
    const Vec2 expected[] = {{0.0f, 0.0f}, {0.12f, 0.0f}, {0.24f, 0.0f}, {0.0f, -0.12f}, {0.12f, -0.12f}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(offsetOfBox(i).x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(offsetOfBox(i).y, expected[i].y) << i;
    }
    // Width: the widest row and one padding; height: both rows, the last padding not counted.
    EXPECT_FLOAT_EQ(sizeOf("grid").x, 0.36f);
    // Two rows of 0.12 make 0.24, less the last padding of 0.02.
    EXPECT_FLOAT_EQ(sizeOf("grid").y, 0.22f);
    EXPECT_EQ(widget("boxes[2]")->hAlign, 1);
    EXPECT_EQ(widget("boxes[2]")->vAlign, 1);
}

TEST_F(GridContainerTest, ColumnsBelowOneCountAsOne)
{
    // Each value is set on a fresh grid of three columns. One column puts the third box two rows
    // down, at -0.24, and leaves no neighbour to the right, so that move is not handled.
    for (const char* columns : {"0", "-2", "0.5"}) {
        makeGrid(3, 3);
        const std::string code = "grid:setProperty('columns', " + std::string(columns) + ") grid:refresh()";
        ASSERT_EQ(run(code.c_str()), "");
        EXPECT_EQ(number("grid", "columns"), 1.0) << columns;
        EXPECT_FLOAT_EQ(offsetOfBox(2).x, 0.0f) << columns;
        EXPECT_FLOAT_EQ(offsetOfBox(2).y, -0.24f) << columns;
        EXPECT_TRUE(navigate("root", {0.0f, -1.0f})) << columns;
        EXPECT_EQ(selectedIndex("grid"), 1) << columns;
        EXPECT_FALSE(navigate("root", {1.0f, 0.0f})) << columns;
    }
}

// from and to are child indices, row times 3 plus column: a row down adds 3 and a column right
// adds 1, so down and right from 0 gives 4. The two axes are judged apart: from 2, right is
// blocked but down still moves to 5. Wrapping sideways stays in its row, so 5 goes to 3, not on to
// another row.
struct GridMoveCase {
    const char* what;
    bool wrap;
    int from;
    Vec2 direction;
    int to;
    bool handled;
};

// Three columns, two rows: 0 1 2 / 3 4 5.
const GridMoveCase kGridMoves[] = {
    {"right inside the row", false, 0, {1.0f, 0.0f}, 1, true},
    {"right off the last column", false, 2, {1.0f, 0.0f}, 2, false},
    {"left off the first column", false, 3, {-1.0f, 0.0f}, 3, false},
    {"right and down off the last column", false, 2, {1.0f, -1.0f}, 5, true},
    {"down a row", false, 1, {0.0f, -1.0f}, 4, true},
    {"up a row", false, 4, {0.0f, 1.0f}, 1, true},
    {"up off the top", false, 1, {0.0f, 1.0f}, 1, false},
    {"down and right", false, 0, {1.0f, -1.0f}, 4, true},
    {"wrapping right from the last column", true, 2, {1.0f, 0.0f}, 0, true},
    {"wrapping right in the second row", true, 5, {1.0f, 0.0f}, 3, true},
    {"wrapping left from the first child", true, 0, {-1.0f, 0.0f}, 2, true},
    {"wrapping left from the second row", true, 3, {-1.0f, 0.0f}, 5, true},
    {"wrapping left inside the row", true, 4, {-1.0f, 0.0f}, 3, true},
};

class GridMove : public GridContainerTest, public testing::WithParamInterface<GridMoveCase> {};

TEST_P(GridMove, StepsByRowsAndColumns)
{
    const GridMoveCase& c = GetParam();
    makeGrid(3, 6, c.wrap ? "grid:setProperty('wrap', true)" : "");
    const std::string select = "grid:setProperty('selectedIndex', " + std::to_string(c.from) + ")";
    ASSERT_EQ(run(select.c_str()), "");
    EXPECT_EQ(navigate("root", c.direction), c.handled);
    EXPECT_EQ(selectedIndex("grid"), c.to);
}

INSTANTIATE_TEST_SUITE_P(Moves, GridMove, testing::ValuesIn(kGridMoves), caseName<GridMoveCase>);

TEST_F(GridContainerTest, AMoveBelowTheWindowScrollsOneRow)
{
    // visibleWidgets counts rows here: a value of 1 shows boxes 1 to 3 of the Lua table and hides
    // box 4.
    makeGrid(3, 9, "grid:setProperty('visibleWidgets', 1)");
    EXPECT_TRUE(widget("boxes[3]")->isVisibleInTree());
    EXPECT_FALSE(widget("boxes[4]")->isVisibleInTree());
    ASSERT_EQ(run("grid:setProperty('selectedIndex', 1)"), "");
    EXPECT_TRUE(navigate("root", {0.0f, -1.0f}));
    EXPECT_EQ(selectedIndex("grid"), 4);
    // Index 4 lies in the second row, outside the window, so the grid scrolls by one row and not
    // by one child. Boxes 4 to 6 are then shown and the first row is hidden.
    EXPECT_EQ(number("grid", "scrollPosition"), 1.0);
    EXPECT_FALSE(widget("boxes[1]")->isVisibleInTree());
    EXPECT_TRUE(widget("boxes[6]")->isVisibleInTree());
    // Index 3 starts the second row, which would sit at -0.12 without scrolling.
    EXPECT_FLOAT_EQ(offsetOfBox(3).y, 0.0f); // the grid lays out its first child at the top
    EXPECT_TRUE(navigate("root", {0.0f, 1.0f}));
    EXPECT_EQ(selectedIndex("grid"), 1);
    EXPECT_EQ(number("grid", "scrollPosition"), 0.0);
}

} // namespace
