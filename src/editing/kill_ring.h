// What Ctrl-Y and Alt-y put back: the text of the last kills, as readline keeps it. A plain
// state, tested without a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class KillRing {
public:
    // A kill took `text`, from before the cursor when `backward`. Straight after another kill
    // it joins that one, in front of it or after it as the text stood; otherwise it is a kill
    // of its own, and the oldest of more than `kept` goes.
    void add(const std::wstring& text, bool backward, bool afterAKill);
    // What Ctrl-Y puts back: the newest kill, or the one Alt-y went back to last; empty when
    // nothing was killed.
    const std::wstring& yank() const;
    // Alt-y: the kill before the one put back last, the newest again after the oldest.
    const std::wstring& yankPop();

    static constexpr std::size_t kept = 10;  // as readline keeps

private:
    std::vector<std::wstring> kills;  // oldest first
    std::size_t shown = 0;            // the one Ctrl-Y puts back
};
