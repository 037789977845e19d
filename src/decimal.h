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

inline char* putPair(char* at, std::uint32_t pair)
{
    std::memcpy(at, digitPairs + 2 * pair, 2);
    return at + 2;
}

// For n below 10,000, n * 5243 >> 19 is n / 100: a multiply instead of a division.
inline std::uint32_t hundreds(std::uint32_t n)
{
    return (n * 5243) >> 19;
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

// One to four digits of `n` (below 10,000), no leading zero. Short numbers take branches:
// among them one width mostly prevails, and the arithmetic that avoids branching costs more.
inline char* putUpToFour(char* at, std::uint32_t n)
{
    if (n < 100) {
        return putUpToTwo(at, n);
    }
    const std::uint32_t high = hundreds(n);
    return putPair(putUpToTwo(at, high), n - high * 100);
}

// As putUpToTwo, without a branch: long numbers of neighbouring widths mix at random, which
// a branch on the width would mispredict. Two bytes are stored either way; below 10 the pair
// is taken one byte later, so that its first byte is the digit, and the second byte is left
// for whatever comes next to overwrite.
inline char* putLead(char* at, std::uint32_t n)
{
    const std::uint32_t single = n < 10;
    std::memcpy(at, digitPairs + 2 * n + single, 2);
    return at + 2 - single;
}

// `fraction` holds its low 32 bits as a binary fraction: the digits of a number divided by
// 100^pairs, rounded up by less than its last digit can show. Writes that many pairs of it,
// leading zeros included; multiplying by 100 moves the next pair above the point.
template <int pairs>
inline char* putPairs(char* at, std::uint64_t fraction)
{
    if constexpr (pairs == 0) {
        return at;
    } else {
        fraction = (fraction & 0xFFFFFFFF) * 100;
        const auto pair = static_cast<std::uint32_t>(fraction >> 32);
        return putPairs<pairs - 1>(putPair(at, pair), fraction);
    }
}

// As putPairs, after the whole part above the point (below 100) as a lead.
template <int pairs>
inline char* putLeadAndPairs(char* at, std::uint64_t fixedPoint)
{
    return putPairs<pairs>(putLead(at, static_cast<std::uint32_t>(fixedPoint >> 32)), fixedPoint);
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
    const std::uint64_t u = (bits ^ (0u - negative)) + negative;

    if (u < 10000) {
        return putUpToFour(at, static_cast<std::uint32_t>(u));
    }
    // Longer numbers as fixed-point fractions with 32 bits after the point, u / 100^pairs,
    // so that each pair costs one multiply. The multipliers are 2^32 / 100^pairs rounded up,
    // or scaled by 2^20 and 2^25 and then shifted back (with 1 added to make up for the shift
    // rounding down) where that would be too coarse. Either way the error stays below one
    // unit of the last digit for every number in the range, so no digit ever comes out wrong.
    if (u < 1000000) {
        return putLeadAndPairs<2>(at, u * 429497);
    }
    if (u < 100000000) {
        return putLeadAndPairs<3>(at, ((u * 4503599628) >> 20) + 1);
    }
    const std::uint64_t lead = u / 100000000;  // at most 42
    at = putLead(at, static_cast<std::uint32_t>(lead));
    return putPairs<4>(at, (((u - lead * 100000000) * 1441151881) >> 25) + 1);
}
