// Whether a run edits its lines: both streams terminals, a TERM that asks for editing, the
// libraries loaded, and memory to spare for setting them up.
#include "line_editor.h"

#include "editor_library.h"
#include "run_end.h"
#include "screen_bound.h"
#include "terminal_database.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// libedit and the terminal library do not all survive memory running out while they set up:
// one crashes, the other writes its own message and exits. So the editor is set up only with
// room to spare, and otherwise the terminal's own line handling reads.
bool roomForTheEditor()
{
    constexpr std::size_t spare = 32 * 1024;  // several times the most the set-up asks for
    void* const probe = std::malloc(16);
    void* const grown = probe == nullptr ? nullptr : std::realloc(probe, spare);
    std::free(grown != nullptr ? grown : probe);
    if (grown == nullptr) {
        return false;
    }
    // And address space for it: where the heap cannot grow in place, the allocator maps a
    // whole mebibyte for a small request, so the room must hold one of those besides.
    constexpr std::size_t space = 1280 * 1024;
    void* const region = ::mmap(nullptr, space, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) {
        return false;
    }
    ::munmap(region, space);
    return true;
}

// A terminal the database does not know (kitty, alacritty, foot or wezterm over ssh, say) is
// driven as the nearest standard one it knows: every current emulator speaks xterm's, and
// VT100's is its core. TERM names the stand-in from then on, for libedit to read it.
bool standInForTerminal()
{
    for (const char* standIn : {"xterm", "vt100"}) {
        if (terminalIsKnown(standIn)) {
            return ::setenv("TERM", standIn, 1) == 0;
        }
    }
    return false;
}

}  // namespace

bool lineEditingWanted()
{
    const char* term = std::getenv("TERM");
    if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1 || term == nullptr ||
        *term == '\0' || std::string_view(term) == "dumb") {
        return false;
    }
    // Only now are the libraries loaded: a run that does not edit never pays for them.
    std::string why;
    if (!loadEditorLibrary(why)) {
        writeErrorMessage("symtab: line editing off: " + why + "\n");
        return false;
    }
    // The room is measured with the libraries in memory, as they take some of it.
    return roomForTheEditor() && roomForScreenCopy() &&
           (terminalIsKnown(term) || standInForTerminal());
}
