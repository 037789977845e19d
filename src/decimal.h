// Plain decimal text of 32-bit numbers, written fast: the listing is mostly numbers.
#pragma once

#include <cstdint>
#include <cstring>

// The longest text writeDecimal() produces: "-2147483648".
inline constexpr std::size_t maxDecimalSize = 11;

namespace decimal_detail {

// "00", "01", ... "99": two digits per step instead of one.
inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// For n below 10,000, n * 5243 >> 19 is n / 100: a multiply instead of a division.
inline std::uint32_t hundreds(std::uint32_t n)
{
    return (n * 5243) >> 19;
}

inline char* putPair(char* at, std::uint32_t pair)
{
    std::memcpy(at, digitPairs + 2 * pair, 2);
    return at + 2;
}

// Exactly four digits of `n` (below 10,000), leading zeros included.
inline char* putFour(char* at, std::uint32_t n)
{
    const std::uint32_t high = hundreds(n);
    putPair(at, high);
    return putPair(at + 2, n - high * 100);
}

// One or two digits of `n` (below 100), no leading zero.
inline char* putUpToTwo(char* at, std::uint32_t n)
{
    if (n < 10) {
        *at = static_cast<char>('0' + n);
        return at + 1;
    }
    return putPair(at, n);
}

// One to four digits of `n` (below 10,000), no leading zero.
inline char* putUpToFour(char* at, std::uint32_t n)
{
    if (n < 100) {
        return putUpToTwo(at, n);
    }
    const std::uint32_t high = hundreds(n);
    return putPair(putUpToTwo(at, high), n - high * 100);
}

}  // namespace decimal_detail

// Writes `value` at `at` as std::to_chars would, a minus sign when negative and no padding,
// and returns the end. `at` must have room for maxDecimalSize bytes.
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

    // From the left, in groups of four: the widths of a listing's numbers change seldom from
    // one entry to the next, so these branches predict well.
    if (u < 10000) {
        return putUpToFour(at, u);
    }
    if (u < 100000000) {
        const std::uint32_t high = u / 10000;
        return putFour(putUpToFour(at, high), u - high * 10000);
    }
    const std::uint32_t high = u / 100000000;  // at most 42
    const std::uint32_t low = u - high * 100000000;
    const std::uint32_t middle = low / 10000;
    return putFour(putFour(putUpToTwo(at, high), middle), low - middle * 10000);
}
