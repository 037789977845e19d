// Writers shared by the table and the console, so that all output takes one path.
#pragma once

#include <charconv>
#include <cstdint>
#include <ostream>
#include <string_view>

inline void writeText(std::ostream& out, std::string_view text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Plain decimal, leading minus when negative, no padding or grouping.
inline void writeNumber(std::ostream& out, std::int32_t number)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.write(digits, end - digits);
}
