// Word-at-a-time key comparison and copying, at every length around the word sizes.
#include "key_bytes.h"

#include <gtest/gtest.h>

#include <set>

#include <string>

using namespace symtab;

namespace {

// Lengths 0 to 40 cover the byte, 4-byte, 8-to-16-byte and longer cases and each boundary.
constexpr std::size_t longest = 40;

std::string keyOfLength(std::size_t n)
{
    std::string key;
    for (std::size_t i = 0; i < n; ++i) {
        key += static_cast<char>('a' + i % 26);
    }
    return key;
}

TEST(SameKey, TellsApartKeysThatDifferInAnyOneByte)
{
    for (std::size_t n = 0; n <= longest; ++n) {
        const std::string key = keyOfLength(n);
        EXPECT_TRUE(sameKey(key, std::string(key))) << n;
        for (std::size_t at = 0; at < n; ++at) {
            std::string other = key;
            other[at] = static_cast<char>(other[at] ^ 0x80);
            EXPECT_FALSE(sameKey(key, other)) << "length " << n << ", byte " << at;
        }
        EXPECT_FALSE(sameKey(key, key + 'a')) << n;
        EXPECT_FALSE(sameKey(key + 'a', key)) << n;
    }
}

TEST(TagOf, ChangesWithAnyOneByteAndWithTheLength)
{
    for (std::size_t n = 0; n <= longest; ++n) {
        const std::string key = keyOfLength(n);
        for (std::size_t at = 0; at < n; ++at) {
            std::string other = key;
            other[at] = static_cast<char>(other[at] ^ 0x01);
            EXPECT_NE(tagOf(key), tagOf(other)) << "length " << n << ", byte " << at;
        }
        EXPECT_NE(tagOf(key), tagOf(key + '\0')) << n;
    }
    // Repeats of one byte: only the length tells them apart.
    std::set<std::uint32_t> tags;
    for (std::size_t n = 0; n <= longest; ++n) {
        EXPECT_TRUE(tags.insert(tagOf(std::string(n, 'a'))).second) << n;
    }
    // Only the key's own bytes count.
    const std::string buffer = "XXXXabcdefghijYYYYabcdefghijZZZZ";
    const std::string_view view(buffer);
    EXPECT_EQ(tagOf(view.substr(4, 10)), tagOf(view.substr(18, 10)));
}

TEST(SameKey, ReadsOnlyTheKeysOwnBytes)
{
    // Two views into one buffer whose bytes around them differ: only the views count.
    const std::string buffer = "XXXXXXXXXXXXXXXXXXXXabcdefghijklmnopqYYYYYYYYYYYYYYYYabcdefghijklmnopqZZZZZZZZ";
    for (std::size_t n = 0; n <= 17; ++n) {
        const std::string_view a = std::string_view(buffer).substr(20, n);
        const std::string_view b = std::string_view(buffer).substr(53, n);
        EXPECT_TRUE(sameKey(a, b)) << n;
    }
}

TEST(CopyBytes, CopiesExactlyTheBytesAndNoMore)
{
    for (std::size_t n = 0; n <= longest; ++n) {
        const std::string key = keyOfLength(n);
        std::string room(n + 16, '#');
        const char* end = copyBytes(room.data() + 8, key);
        EXPECT_EQ(end, room.data() + 8 + n);
        EXPECT_EQ(room, std::string(8, '#') + key + std::string(8, '#')) << n;
    }
}

}  // namespace
