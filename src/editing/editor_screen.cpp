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
    if (const std::size_t rows = rowsAboveCursor(cursorColumn, screenWidth); rows > 0) {
        back += "\033[" + std::to_string(rows) + "A";
    }
    return back + "\033[J";
}

std::size_t columnsOf(wchar_t c)
{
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

namespace {

// The terminal's size, with readline's 80 by 24 for what cannot be told.
winsize screenSize()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        size = {};
    }
    size.ws_col = size.ws_col == 0 ? 80 : size.ws_col;
    size.ws_row = size.ws_row == 0 ? 24 : size.ws_row;
    return size;
}

}  // namespace

std::size_t screenWidth()
{
    return screenSize().ws_col;
}

std::size_t screenHeight()
{
    return screenSize().ws_row;
}

void show(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
