// Key completion without a terminal: the word under the cursor, candidates, the shared part.
#include "key_completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

TEST(WordBeforeCursor, StartsAfterTheLastSeparator)
{
    EXPECT_EQ(wordBeforeCursor("pear 7 ap"), "ap");
    EXPECT_EQ(wordBeforeCursor("a\tb"), "b");
    EXPECT_EQ(wordBeforeCursor("ab "), "");
    EXPECT_EQ(wordBeforeCursor(""), "");
}

TEST(CompleteWord, AddsWhatTheCandidatesShare)
{
    const std::vector<std::string_view> keys = {"banana", "apricot", "apple"};
    struct Case {
        std::string word;
        std::string addition;
        std::size_t candidates;
    };
    const Case cases[] = {
        {"b", "anana ", 1},   // the only candidate, whole, and a space
        {"a", "p", 2},        // as far as apricot and apple agree
        {"ap", "", 2},        // nothing more to add: the caller lists them
        {"apple", " ", 1},    // complete already: only the space
        {"c", "", 0},
        {"", "", 3},
    };
    for (const Case& c : cases) {
        const Completion completion = completeWord(c.word, keys);
        EXPECT_EQ(completion.addition, c.addition) << c.word;
        EXPECT_EQ(completion.candidates.size(), c.candidates) << c.word;
    }
    EXPECT_EQ(completeWord("a", keys).candidates, (std::vector<std::string_view>{"apricot", "apple"}))
        << "in the table's order";
}

TEST(CompleteWord, StopsBeforeACharacterCutInTwo)
{
    // crème and crèpe share the two bytes of "è"; café and cafà share one byte of their last.
    EXPECT_EQ(completeWord("c", {"cr\xc3\xa8me", "cr\xc3\xa8pe"}).addition, "r\xc3\xa8");
    EXPECT_EQ(completeWord("c", {"caf\xc3\xa9", "caf\xc3\xa0"}).addition, "af");
    // A word that itself ends inside a character is never cut back.
    EXPECT_EQ(completeWord("caf\xc3", {"caf\xc3\xa9", "caf\xc3\xa0"}).addition, "");
}

TEST(CompleteWord, LeavesOutKeysALineCannotHold)
{
    const std::string withNul = "k\0ey"s;
    EXPECT_TRUE(completeWord("k", {withNul}).candidates.empty());
}

TEST(WholeCharacters, CutsOnlyAnUnfinishedLastCharacter)
{
    EXPECT_EQ(wholeCharacters("ab"), "ab");
    EXPECT_EQ(wholeCharacters("a\xc3"), "a");
    EXPECT_EQ(wholeCharacters("a\xc3\xa9"), "a\xc3\xa9");
    EXPECT_EQ(wholeCharacters("a\xe2\x82"), "a");
    EXPECT_EQ(wholeCharacters("a\xe2\x82\xac"), "a\xe2\x82\xac");
    EXPECT_EQ(wholeCharacters("\x82"), "\x82") << "continuation bytes alone are left alone";
}

}  // namespace
