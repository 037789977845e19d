// Plain decimal text of 32-bit numbers, written fast: the listing is mostly numbers.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The longest text writeDecimal() produces: "-2147483648".
inline constexpr std::size_t maxDecimalSize = 11;

namespace decimal_detail {

// "00", "01", ... "99": two digits per division instead of one.
inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr std::uint32_t powersOfTen[] = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// Digits in `u`, from its bit length: 1233 / 4096 is just over log10(2), so the estimate is
// the count or one more. Setting the low bit makes 0 count as 1 and changes nothing else,
// since every power of ten past 1 is even.
inline int digitCount(std::uint32_t u)
{
    const std::uint32_t odd = u | 1u;
    const int estimate = ((32 - std::countl_zero(odd)) * 1233) >> 12;
    return estimate + 1 - (odd < powersOfTen[estimate] ? 1 : 0);
}

}  // namespace decimal_detail

// Writes `value` at `at` as std::to_chars would, a minus sign when negative and no padding,
// and returns the end. `at` must have room for maxDecimalSize bytes.
inline char* writeDecimal(char* at, std::int32_t value)
{
    using namespace decimal_detail;
    // The sign is stored always and kept only when negative: a listing mixes signs at random,
    // which a branch would mispredict.
    const bool negative = value < 0;
    *at = '-';
    at += negative ? 1 : 0;
    std::uint32_t u = static_cast<std::uint32_t>(value);
    u = negative ? 0u - u : u;

    char* const end = at + digitCount(u);
    char* pos = end;
    while (u >= 100) {
        const std::uint32_t pair = u % 100;
        u /= 100;
        pos -= 2;
        std::memcpy(pos, digitPairs + 2 * pair, 2);
    }
    if (u >= 10) {
        std::memcpy(pos - 2, digitPairs + 2 * u, 2);
    } else {
        pos[-1] = static_cast<char>('0' + u);
    }
    return end;
}
