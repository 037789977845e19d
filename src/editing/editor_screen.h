// What the editor shows: which prompt comes next, how wide text is on the screen, and how a
// redraw gets back to the first row of the line. Plain rules, tested without a terminal,
// beside the two calls that read the screen's width and write to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The prompt is the unfinished last line of what the program wrote. After a blank line the
// program has written nothing new, and the prompt that was pending is shown again, as shells
// do; `lastLineBlank` says whether the line handed over last held only token separators.
inline std::string_view nextPrompt(std::string_view unfinished, std::string_view previous,
                                   bool lastLineBlank)
{
    return unfinished.empty() && lastLineBlank ? previous : unfinished;
}

// The rows between a line's first and the cursor, `cursorColumn` columns into the line (prompt
// included) on a screen `screenWidth` wide. At a row's end the cursor has already wrapped.
inline std::size_t rowsAboveCursor(std::size_t cursorColumn, std::size_t screenWidth)
{
    return screenWidth == 0 ? 0 : cursorColumn / screenWidth;
}

// The screen rows that a row of text `columns` wide takes on a screen `screenWidth` wide,
// wrapping at its edge: at least one.
inline std::size_t rowsTaken(std::size_t columns, std::size_t screenWidth)
{
    return screenWidth == 0 || columns <= screenWidth ? 1
                                                      : (columns + screenWidth - 1) / screenWidth;
}

// The bytes that take the cursor from `cursorColumn` columns into a line to the line's first
// column, and clear the screen from there, on a screen `screenWidth` wide. The rows are counted
// at that width, as a terminal that re-wraps its lines when its width changes (tmux, and most
// terminal emulators) shows the line after a resize.
std::string backToLineStart(std::size_t cursorColumn, std::size_t screenWidth);

// The columns a character takes; one that the locale cannot show, or a byte's escape, one.
std::size_t columnsOf(wchar_t c);
// The columns `bytes` take, decoded as the editor decodes typed bytes.
std::size_t columnsShown(std::string_view bytes);

// The largest screen the editor lays out for, larger than any people use. libedit keeps two
// copies of the screen, a character for each place on it, so a terminal that says it is as
// large as it can (65535 by 65535) would cost gigabytes and seconds at every resize; a larger
// one is taken to be this size.
inline constexpr unsigned short maxScreenColumns = 1024;
inline constexpr unsigned short maxScreenRows = 512;

struct ScreenSize {
    unsigned short columns = 0;
    unsigned short rows = 0;
    bool operator==(const ScreenSize&) const = default;
};
// `size` within the bound above; 0, for a size that cannot be told, stays 0.
inline ScreenSize boundedScreen(ScreenSize size)
{
    return {size.columns > maxScreenColumns ? maxScreenColumns : size.columns,
            size.rows > maxScreenRows ? maxScreenRows : size.rows};
}

// The terminal's size, with readline's 80 by 24 for what cannot be told, and its width and
// height alone.
ScreenSize screenSize();
// The terminal's width in columns, 80 when it cannot be told.
std::size_t screenWidth();
// The terminal's height in rows, 24 when it cannot be told.
std::size_t screenHeight();
// Writes `text` to the terminal through the editor's stream, at once.
void show(std::string_view text);
