// The listing line the table keeps: after every change it must be the listing rendered from
// the list itself, and at its limit a change that does not fit must leave it as it was.
#include "listing_line.h"
#include "symbol_table.h"
#include "table_walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace symtab;

using namespace std::string_literals;

namespace {

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// One value of every width the line can hold, 1 to 11 bytes, and both signs.
const std::vector<std::int32_t> everyWidth = {0,       -7,         42,       -420,
                                              9999,    -10000,     123456,   -1234567,
                                              99999999, -100000000, 1000000000, int32Max,
                                              int32Min};


class KeptListing : public ::testing::Test {
protected:
    std::string listed()
    {
        log.str("");
        table.printMe();
        return log.str();
    }

    // The line is in step with the list; `what` says after which change.
    void expectInStep(const std::string& what)
    {
        const std::string line = listed();
        const std::string expected = listingOf(entriesCheckingLinks(table));
        EXPECT_TRUE(line == expected) << "after " << what << ":\n  line " << line.substr(0, 300)
                                      << "\n  list " << expected.substr(0, 300);
    }

    std::ostringstream log;
    SymbolTable table{log};
};

TEST_F(KeptListing, OverwritesChangeTheWidthEitherWayAtTheHeadMiddleAndTail)
{
    // Three entries; the one at each place goes from every width to every width, so the
    // newer part of the line moves by every distance, forward and back.
    const std::vector<std::string> keys = {"tail", "middle", "head"};
    for (const std::string& key : keys) {
        table.insertKeyVal(key, 5);
    }
    for (const std::string& key : keys) {
        for (const std::int32_t from : everyWidth) {
            for (const std::int32_t to : everyWidth) {
                table.insertKeyVal(key, from);
                table.insertKeyVal(key, to);
                expectInStep(key + " from " + std::to_string(from) + " to " + std::to_string(to));
            }
        }
    }
}

TEST_F(KeptListing, DeletesCutExactlyTheirEntryAtTheHeadMiddleAndTail)
{
    for (std::size_t place = 0; place < 3; ++place) {
        for (const std::int32_t value : everyWidth) {
            const std::vector<std::string> keys = {"c", "bb", "aaa"};
            for (std::size_t i = 0; i < keys.size(); ++i) {
                table.insertKeyVal(keys[i], i == place ? value : -1234);
            }
            table.deleteKey(keys[place]);
            expectInStep("deleting " + keys[place] + ":" + std::to_string(value));
            for (const std::string& key : keys) {
                table.deleteKey(key);
            }
            EXPECT_EQ(listed(), "\n");
        }
    }
}

TEST_F(KeptListing, KeysOfAnyBytesAndLength)
{
    std::vector<std::string> keys = {""s,       "\0"s,     "a\0b"s,   "\n"s,     "\r\n"s,
                                     "\xff\x80"s, "caf\xc3\xa9"s, ":"s, ", "s,  "k:1, "s,
                                     std::string(100000, 'L')};
    for (std::size_t length = 1; length <= 40; ++length) {
        keys.push_back(std::string(length, static_cast<char>('a' + length % 26)));
    }
    std::int32_t value = 1;
    for (const std::string& key : keys) {
        table.insertKeyVal(key, value);
        value = static_cast<std::int32_t>(std::int64_t{value} * -7 % 1000000007);
    }
    expectInStep("inserting every key");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        table.insertKeyVal(keys[i], everyWidth[i % everyWidth.size()]);
        expectInStep("overwriting key " + std::to_string(i));
    }
    for (std::size_t i = 0; i < keys.size(); i += 2) {
        table.deleteKey(keys[i]);
        expectInStep("deleting key " + std::to_string(i));
    }
}

TEST_F(KeptListing, StaysInStepThroughARandomRunAcrossManyPages)
{
    // Inserts, overwrites and deletes at random over keys of 1 to 300 bytes, until the line
    // has grown across dozens of pages and shrunk again, checked after every command.
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> keyOf(0, 399);
    std::uniform_int_distribution<int> command(0, 9);
    for (int i = 0; i < 6000; ++i) {
        const int k = keyOf(random);
        const std::string key(static_cast<std::size_t>(1 + k * 3 % 300), static_cast<char>('!' + k % 90));
        const std::string name = key.substr(0, 1) + std::to_string(key.size());
        if (command(random) < (i < 4000 ? 8 : 3)) {
            const std::int32_t value = everyWidth[random() % everyWidth.size()];
            table.insertKeyVal(key, value);
            expectInStep("inserting " + name + ":" + std::to_string(value));
        } else {
            table.deleteKey(key);
            expectInStep("deleting " + name);
        }
        if (HasFailure()) {
            return;
        }
    }
}

// The line on its own, with a small limit standing in for the end of memory.
TEST(ListingLineLimit, AChangeThatDoesNotFitThrowsAndLeavesTheLineAsItWas)
{
    // The newline, "k:1, " and "j:1000000000, ": 1 + 5 + 14 bytes, the whole limit.
    ListingLine line(20);
    line.prepend("k", 1);
    line.prepend("j", 1000000000);
    const std::string full = "j:1000000000, k:1, \n";
    ASSERT_EQ(line.text(), full);

    EXPECT_THROW(line.prepend("i", 1), std::bad_alloc);
    EXPECT_EQ(line.text(), full);
    EXPECT_THROW(line.rewrite(14, 1, 1, 10), std::bad_alloc);  // one byte wider
    EXPECT_EQ(line.text(), full);

    line.rewrite(0, 1, 1000000000, 5);  // nine bytes narrower always fits
    EXPECT_EQ(line.text(), "j:5, k:1, \n");
    line.rewrite(5, 1, 1, 123456789);  // eight of them back, then the ninth
    line.rewrite(5, 1, 123456789, 1000000000);
    EXPECT_EQ(line.text(), "j:5, k:1000000000, \n");
    EXPECT_THROW(line.rewrite(0, 1, 5, 10), std::bad_alloc);
    EXPECT_EQ(line.text(), "j:5, k:1000000000, \n");

    line.cut(0, 5);
    line.prepend("i", 1);  // exactly the room the cut left
    EXPECT_EQ(line.text(), "i:1, k:1000000000, \n");
}

TEST(ListingLineLimit, GrowsPageByPageUpToALimitThatIsNotAWholePage)
{
    // Entries of 100 bytes fill one page, then two, then four, where the limit, three pages
    // and ten bytes, stops them: the region it may take is rounded up to whole pages.
    const std::size_t limit = 3 * 4096 + 10;
    ListingLine line(limit);
    std::string expected = "\n";
    const std::string key(96, 'k');
    while (true) {
        try {
            line.prepend(key, 1);
        } catch (const std::bad_alloc&) {
            break;
        }
        expected.insert(0, key + ":1, ");
        ASSERT_LE(expected.size(), limit);
    }
    EXPECT_GT(expected.size() + 100, limit) << "refused while there was room";
    EXPECT_TRUE(line.text() == expected);
}

TEST(ListingLineLimit, ALimitBelowTheNewlineStillHoldsTheEmptyLine)
{
    ListingLine line(0);
    EXPECT_THROW(line.prepend("", 0), std::bad_alloc);
    EXPECT_EQ(line.text(), "\n");
}

}  // namespace
