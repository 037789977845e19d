// Key completion without a terminal: the word under the cursor, candidates, the shared part,
// and what each Tab does.
#include "editor_screen.h"
#include "key_completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>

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
    // A character of four bytes, 🍎, whole or not at all.
    EXPECT_EQ(completeWord("x", {"x\xf0\x9f\x8d\x8e" "1", "x\xf0\x9f\x8d\x8e" "2"}).addition,
              "\xf0\x9f\x8d\x8e");
    EXPECT_EQ(completeWord("x", {"x\xf0\x9f\x8d\x8e", "x\xf0\x9f\x8d\x8f"}).addition, "");
    // A word that itself ends inside a character is never cut back.
    EXPECT_EQ(completeWord("caf\xc3", {"caf\xc3\xa9", "caf\xc3\xa0"}).addition, "");
    // Nor does it get a byte of the character after it: the euro sign and subscript one share
    // two of their three bytes.
    EXPECT_EQ(completeWord("ca\xe2", {"ca\xe2\x82\xac", "ca\xe2\x82\x81"}).addition, "");
}

TEST(CompleteWord, LeavesOutKeysALineCannotHold)
{
    const std::string withNul = "k\0ey"s;
    EXPECT_TRUE(completeWord("k", {withNul}).candidates.empty());
}

TEST(PlaceCompletion, InsideAWordAddsNoSpaceAndSkipsWhatIsThereAlready)
{
    struct Case {
        std::string_view addition;
        std::string_view afterCursor;
        std::size_t skip;
        std::string_view insert;
    };
    const Case cases[] = {
        {"nana ", "", 0, "nana "},        // at the line's end: the word and a space
        {"nana ", " 5", 0, "nana "},      // before a separator: the same
        {"nana ", "XYZ", 0, "nana"},      // "ba|XYZ": inside a word, no space
        {"ig ", "ig", 2, ""},             // "f|ig": what follows is the completion itself
        {"ig ", "ig 5", 2, ""},           // "f|ig 5": moved over; the space is there already
        {"igs ", "ig", 2, "s"},           // part of it is there: the rest goes in
        {"p", "ple", 1, ""},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa8", 0, "\xc3\xa9t\xc3\xa9"},  // é and è share a byte
    };
    for (const Case& c : cases) {
        const TabEdit edit = placeCompletion(c.addition, c.afterCursor);
        EXPECT_EQ(edit.skip, c.skip) << c.addition << " before " << c.afterCursor;
        EXPECT_EQ(edit.insert, c.insert) << c.addition << " before " << c.afterCursor;
    }
}

TEST(CharacterStart, MovesBackOnlyOutOfTheMiddleOfAWholeCharacter)
{
    struct Case {
        std::string_view text;
        std::size_t at;
        std::size_t start;
    };
    const Case cases[] = {
        {"ab", 1, 1},
        {"a\xc3\xa9", 2, 1},                  // inside é
        {"a\xc3\xa9", 3, 3},                  // after it
        {"a\xe2\x82\xac", 3, 1},             // inside the euro sign, either byte
        {"a\xe2\x82\xac", 2, 1},
        {"x\xf0\x9f\x8d\x8e", 4, 1},         // a character of four bytes
        {"caf\xe9", 4, 4},                    // a Latin-1 byte: a character of its own
        {"caf\xe9x", 4, 4},
        {"a\xc3", 2, 2},                      // a lead byte that nothing finishes
        {"a\xe2\x82" "b", 3, 3},              // a sequence broken off: its bytes stand alone
        {"\x82\x82", 1, 1},                   // continuation bytes with no lead
        {"\xc0\x80", 1, 1},                   // no valid lead: an overlong NUL
    };
    for (const Case& c : cases) {
        EXPECT_EQ(characterStart(c.text, c.at), c.start) << ::testing::PrintToString(c.text) << " at " << c.at;
    }
}

TEST(CompleteWord, CarriesEveryByteOfAKeyThatIsNotUtf8)
{
    EXPECT_EQ(completeWord("caf", {"caf\xe9"}).addition, "\xe9 ");
    EXPECT_EQ(completeWord("c", {"caf\xe9", "caf\xe9x"}).addition, "af\xe9");
    EXPECT_EQ(completeWord("k", {"k\xe2\x82" "a", "k\xe2\x82" "b"}).addition, "\xe2\x82");
    const TabEdit edit = placeCompletion("\xe9 ", "\xe9 5");
    EXPECT_EQ(edit.skip, 1u);
    EXPECT_EQ(edit.insert, "");
}

