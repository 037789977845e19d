// The text between a bracketed paste's marks, as a plain rule tested without a terminal.
#pragma once

#include <string>
#include <string_view>

// Takes the characters that follow the paste-start mark, one at a time, until the end mark.
// What comes in between is text, to go into the line as typed; a newline ends the line as
// Enter does, and the paste goes on on the next one.
class PasteReader {
public:
    enum class Step { more, lineEnd, pasteEnd };

    static constexpr std::wstring_view endMark = L"\033[201~";

    // Takes the next character; says whether the paste goes on, a line ends, or the paste.
    Step take(wchar_t c);
    // The text gathered since the paste or the last line began, taken out. When the input
    // ends inside the paste, a part of the end mark that came is text too.
    std::wstring takeText(bool inputEnded = false);

private:
    std::wstring text;
    std::size_t matched = 0;  // how much of the end mark has come
};
