// Which prompt the editor shows for the next line: a plain rule, tested without a terminal.
#pragma once

#include <string_view>

// The prompt is the unfinished last line of what the program wrote. After a blank line the
// program has written nothing new, and the prompt that was pending is shown again, as shells
// do; `lastLineBlank` says whether the line handed over last held only token separators.
inline std::string_view nextPrompt(std::string_view unfinished, std::string_view previous,
                                   bool lastLineBlank)
{
    return unfinished.empty() && lastLineBlank ? previous : unfinished;
}
