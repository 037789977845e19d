// Keys compared, and short byte runs copied, a machine word at a time: most keys are short,
// and the table compares and copies them for every entry it walks or lists.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace key_bytes_detail {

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

}  // namespace key_bytes_detail

// Byte-for-byte equality. Keys in one script tend to share their length and their start, so
// the words that hold the end are compared first.
inline bool sameKey(std::string_view a, std::string_view b)
{
    using namespace key_bytes_detail;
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

// A 32-bit hash of a key: keys that differ almost always differ in it.
inline std::uint32_t tagOf(std::string_view key)
{
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
}

// Copies `bytes` to `to`, which has room for exactly that many, and returns the end. Keys and
// the console's texts are mostly 4 to 16 bytes, which take two loads and two stores here
// rather than a call.
inline char* copyBytes(char* to, std::string_view bytes)
{
    using namespace key_bytes_detail;
    const std::size_t n = bytes.size();
    const char* from = bytes.data();
    if (n >= 8 && n <= 16) {
        const std::uint64_t head = load8(from);
        const std::uint64_t tail = load8(from + n - 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
        const std::uint32_t head = load4(from);
        const std::uint32_t tail = load4(from + n - 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else {
        std::memcpy(to, from, n);
    }
    return to + n;
}
