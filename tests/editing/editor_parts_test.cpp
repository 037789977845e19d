// The line editor's rules without a terminal: typed input as characters, the paste reader
// and the history search.
#include "history_search.h"
#include "paste_reader.h"
#include "typed_input.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Typed input fed from `chunks`, one per read, then the end of input, or a failure with
// `failure` as its errno when that is not 0.
class FedInput {
public:
    explicit FedInput(std::vector<std::string> chunks_, int failure_ = 0)
        : chunks(std::move(chunks_)), failure(failure_)
    {
    }

    // Every character until the end, as one string.
    std::wstring all()
    {
        std::wstring characters;
        for (wchar_t c = 0; input.next(c);) {
            characters.push_back(c);
        }
        return characters;
    }

    std::vector<std::string> chunks;
    int failure;
    std::size_t next = 0;
    TypedInput input{[this](char* data, std::size_t size, int& reason) -> long {
                         if (next == chunks.size()) {
                             reason = failure;
                             return failure == 0 ? 0 : -1;
                         }
                         const std::string& chunk = chunks[next++];
                         EXPECT_LE(chunk.size(), size);
                         std::memcpy(data, chunk.data(), chunk.size());
                         return static_cast<long>(chunk.size());
                     },
                     [this] { return next < chunks.size(); }};
};

// In UTF-8, whatever the test's own locale is.
class EditorParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, saved.c_str()); }

private:
    std::string saved;
};

TEST_F(EditorParts, TypedInputDecodesAcrossReadsAndKeepsEveryByte)
{
    // "é" split between two reads, a byte that is no character, and a sequence cut short by
    // the end of input.
    FedInput fed({"ab\xc3", "\xa9", "\xff", "x\xe2\x82"});
    EXPECT_EQ(fed.all(), L"ab\u00e9\xdcffx\xdce2\xdc82");
    EXPECT_EQ(fed.input.end(), TypedInput::End::input);
    wchar_t c = 0;
    EXPECT_FALSE(fed.input.next(c)) << "the end is final";
}

TEST_F(EditorParts, TypedInputHandsOverQueuedCharactersFirstAndSaysWhatIsReady)
{
    FedInput fed({"ab", "c"});
    wchar_t c = 0;
    ASSERT_TRUE(fed.input.next(c));
    EXPECT_EQ(c, L'a');
    fed.input.handOverFirst(L"XY");
    fed.input.handOverFirst(L"W");  // in front of what is queued already
    EXPECT_TRUE(fed.input.moreTypedNow());
    EXPECT_EQ(fed.all(), L"WXYbc");
    EXPECT_FALSE(fed.input.moreTypedNow());

    FedInput ready({"a", "b"});
    ASSERT_TRUE(ready.input.next(c));
    EXPECT_TRUE(ready.input.moreTypedNow()) << "a second read is ready";
    ASSERT_TRUE(ready.input.next(c));
    EXPECT_FALSE(ready.input.moreTypedNow()) << "nothing more to read";
}

TEST_F(EditorParts, TypedInputTellsAFailureAndAStopFromTheEnd)
{
    FedInput failed({"a"}, EIO);
    EXPECT_EQ(failed.all(), L"a");
    EXPECT_EQ(failed.input.end(), TypedInput::End::failure);
    EXPECT_EQ(failed.input.failure(), EIO);

    TypedInput stopped([](char*, std::size_t, int& reason) {
        reason = 0;
        return -1L;
    }, [] { return false; });
    wchar_t c = 0;
    EXPECT_FALSE(stopped.next(c));
    EXPECT_EQ(stopped.end(), TypedInput::End::stop);
}

