// A listing longer than the screen, shown a screen at a time with "--More--" between, as
// readline's pager does: plain rules, so that paging is tested without a terminal.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

inline constexpr std::string_view morePrompt = "--More--";

// What a key does at "--More--": Space (or y) shows the next screen, Enter the next row, and
// q, n, Delete or Ctrl-G stop the listing. Any other key leaves the question standing.
enum class MoreAnswer { page, row, stop, neither };
MoreAnswer moreAnswerTo(wchar_t c);

// Which of a listing's rows show before each "--More--".
class ListingPager {
public:
    // `rowHeights` gives the screen rows each row of the listing takes (a key wider than the
    // screen wraps); a screen is `screenRows` high, and "--More--" takes one of them.
    ListingPager(std::vector<std::size_t> rowHeights, std::size_t screenRows);

    // The number of rows to show now: as many as fit, and at least one. None once done.
    std::size_t next();
    // Whether every row has been shown, or the listing was stopped.
    bool done() const noexcept;
    // The answer at "--More--", which says how much `next` shows.
    void answer(MoreAnswer answer) noexcept;

private:
    std::vector<std::size_t> heights;
    std::size_t pageRows;
    std::size_t shown = 0;
    std::size_t room;  // screen rows that may fill before asking again
    bool stopped = false;
};
