// The symbol table's operations and the report lines they write.
#include "symbol_table.h"

#include "key_bytes.h"
#include "output.h"

#include <utility>

Node::Node(std::string_view _key, std::int32_t _val)
    : key(_key), value(_val), keyTag(tagOf(_key))
{
}

SymbolTable::SymbolTable(std::ostream& out_)
    : out(out_)
{
}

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
    const std::uint32_t tag = tagOf(keyString);
    Node* temp = head.get();
    while (temp != nullptr && !(temp->keyTag == tag && sameKey(temp->key, keyString))) {
        temp = temp->next.get();
    }
    return temp;
}

bool SymbolTable::insertKeyVal(std::string_view key, std::int32_t val)
{
    Node* foundNode = findKey(key);
    if (foundNode != nullptr) {
        writeReport(out, "Overwrote key ", key, " with value new value = ", val);
        foundNode->value = val;
        return true;
    }

    writeReport(out, "Inserting key:val ", key, ":", val);
    // Built completely before it is linked, so a failed allocation changes nothing.
    auto newHead = std::make_unique<Node>(key, val);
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
    Node* foundNode = findKey(oldKey);
    if (foundNode == nullptr) {
        writeReport(out, " key ", oldKey, " not found. Abort Delete.\n");
        return false;
    }

    writeReport(out, "Delete key ", oldKey, ":", foundNode->value);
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
    ListingWriter listing(listed);
    for (const Node* temp = head.get(); temp != nullptr; temp = temp->next.get()) {
        listing.entry(temp->key, temp->value);
    }
    listing.finish();
}
