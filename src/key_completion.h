// What Tab does with the word before the cursor, given the table's keys: plain functions, so
// that completion is tested without a terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The word that ends where `beforeCursor` ends: back to the last token separator.
std::string_view wordBeforeCursor(std::string_view beforeCursor);

struct Completion {
    // The keys that start with the word, in the order given; none when nothing matches.
    std::vector<std::string_view> candidates;
    // The bytes to add after the word: the rest of the only candidate and a space, or as far
    // as all candidates agree, cut back to whole UTF-8 characters. Empty when nothing is to add.
    std::string addition;
};

// Completes `word` from `keys`. Keys holding a NUL byte are left out: a line cannot hold one.
Completion completeWord(std::string_view word, const std::vector<std::string_view>& keys);

// `text` cut back so that it does not end inside a UTF-8 character.
std::string_view wholeCharacters(std::string_view text);