TEST_F(EditorParts, TypedInputGoesOnAfterAnInterruptWithASequenceBegunKept)
{
    // The first byte of "é", an interrupt, then the second byte: the character comes whole.
    int reads = 0;
    TypedInput input([&reads](char* data, std::size_t, int& reason) -> long {
        switch (reads++) {
        case 0: data[0] = '\xc3'; return 1;
        case 1: reason = TypedInput::interrupted; return -1;
        case 2: data[0] = '\xa9'; return 1;
        default: return 0;
        }
    }, [] { return false; });
    wchar_t c = 0;
    EXPECT_FALSE(input.next(c));
    EXPECT_EQ(input.end(), TypedInput::End::interrupt);
    ASSERT_TRUE(input.next(c)) << "an interrupt is not the end";
    EXPECT_EQ(c, L'\u00e9');
    EXPECT_FALSE(input.next(c));
    EXPECT_EQ(input.end(), TypedInput::End::input);
}

// What a paste of `characters` gives: each line's text, with "|" where a line ends and "$"
// where the paste does, or "..." when it has not ended by the end of the characters.
std::wstring pasted(std::wstring_view characters)
{
    PasteReader reader;
    std::wstring steps;
    for (const wchar_t c : characters) {
        switch (reader.take(c)) {
        case PasteReader::Step::more:
            break;
        case PasteReader::Step::lineEnd:
            steps += reader.takeText() + L"|";
            break;
        case PasteReader::Step::pasteEnd:
            return steps + reader.takeText() + L"$";
        }
    }
    return steps + reader.takeText(true) + L"...";
}

