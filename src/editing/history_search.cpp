// The incremental search over the run's lines.
#include "history_search.h"

#include <algorithm>
#include <utility>

HistorySearch::HistorySearch(std::vector<std::wstring> newestFirst, std::wstring line,
                             std::size_t cursor, Direction direction_)
    : lines(std::move(newestFirst)), start(std::move(line)), startAt(cursor), direction(direction_),
      at(cursor)
{
}

const std::wstring& HistorySearch::line() const
{
    return match == none ? start : lines[match];
}

void HistorySearch::type(wchar_t c)
{
    before.push_back({match, at, failing});
    pattern.push_back(c);
    if (failing) {
        return;  // a longer pattern cannot match where the shorter did not
    }
    search(direction, false);
}

void HistorySearch::erase()
{
    if (pattern.empty()) {
        return;
    }
    pattern.pop_back();
    match = before.back().match;
    at = before.back().at;
    failing = before.back().failing;
    before.pop_back();
}

void HistorySearch::again(Direction toward)
{
    direction = toward;
    if (pattern.empty()) {
        return;  // readline would search for the last pattern; there is none yet
    }
    failing = false;
    search(toward, true);
}

namespace {

constexpr std::size_t lineEnd = std::wstring::npos;

// Where `pattern` stands in `text` nearest `from`: at or left of it going older, at or right of
// it going newer; `lineEnd` for `from` is the line's end. By hand rather than rfind() and
// find(): those compare with wmemcmp, whose vector loads read past a short string's end.
std::size_t occurrence(const std::wstring& text, const std::wstring& pattern, std::size_t from,
                       bool older)
{
    if (pattern.size() > text.size()) {
        return lineEnd;
    }
    const std::size_t last = text.size() - pattern.size();
    const auto matchesAt = [&](std::size_t p) {
        return std::equal(pattern.begin(), pattern.end(), text.begin() + static_cast<std::ptrdiff_t>(p));
    };
    if (older) {
        for (std::size_t p = std::min(from, last) + 1; p-- > 0;) {
            if (matchesAt(p)) {
                return p;
            }
        }
        return lineEnd;
    }
    for (std::size_t p = from; p <= last; ++p) {
        if (matchesAt(p)) {
            return p;
        }
    }
    return lineEnd;
}

}  // namespace

void HistorySearch::search(Direction toward, bool pastCurrent)
{
    // Older lines have higher indices; within a line an older match stands further left.
    const bool older = toward == Direction::older;
    std::size_t index = match;
    std::size_t from = at;
    if (index == none) {
        if (!older || lines.empty()) {
            failing = !pattern.empty();  // nothing is newer than the line being edited
            return;
        }
        index = 0;
        from = lineEnd;
    } else if (pastCurrent) {
        from = older ? (at == 0 ? lineEnd : at - 1) : at + 1;
        if (older && at == 0) {
            index = index + 1 == lines.size() ? none : index + 1;
        }
    }
    while (index != none && index < lines.size()) {
        if (const std::size_t found = occurrence(lines[index], pattern, from, older);
            found != lineEnd) {
            match = index;
            at = found;
            return;
        }
        index = older ? index + 1 : index - 1;  // past the newest, `none`
        from = older ? lineEnd : 0;
    }
    failing = true;  // the last match, if any, stays shown
}

std::wstring HistorySearch::prompt() const
{
    std::wstring text = failing ? L"(failed " : L"(";
    text += direction == Direction::older ? L"reverse-i-search)`" : L"i-search)`";
    return text + pattern + L"': ";
}
