// Unit tests of the table: report lines, order, the three unlink cases and their links.
#include "key_bytes.h"
#include "symbol_table.h"
#include "table_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <pthread.h>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unistd.h>
#include <vector>

using namespace symtab;

using namespace std::string_literals;

namespace {

// Returns the keys in the walk's order, front of the list first, and drops the values, so a test
// that compares only the order need not spell them out.
std::vector<std::string> keysCheckingLinks(const SymbolTable& table)
{
    return entriesCheckingLinks(table).keys;
}

// Gives each test tables of zero, one and three entries that all report into one shared log. A
// report from any of them ends up in the same text, so a test has to take or clear what it has
// caused before it compares the next piece.
class SymbolTableTest : public ::testing::Test {
protected:
    // New entries go in front, so `three` ends up as kiwi, fig, apple: the last key inserted is
    // the head and the first is the tail. Clearing the log at the end drops these four insert
    // reports, which would otherwise lead the first text a test takes.
    void SetUp() override
    {
        one.insertKeyVal("apple", 1);
        three.insertKeyVal("apple", 1);
        three.insertKeyVal("fig", 2);
        three.insertKeyVal("kiwi", 3);
        log.str("");
    }

    // Empties the log as it reads it, so each comparison covers just the reports made since the
    // previous one.
    std::string takeLog()
    {
        std::string text = log.str();
        log.str("");
        return text;
    }

    // Takes the whole log, not only the listing, so it must be empty beforehand: a report still
    // waiting there would come back in front of the listing and fail the comparison.
    std::string listing(const SymbolTable& table)
    {
        table.printMe();
        return takeLog();
    }

