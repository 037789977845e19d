// Plain decimal text of 32-bit numbers, and its length without writing it: the listing line
// is kept by byte offsets, which depend on how wide each number is.
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>

// The longest text writeDecimal() produces: "-2147483648".
inline constexpr std::size_t maxDecimalSize = 11;

// The length of the text writeDecimal() writes for `value`, without writing it.
inline std::size_t decimalWidth(std::int32_t value)
{
    // Static, or it is built on the stack at every call.
    static constexpr std::uint32_t powers[] = {1,         10,        100,       1000,
                                               10000,     100000,    1000000,   10000000,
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

// Writes `value` at `at` with a minus sign when negative and no padding, exactly its
// decimalWidth() bytes, and returns the end.
inline char* writeDecimal(char* at, std::int32_t value)
{
    return std::to_chars(at, at + decimalWidth(value), value).ptr;
}
