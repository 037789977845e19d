// What the editor shows: which prompt comes next, and where a line stands on the screen.
// Plain rules, tested without a terminal.
#pragma once

#include <cstddef>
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
