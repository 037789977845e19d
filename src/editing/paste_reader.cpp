// The paste rule: the end mark found wherever it starts, newlines ending lines.
#include "paste_reader.h"

#include <utility>

PasteReader::Step PasteReader::take(wchar_t c)
{
    if (c == endMark[matched]) {
        if (++matched == endMark.size()) {
            matched = 0;
            return Step::pasteEnd;
        }
        return Step::more;
    }
    if (matched > 0) {
        // What matched is text after all, and the character that broke the match may itself
        // begin the mark: only its first character, the Escape, occurs in it once.
        text.append(endMark.substr(0, matched));
        matched = 0;
        if (c == endMark[0]) {
            matched = 1;
            return Step::more;
        }
    }
    if (c == L'\r' || c == L'\n') {
        return Step::lineEnd;
    }
    text.push_back(c);
    return Step::more;
}

std::wstring PasteReader::takeText(bool inputEnded)
{
    if (inputEnded) {
        text.append(endMark.substr(0, matched));
        matched = 0;
    }
    return std::exchange(text, {});
}
