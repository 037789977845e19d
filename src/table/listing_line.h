// The table's listing kept ready as one line of text, changed in step with every entry.
#pragma once

#include "decimal.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace symtab {

// Every entry as "key:value, ", newest first, then a newline: the listing, ready to be written
// in one piece. The line sits at the top of a region of whole pages and grows downward, so
// that a new entry goes in front without moving anything; an entry that changes or goes moves
// only the newer entries in front of it. When the region is full, a region twice its size is
// mapped and the old pages are moved to its top by the kernel, not copied, so growing never
// holds the line twice and only the pages the line reaches take memory.
//
// Offsets are from the line's start (the newest entry). Every size is a std::size_t, so past
// 4 GiB the line goes on growing as before, up to `limit`.
class ListingLine {
public:
    // No limit of the line's own: only as much as keeps its doubling from overflowing.
    static constexpr std::size_t noLimit = std::numeric_limits<std::size_t>::max() / 4;

    // A line that never takes more than `limit` bytes, its newline included.
    explicit ListingLine(std::size_t limit = noLimit) noexcept;
    ~ListingLine();

    ListingLine(const ListingLine&) = delete;
    ListingLine& operator=(const ListingLine&) = delete;
    ListingLine(ListingLine&&) = delete;
    ListingLine& operator=(ListingLine&&) = delete;

    // The whole line, its newline included.
    std::string_view text() const noexcept;

    // The bytes of an entry with a key of `keySize` bytes and a number `valueWidth` bytes
    // wide: the key, ':', the number and ", ".
    static std::size_t entrySize(std::size_t keySize, std::size_t valueWidth) noexcept
    {
        return keySize + 1 + valueWidth + 2;
    }

    // Each of these leaves the line exactly as it was when it throws std::bad_alloc, which it
    // does when the line would pass its limit or memory for it runs out.

    // Puts the entry in front of all others.
    void prepend(std::string_view key, std::int32_t value);
    // The entry at `offset`, with a key of `keySize` bytes, holds `value` in place of `old`.
    void rewrite(std::size_t offset, std::size_t keySize, std::int32_t old, std::int32_t value);

    // Takes out the `size` bytes of the entry at `offset`. Never fails.
    void cut(std::size_t offset, std::size_t size) noexcept;

private:
    // Makes sure there are at least `size` free bytes in front of the line.
    void makeRoom(std::size_t size);
    void grow(std::size_t capacityNeeded);

    std::size_t limit;
    char* region = nullptr;  // none until the first entry: an empty table maps nothing
    std::size_t capacity = 0;
    std::size_t used = 1;  // the newline
    char* front = nullptr;
};

}  // namespace symtab