TEST(TabPresses, ListsOnlyWhereTheLastTabLeftTheLine)
{
    TabPresses tabs;
    const std::vector<std::string_view> keys = {"apple", "apricot", "banana"};
    const TabPresses::Place typedA{L"a", 1};
    const TabPresses::Place typedAp{L"ap", 2};
    // "a": the shared "p" goes in, and the next Tab there lists.
    Completion completion = completeWord("a", keys);
    EXPECT_EQ(tabs.press(completion, typedA), TabPresses::Action::insert);
    tabs.inserted(completion, typedAp);
    completion = completeWord("ap", keys);
    EXPECT_EQ(tabs.press(completion, typedAp), TabPresses::Action::list);
    // Elsewhere, nothing to add: the bell first, then the list at the same place.
    const TabPresses::Place moved{L"ap ", 2};
    EXPECT_EQ(tabs.press(completion, moved), TabPresses::Action::bell);
    EXPECT_EQ(tabs.press(completion, moved), TabPresses::Action::list);
    // A unique completion leaves nothing to list; no candidates ring the bell.
    completion = completeWord("b", keys);
    EXPECT_EQ(tabs.press(completion, {L"b", 1}), TabPresses::Action::insert);
    tabs.inserted(completion, {L"banana ", 7});
    EXPECT_EQ(tabs.press(completeWord("", keys), {L"banana ", 7}), TabPresses::Action::bell);
    EXPECT_EQ(tabs.press(completeWord("z", keys), {L"z", 1}), TabPresses::Action::bell);
}

TEST(TabPresses, ListsOnlyStraightAfterTheTabBeforeIt)
{
    // "ap", Tab (the bell), then "r" and Backspace: the line is where the bell left it, but
    // keys came between, so the next Tab rings again before the one after it lists.
    TabPresses tabs;
    const Completion completion = completeWord("ap", {"apple", "apricot"});
    const TabPresses::Place typedAp{L"ap", 2};
    EXPECT_EQ(tabs.press(completion, typedAp), TabPresses::Action::bell);
    for (const wchar_t key : {L'r', L'\x7f'}) {
        tabs.keyTaken(key);
    }
    EXPECT_EQ(tabs.press(completion, typedAp), TabPresses::Action::bell);
    tabs.keyTaken(L'\t');
    EXPECT_EQ(tabs.press(completion, typedAp), TabPresses::Action::list);
    // After a completion that left several candidates, too.
    const Completion fromA = completeWord("a", {"apple", "apricot"});
    EXPECT_EQ(tabs.press(fromA, {L"a", 1}), TabPresses::Action::insert);
    tabs.inserted(fromA, typedAp);
    tabs.keyTaken(L'\x1b');
    EXPECT_EQ(tabs.press(completion, typedAp), TabPresses::Action::bell);
}

std::size_t bytes(std::string_view key)
{
    return key.size();
}

TEST(CandidateListing, SortsBytewiseAndFillsColumnsDownward)
{
    // Widest key 6, so columns of 8: three fit in 24, and 7 keys take 3 rows.
    const std::string listing = candidateListing(
        {"kiwi", "fig", "apple", "\xc3\xa9t\xc3\xa9", "banana", "cherry", "date"}, 24, bytes);
    EXPECT_EQ(listing,
              "apple   date    \xc3\xa9t\xc3\xa9\n"
              "banana  fig\n"
              "cherry  kiwi\n")
        << "bytes above 0x7F sort after ASCII";
}

TEST(CandidateListing, NeverReachesTheLastColumnNorBreaksAKey)
{
    struct Case {
        std::size_t width;
        std::string listing;
    };
    // Keys of 3 and 4 bytes: columns of 6.
    const Case cases[] = {
        {12, "abc   abcd\n"},  // two columns end at 10, short of the edge
        {11, "abc\nabcd\n"},   // 6 + 4 would end at the edge itself
        {3, "abc\nabcd\n"},    // narrower than a key: one column, the key whole
        {0, "abc\nabcd\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(candidateListing({"abcd", "abc"}, c.width, bytes), c.listing) << c.width;
    }
    EXPECT_EQ(candidateListing({"only"}, 80, bytes), "only\n");
}

TEST(CandidateListing, PadsByTheWidthShownNotTheBytes)
{
    // "é" is two bytes in one column.
    const auto characters = [](std::string_view key) {
        return static_cast<std::size_t>(std::ranges::count_if(
            key, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }));
    };
    EXPECT_EQ(candidateListing({"\xc3\xa9", "ab", "cd"}, 8, characters), "ab  \xc3\xa9\ncd\n");
}

TEST(CandidateListing, CountsAByteThatIsNoCharacterAsOneColumn)
{
    // As the editor measures keys on the screen: "ca\xe9x" takes 4 columns, the byte 0xE9 one
    // of them; "ca🍎" takes 4, the apple two.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    EXPECT_EQ(candidateListing({"ca\xe9x", "ca\xf0\x9f\x8d\x8e", "cab"}, 20, &columnsShown),
              "cab   ca\xe9x  ca\xf0\x9f\x8d\x8e\n");
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(ListingQuestion, AsksWithTheCountAndTakesReadlinesAnswers)
{
    EXPECT_EQ(listingQuestion(2000), "Display all 2000 possibilities? (y or n)");
    for (const wchar_t yes : {L'y', L'Y', L' '}) {
        EXPECT_EQ(answerTo(yes), Answer::yes) << static_cast<int>(yes);
    }
    for (const wchar_t no : {L'n', L'N', L'\x7f', L'\x07'}) {
        EXPECT_EQ(answerTo(no), Answer::no) << static_cast<int>(no);
    }
    for (const wchar_t neither : {L'x', L'\r', L'\t', L'\x1b'}) {
        EXPECT_EQ(answerTo(neither), Answer::neither) << static_cast<int>(neither);
    }
}

}  // namespace
