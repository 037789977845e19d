// Decoding typed bytes for the line editor with escapes for what does not decode, and back.
#include "line_bytes.h"

#include <climits>

namespace {

// Decodes bytes one at a time, turning those that fit no character into wide characters from
// 0xDC00 up, which encodeLine() turns back into the same bytes. An unfinished sequence is held
// between calls of feed(), so decodeBytes() ends with finish() to escape what is left.
wchar_t escapeOf(char byte)
{
    return static_cast<wchar_t>(0xDC00 + static_cast<unsigned char>(byte));
}

}  // namespace

void ByteDecoder::feed(char byte, std::wstring& out)
{
    wchar_t c = 0;
    const std::size_t used = std::mbrtowc(&c, &byte, 1, &state);
    if (used == static_cast<std::size_t>(-2)) {
        // The conversion state has absorbed this byte and cannot give it back, so a copy is kept
        // for escaping.
        partial.push_back(byte);
        return;
    }
    if (used == static_cast<std::size_t>(-1)) {
        state = {};
        const bool brokeASequence = !partial.empty();
        finish(out);
        if (brokeASequence) {
            // partial is empty now, so a second failure takes the other branch. In UTF-8, E2 then
            // 41 gives 0xDCE2, then 'A'.
            feed(byte, out);  // from a clean state: at most one more level
        } else {
            out.push_back(escapeOf(byte));
        }
        return;
    }
    partial.clear();
    out.push_back(used == 0 ? L'\0' : c);
}

void ByteDecoder::finish(std::wstring& out)
{
    for (const char byte : partial) {
        out.push_back(escapeOf(byte));
    }
    partial.clear();
    state = {};
}

std::string encodeLine(std::wstring_view line)
{
    std::string bytes;
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (const wchar_t c : line) {
        if (isByteEscape(c)) {
            bytes.push_back(static_cast<char>(c - 0xDC00));
            continue;
        }
        const std::size_t used = std::wcrtomb(buffer, c, &state);
        if (used != static_cast<std::size_t>(-1)) {
            bytes.append(buffer, used);
        }
    }
    return bytes;
}

std::wstring decodeBytes(std::string_view bytes)
{
    std::wstring line;
    ByteDecoder decoder;
    for (const char byte : bytes) {
        decoder.feed(byte, line);
    }
    decoder.finish(line);
    return line;
}
