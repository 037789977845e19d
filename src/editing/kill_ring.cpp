// The kills that Ctrl-Y and Alt-y put back.
#include "kill_ring.h"

// Keeps kills oldest first with an index into them: adding a kill points it at the newest, and
// yankPop() steps it back before reading through yank().
void KillRing::add(const std::wstring& text, bool backward, bool afterAKill)
{
    if (afterAKill && !kills.empty()) {
        std::wstring& last = kills.back();
        last = backward ? text + last : last + text;
    } else {
        if (kills.size() == kept) {
            kills.erase(kills.begin());
        }
        kills.push_back(text);
    }
    shown = kills.size() - 1;
}

const std::wstring& KillRing::yank() const
{
    static const std::wstring nothing;
    return kills.empty() ? nothing : kills[shown];
}

const std::wstring& KillRing::yankPop()
{
    if (!kills.empty()) {
        // With three kills, 0 wraps to 2.
        shown = shown == 0 ? kills.size() - 1 : shown - 1;
    }
    return yank();
}
