// What is typed at the terminal, as the line editor's characters: a plain reader over a
// function that reads bytes, so that it is tested without a terminal.
#pragma once

#include "line_bytes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Bytes read through a function given to it and decoded in the locale's encoding, with an
// escape for each byte that does not decode, and a queue of characters to hand over again
// before any more are read.
class TypedInput {
public:
    // Reads up to `size` bytes into `data`, waiting for them: the count, 0 at the end of input,
    // or -1 with `reason` set to the errno of a failure, to 0 for a stop signal, or to
    // `interrupted` when the wait was cut short for the editor to act, and input goes on.
    using Read = std::function<long(char* data, std::size_t size, int& reason)>;
    // Whether bytes can be read now without waiting.
    using Ready = std::function<bool()>;

    static constexpr int interrupted = -1;

    // How input ended; `interrupt` is not final: it holds until the next call of next().
    enum class End { none, input, failure, stop, interrupt };

    TypedInput(Read read, Ready ready);

    // The next character: true, or false once input has ended, which is final, or when a
    // read was interrupted (end() says which). A sequence left unfinished at the end is
    // handed out as its bytes' escapes first.
    bool next(wchar_t& c);
    // Puts `characters` before everything that comes next.
    void handOverFirst(std::wstring_view characters);
    // True when more of what was typed is there already: it belongs to the same key.
    bool moreTypedNow();

    End end() const noexcept { return ended; }
    // The errno of the read that failed.
    int failure() const noexcept { return error; }

private:
    bool nextByte(char& byte);

    Read read;
    Ready ready;
    char pending[4096];
    std::size_t pendingAt = 0;
    std::size_t pendingEnd = 0;
    ByteDecoder decoder;
    std::wstring decoded;
    std::size_t decodedAt = 0;
    std::wstring replay;
    std::size_t replayAt = 0;
    End ended = End::none;
    int error = 0;
};
