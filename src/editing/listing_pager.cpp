// The pager's rules: which keys answer "--More--", and how many rows each screen takes.
#include "listing_pager.h"

#include <algorithm>
#include <utility>

// Splits a listing into screenfuls: next() counts off the rows that fit into the current room, and
// answer() sets the room for the following call or stops the listing.
MoreAnswer moreAnswerTo(wchar_t c)
{
    switch (c) {
    case L' ':
    case L'y':
    case L'Y':
        return MoreAnswer::page;
    case L'\r':
    case L'\n':
        return MoreAnswer::row;
    case L'q':
    case L'Q':
    case L'n':
    case L'N':
    case 0x7F:  // Delete
    case 0x07:  // Ctrl-G
        return MoreAnswer::stop;
    default:
        return MoreAnswer::neither;
    }
}

// A height of 0 or 1 counts as 2, so that a page has at least one row.
ListingPager::ListingPager(std::vector<std::size_t> rowHeights, std::size_t screenRows)
    : heights(std::move(rowHeights)), pageRows(std::max<std::size_t>(screenRows, 2) - 1),
      room(pageRows)
{
}

std::size_t ListingPager::next()
{
    if (done()) {
        return 0;
    }
    std::size_t count = 0;
    std::size_t used = 0;
    // The first row is taken whatever its height, or a row taller than the room would stall the
    // listing. Heights 2, 2, 2 in a room of 5 give two rows.
    while (shown + count < heights.size() &&
           (count == 0 || used + heights[shown + count] <= room)) {
        used += heights[shown + count];
        ++count;
    }
    shown += count;
    return count;
}

bool ListingPager::done() const noexcept
{
    return stopped || shown == heights.size();
}

void ListingPager::answer(MoreAnswer answer) noexcept
{
    if (answer == MoreAnswer::neither) {
        return;  // the question still stands
    }
    stopped = answer == MoreAnswer::stop;
    room = answer == MoreAnswer::row ? 1 : pageRows;
}
