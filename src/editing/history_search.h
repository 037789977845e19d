// Ctrl-R and Ctrl-S: searching the lines of this run for what is typed, as readline does; a
// plain state over a list of lines, tested without a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class HistorySearch {
public:
    enum class Direction { older, newer };

    // A search through `newestFirst`, started with `line` in the editor and its cursor at
    // `cursor`, going in `direction`.
    HistorySearch(std::vector<std::wstring> newestFirst, std::wstring line, std::size_t cursor,
                  Direction direction);

    // The pattern grows by `c`; the match stays if it still matches, else the search goes on.
    void type(wchar_t c);
    // The pattern's last character goes, and with it what typing it did: the search stands
    // where it stood before.
    void erase();
    // The next match in `direction` (Ctrl-R older, Ctrl-S newer), the pattern as it is.
    void again(Direction direction);

    // What the line shows, and where the cursor stands in it: the last match, or the line the
    // search started from while nothing has matched.
    const std::wstring& line() const;
    std::size_t cursor() const noexcept { return at; }
    // The line and cursor the search started from, for Ctrl-G.
    const std::wstring& startLine() const noexcept { return start; }
    std::size_t startCursor() const noexcept { return startAt; }
    bool failed() const noexcept { return failing; }

    // What stands in place of the prompt: "(reverse-i-search)`pattern': ", "(i-search)…", and
    // "(failed …" while the pattern matches nothing.
    std::wstring prompt() const;

private:
    // Searches from the current match (or from the start) in `toward`; `pastCurrent` when
    // the current match itself does not count.
    void search(Direction toward, bool pastCurrent);

    std::vector<std::wstring> lines;
    std::wstring start;
    std::size_t startAt;
    Direction direction;
    std::wstring pattern;
    // The line of the match: an index into `lines`, or none while nothing has matched.
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t match = none;
    std::size_t at;
    bool failing = false;
    // Where the search stood before each character of the pattern was typed.
    struct Place {
        std::size_t match;
        std::size_t at;
        bool failing;
    };
    std::vector<Place> before;
};
