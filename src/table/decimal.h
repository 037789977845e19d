// Plain decimal text of 32-bit numbers, and its length without writing it: the listing line
// is kept by byte offsets, which depend on how wide each number is.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace symtab {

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
// decimalWidth() bytes, and returns the end. Two digits a step from the end, as the width is
// known already: the table writes a number for every report line and listing change.
inline char* writeDecimal(char* at, std::int32_t value)
{
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    const std::uint32_t negative = bits >> 31;
    std::uint32_t u = (bits ^ (0u - negative)) + negative;
    char* const end = at + decimalWidth(value);
    char* digits = end;
    while (u >= 100) {
        digits -= 2;
        std::memcpy(digits, pairs + u % 100 * 2, 2);
        u /= 100;
    }
    if (u >= 10) {
        digits -= 2;
        std::memcpy(digits, pairs + u * 2, 2);
    } else {
        *--digits = static_cast<char>('0' + u);
    }
    // Without a branch: signs come in any order. A number that is not negative has its first
    // digit there, which stays.
    *at = negative != 0 ? '-' : *at;
    return end;
}

}  // namespace symtab
