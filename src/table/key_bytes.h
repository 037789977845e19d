// Keys compared, and short byte runs copied, a machine word at a time: most keys are short,
// and the table compares and copies them for every entry it walks or lists.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace symtab {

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

// A 32-bit hash of a key, a word at a time: keys that differ almost always differ in it.
inline std::uint32_t tagOf(std::string_view key)
{
    using namespace key_bytes_detail;
    constexpr std::uint64_t mix = 0x9E3779B97F4A7C15;  // 2^64 / golden ratio, odd
    const std::size_t n = key.size();
    const char* x = key.data();
    std::uint64_t h = (n + 1) * mix;
    if (n >= 8) {
        for (std::size_t at = 0; at + 8 < n; at += 8) {
            h = (h ^ load8(x + at)) * mix;
        }
        h = (h ^ load8(x + n - 8)) * mix;  // the last word, overlapping the one before it
    } else if (n >= 4) {
        h = (h ^ (load4(x) | std::uint64_t{load4(x + n - 4)} << 32)) * mix;
    } else if (n > 0) {
        const auto byte = [x](std::size_t at) {
            return std::uint64_t{static_cast<unsigned char>(x[at])};
        };
        h = (h ^ (byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16)) * mix;
    }
    return static_cast<std::uint32_t>(h >> 32);  // the multiplies carry every bit upwards
}

// Copies `bytes` to `to`, which has room for exactly that many, and returns the end. Keys and
// the console's texts are mostly 4 to 32 bytes, which take two loads and two stores here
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
    } else if (n > 16 && n <= 32) {
        std::memcpy(to, from, 16);  // fixed sizes: a load and a store each, no call
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else {
        std::memcpy(to, from, n);
    }
    return to + n;
}

}  // namespace symtab
