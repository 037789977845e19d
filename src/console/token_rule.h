// The rule that splits input into tokens, shared by the console and the line editor.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace symtab {

// The six bytes that separate tokens; every other byte belongs to one.
constexpr bool isTokenSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// How many bytes at the start of `bytes` separate tokens.
constexpr std::size_t spaceRun(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size() && isTokenSpace(bytes[at])) {
        ++at;
    }
    return at;
}

// How many bytes at the start of `bytes` belong to a token. Eight bytes are looked at a
// time: only a byte at or below the space can end a token, and one word test finds the first.
inline std::size_t tokenRun(std::string_view bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        // The top bit of each byte below 0x21 is set; above the first of them the borrow may
        // set others, so only the first counts.
        const std::uint64_t low = (word - ones * 0x21) & ~word & ones * 0x80;
        if (low == 0) {
            at += 8;
            continue;
        }
        at += static_cast<std::size_t>(std::endian::native == std::endian::little
                                           ? std::countr_zero(low)
                                           : std::countl_zero(low)) /
              8;
        if (isTokenSpace(bytes[at])) {
            return at;
        }
        ++at;  // a control byte, which belongs to the token
    }
    while (at < bytes.size() && !isTokenSpace(bytes[at])) {
        ++at;
    }
    return at;
}

}  // namespace symtab
