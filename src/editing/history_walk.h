// Up, Down, Alt-< and Alt->: walking the lines of the run away from the line being edited and
// back to it, which is kept whole while another line stands in its place; an edit to a line
// walked to stands while the walk goes on, as in bash. A plain state, tested without a
// terminal.
#pragma once

#include "line_place.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

class HistoryWalk {
public:
    // Up (older), Down (newer), Alt-< (the oldest line) and Alt-> (the line being edited).
    enum class Step { older, newer, oldest, edited };

    // The line to show after `step`, its cursor at its end, given the run's lines newest
    // first and the line shown now; nothing where there is nowhere to go.
    std::optional<LinePlace> take(Step step, const std::vector<std::wstring>& newestFirst,
                                  const LinePlace& now);
    // A new line is being edited: the walk, and the edits made on it, are over.
    void reset();

private:
    std::optional<LinePlace> show(std::size_t index, const std::vector<std::wstring>& lines,
                                  const LinePlace& now);
    std::optional<LinePlace> backToEdited();

    static constexpr std::size_t editing = static_cast<std::size_t>(-1);
    std::size_t at = editing;  // the line shown: an index into the lines, or the edited one
    LinePlace edited;          // the line being edited, while it is not shown
    std::map<std::size_t, LinePlace> changed;  // lines walked to and edited, by their index
};
