// Where each history key goes from the line shown, and the edited line kept meanwhile.
#include "history_walk.h"

#include <utility>

std::optional<LinePlace> HistoryWalk::take(Step step, const std::vector<std::wstring>& newestFirst,
                                           const LinePlace& now)
{
    // Edits are saved before the step moves `at`, because they belong to the index being left.
    if (at != editing && at < newestFirst.size()) {
        if (now.line != newestFirst[at]) {
            changed[at] = now;  // the edit stands for when the walk comes back here
        } else {
            changed.erase(at);
        }
    }
    switch (step) {
    case Step::older:
        // Past the oldest line, show() refuses the index before changing anything, so the walk
        // stays where it is.
        return show(at == editing ? 0 : at + 1, newestFirst, now);
    case Step::oldest:
        return newestFirst.empty() ? std::nullopt : show(newestFirst.size() - 1, newestFirst, now);
    case Step::newer:
        if (at == editing) {
            return std::nullopt;
        }
        return at == 0 ? backToEdited() : show(at - 1, newestFirst, now);
    case Step::edited:
        return at == editing ? std::nullopt : backToEdited();
    }
    return std::nullopt;
}

void HistoryWalk::reset()
{
    // Indices count from the newest line, so a line added in front would make `at` and the keys of
    // `changed` mean other lines.
    at = editing;
    edited = {};
    changed.clear();
}

std::optional<LinePlace> HistoryWalk::show(std::size_t index,
                                           const std::vector<std::wstring>& lines,
                                           const LinePlace& now)
{
    if (index >= lines.size()) {
        return std::nullopt;
    }
    // Saved only on leaving the edited line; a later step would overwrite it with a history line.
    if (at == editing) {
        edited = now;
    }
    at = index;
    if (const auto edit = changed.find(index); edit != changed.end()) {
        return LinePlace{edit->second.line, edit->second.line.size()};
    }
    return LinePlace{lines[index], lines[index].size()};
}

std::optional<LinePlace> HistoryWalk::backToEdited()
{
    at = editing;
    // The line returns with its saved cursor, not moved to the end, and `changed` survives until
    // reset().
    return std::exchange(edited, {});
}