    // Declared before the tables because they are constructed with a reference to it. Members are
    // destroyed in reverse order, so it also outlives them.
    std::ostringstream log;
    SymbolTable empty{log};
    SymbolTable one{log};
    SymbolTable three{log};
};

TEST_F(SymbolTableTest, EmptyTableFindsNothingAndListsAnEmptyLine)
{
    EXPECT_EQ(empty.getValue("apple"), -1);
    EXPECT_EQ(empty.findValue("apple"), std::nullopt);
    // Neither lookup may report a miss; of the calls here, only the failed delete below writes a
    // line.
    EXPECT_EQ(takeLog(), "");
    EXPECT_FALSE(empty.deleteKey("apple"));
    EXPECT_EQ(takeLog(), " key apple not found. Abort Delete.\n");
    EXPECT_EQ(listing(empty), "\n");
    EXPECT_EQ(empty.first(), nullptr);
}

TEST(SymbolTableStream, ATableWithNoStreamOfItsOwnReportsOnStandardOutput)
{
    std::ostringstream caught;
    std::streambuf* const standardOutput = std::cout.rdbuf(caught.rdbuf());
    {
        SymbolTable table;
        table.insertKeyVal("pear", 7);
        table.printMe();
    }
    std::cout.rdbuf(standardOutput);
    EXPECT_EQ(caught.str(), "Inserting key:val pear:7\npear:7, \n");
}

TEST_F(SymbolTableTest, InsertPutsNewEntriesInFront)
{
    EXPECT_FALSE(empty.insertKeyVal("pear", 7));
    EXPECT_EQ(takeLog(), "Inserting key:val pear:7\n");
    EXPECT_EQ(listing(three), "kiwi:3, fig:2, apple:1, \n");
    EXPECT_EQ(keysCheckingLinks(three), (std::vector<std::string>{"kiwi", "fig", "apple"}));
    EXPECT_EQ(three.getValue("fig"), 2);
}

TEST_F(SymbolTableTest, OverwriteKeepsTheEntryInPlace)
{
    EXPECT_TRUE(three.insertKeyVal("fig", 9));
    EXPECT_EQ(takeLog(), "Overwrote key fig with value new value = 9\n");
    EXPECT_EQ(listing(three), "kiwi:3, fig:9, apple:1, \n");

    EXPECT_TRUE(three.insertKeyVal("fig", 9));  // the same value still counts as an overwrite
    EXPECT_EQ(takeLog(), "Overwrote key fig with value new value = 9\n");
    EXPECT_EQ(keysCheckingLinks(three), (std::vector<std::string>{"kiwi", "fig", "apple"}));
}

TEST_F(SymbolTableTest, ReinsertAfterDeleteMovesToTheFront)
{
    ASSERT_TRUE(three.deleteKey("apple"));
    // False because the delete really removed the key: this is a fresh insert at the front, not an
    // overwrite at the old place in the tail.
    EXPECT_FALSE(three.insertKeyVal("apple", 3));
    EXPECT_EQ(takeLog(), "Delete key apple:1\nInserting key:val apple:3\n");
    EXPECT_EQ(listing(three), "apple:3, kiwi:3, fig:2, \n");
    EXPECT_EQ(keysCheckingLinks(three), (std::vector<std::string>{"apple", "kiwi", "fig"}));
}

// One position to delete from in the kiwi, fig, apple table. `left` lists the surviving keys from
// the front, and `where` becomes the suffix of the test's name, so it must be unique and made of
// characters valid in an identifier.
struct UnlinkCase {
    const char* where;
    const char* key;
    const char* report;
    std::vector<std::string> left;
    const char* listing;
};

class SymbolTableDeleteTest : public SymbolTableTest,
                              public ::testing::WithParamInterface<UnlinkCase> {};

TEST_P(SymbolTableDeleteTest, UnlinksAndRelinksBothDirections)
{
    const UnlinkCase& c = GetParam();
    EXPECT_TRUE(three.deleteKey(c.key));
    EXPECT_EQ(takeLog(), c.report);
    EXPECT_EQ(keysCheckingLinks(three), c.left);
    EXPECT_EQ(three.getValue(c.key), -1);
    EXPECT_EQ(listing(three), c.listing);

    // The links must still carry inserts and further deletes at every position.
    three.insertKeyVal("new", 4);
    // With "new" in front of two survivors, the first pass deletes from the middle and the second
    // from the tail. In the "head" case that is fig out of new, fig, apple, then apple out of new,
    // apple.
    for (const std::string& key : c.left) {
        EXPECT_TRUE(three.deleteKey(key));
    }
    EXPECT_EQ(keysCheckingLinks(three), (std::vector<std::string>{"new"}));
}

INSTANTIATE_TEST_SUITE_P(
    Positions, SymbolTableDeleteTest,
    ::testing::Values(
        UnlinkCase{"head", "kiwi", "Delete key kiwi:3\n", {"fig", "apple"}, "fig:2, apple:1, \n"},
        UnlinkCase{"middle", "fig", "Delete key fig:2\n", {"kiwi", "apple"}, "kiwi:3, apple:1, \n"},
        UnlinkCase{"tail", "apple", "Delete key apple:1\n", {"kiwi", "fig"}, "kiwi:3, fig:2, \n"}),
    [](const ::testing::TestParamInfo<UnlinkCase>& p) { return std::string(p.param.where); });

TEST_F(SymbolTableTest, DeletingTheOnlyEntryEmptiesTheTable)
{
    EXPECT_TRUE(one.deleteKey("apple"));
    EXPECT_EQ(one.first(), nullptr);
    EXPECT_EQ(takeLog(), "Delete key apple:1\n");
    EXPECT_EQ(listing(one), "\n");
}

TEST_F(SymbolTableTest, DeletingTwiceFailsTheSecondTime)
{
    EXPECT_TRUE(one.deleteKey("apple"));
    EXPECT_FALSE(one.deleteKey("apple"));
    EXPECT_EQ(takeLog(), "Delete key apple:1\n key apple not found. Abort Delete.\n");
}

TEST_F(SymbolTableTest, KeysCompareByteForByte)
{
    // The `s` suffix keeps the bytes after a zero: as plain literals, "a\0b" and "a\0c" would both
    // shrink to "a" and clash with the key that follows them.
    const std::vector<std::string> keys = {"Apple", "APPLE", "apple ", "appl", "",
                                           "a\0b"s, "a\0c"s, "a"s, "\xff\xfe"s, "\x1b[2J"s};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The value is the key's index plus 10, so "a\0b" at index 5 holds 15, "a\0c" holds 16 and
        // "a" holds 17, the numbers checked at the end.
        EXPECT_FALSE(one.insertKeyVal(keys[i], static_cast<std::int32_t>(i + 10)));
    }
    EXPECT_EQ(one.getValue("apple"), 1);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(one.getValue(keys[i]), static_cast<std::int32_t>(i + 10));
    }
    takeLog();
    EXPECT_TRUE(one.deleteKey("a\0b"s));
    EXPECT_EQ(takeLog(), "Delete key a\0b:15\n"s);
    EXPECT_EQ(one.getValue("a\0c"s), 16);
    EXPECT_EQ(one.getValue("a"), 17);
}

