// Plain decimal text of 32-bit numbers, written fast: the listing is mostly numbers.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The longest text writeDecimal() produces: "-2147483648".
inline constexpr std::size_t maxDecimalSize = 11;

namespace decimal_detail {

// Each number from 0 to 999 in four bytes: with no leading zeros and left-aligned, its length
// in the fourth byte (`leading`), or as exactly three digits (`padded`).
struct GroupTables {
    std::array<char, 4000> leading{};
    std::array<char, 4000> padded{};
};

inline constexpr GroupTables groups = [] {
    GroupTables tables;
    for (std::size_t n = 0; n < 1000; ++n) {
        const char digits[3] = {static_cast<char>('0' + n / 100),
                                static_cast<char>('0' + n / 10 % 10),
                                static_cast<char>('0' + n % 10)};
        const std::size_t length = n < 10 ? 1 : n < 100 ? 2 : 3;
        for (std::size_t i = 0; i < 3; ++i) {
            tables.padded[4 * n + i] = digits[i];
        }
        for (std::size_t i = 0; i < length; ++i) {
            tables.leading[4 * n + i] = digits[3 - length + i];
        }
        tables.leading[4 * n + 3] = static_cast<char>(length);
    }
    return tables;
}();

// The first group, one to three digits, with no branch on how many: lengths mix at random
// in a listing, and a branch would mispredict. Four bytes are stored; what follows overwrites
// those past the digits.
inline char* putLeading(char* at, std::uint32_t n)
{
    std::memcpy(at, groups.leading.data() + 4 * n, 4);
    return at + groups.leading[4 * n + 3];
}

// A later group: exactly three digits, and a fourth byte stored for the next to overwrite.
inline char* putPadded(char* at, std::uint32_t n)
{
    std::memcpy(at, groups.padded.data() + 4 * n, 4);
    return at + 3;
}

// The last six digits of a number, `n` below 1,000,000, leading zeros included. The last
// group is stored in exactly three bytes: for the longest numbers a fourth would be past the
// room.
inline char* putLastSix(char* at, std::uint32_t n)
{
    const std::uint32_t high = n / 1000;
    at = putPadded(at, high);
    std::memcpy(at, groups.padded.data() + 4 * (n - high * 1000), 3);
    return at + 3;
}

}  // namespace decimal_detail

// Writes `value` at `at` as std::to_chars would, a minus sign when negative and no padding,
// and returns the end. `at` must have room for maxDecimalSize bytes: past the text's end the
// room may be written too.
inline char* writeDecimal(char* at, std::int32_t value)
{
    using namespace decimal_detail;
    // The sign is stored always and kept only when negative, and the magnitude is taken by
    // arithmetic: a listing mixes signs at random, which any branch would mispredict.
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    const std::uint32_t negative = bits >> 31;
    *at = '-';
    at += negative;
    const std::uint32_t u = (bits ^ (0u - negative)) + negative;

    // Three digits at a time, one branch per three digits of width.
    if (u < 1000) {
        return putLeading(at, u);
    }
    if (u < 1000000) {
        const std::uint32_t high = u / 1000;
        return putPadded(putLeading(at, high), u - high * 1000);
    }
    if (u < 1000000000) {
        const std::uint32_t high = u / 1000000;
        return putLastSix(putLeading(at, high), u - high * 1000000);
    }
    const std::uint32_t high = u / 1000000000;  // at most 4
    const std::uint32_t low = u - high * 1000000000;
    const std::uint32_t upper = low / 1000000;
    return putLastSix(putPadded(putLeading(at, high), upper), low - upper * 1000000);
}

// The length of the text writeDecimal() writes for `value`, without writing it.
inline std::size_t decimalWidth(std::int32_t value)
{
    // Static, or it is built on the stack at every call.
    static constexpr std::uint32_t powers[] = {1,       10,       100,       1000,
                                               10000,   100000,   1000000,   10000000,
                                               100000000, 1000000000};
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    const std::uint32_t negative = bits >> 31;
    const std::uint32_t u = (bits ^ (0u - negative)) + negative;
    // 1233 / 4096 is just above log10(2), so this is the number of digits of 2^k - 1 for
    // the k bits u takes, and u has one fewer when it is below the power of ten it would
    // reach. 0 is counted as 1, which has as many digits; setting the lowest bit never
    // crosses a power of ten.
    const std::uint32_t odd = u | 1;
    const auto guess = static_cast<std::size_t>((std::bit_width(odd) * 1233) >> 12);
    const std::size_t digits = guess + 1 - (odd < powers[guess] ? 1 : 0);
    return digits + negative;
}
