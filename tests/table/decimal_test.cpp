// Numbers' text and the width it is told to have, against the standard library's text, on
// every edge and a large sample.
#include "decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace symtab;

namespace {

// What writeDecimal() wrote, with a check that it stayed inside its room and that
// decimalWidth() tells its length.
std::string formatted(std::int32_t value)
{
    char room[maxDecimalSize + 1];
    std::memset(room, '#', sizeof room);
    const char* end = writeDecimal(room, value);
    EXPECT_LE(end - room, static_cast<std::ptrdiff_t>(maxDecimalSize)) << value;
    EXPECT_EQ(room[maxDecimalSize], '#') << value << ": wrote past its room";
    EXPECT_EQ(decimalWidth(value), static_cast<std::size_t>(end - room)) << value;
    return std::string(room, static_cast<std::size_t>(end - room));
}

std::string expected(std::int32_t value)
{
    char text[16];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, static_cast<std::size_t>(end - text));
}

// Every width with both signs: each power of ten, one either side, and both ends of the range.
std::vector<std::int32_t> edges()
{
    std::vector<std::int32_t> values = {0, std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::min() + 1,
                                        std::numeric_limits<std::int32_t>::max()};
    for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
        for (const std::int64_t near : {power - 1, power, power + 1}) {
            values.push_back(static_cast<std::int32_t>(near));
            values.push_back(static_cast<std::int32_t>(-near));
        }
    }
    return values;
}

TEST(WriteDecimal, MatchesToCharsAtEveryEdge)
{
    for (const std::int32_t value : edges()) {
        EXPECT_EQ(formatted(value), expected(value));
    }
}

TEST(WriteDecimal, MatchesToCharsOnALargeSample)
{
    std::mt19937 random(20261221);
    // Uniform over all bits, which is mostly ten digits, and uniform over the widths.
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_int_distribution<int> width(0, 31);
    for (int i = 0; i < 1000000; ++i) {
        const auto value = static_cast<std::int32_t>(bits(random) >> width(random)) *
                           (i % 2 == 0 ? 1 : -1);
        ASSERT_EQ(formatted(value), expected(value));
    }
}

TEST(WriteDecimal, MatchesToCharsForEveryNumberOfUpToSixDigits)
{
    for (std::int32_t magnitude = 0; magnitude < 1000000; ++magnitude) {  // every small width
        for (const std::int32_t value : {magnitude, -magnitude}) {
            ASSERT_EQ(formatted(value), expected(value));
        }
    }
}

}  // namespace
