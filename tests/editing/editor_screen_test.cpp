// The rules for what the editor shows: the prompt before each line, and the line's rows.
#include "editor_screen.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

namespace {

TEST(BoundedScreen, KeepsAnySizePeopleUseAndBoundsTheRest)
{
    EXPECT_EQ(boundedScreen({80, 24}), (ScreenSize{80, 24}));
    EXPECT_EQ(boundedScreen({1024, 512}), (ScreenSize{1024, 512}));
    EXPECT_EQ(boundedScreen({1025, 513}), (ScreenSize{1024, 512}));
    EXPECT_EQ(boundedScreen({65535, 65535}), (ScreenSize{1024, 512}));
    EXPECT_EQ(boundedScreen({0, 0}), (ScreenSize{0, 0})) << "a size that cannot be told";
    EXPECT_EQ(boundedScreen({2000, 30}), (ScreenSize{1024, 30})) << "each bound alone";
}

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

TEST(RowsTaken, WrapsAtTheScreensEdgeAndTakesAtLeastOneRow)
{
    struct Case {
        std::size_t columns;
        std::size_t width;
        std::size_t rows;
    };
    const Case cases[] = {
        {0, 80, 1}, {80, 80, 1}, {81, 80, 2}, {160, 80, 2}, {161, 80, 3}, {250, 80, 4}, {9, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowsTaken(c.columns, c.width), c.rows) << c.columns << " in " << c.width;
    }
}

TEST(BackToLineStart, GoesUpTheRowsBeforeTheCursorAtTheScreensWidth)
{
    struct Case {
        std::size_t column;
        std::size_t width;
        std::string_view bytes;
    };
    const Case cases[] = {
        {40, 80, "\r\x1b[J"},          // on the first row: no rows up
        {155, 80, "\r\x1b[1A\x1b[J"},   // the cursor on the second row
        {160, 80, "\r\x1b[2A\x1b[J"},   // a full second row: the cursor on the third
        {155, 60, "\r\x1b[2A\x1b[J"},
        {282, 50, "\r\x1b[5A\x1b[J"},
        {282, 70, "\r\x1b[4A\x1b[J"},
        {5, 0, "\r\x1b[J"},            // no width known: this row only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(backToLineStart(c.column, c.width), c.bytes) << c.column << " in " << c.width;
    }
}

TEST(ColumnsShown, CountsCharactersByTheirWidthAndOtherBytesAsOne)
{
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(columnsShown("key? "), 5u);
    EXPECT_EQ(columnsShown("caf\xc3\xa9"), 4u);      // é: one column
    EXPECT_EQ(columnsShown("\xe4\xb8\xad"), 2u);      // 中: two
    EXPECT_EQ(columnsShown("ca\xe9x"), 4u);           // a byte that is no character: one
    EXPECT_EQ(columnsShown("ca\xf0\x9f\x8d\x8e"), 4u);  // 🍎: two
    EXPECT_EQ(columnsOf(L'\xdce9'), 1u);
    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
