// The listing line's edits, and the pages it lives in.
#include "listing_line.h"

#include "decimal.h"
#include "key_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace symtab {

namespace {

std::size_t pageSize() noexcept
{
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

// `size` rounded up to whole pages; `size` is at most a quarter of the address space.
std::size_t wholePages(std::size_t size) noexcept
{
    const std::size_t page = pageSize();
    // With 4096-byte pages, 4096 stays 4096 and 4097 becomes 8192.
    return (size + page - 1) / page * page;
}

}  // namespace

// The lower bound of 1 covers the newline that `used` counts from the start, so `limit - used`
// cannot wrap below zero.
ListingLine::ListingLine(std::size_t limit_) noexcept
    : limit(std::clamp<std::size_t>(limit_, 1, noLimit))
{
}

ListingLine::~ListingLine()
{
    if (region != nullptr) {
        ::munmap(region, capacity);
    }
}

std::string_view ListingLine::text() const noexcept
{
    if (region == nullptr) {
        return "\n";
    }
    return {front, used};
}

void ListingLine::prepend(std::string_view key, std::int32_t value)
{
    const std::size_t size = entrySize(key.size(), decimalWidth(value));
    // Must come before `front` is read, since growing moves the line to another address.
    makeRoom(size);
    char* at = copyBytes(front - size, key);
    *at = ':';
    at = writeDecimal(at + 1, value);
    std::memcpy(at, ", ", 2);
    front -= size;
    used += size;
}

void ListingLine::rewrite(std::size_t offset, std::size_t keySize, std::int32_t old,
                          std::int32_t value)
{
    const std::size_t oldWidth = decimalWidth(old);
    const std::size_t newWidth = decimalWidth(value);
    // In "a:1, b:9, ", changing b to 10 has offset 5 and key size 1, so 7 bytes shift down by one
    // and "10" lands at offset 7; the ", " behind it stays put.
    const std::size_t inFront = offset + keySize + 1;  // the newer entries, the key and ':'
    if (newWidth > oldWidth) {
        const std::size_t more = newWidth - oldWidth;
        makeRoom(more);
        std::memmove(front - more, front, inFront);
        front -= more;
        used += more;
    } else if (newWidth < oldWidth) {
        const std::size_t fewer = oldWidth - newWidth;
        std::memmove(front + fewer, front, inFront);
        front += fewer;
        used -= fewer;
    }
    writeDecimal(front + inFront, value);
}

void ListingLine::cut(std::size_t offset, std::size_t size) noexcept
{
    // Source and destination may overlap, hence memmove; the older entries behind the cut stay
    // where they are.
    std::memmove(front + size, front, offset);
    front += size;
    used -= size;
}

void ListingLine::makeRoom(std::size_t size)
{
    // The limit first: the region's last page may have room past it.
    if (size > limit - used) {
        throw std::bad_alloc();
    }
    // Before the first entry both pointers are null, so the difference is 0 and the first prepend
    // maps a region.
    if (static_cast<std::size_t>(front - region) >= size) {
        return;
    }
    grow(used + size);
}

void ListingLine::grow(std::size_t capacityNeeded)
{
    // Capping at the limit's pages still leaves enough, because makeRoom() has already checked
    // that the needed size is within the limit.
    const std::size_t wanted =
        std::min(std::max(capacity * 2, wholePages(capacityNeeded)), wholePages(limit));
    void* const mapped =
        ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    char* const top = static_cast<char*>(mapped) + wanted;
    // A successful mremap also removes the old mapping, so only the failure path unmaps, and that
    // drops the new region while the members still describe the old one.
    if (region == nullptr) {
        top[-1] = '\n';
    } else if (::mremap(region, capacity, capacity, MREMAP_MAYMOVE | MREMAP_FIXED,
                        top - capacity) == MAP_FAILED) {
        ::munmap(mapped, wanted);
        throw std::bad_alloc();
    }
    region = static_cast<char*>(mapped);
    capacity = wanted;
    front = top - used;
}

}  // namespace symtab
