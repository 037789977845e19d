// The readline commands the editor adds, without a terminal: where the word keys stop, what
// each kill takes, Alt-t, the last word for Alt-., and undo.
#include "line_edits.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// "text|more" as a line with its cursor at the bar, and back.
LinePlace at(std::wstring_view marked)
{
    const std::size_t bar = marked.find(L'|');
    return {std::wstring(marked.substr(0, bar)) + std::wstring(marked.substr(bar + 1)), bar};
}

std::wstring shown(const LinePlace& place)
{
    return place.line.substr(0, place.cursor) + L"|" + place.line.substr(place.cursor);
}

TEST(LineEdits, WordKeysStopAtPunctuation)
{
    struct Case {
        std::wstring_view before;
        std::wstring_view back;
        std::wstring_view forward;
    };
    const Case cases[] = {
        {L"foo-bar|", L"foo-|bar", L"foo-bar|"},
        {L"|foo-bar", L"|foo-bar", L"foo|-bar"},
        {L"foo-|bar", L"|foo-bar", L"foo-bar|"},
        {L"ab  cd|", L"ab  |cd", L"ab  cd|"},
        {L"ab|  cd", L"|ab  cd", L"ab  cd|"},
        {L"caf\u00e9.x|", L"caf\u00e9.|x", L"caf\u00e9.x|"},  // é is a letter
    };
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (const Case& c : cases) {
        const LinePlace place = at(c.before);
        EXPECT_EQ(shown({place.line, wordStartBefore(place.line, place.cursor)}), c.back) << ::testing::PrintToString(std::wstring(c.before));
        EXPECT_EQ(shown({place.line, wordEndAfter(place.line, place.cursor)}), c.forward) << ::testing::PrintToString(std::wstring(c.before));
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(LineEdits, EachKillTakesItsPartAndSaysWhatItTook)
{
    struct Case {
        const char* what;
        Kill (*how)(const LinePlace&);
        std::wstring_view before;
        std::wstring_view after;
        std::wstring_view killed;
    };
    const Case cases[] = {
        {"Alt-d", killWordAfter, L"|foo-bar", L"|-bar", L"foo"},
        {"Alt-d", killWordAfter, L"foo|-bar x", L"foo| x", L"-bar"},
        {"Alt-Backspace", killWordBefore, L"foo-bar|", L"foo-|", L"bar"},
        {"Ctrl-W", killBackToSpace, L"ab foo-bar|", L"ab |", L"foo-bar"},
        {"Ctrl-W", killBackToSpace, L"ab foo  |", L"ab |", L"foo  "},
        {"Ctrl-U", killToStart, L"abc |def", L"|def", L"abc "},
        {"Ctrl-K", killToEnd, L"abc |def", L"abc |", L"def"},
        {"Ctrl-W", killBackToSpace, L"|abc", L"|abc", L""},
    };
    for (const Case& c : cases) {
        const Kill done = c.how(at(c.before));
        EXPECT_EQ(shown(done.after), c.after) << c.what << " on " << ::testing::PrintToString(std::wstring(c.before));
        EXPECT_EQ(done.killed, c.killed) << c.what << " on " << ::testing::PrintToString(std::wstring(c.before));
    }
    EXPECT_EQ(shown(insertAt(at(L"ab|cd"), L"XY")), L"abXY|cd");
}

TEST(LineEdits, AltTSwapsTheWordsAroundTheCursor)
{
    struct Case {
        std::wstring_view before;
        std::wstring_view after;
    };
    const Case cases[] = {
        {L"ab cd|", L"cd ab|"},       // at the end: the last two words
        {L"ab| cd", L"cd ab|"},       // between them
        {L"a|b cd", L"a|b cd"},       // inside the first: readline finds one word, and rings
        {L"x ab|, cd", L"x cd, ab|"},  // the word before drags past the word after
        {L"x ab, cd| y", L"x ab, y cd|"},
        {L"ab|", L"ab|"},             // one word: nothing to swap
        {L"|", L"|"},
        {L"|-ab cd", L"|-ab cd"},     // at the start, punctuation first: nothing before to swap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(transposeWords(at(c.before))), c.after) << ::testing::PrintToString(std::wstring(c.before));
    }
}

TEST(LineEdits, TheLastWordIsTheLastToken)
{
    EXPECT_EQ(lastWordOf(L"pear 7"), L"7");
    EXPECT_EQ(lastWordOf(L"pear 7  "), L"7");
    EXPECT_EQ(lastWordOf(L"a-b,c"), L"a-b,c");
    EXPECT_EQ(lastWordOf(L""), L"");
    EXPECT_EQ(lastWordOf(L" \t "), L"");
    // Characters whose low byte is a separator's are no separators: only the six bytes are.
    EXPECT_EQ(lastWordOf(L"x ab\u0120cd"), L"ab\u0120cd");
    EXPECT_EQ(lastWordOf(L"x ab\u2009cd"), L"ab\u2009cd");
    EXPECT_EQ(killBackToSpace(at(L"x ab\u0120cd|")).killed, L"ab\u0120cd");
}

TEST(LineEdits, UndoTakesBackARunOfTypingAtOnceAndEachOtherChangeAlone)
{
    UndoHistory history;
    history.beforeKey(at(L"|"), true);  // "a", "b", "c" typed: one change
    history.beforeKey(at(L"a|"), true);
    history.beforeKey(at(L"ab|"), true);
    history.beforeKey(at(L"abc|"), false);  // Ctrl-W
    EXPECT_EQ(history.undo(at(L"|")), at(L"abc|"));
    EXPECT_EQ(history.undo(at(L"abc|")), at(L"|"));
    EXPECT_EQ(history.undo(at(L"|")), std::nullopt);
    // Typing, then a cursor move: undo takes back the typing, not only the move.
    history.clear();
    history.beforeKey(at(L"|"), true);
    history.beforeKey(at(L"a|"), true);
    history.beforeKey(at(L"ab|"), true);
    history.beforeKey(at(L"abc|"), false);  // Left
    EXPECT_EQ(history.undo(at(L"ab|c")), at(L"|"));
    // A key that changes nothing is no change to undo.
    history.beforeKey(at(L"xy|"), false);
    history.beforeKey(at(L"x|y"), false);  // Left
    EXPECT_EQ(history.undo(at(L"|y")), at(L"x|y"));
    history.clear();
    EXPECT_EQ(history.undo(at(L"x|y")), std::nullopt);
}

}  // namespace
