// What Tab does with the word before the cursor, given the table's keys: plain functions, so
// that completion is tested without a terminal.
#pragma once

#include "line_place.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The word that ends where `beforeCursor` ends: back to the last token separator.
std::string_view wordBeforeCursor(std::string_view beforeCursor);

struct Completion {
    // The keys that start with the word, in the order given; none when nothing matches.
    std::vector<std::string_view> candidates;
    // The bytes to add after the word: the rest of the only candidate and a space, or as far
    // as all candidates agree, cut back to whole characters. Empty when nothing is to add.
    std::string addition;
};

// Completes `word` from `keys`. Keys holding a NUL byte are left out: a line cannot hold one.
Completion completeWord(std::string_view word, const std::vector<std::string_view>& keys);

// Where the UTF-8 character of `text` that position `at` cuts begins, or `at` itself where it
// cuts none. A byte that begins no whole, valid sequence in `text` is a character of its own,
// so that a key's bytes that are not UTF-8 are completed like any other.
std::size_t characterStart(std::string_view text, std::size_t at);

// How a completion's addition goes into the line, given the text after the cursor: inside a
// word no space is added, and what the text after the cursor already holds is moved over
// rather than typed again (readline's skip-completed-text).
struct TabEdit {
    std::size_t skip = 0;  // bytes of the text after the cursor to move over
    std::string insert;    // the bytes to insert after them
};
TabEdit placeCompletion(std::string_view addition, std::string_view afterCursor);

// What each Tab does. The first completes as far as it can, or rings the bell when nothing is
// left to add; a Tab straight after one that left the line there, with nothing more to add,
// lists the candidates, as readline does.
class TabPresses {
public:
    using Place = LinePlace;
    enum class Action { bell, insert, list };

    // A Tab pressed with `completion` for the word before the cursor, the line at `now`.
    Action press(const Completion& completion, const Place& now);
    // The completion's addition went in, and left the line at `after`.
    void inserted(const Completion& completion, const Place& after);
    // Key `c` was typed: any but Tab comes between two Tabs, so that the next one starts afresh
    // even where the line is as the last one left it.
    void keyTaken(wchar_t c);

private:
    std::optional<Place> listingPlace;  // where a Tab, with nothing to add, lists
};

// More candidates than this are listed only once the user says yes, as readline does.
constexpr std::size_t listingQuestionAbove = 100;

// The question asked before listing `count` candidates: "Display all N possibilities? (y or n)".
std::string listingQuestion(std::size_t count);

// The answer to that question given by key `c`: yes, no, or neither (the question stands).
enum class Answer { yes, no, neither };
Answer answerTo(wchar_t c);

// The candidates sorted bytewise and laid out in rows for a screen `screenWidth` columns wide:
// down the columns, each column as wide as the widest key plus two spaces, so that no key is
// broken at the screen's edge. `widthOf` gives the columns a key takes. Each row ends in "\n".
std::string candidateListing(std::vector<std::string_view> candidates, std::size_t screenWidth,
                             std::size_t (*widthOf)(std::string_view));
