// The symbol table's operations and the report lines they write.
#include "symbol_table.h"

#include "key_bytes.h"
#include "output.h"

#include <utility>

namespace symtab {

namespace {

// The high half of the key's hash, where its multiplies have carried every bit of the key.
std::uint16_t nodeTag(std::string_view key)
{
    return static_cast<std::uint16_t>(tagOf(key) >> 16);
}

}  // namespace

Node::Node(std::string_view _key, std::int32_t _val)
    : key(_key), value(_val), keyTag(nodeTag(_key)),
      valueWidth(static_cast<std::uint8_t>(decimalWidth(_val)))
{
}

void Node::setValue(std::int32_t _val) noexcept
{
    value = _val;
    valueWidth = static_cast<std::uint8_t>(decimalWidth(_val));
}

SymbolTable::SymbolTable(std::ostream& out_) : out(out_) {}

SymbolTable::~SymbolTable()
{
    // One entry at a time: letting each `next` destroy the rest would recurse once per
    // entry and overflow the stack on long tables.
    while (head) {
        head = std::move(head->next);
    }
}

Node* SymbolTable::findKey(std::string_view keyString) const
{
    const std::uint16_t tag = nodeTag(keyString);
    Node* temp = head.get();
    while (temp != nullptr && !(temp->keyTag == tag && sameKey(temp->key, keyString))) {
        temp = temp->next.get();
    }
    return temp;
}

std::size_t SymbolTable::listingOffset(const Node& entry) const noexcept
{
    std::size_t offset = 0;
    for (const Node* temp = head.get(); temp != &entry; temp = temp->next.get()) {
        offset += temp->listingSize();
    }
    return offset;
}

bool SymbolTable::insertKeyVal(std::string_view key, std::int32_t val)
{
    Node* const foundNode = findKey(key);
    if (foundNode != nullptr) {
        writeReport(out, "Overwrote key ", key, " with value new value = ", val);
        listing.rewrite(listingOffset(*foundNode), foundNode->key.size(), foundNode->value, val);
        foundNode->setValue(val);
        return true;
    }

    writeReport(out, "Inserting key:val ", key, ":", val);
    // Built completely, and its text put in the listing, before it is linked: a failed
    // allocation changes nothing.
    auto newHead = std::make_unique<Node>(key, val);
    listing.prepend(key, val);
    if (head) {
        head->prev = newHead.get();
    }
    newHead->next = std::move(head);
    head = std::move(newHead);
    return false;
}

void SymbolTable::unlink(Node& foundNode)
{
    // The owning link is moved out first, so that the entry dies only when `owned` does.
    std::unique_ptr<Node> owned;
    Node* const after = foundNode.next.get();
    if (foundNode.prev == nullptr) {
        owned = std::move(head);
        head = std::move(foundNode.next);
    } else {
        owned = std::move(foundNode.prev->next);
        foundNode.prev->next = std::move(foundNode.next);
    }
    if (after != nullptr) {
        after->prev = foundNode.prev;
    }
}

bool SymbolTable::deleteKey(std::string_view oldKey)
{
    Node* const foundNode = findKey(oldKey);
    if (foundNode == nullptr) {
        writeReport(out, " key ", oldKey, " not found. Abort Delete.\n");
        return false;
    }

    writeReport(out, "Delete key ", oldKey, ":", foundNode->value);
    listing.cut(listingOffset(*foundNode), foundNode->listingSize());
    unlink(*foundNode);
    return true;
}

std::int32_t SymbolTable::getValue(std::string_view keyString) const
{
    return findValue(keyString).value_or(-1);
}

std::optional<std::int32_t> SymbolTable::findValue(std::string_view keyString) const
{
    const Node* foundNode = findKey(keyString);
    if (foundNode == nullptr) {
        return std::nullopt;
    }
    return foundNode->value;
}

void SymbolTable::printMe() const
{
    writeText(out, listing.text());
}

}  // namespace symtab
