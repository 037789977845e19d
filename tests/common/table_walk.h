// The table's entries as the tests read them: walked from the newest, with every link checked.
#pragma once

#include "symbol_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct Entries {
    std::vector<std::string> keys;
    std::vector<std::int32_t> values;
    bool operator==(const Entries&) const = default;
};

// The entries newest first, with every `prev` checked against the `next` that leads to it.
inline Entries entriesCheckingLinks(const symtab::SymbolTable& table)
{
    Entries taken;
    const symtab::Node* before = nullptr;
    for (const symtab::Node* node = table.first(); node != nullptr; node = node->next.get()) {
        EXPECT_EQ(node->prev, before) << "prev of " << node->key;
        taken.keys.push_back(node->key);
        taken.values.push_back(node->value);
        before = node;
    }
    return taken;
}

// The listing those entries make, written out entry by entry.
inline std::string listingOf(const Entries& entries)
{
    std::string line;
    for (std::size_t i = 0; i < entries.keys.size(); ++i) {
        line += entries.keys[i] + ":" + std::to_string(entries.values[i]) + ", ";
    }
    return line + "\n";
}
