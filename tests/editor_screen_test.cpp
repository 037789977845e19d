// The rules for what the editor shows: the prompt before each line, and the line's rows.
#include "editor_screen.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(NextPrompt, RepeatsThePendingPromptOnlyAfterABlankLine)
{
    struct Case {
        std::string_view unfinished;
        bool lastLineBlank;
        std::string_view shown;
    };
    const Case cases[] = {
        {"key? ", false, "key? "},                   // the program asks anew
        {"val (or x, or ?) ", true, "val (or x, or ?) "},  // a new prompt wins over the old
        {"", true, "key? "},                         // nothing new after a blank line: again
        {"", false, ""},                             // nothing asked, nothing shown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextPrompt(c.unfinished, "key? ", c.lastLineBlank), c.shown)
            << "[" << c.unfinished << "] " << c.lastLineBlank;
    }
}

TEST(RowsAboveCursor, CountsWholeRowsBeforeTheCursor)
{
    struct Case {
        std::size_t column;
        std::size_t width;
        std::size_t rows;
    };
    const Case cases[] = {
        {0, 80, 0}, {79, 80, 0}, {80, 80, 1}, {155, 80, 1}, {160, 80, 2}, {155, 60, 2}, {5, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowsAboveCursor(c.column, c.width), c.rows) << c.column << " in " << c.width;
    }
}

}  // namespace
