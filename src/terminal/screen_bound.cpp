// The program's own ioctl(), which keeps the terminal's size within the editor's bound for
// everything that asks: the editor, libedit and the terminal library. Defined in the program
// and exported, so that the libraries loaded later bind to it rather than to the C library's.
#include "screen_bound.h"

#include "editor_screen.h"

#include <cstdarg>
#include <cstdlib>
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list rest;
    va_start(rest, request);
    void* const argument = va_arg(rest, void*);
    va_end(rest);
    const long result = ::syscall(SYS_ioctl, fd, request, argument);
    if (result == 0 && request == TIOCGWINSZ && argument != nullptr) {
        auto* const size = static_cast<winsize*>(argument);
        const ScreenSize bounded = boundedScreen({size->ws_col, size->ws_row});
        size->ws_col = bounded.columns;
        size->ws_row = bounded.rows;
    }
    return static_cast<int>(result);
}

bool roomForScreenCopy()
{
    // libedit allocates its copies again only when the size changes.
    static ScreenSize held{};
    const ScreenSize now = screenSize();
    if (now == held) {
        return true;
    }
    // Allocated as libedit allocates them, a block for each row of each copy: a single block
    // of the same size may fit where that many small ones do not, or the other way round.
    const std::size_t rows = 2 * (std::size_t{now.rows} + 1);
    const std::size_t rowBytes = (std::size_t{now.columns} + 1) * sizeof(wchar_t);
    constexpr std::size_t spare = 64 * 1024;  // libedit's other buffers at that size besides
    void** const blocks = static_cast<void**>(std::calloc(rows + 1, sizeof(void*)));
    if (blocks == nullptr) {
        return false;
    }
    bool room = (blocks[rows] = std::malloc(spare)) != nullptr;
    for (std::size_t row = 0; room && row < rows; ++row) {
        room = (blocks[row] = std::malloc(rowBytes)) != nullptr;
    }
    for (std::size_t block = 0; block <= rows; ++block) {
        std::free(blocks[block]);
    }
    std::free(blocks);
    ::malloc_trim(0);  // what the probe took goes back, for whatever runs next
    if (room) {
        held = now;
    }
    return room;
}
