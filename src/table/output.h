// Writers shared by the table and the console, so that all output takes one path.
#pragma once

#include "decimal.h"
#include "key_bytes.h"

#include <cstdint>
#include <initializer_list>
#include <ios>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace symtab {

// Straight to the stream buffer: the pieces are many and small, and the ostream's sentry
// around each would cost more than the copy. A short write still marks the stream failed.
inline void writeText(std::ostream& out, std::string_view text)
{
    const auto size = static_cast<std::streamsize>(text.size());
    if (out.rdbuf()->sputn(text.data(), size) != size) {
        out.setstate(std::ios_base::badbit);
    }
}

// Hands `pieces` to the stream buffer as one line, put together first, in one call instead
// of one per piece; a line too long for the room goes piece by piece.
inline void writeLine(std::ostream& out, std::initializer_list<std::string_view> pieces)
{
    constexpr std::size_t room = 128;
    std::size_t size = 0;
    for (const std::string_view piece : pieces) {
        size += piece.size();
    }
    if (size > room) {
        for (const std::string_view piece : pieces) {
            writeText(out, piece);
        }
        return;
    }
    char line[room];
    char* at = line;
    for (const std::string_view piece : pieces) {
        at = copyBytes(at, piece);
    }
    writeText(out, {line, size});
}

// A report line about a key: `lead`, the key, `link`, the number, then a newline.
inline void writeReport(std::ostream& out, std::string_view lead, std::string_view key,
                        std::string_view link, std::int32_t number)
{
    char digits[maxDecimalSize];
    const auto size = static_cast<std::size_t>(writeDecimal(digits, number) - digits);
    writeLine(out, {lead, key, link, {digits, size}, "\n"});
}

// A report line about a key with no number: `lead`, the key, then `tail` with its newline.
inline void writeReport(std::ostream& out, std::string_view lead, std::string_view key,
                        std::string_view tail)
{
    writeLine(out, {lead, key, tail});
}

}  // namespace symtab
