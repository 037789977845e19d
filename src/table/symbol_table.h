// The symbol table: text keys to 32-bit values in a doubly linked list, newest entry first.
#pragma once

#include "listing_line.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace symtab {

// One entry. `next` owns the entry after this one; `prev` only observes the one before.
struct Node {
    Node* prev = nullptr;
    std::unique_ptr<Node> next;
    std::string key;
    std::int32_t value = 0;
    // Both in what would be padding. A hash of the key: a search rejects almost every other
    // entry on it alone, without a branch on the key's length that mispredicts. And the width
    // of the value's text, so that the walk to an entry's place in the listing line adds up
    // the text before it without working out a number's width at every entry.
    std::uint16_t keyTag;
    std::uint8_t valueWidth;

    Node(std::string_view _key, std::int32_t _val);

    // The one way to change `value` once the node is built: it keeps `valueWidth` in step.
    void setValue(std::int32_t _val) noexcept;
    // The bytes of this entry's text in the listing line.
    std::size_t listingSize() const noexcept
    {
        return ListingLine::entrySize(key.size(), valueWidth);
    }
};

class SymbolTable {
public:
    // Report lines go to `out`; the table never flushes it, so whoever owns the stream
    // decides when bytes leave the process.
    explicit SymbolTable(std::ostream& out);
    // Report lines go to standard output (std::cout).
    SymbolTable();
    ~SymbolTable();

    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;
    SymbolTable(SymbolTable&&) = delete;
    SymbolTable& operator=(SymbolTable&&) = delete;

    // True when the key was present and its value overwritten, false when a new entry was
    // added. If memory for the new entry, or for a wider number in the listing, runs out,
    // std::bad_alloc propagates and the table is left exactly as it was (the report line
    // has already been written).
    bool insertKeyVal(std::string_view key, std::int32_t val);
    // True when the entry was found and removed.
    bool deleteKey(std::string_view oldKey);
    // The stored value, or -1 when the key is absent; a stored -1 looks the same.
    std::int32_t getValue(std::string_view keyString) const;
    // The stored value, or nothing when the key is absent.
    std::optional<std::int32_t> findValue(std::string_view keyString) const;
    // Writes every entry, newest first, as "key:value, ", then a newline: the line kept ready.
    void printMe() const;

    // Read-only view of the list, for callers that walk or check it.
    const Node* first() const noexcept { return head.get(); }

private:
    Node* findKey(std::string_view keyString) const;
    // Where the entry's text starts in the listing line: the newer entries come before it. A
    // second walk, for an overwrite or a delete only: adding this up in the search itself
    // would cost every insert of a new key, whose search passes every entry.
    std::size_t listingOffset(const Node& entry) const noexcept;
    void unlink(Node& foundNode);

    [[maybe_unused]] std::int32_t currentSize = 0;  // never read: the list is walked, not counted
    std::unique_ptr<Node> head;
    std::ostream& out;
    ListingLine listing;  // derived from the list, and changed in step with it
};

}  // namespace symtab
