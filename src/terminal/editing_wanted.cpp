// Whether a run edits its lines: both streams terminals, and a TERM that asks for editing.
#include "editing_wanted.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include <curses.h>
#include <term.h>

namespace symtab {

namespace {

// Whether the terminal database has an entry for `term`.
bool terminalIsKnown(const char* term)
{
    int status = 0;
    if (setupterm(term, STDOUT_FILENO, &status) != OK) {
        return false;
    }
    del_curterm(set_curterm(nullptr));  // Readline reads the entry again for itself
    return status == 1;
}

// A terminal the database does not know (kitty, alacritty, foot or wezterm over ssh, say) is
// driven as the nearest standard one it knows: every current emulator speaks xterm's, and
// VT100's is its core. TERM names the stand-in from then on, for Readline to read it.
void standInForTerminal()
{
    for (const char* standIn : {"xterm", "vt100"}) {
        if (terminalIsKnown(standIn)) {
            ::setenv("TERM", standIn, 1);
            return;
        }
    }
}

}  // namespace

bool lineEditingWanted()
{
    if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) {
        return false;
    }
    // "dumb" is what editors' shell windows set, where the terminal's own line handling reads.
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::string_view(term) == "dumb") {
        return false;
    }
    if (term != nullptr && *term != '\0' && !terminalIsKnown(term)) {
        standInForTerminal();
    }
    return true;
}

}  // namespace symtab
