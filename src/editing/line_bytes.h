// Typed bytes as the line editor's wide characters and back, keeping every byte as it came.
#pragma once

#include <cwchar>
#include <string>
#include <string_view>

// The reserved characters that stand for single bytes the locale cannot decode: U+DC00 plus
// the byte, as "surrogate escape" decoders do. No locale decodes bytes to these, as they are
// UTF-16 surrogates, which are not characters.
constexpr bool isByteEscape(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDCFF;
}

// Decodes bytes in the locale's encoding, one at a time, into wide characters. A byte that
// does not begin or continue a character becomes its escape. When a byte breaks a sequence
// off, each byte before it is escaped, and the byte itself is decoded afresh, so that the
// character or separator it begins is not lost with the broken sequence.
class ByteDecoder {
public:
    // Appends to `out` the characters that `byte` completes: none while a sequence goes on.
    void feed(char byte, std::wstring& out);
    // Appends the escapes of a sequence left unfinished, as at the end of input.
    void finish(std::wstring& out);

private:
    std::mbstate_t state{};
    std::string partial;  // the bytes of the sequence begun so far
};

// The bytes that `line` stands for: escapes as their bytes, characters in the locale's encoding.
std::string encodeLine(std::wstring_view line);

// `bytes` decoded as ByteDecoder does, sequences left unfinished included.
std::wstring decodeBytes(std::string_view bytes);
