// Keys compared a machine word at a time: most keys are short, and a search compares one with
// every entry it passes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace key_compare_detail {

inline std::uint64_t load8(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline std::uint32_t load4(const char* at)
{
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

}  // namespace key_compare_detail

// Byte-for-byte equality. Keys in one script tend to share their length and their start, so
// the words that hold the end are compared first.
inline bool sameKey(std::string_view a, std::string_view b)
{
    using namespace key_compare_detail;
    const std::size_t n = a.size();
    if (n != b.size()) {
        return false;
    }
    const char* x = a.data();
    const char* y = b.data();
    if (n >= 8) {
        // Two words that overlap cover 8 to 16 bytes; longer keys go on to memcmp.
        return load8(x + n - 8) == load8(y + n - 8) &&
               (n <= 16 ? load8(x) == load8(y) : std::memcmp(x, y, n - 8) == 0);
    }
    if (n >= 4) {
        return load4(x + n - 4) == load4(y + n - 4) && load4(x) == load4(y);
    }
    return std::memcmp(x, y, n) == 0;
}
