// The closing table of `make bench` from the ratio lines the benchmark programs append: a path
// meets its goal at or under it, the rows keep the order the lines came in, and lines of any other
// shape are passed over.
#include "tests/support/Program.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

const char* const kBenchTable = BROLKHAVEN_BENCH_TABLE;

// The table's row for `path`, its cells split on runs of spaces after the path; empty when absent.
std::string rowOf(const std::string& table, const std::string& path)
{
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, path.size() + 2, path + "  ") == 0)
            return line;
    return {};
}

struct RowCase {
    const char* path;
    const char* verdict;
};

TEST(BenchTable, MarksEachPathByItsGoalInTheOrderReported)
{
    TempDir dir;
    writeWholeFile("ratios.txt", "ratio\tscheduler, 10 tasks\t9.8000\t2.0000\n"
                                 "ratio\tphysics step\t1.0600\t1.2000\n"
                                 "ratio\tat the goal\t1.5000\t1.5000\n"
                                 "a line the table passes over\n"
                                 "ratio\ttoo few fields\t1.0\n"
                                 "ratio\tsound mix\t0.0180\t1.0000\n");
    ASSERT_EQ(runProgram(kBenchTable, {"ratios.txt"}), 0);
    const std::string table = readWholeFile("stdout.txt");
    const RowCase rows[] = {
        {"scheduler, 10 tasks", "NO"}, {"physics step", "yes"}, {"at the goal", "yes"}, {"sound mix", "yes"}};
    size_t previous = 0;
    for (const RowCase& row : rows) {
        SCOPED_TRACE(row.path);
        const std::string line = rowOf(table, row.path);
        ASSERT_FALSE(line.empty()) << table;
        EXPECT_EQ(line.substr(line.find_last_of(' ') + 1), row.verdict) << line;
        const size_t at = table.find(line);
        EXPECT_GT(at, previous) << "rows in the order reported\n" << table;
        previous = at;
    }
    EXPECT_NE(rowOf(table, "scheduler, 10 tasks").find("9.80"), std::string::npos) << table;
    EXPECT_NE(rowOf(table, "scheduler, 10 tasks").find("<= 2.00"), std::string::npos) << table;
    EXPECT_EQ(table.find("too few fields"), std::string::npos) << table;
    EXPECT_EQ(table.find("passes over"), std::string::npos) << table;
    EXPECT_NE(table.find("3 of 4 paths meet their goals"), std::string::npos) << table;
}

// A run in which no benchmark reported a ratio, or no file at all, is an error, not an empty table.
TEST(BenchTable, FailsWithoutRatios)
{
    TempDir dir;
    writeWholeFile("empty.txt", "");
    EXPECT_EQ(runProgram(kBenchTable, {"empty.txt"}), 1);
    EXPECT_NE(readWholeFile("stdout.txt").find("no ratios were reported"), std::string::npos);
    EXPECT_EQ(runProgram(kBenchTable, {"missing.txt"}), 2);
}

} // namespace