TEST_F(EditorParts, PasteReaderFindsTheEndMarkWhereverItStarts)
{
    struct Case {
        std::wstring_view characters;
        std::wstring_view steps;
    };
    const Case cases[] = {
        {L"ab 5\x1b[201~", L"ab 5$"},
        {L"a 1\rb 2\n\x1b[201~", L"a 1|b 2|$"},
        {L"\t\x1b[201~tail", L"\t$"},
        // A lone Escape, or the start of the mark, just before the mark itself.
        {L"zz\x1b\x1b[201~", L"zz\x1b$"},
        {L"zz\x1b[2\x1b[201~", L"zz\x1b[2$"},
        {L"zz\x1b[20\x1b[201~", L"zz\x1b[20$"},
        // A mark broken off by another character is text, and so is that character.
        {L"\x1b[20x\x1b[201~", L"\x1b[20x$"},
        {L"\x1b[200~\x1b[201~", L"\x1b[200~$"},
        // Input that ends inside the paste keeps all it had, a part of the mark included.
        {L"ab\x1b[2", L"ab\x1b[2..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pasted(c.characters), c.steps);
    }
}

// A search over these lines, newest first, started from "abc" with the cursor at its end.
HistorySearch searchOf(HistorySearch::Direction direction = HistorySearch::Direction::older)
{
    return HistorySearch({L"peach 8", L"pear 7", L"pepper pe 3", L"apple 1"}, L"abc", 3,
                         direction);
}

TEST_F(EditorParts, HistorySearchFindsOlderMatchesAsThePatternGrows)
{
    HistorySearch search = searchOf();
    EXPECT_EQ(search.line(), L"abc");
    EXPECT_EQ(search.prompt(), L"(reverse-i-search)`': ");
    search.type(L'p');
    EXPECT_EQ(search.line(), L"peach 8");
    EXPECT_EQ(search.cursor(), 0u);
    search.type(L'e');
    search.type(L'a');
    EXPECT_EQ(search.line(), L"peach 8") << "still matches: stays";
    search.type(L'r');
    EXPECT_EQ(search.line(), L"pear 7");
    EXPECT_EQ(search.prompt(), L"(reverse-i-search)`pear': ");
    search.type(L'q');
    EXPECT_TRUE(search.failed());
    EXPECT_EQ(search.line(), L"pear 7") << "the last match stays shown";
    EXPECT_EQ(search.prompt(), L"(failed reverse-i-search)`pearq': ");
    search.erase();
    EXPECT_FALSE(search.failed());
    EXPECT_EQ(search.prompt(), L"(reverse-i-search)`pear': ");
    search.erase();
    search.erase();
    EXPECT_EQ(search.line(), L"peach 8") << "back where the shorter pattern stood";
    EXPECT_EQ(search.startLine(), L"abc");
    EXPECT_EQ(search.startCursor(), 3u);
}

TEST_F(EditorParts, HistorySearchWithNothingTypedRecallsNothingAndStaysWhereItStarted)
{
    // Backspace and Ctrl-R again before any character: the line stays the one being edited.
    HistorySearch search = searchOf();
    search.erase();
    search.again(HistorySearch::Direction::older);
    search.again(HistorySearch::Direction::newer);
    search.erase();
    EXPECT_EQ(search.line(), L"abc");
    EXPECT_EQ(search.cursor(), 3u);
    EXPECT_FALSE(search.failed());
    EXPECT_EQ(search.prompt(), L"(i-search)`': ");
    search.again(HistorySearch::Direction::older);
    search.type(L'p');
    EXPECT_EQ(search.line(), L"peach 8") << "the search still works after them";
}

TEST_F(EditorParts, HistorySearchMatchesAtALinesVeryEndAndAWholeLine)
{
    // "ab" ends the newest line; Ctrl-S comes back to it from the older one.
    HistorySearch search({L"zz ab", L"ab zz"}, L"", 0, HistorySearch::Direction::older);
    search.type(L'a');
    search.type(L'b');
    EXPECT_EQ(search.line(), L"zz ab");
    EXPECT_EQ(search.cursor(), 3u);
    search.again(HistorySearch::Direction::older);
    EXPECT_EQ(search.line(), L"ab zz");
    search.again(HistorySearch::Direction::newer);
    EXPECT_EQ(search.line(), L"zz ab");
    EXPECT_EQ(search.cursor(), 3u);
    EXPECT_FALSE(search.failed());
    // A pattern as long as a whole line finds that line.
    HistorySearch whole({L"pear"}, L"", 0, HistorySearch::Direction::older);
    for (const wchar_t c : std::wstring(L"pear")) {
        whole.type(c);
    }
    EXPECT_EQ(whole.line(), L"pear");
    EXPECT_FALSE(whole.failed());
}

TEST_F(EditorParts, HistorySearchGoesOnAcrossMatchesInALineAndBack)
{
    HistorySearch search = searchOf();
    search.type(L'p');
    search.type(L'e');
    const auto where = [&search] {
        return search.line().substr(0, 4) + L"@" + std::to_wstring(search.cursor());
    };
    std::vector<std::wstring> older;
    for (int i = 0; i < 4; ++i) {
        search.again(HistorySearch::Direction::older);
        older.push_back(where() + (search.failed() ? L"!" : L""));
    }
    // "pepper pe 3" holds "pe" three times: from the right, as Ctrl-R goes further back.
    EXPECT_EQ(older, (std::vector<std::wstring>{L"pear@0", L"pepp@7", L"pepp@3", L"pepp@0"}));
    search.again(HistorySearch::Direction::older);
    EXPECT_TRUE(search.failed()) << "apple 1 holds no \"pe\"";
    EXPECT_EQ(where(), L"pepp@0");
    search.again(HistorySearch::Direction::newer);
    EXPECT_EQ(where(), L"pepp@3");
    EXPECT_EQ(search.prompt(), L"(i-search)`pe': ");
    search.again(HistorySearch::Direction::newer);
    search.again(HistorySearch::Direction::newer);
    search.again(HistorySearch::Direction::newer);
    EXPECT_EQ(where(), L"peac@0");
    search.again(HistorySearch::Direction::newer);
    EXPECT_TRUE(search.failed()) << "nothing is newer than the newest line";
}

TEST_F(EditorParts, HistorySearchWithNothingToSearch)
{
    HistorySearch empty({}, L"k", 1, HistorySearch::Direction::older);
    empty.type(L'x');
    EXPECT_TRUE(empty.failed());
    EXPECT_EQ(empty.line(), L"k");
    EXPECT_EQ(empty.cursor(), 1u);
    HistorySearch newer = searchOf(HistorySearch::Direction::newer);
    newer.type(L'p');
    EXPECT_TRUE(newer.failed()) << "a forward search starts below the newest line";
    newer.again(HistorySearch::Direction::older);
    EXPECT_EQ(newer.line(), L"peach 8");
}

}  // namespace
