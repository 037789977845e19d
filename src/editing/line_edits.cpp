// Word motion, kills, transposition and undo over the line and its cursor.
#include "line_edits.h"

#include "token_rule.h"

#include <cwctype>
#include <utility>

namespace {

bool inWord(wchar_t c)
{
    return std::iswalnum(static_cast<wint_t>(c)) != 0;
}

// A word for Ctrl-W and Alt-. is a token, split as the console splits them.
bool inToken(wchar_t c)
{
    return c >= 0x80 || !isTokenSpace(static_cast<char>(c));
}

// Back from `cursor` over what is not in a word, then over the word: where that word starts.
template <typename InWord>
std::size_t startBefore(std::wstring_view line, std::size_t cursor, InWord in)
{
    while (cursor > 0 && !in(line[cursor - 1])) {
        --cursor;
    }
    while (cursor > 0 && in(line[cursor - 1])) {
        --cursor;
    }
    return cursor;
}

// Forward from `cursor` over what is not in a word, then over the word: where that word ends.
template <typename InWord>
std::size_t endAfter(std::wstring_view line, std::size_t cursor, InWord in)
{
    while (cursor < line.size() && !in(line[cursor])) {
        ++cursor;
    }
    while (cursor < line.size() && in(line[cursor])) {
        ++cursor;
    }
    return cursor;
}

// The line with [from, to) taken out, the cursor at `from`.
Kill cut(const LinePlace& at, std::size_t from, std::size_t to)
{
    LinePlace after = at;
    after.line.erase(from, to - from);
    after.cursor = from;
    return {std::move(after), at.line.substr(from, to - from)};
}

}  // namespace

std::size_t wordStartBefore(std::wstring_view line, std::size_t cursor)
{
    return startBefore(line, cursor, inWord);
}

std::size_t wordEndAfter(std::wstring_view line, std::size_t cursor)
{
    return endAfter(line, cursor, inWord);
}

Kill killWordAfter(const LinePlace& at)
{
    return cut(at, at.cursor, wordEndAfter(at.line, at.cursor));
}

Kill killWordBefore(const LinePlace& at)
{
    return cut(at, wordStartBefore(at.line, at.cursor), at.cursor);
}

Kill killBackToSpace(const LinePlace& at)
{
    return cut(at, startBefore(at.line, at.cursor, inToken), at.cursor);
}

Kill killToStart(const LinePlace& at)
{
    return cut(at, 0, at.cursor);
}

Kill killToEnd(const LinePlace& at)
{
    return cut(at, at.cursor, at.line.size());
}

LinePlace insertAt(const LinePlace& at, std::wstring_view text)
{
    LinePlace after = at;
    after.line.insert(at.cursor, text);
    after.cursor += text.size();
    return after;
}

LinePlace replaceBeforeCursor(const LinePlace& at, std::size_t count, std::wstring_view text)
{
    const std::size_t start = at.cursor - std::min(count, at.cursor);
    LinePlace after = at;
    after.line.replace(start, at.cursor - start, text);
    after.cursor = start + text.size();
    return after;
}

LinePlace transposeWords(const LinePlace& at)
{
    // As readline finds them: forward a word, back one, back another, forward one. At the
    // line's end the first step stays put, and so the last two words are the ones.
    const std::size_t secondEnd = wordEndAfter(at.line, at.cursor);
    const std::size_t secondStart = wordStartBefore(at.line, secondEnd);
    const std::size_t firstStart = wordStartBefore(at.line, secondStart);
    const std::size_t firstEnd = wordEndAfter(at.line, firstStart);
    if (firstStart == secondStart || secondStart < firstEnd) {
        return at;  // fewer than two words: nothing to change
    }
    LinePlace after = at;
    const std::wstring first = at.line.substr(firstStart, firstEnd - firstStart);
    const std::wstring between = at.line.substr(firstEnd, secondStart - firstEnd);
    const std::wstring second = at.line.substr(secondStart, secondEnd - secondStart);
    after.line.replace(firstStart, secondEnd - firstStart, second + between + first);
    after.cursor = secondEnd;
    return after;
}

std::wstring lastWordOf(std::wstring_view line)
{
    const std::size_t start = startBefore(line, line.size(), inToken);
    std::size_t end = start;
    while (end < line.size() && inToken(line[end])) {
        ++end;
    }
    return std::wstring(line.substr(start, end - start));
}

bool UndoHistory::startsChange(bool typing) noexcept
{
    const bool sameRun = typing && typed;
    typed = typing;
    return !sameRun;
}

void UndoHistory::record(const LinePlace& now)
{
    if (before.empty() || before.back() != now) {
        before.push_back(now);
    }
}

std::optional<LinePlace> UndoHistory::undo(const LinePlace& now)
{
    typed = false;
    while (!before.empty()) {
        LinePlace then = std::move(before.back());
        before.pop_back();
        if (then.line != now.line) {
            return then;
        }
    }
    return std::nullopt;
}

void UndoHistory::clear() noexcept
{
    before.clear();
    typed = false;
}
