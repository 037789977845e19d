// Whitespace-separated tokens read from a stream buffer, in place where they can be.
#pragma once

#include "fd_in_buf.h"
#include "token_rule.h"

#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>

namespace symtab {

// One token read. Its text lies in place among the bytes read where it can, and is otherwise
// put together in `copy`.
struct Token {
    std::string_view text;
    std::string copy;
};

// This program's own input buffers lend their bytes to be scanned in place, a run at a time,
// and a token that lies wholly among them is not copied at all; any other stream buffer is
// read a byte at a time. The bytes lent are replaced by the next refill, so a token that must
// outlive one is held: the refill first copies it out.
class TokenReader {
public:
    explicit TokenReader(std::streambuf& in);

    TokenReader(const TokenReader&) = delete;
    TokenReader& operator=(const TokenReader&) = delete;

    // Reads the next token into `token`; false when input ends before one starts. Its text
    // is valid until the next read, or for as long as it is held. A token that reaches the
    // end of the bytes read waits for the next of them; the byte after a token is only peeked
    // at, never waited past, so a token that ends a line never waits for the next line.
    // A UTF-8 byte-order mark as the very first bytes of the input is skipped, as the mark a
    // Windows editor puts before a script's text; anywhere else its bytes are token bytes.
    bool read(Token& token)
    {
        if (atStart) [[unlikely]] {
            return readFirst(token);
        }
        if (held == &token) {
            held = nullptr;  // its text is about to be replaced
        }
        // Most often the token and the byte after it are among the bytes read already.
        if (own != nullptr) {
            const std::string_view bytes = own->pending();
            const std::size_t spaces = spaceRun(bytes);
            const std::size_t length = tokenRun(bytes.substr(spaces));
            if (spaces + length < bytes.size()) {
                token.text = bytes.substr(spaces, length);
                own->take(spaces + length);
                return true;
            }
        }
        return readAcrossRefills(token);
    }

    // Keeps `token`'s text valid across the reads that follow, until another token is held.
    void hold(Token& token) noexcept { held = &token; }

private:
    bool readFirst(Token& token);
    bool readAcrossRefills(Token& token);

    // The bytes ready to be scanned, refilled when there are none: empty at the end of input.
    std::string_view ready()
    {
        if (own != nullptr && !own->pending().empty()) {
            return own->pending();
        }
        return refilled();
    }
    std::string_view refilled();

    // Takes the first `count` of the bytes ready.
    void take(std::size_t count)
    {
        if (own != nullptr) {
            own->take(count);
            return;
        }
        for (; count > 0; --count) {
            in.sbumpc();
        }
    }

    std::streambuf& in;
    InputBuf* const own;
    Token* held = nullptr;
    bool atStart = true;  // nothing read yet
    char lone = 0;  // the byte lent by any other stream buffer
};

}  // namespace symtab
