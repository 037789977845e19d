// Display widths, the way back to a line's first row, and the terminal's size and stream.
#include "editor_screen.h"

#include "line_bytes.h"

#include <cstdio>
#include <cwchar>
#include <sys/ioctl.h>
#include <unistd.h>

std::string backToLineStart(std::size_t cursorColumn, std::size_t screenWidth)
{
    std::string back = "\r";
    // At column 170 of an 80-wide screen this moves up 170 / 80 = 2 rows. Zero rows must send
    // nothing, since terminals read a count of 0 as 1.
    if (const std::size_t rows = rowsAboveCursor(cursorColumn, screenWidth); rows > 0) {
        back += "\033[" + std::to_string(rows) + "A";
    }
    return back + "\033[J";
}

std::size_t columnsOf(wchar_t c)
{
    // wcwidth() gives -1 for what it cannot show, which counts as one column like an escape; a
    // combining character keeps its 0.
    const int columns = isByteEscape(c) ? -1 : wcwidth(c);
    return columns < 0 ? 1 : static_cast<std::size_t>(columns);
}

std::size_t columnsShown(std::string_view bytes)
{
    std::size_t columns = 0;
    for (const wchar_t c : decodeBytes(bytes)) {
        columns += columnsOf(c);
    }
    return columns;
}

ScreenSize screenSize()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        size = {};
    }
    constexpr unsigned short readlineColumns = 80;
    constexpr unsigned short readlineRows = 24;
    // Each dimension falls back on its own, so a failed call, zeroed above, gives 80 by 24.
    return {size.ws_col == 0 ? readlineColumns : size.ws_col,
            size.ws_row == 0 ? readlineRows : size.ws_row};
}

std::size_t screenWidth()
{
    return screenSize().columns;
}

std::size_t screenHeight()
{
    return screenSize().rows;
}

void show(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Without the flush, text with no newline could wait in the buffer.
    std::fflush(stdout);
}