TEST_F(SymbolTableTest, KeysWhoseTagsCollideAreStillTwoEntries)
{
    // Two keys with the same 32-bit tag, found among a million random ones: by the birthday
    // bound such a pair turns up within the first hundred thousand or so.
    std::unordered_map<std::uint32_t, std::string> byTag;
    std::string first;
    std::string second;
    std::mt19937_64 random(20261221);
    for (int i = 0; i < 1000000 && second.empty(); ++i) {
        const std::uint64_t bits = random();
        std::string key(sizeof bits, '\0');
        std::memcpy(key.data(), &bits, sizeof bits);
        // When the tag is already present, emplace changes nothing and `at` points to the earlier
        // key, which gives the other half of the pair.
        const auto [at, added] = byTag.emplace(tagOf(key), key);
        if (!added) {
            first = at->second;
            second = std::move(key);
        }
    }
    ASSERT_FALSE(second.empty()) << "no two keys share a tag";
    EXPECT_FALSE(empty.insertKeyVal(first, 1));
    // False means the second key was added as new: an equal tag alone must not turn the insert
    // into an overwrite.
    EXPECT_FALSE(empty.insertKeyVal(second, 2)) << first << " and " << second;
    EXPECT_EQ(empty.getValue(first), 1);
    EXPECT_TRUE(empty.deleteKey(second));
    EXPECT_EQ(empty.getValue(first), 1);
    EXPECT_EQ(empty.getValue(second), -1);
}

TEST_F(SymbolTableTest, MinusOneIsStoredLikeAnyValue)
{
    one.insertKeyVal("m", -1);
    EXPECT_EQ(one.getValue("m"), -1);
    // Here -1 is a stored value inside the optional, while the absent key gives nullopt.
    // getValue() returns -1 for both and cannot tell them apart.
    EXPECT_EQ(one.findValue("m"), -1);
    EXPECT_EQ(one.findValue("absent"), std::nullopt);
    takeLog();
    EXPECT_TRUE(one.deleteKey("m"));
    EXPECT_EQ(takeLog(), "Delete key m:-1\n");
}

TEST_F(SymbolTableTest, NumbersAreWrittenInPlainDecimal)
{
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    empty.insertKeyVal("low", low);
    empty.insertKeyVal("high", high);
    // Shrinks the value from eleven characters to one at the tail, behind "high", so the listing
    // must close up without changing the order.
    empty.insertKeyVal("low", 0);
    EXPECT_EQ(takeLog(), "Inserting key:val low:-2147483648\n"
                         "Inserting key:val high:2147483647\n"
                         "Overwrote key low with value new value = 0\n");
    EXPECT_EQ(listing(empty), "high:2147483647, low:0, \n");
}

TEST(SymbolTableLifetime, DestroysLongTablesWithoutRecursion)
{
    // A destructor that recursed once per entry would need far more than this thread's
    // 64 KiB stack for 5,000 entries.
    std::ostringstream sink;
    // Held by pointer so that the other thread can trigger the destruction through reset(), while
    // the inserts run on this thread's normal stack.
    auto table = std::make_unique<SymbolTable>(sink);
    for (int i = 0; i < 5000; ++i) {
        table->insertKeyVal("k" + std::to_string(i), i);
    }
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // Spread over 5,000 entries, 65,536 bytes leave about 13 for each, less than two 8-byte words
    // per call.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 64 * 1024), 0);
    pthread_t thread;
    // Captures nothing, so it converts to the plain function pointer pthread_create() takes; the
    // table arrives through the argument instead.
    const auto destroy = [](void* owned) -> void* {
        static_cast<std::unique_ptr<SymbolTable>*>(owned)->reset();
        return nullptr;
    };
    // The thread gets the address of the local `table`, which stays valid because the join comes
    // before this function returns.
    ASSERT_EQ(pthread_create(&thread, &attributes, destroy, &table), 0);
    // The check is that the thread got through the destruction without overflowing its stack.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
}

}  // namespace
