// Walking the history without a terminal: where each key goes, and the edited line kept.
#include "history_walk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Step = HistoryWalk::Step;

const std::vector<std::wstring> lines = {L"c 3", L"b 2", L"a 1"};  // newest first

// The lines shown after each step, from the edited line `typed`; "-" where a step goes
// nowhere, and the line stays as it is.
std::vector<std::wstring> walk(const std::vector<Step>& steps, const std::wstring& typed,
                               const std::vector<std::wstring>& history = lines)
{
    HistoryWalk walker;
    LinePlace now{typed, typed.size()};
    std::vector<std::wstring> shown;
    for (const Step step : steps) {
        const std::optional<LinePlace> next = walker.take(step, history, now);
        shown.push_back(next ? next->line : L"-");
        if (next) {
            EXPECT_EQ(next->cursor, next->line.size()) << "the cursor at the end";
            now = *next;
        }
    }
    return shown;
}

TEST(HistoryWalk, UpAndDownWalkTheLinesAndComeBackToTheEditedOne)
{
    EXPECT_EQ(walk({Step::older, Step::older, Step::newer, Step::newer, Step::newer}, L"yy"),
              (std::vector<std::wstring>{L"c 3", L"b 2", L"c 3", L"yy", L"-"}));
    // Past the oldest line Up goes nowhere; Down at the edited line keeps it.
    EXPECT_EQ(walk({Step::newer, Step::older, Step::older, Step::older, Step::older}, L"yy"),
              (std::vector<std::wstring>{L"-", L"c 3", L"b 2", L"a 1", L"-"}));
}

TEST(HistoryWalk, AltLessGoesToTheOldestAndAltGreaterBackToTheEditedLine)
{
    EXPECT_EQ(walk({Step::oldest, Step::newer, Step::edited, Step::edited}, L"x"),
              (std::vector<std::wstring>{L"a 1", L"b 2", L"x", L"-"}));
    EXPECT_EQ(walk({Step::older, Step::oldest, Step::oldest, Step::edited}, L"x"),
              (std::vector<std::wstring>{L"c 3", L"a 1", L"a 1", L"x"}));
}

TEST(HistoryWalk, TheEditedLineComesBackWholeWithItsCursor)
{
    const std::wstring longLine(5000, L'k');
    HistoryWalk walker;
    const LinePlace typed{longLine, 17};
    ASSERT_TRUE(walker.take(Step::older, lines, typed));
    EXPECT_EQ(walker.take(Step::newer, lines, {L"c 3", 3}), typed);
    ASSERT_TRUE(walker.take(Step::oldest, lines, typed));
    EXPECT_EQ(walker.take(Step::edited, lines, {L"a 1", 3}), typed);
}

TEST(HistoryWalk, AnEditToALineWalkedToStandsWhileTheWalkGoesOn)
{
    HistoryWalk walker;
    ASSERT_TRUE(walker.take(Step::older, lines, {L"yy", 2}));
    // "c 3" made "Xc 3", then Up and Down: the edit is there again, and the edited line after.
    EXPECT_EQ(walker.take(Step::older, lines, {L"Xc 3", 1}), (LinePlace{L"b 2", 3}));
    EXPECT_EQ(walker.take(Step::newer, lines, {L"b 2", 3}), (LinePlace{L"Xc 3", 4}));
    EXPECT_EQ(walker.take(Step::oldest, lines, {L"Xc 3", 4}), (LinePlace{L"a 1", 3}));
    EXPECT_EQ(walker.take(Step::edited, lines, {L"a 1", 3}), (LinePlace{L"yy", 2}));
    EXPECT_EQ(walker.take(Step::older, lines, {L"yy", 2}), (LinePlace{L"Xc 3", 4}));
    // Made as it was, it is the line as it was; a new line forgets every edit.
    EXPECT_EQ(walker.take(Step::older, lines, {L"c 3", 3}), (LinePlace{L"b 2", 3}));
    EXPECT_EQ(walker.take(Step::newer, lines, {L"b 2", 3}), (LinePlace{L"c 3", 3}));
    ASSERT_TRUE(walker.take(Step::older, lines, {L"Zc 3", 1}));
    walker.reset();
    EXPECT_EQ(walker.take(Step::older, lines, {L"", 0}), (LinePlace{L"c 3", 3}));
}

TEST(HistoryWalk, AnEmptyHistoryGoesNowhereAndResetForgetsTheWalk)
{
    EXPECT_EQ(walk({Step::older, Step::oldest, Step::newer, Step::edited}, L"x", {}),
              (std::vector<std::wstring>{L"-", L"-", L"-", L"-"}));
    HistoryWalk walker;
    ASSERT_TRUE(walker.take(Step::older, lines, {L"x", 1}));
    walker.reset();
    EXPECT_FALSE(walker.take(Step::newer, lines, {L"c 3", 3}));
}

}  // namespace
