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

// A report line about a key: `lead`, the key, `link`, the number, then a newline.
inline void writeReport(std::ostream& out, std::string_view lead, std::string_view key,
                        std::string_view link, std::int32_t number)
{
    writeText(out, lead);
    writeText(out, key);
    writeText(out, link);
    writeNumber(out, number);
    out.put('\n');
}

// A report line about a key with no number: `lead`, the key, then `tail` with its newline.
inline void writeReport(std::ostream& out, std::string_view lead, std::string_view key,
                        std::string_view tail)
{
    writeText(out, lead);
    writeText(out, key);
    writeText(out, tail);
}
